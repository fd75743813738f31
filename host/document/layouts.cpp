/*
 * Picks the record size and version that go with a host version, and checks a call's version and
 * block size against that pair.
 */
#include "host/document/layouts.h"

#include "boundary/tags.h"

namespace finalehost {

namespace {

constexpr uint32_t kFirstHostOfNewLayout = 0x0F000000;

}  // namespace

bool VersionedLayout(uint32_t tag, uint32_t hostVersion, int32_t& size, uint32_t& version) {
  if (tag != tags::kMeasureNumberRegion) return false;
  const bool newLayout = hostVersion >= kFirstHostOfNewLayout;
  size = newLayout ? 196 : 88;
  version = newLayout ? 0x0F000200 : 0x0A000000;
  return true;
}

bool FitsHostLayout(uint32_t tag, uint32_t version, int32_t writtenSize, uint32_t hostVersion) {
  int32_t size = 0;
  uint32_t layoutVersion = 0;
  if (!VersionedLayout(tag, hostVersion, size, layoutVersion)) return true;
  // For host version 0x0F000000, version 0x0F000200 fits with size 0 or 196, but not with 88.
  return version == layoutVersion && (writtenSize == 0 || writtenSize == size);
}

}  // namespace finalehost
