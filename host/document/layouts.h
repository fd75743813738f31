// Record types the host keeps in one of several layouts, chosen by the version it announces.
// A call that names another layout's version, or writes a block of another layout's size, is
// refused, as a host of that version would not understand it.
#pragma once

#include <cstdint>

namespace finalehost {

// The layout of `tag` for a host announcing `hostVersion`: its record size and the version a
// caller passes with it. False for a tag with only one layout.
bool VersionedLayout(uint32_t tag, uint32_t hostVersion, int32_t& size, uint32_t& version);

// Whether a call with this version (and, when writing, this block size; 0 for a load) fits
// the host's layout of the tag.
bool FitsHostLayout(uint32_t tag, uint32_t version, int32_t writtenSize, uint32_t hostVersion);

}  // namespace finalehost
