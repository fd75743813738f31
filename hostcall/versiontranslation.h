// Record-layout versions brought into line with the caller's block size. For some record types
// the host accepts several layouts, told apart by the version; the block size already says which
// layout the caller uses, so the data-record forwarding functions correct the version before
// the host sees it.
#pragma once

#include <cstdint>

#include "boundary/tags.h"

// Rewrites `version` for the layout that a `size`-byte block of record type `tag` follows: a
// version too old for that layout is raised to its first version, one too new is lowered to its
// last. Combinations that cannot be right are reported to the plug-in developer through
// FX_AlertMessage before the correction. A size of 0 (a size query) never changes anything.
void HandleEnigmaVersion(uint32_t tag, int32_t size, uint32_t& version);

// Whether a tag has more than one layout: every data-record call asks, and nearly all tags
// have one, which this says in line.
constexpr bool HasLayouts(uint32_t tag) {
  switch (tag) {
    case tags::kMeasure:
    case tags::kStaffSystemSpec:
    case tags::kStaffSystemSpecAlt:
    case tags::kStaff:
    case tags::kGraphicsHold:
    case tags::kTextBlock:
    case tags::kShapeExpression:
      return true;
    default:
      return false;
  }
}

// HandleEnigmaVersion for the calls that may change something, the rest answered in line.
inline void TranslateEnigmaVersion(uint32_t tag, int32_t size, uint32_t& version) {
  if (size != 0 && HasLayouts(tag)) HandleEnigmaVersion(tag, size, version);
}
