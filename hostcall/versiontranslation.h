// Record-layout versions brought into line with the caller's block size. For some record types
// the host accepts several layouts, told apart by the version; the block size already says which
// layout the caller uses, so the data-record forwarding functions correct the version before
// the host sees it.
#pragma once

#include <cstdint>

// Rewrites `version` for the layout that a `size`-byte block of record type `tag` follows: a
// version too old for that layout is raised to its first version, one too new is lowered to its
// last. Combinations that cannot be right are reported to the plug-in developer through
// FX_AlertMessage before the correction. A size of 0 (a size query) never changes anything.
void HandleEnigmaVersion(uint32_t tag, int32_t size, uint32_t& version);
