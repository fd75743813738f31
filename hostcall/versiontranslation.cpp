/*
 * Corrects the version of a data-record call when it contradicts the size of the caller's block.
 * HandleEnigmaVersion takes the first row of a constant table that has both the record type and
 * the size, and overwrites the version only if it lies in that row's wrong range. Nothing is kept
 * between calls. Two compile-time checks tie the table to the tag filters, so a row for a new tag
 * does not compile until both filters accept it.
 */
#include "hostcall/versiontranslation.h"

#include "boundary/tags.h"
#include "hostcall/datarecordsteps.h"
#include "hostcall/hostentries.h"
#include "hostcall/versions.h"

namespace {

// Both ends belong to the range.
struct VersionRange {
  uint32_t lowest;
  uint32_t highest;
};

constexpr VersionRange UpTo(uint32_t highest) { return {0, highest}; }
// The bound itself stays outside: Above(0x08000000) begins at 0x08000001. The argument must be
// below 0xFFFFFFFF, or the addition wraps to 0 and the range covers every version.
constexpr VersionRange Above(uint32_t lowest) { return {lowest + 1, 0xFFFFFFFF}; }
constexpr VersionRange kAnyVersion{0, 0xFFFFFFFF};

// One layout of one record type: the block size that names it, the versions that do not fit it,
// the version they are replaced by and, for a mistake worth reporting, the warning.
struct Layout {
  uint32_t tags[2];  // the record types sharing the layout (0: none)
  int32_t size;
  VersionRange wrong;
  uint32_t replacement;
  const char* warning;
};

// A row with kAnyVersion sets its replacement whatever the caller passed, so a 24-byte kMeasure
// block always goes out as 0x09000000. The first matching row decides, so a tag and size pair
// should appear once.
constexpr Layout kLayouts[] = {
    {{tags::kMeasure}, 26, UpTo(0x09FFFFFF), 0x0A000000, nullptr},
    {{tags::kMeasure}, 24, kAnyVersion, 0x09000000, nullptr},
    {{tags::kStaffSystemSpec, tags::kStaffSystemSpecAlt},
     28,
     UpTo(0x09FFFFFF),
     0x0A000000,
     nullptr},
    {{tags::kStaffSystemSpec, tags::kStaffSystemSpecAlt},
     24,
     UpTo(0x05FFFFFF),
     0x06000000,
     nullptr},
    {{tags::kStaffSystemSpec, tags::kStaffSystemSpecAlt}, 22, kAnyVersion, 0x05000000, nullptr},
    {{tags::kStaff}, 66, kAnyVersion, 0x05000000, nullptr},
    {{tags::kStaff}, 102, kAnyVersion, 0x08000000, nullptr},
    {{tags::kGraphicsHold}, 12, Above(0x08000000), 0x08000000, nullptr},
    {{tags::kGraphicsHold},
     10,
     UpTo(0x08FFFFFF),
     0x09000000,
     "Warning to plug-in developer: EDTGfhold2004 used with wrong version parameter"},
    {{tags::kTextBlock}, 48, Above(0x08000000), 0x08000000, nullptr},
    {{tags::kTextBlock},
     26,
     UpTo(0x08FFFFFF),
     0x09000000,
     "Warning to plug-in developer: EDTTextBlock2004 used with wrong version parameter"},
    {{tags::kShapeExpression}, 12, Above(0x08000000), 0x08000000, nullptr},
    {{tags::kShapeExpression},
     34,
     UpTo(0x08FFFFFF),
     0x09000000,
     "Warning to plug-in developer: EDTShapeExpression2004 used with wrong version parameter"},
};

// Tag 0 is refused because it would otherwise match the empty second slot of the single-tag rows.
bool Names(const Layout& layout, uint32_t tag, int32_t size) {
  if (layout.size != size || tag == 0) return false;
  return layout.tags[0] == tag || layout.tags[1] == tag;
}

// HandleEnigmaVersion returns early for a tag that HasLayouts denies, so a row with such a tag
// would never be reached.
constexpr bool EveryLayoutsTagListed() {
  for (const Layout& layout : kLayouts) {
    for (uint32_t tag : layout.tags) {
      if (tag != 0 && !HasLayouts(tag)) return false;
    }
  }
  return true;
}
static_assert(EveryLayoutsTagListed(), "HasLayouts names every tag of the layout table");

constexpr bool EveryLayoutsTagTakesTheSteps() {
  for (const Layout& layout : kLayouts) {
    for (uint32_t tag : layout.tags) {
      if (tag != 0 && !hostcall::HasStepsBeforeHost(tag)) return false;
    }
  }
  return true;
}
static_assert(EveryLayoutsTagTakesTheSteps(),
              "the forwarding's first test lets every tag of the layout table through");

}  // namespace

void HandleEnigmaVersion(uint32_t tag, int32_t size, uint32_t& version) {
  if (size == 0 || !HasLayouts(tag)) return;
  for (const Layout& layout : kLayouts) {
    if (!Names(layout, tag, size)) continue;
    // The size has settled the layout, so a version outside the wrong range is already right and
    // the search ends. A 26-byte kTextBlock with 0x08000000 is reported and becomes 0x09000000;
    // with 0x09000000 it passes unchanged.
    if (version < layout.wrong.lowest || version > layout.wrong.highest) return;
    if (layout.warning != nullptr) {
      FX_AlertMessage(0, 0, 0, layout.warning, FINALE_FRAMEWORK_VERSION);
    }
    version = layout.replacement;
    return;
  }
}
