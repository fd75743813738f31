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

namespace enigmalayouts {
// The record types with more than one layout: every data-record call asks, and nearly all tags
// have one layout, which this says in line.
inline constexpr uint32_t kMeasureSpec = 0x534F4D53;       // 'SOMS'
inline constexpr uint32_t kStaffSystemSpec = 0x534F5353;   // 'SOSS'
inline constexpr uint32_t kStaffSystemSpecAlt = 0x4F025353;
inline constexpr uint32_t kStaffSpec = 0x534F4953;         // 'SOIS'
inline constexpr uint32_t kGraphicsHold = 0x53444746;      // 'SDGF'
inline constexpr uint32_t kTextBlock = 0x534F5458;         // 'SOTX'
inline constexpr uint32_t kShapeExpression = 0x6F74444F;   // 'otDO'

constexpr bool HasLayouts(uint32_t tag) {
  switch (tag) {
    case kMeasureSpec:
    case kStaffSystemSpec:
    case kStaffSystemSpecAlt:
    case kStaffSpec:
    case kGraphicsHold:
    case kTextBlock:
    case kShapeExpression:
      return true;
    default:
      return false;
  }
}
}  // namespace enigmalayouts

// HandleEnigmaVersion for the calls that may change something, the rest answered in line.
inline void TranslateEnigmaVersion(uint32_t tag, int32_t size, uint32_t& version) {
  if (size != 0 && enigmalayouts::HasLayouts(tag)) HandleEnigmaVersion(tag, size, version);
}
