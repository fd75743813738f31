/*
 * Runs the three tuplet commands over a selected region: writing the document's default definition
 * into the tuplets, copying one tuplet into the definition, or counting the tuplets that differ
 * from it. ApplyResetTuplets loads the definition first and hands it to an FCTupletChanger, which
 * a region browser calls once per tuplet. The mode picks the action in Iterate, and only comparing
 * accumulates counts, which are reported after the walk. Copying needs an earlier walk with
 * FCOneTupletCounter, so that the definition is not touched unless the region holds exactly one
 * tuplet.
 */
#include "plugin/tupletchanger.h"

#include <cstdio>

#include "framework/regions/ui.h"
#include "framework/entries/regionbrowsers.h"
#include "framework/entries/tuplet.h"
#include "boundary/records.h"
#include "plugin/tupletprefs.h"

namespace {

constexpr const char* kOneTupletText =
    "There must be exactly one tuplet in the selected region to be able to copy it to the "
    "Default Tuplet Definition.";
constexpr const char* kOneTupletCaption = "Too Few/Many Tuplets";
constexpr const char* kCopyPositionText =
    "Do you want to copy the tuplet's position to the Default Tuplet Definition as well?";
constexpr const char* kCopyPositionCaption = "Copy Position?";
constexpr const char* kCompareCaption = "Tuplet Compare Info";
// The three numbers must be passed in this order: total, different, different with position left
// out.
constexpr const char* kCompareFormat =
    "Tuplets in region: %d\n\nTuplets different than the Default Tuplet Definition: %d\n\n"
    "Tuplets different than the Defaults (excluding position): %d";
constexpr const char* kNoDifferenceText =
    "No tuplet in the region is different to the Default Tuplet Definition.";
// The command must not touch any tuplet without a definition to compare or copy. The text holds
// for all three commands: none of them compares, changes or stores anything then.
constexpr const char* kNoDefinitionText =
    "The Default Tuplet Definition of this document could not be read, so the command did "
    "nothing.";
constexpr const char* kNoDefinitionCaption = "Default Tuplet Definition";

// Whether two flag words agree in the bits of `mask`.
bool Same(uint16_t a, uint16_t b, uint16_t mask) { return ((a ^ b) & mask) == 0; }

}  // namespace

bool FCOneTupletCounter::Iterate(__FCBase*) {
  // The count separates none, one and more than one; it is not a total, since the second tuplet
  // already answers false to end the walk.
  ++seenCount_;
  return seenCount_ < 2;
}

bool FCTupletChanger::IsTupletMatched(FCTuplet* tuplet, bool comparePosition) {
  const EDTTuplet2005& t = tuplet->Record();
  const EDTTuplet2005& d = prefs_->Record();
  using namespace tupletbits;
  if (prefs_->GetPlacementMode() != tuplet->GetPlacementMode()) return false;
  // Flag words are compared one masked bit group at a time, so a difference in bits outside the
  // tested masks does not count as a mismatch. For example, 0x0C and 0x04 agree under mask 0x04
  // but differ under 0x08.
  if (!Same(d.styleFlags, t.styleFlags, kStyleFlag14)) return false;
  if (!Same(d.optionFlags, t.optionFlags, kAvoidStaff)) return false;
  if (!Same(d.styleFlags, t.styleFlags, kStyleFlag7)) return false;
  if (!Same(d.styleFlags, t.styleFlags, kStyleFlag11)) return false;
  if (prefs_->GetNumberStyle() != tuplet->GetNumberStyle()) return false;
  if (prefs_->GetShapeStyle() != tuplet->GetShapeStyle()) return false;
  if (!Same(d.styleFlags, t.styleFlags, kStyleFlag9)) return false;
  if (prefs_->GetAppearanceMode() != tuplet->GetAppearanceMode()) return false;
  if (!Same(d.optionFlags, t.optionFlags, kAlwaysFlat)) return false;
  if (!Same(d.optionFlags, t.optionFlags, kBracketFullDuration)) return false;
  // Only these two fields depend on comparePosition; the placement mode and the other settings are
  // compared either way.
  if (comparePosition && (d.position1 != t.position1 || d.position2 != t.position2)) return false;
  if (!Same(d.optionFlags, t.optionFlags, kCenterUsingDuration)) return false;
  if (!Same(d.styleFlags, t.styleFlags, kStyleFlag8)) return false;
  if (d.setting1 != t.setting1 || d.setting2 != t.setting2) return false;
  if (!Same(d.styleFlags, t.styleFlags, kStyleFlag10)) return false;
  return d.setting3 == t.setting3 && d.setting4 == t.setting4 && d.setting5 == t.setting5 &&
         d.setting6 == t.setting6 && d.setting7 == t.setting7;
}

bool FCTupletChanger::Iterate(__FCBase* item) {
  auto* tuplet = static_cast<FCTuplet*>(item);
  switch (mode_) {
    case TUPLETMODE_RESET:
      prefs_->ChangeTuplet(tuplet, true);
      tuplet->Save();  // a tuplet that cannot be stored is passed over
      break;
    case TUPLETMODE_CHANGEDEFAULTS:
      // Each call overwrites what the previous one copied, so with several tuplets the last would
      // win; the count taken in ApplyResetTuplets prevents that.
      prefs_->CopyFromTuplet(tuplet, copyPosition_);
      prefs_->Save();
      break;
    case TUPLETMODE_COMPARE:
      ++totalCount_;
      // With five tuplets, one differing only in position and one in shape, the counts end as 5, 2
      // and 1.
      if (!IsTupletMatched(tuplet, true)) ++differentCount_;
      if (!IsTupletMatched(tuplet, false)) ++differentNoPositionCount_;
      break;
  }
  return true;
}

void ApplyResetTuplets(FCMusicRegion* region, FCTupletChanger::TUPLETMODE mode, FCUI* ui) {
  FCTupletPrefs prefs;
  // A definition shorter than its layout lacks fields: written into tuplets, the missing ones
  // would zero them.
  if (!prefs.Load() || prefs.GetDataSize() < FCTupletPrefs::kRecordSize) {
    ui->AlertError(kNoDefinitionText, kNoDefinitionCaption);
    return;
  }
  FCBrowserTuplets browser;
  bool copyPosition = false;
  if (mode == FCTupletChanger::TUPLETMODE_CHANGEDEFAULTS) {
    FCOneTupletCounter counter;
    browser.ForEachInRegion(&counter, region);
    if (counter.GetSeenCount() != 1) {
      ui->AlertError(kOneTupletText, kOneTupletCaption);
      return;
    }
    // Asked only once the single tuplet is confirmed; an answer of 0 turns position copying on.
    copyPosition = ui->AlertYesNo(kCopyPositionText, kCopyPositionCaption) == 0;
  }
  FCTupletChanger changer(&prefs, mode, copyPosition);
  browser.ForEachInRegion(&changer, region);
  if (mode != FCTupletChanger::TUPLETMODE_COMPARE) return;
  // This count suffices for the test, because a tuplet that differs without its position also
  // differs with it. A region without tuplets leaves it at 0 and gets the no-difference message.
  if (changer.GetDifferentCount() != 0) {
    // The fixed text takes 135 characters and three 32-bit numbers at most 33, so the report fits.
    char report[256];
    std::snprintf(report, sizeof report, kCompareFormat, changer.GetTotalCount(),
                  changer.GetDifferentCount(), changer.GetDifferentNoPositionCount());
    ui->AlertNeutral(report, kCompareCaption);
  } else {
    ui->AlertNeutral(kNoDifferenceText, kCompareCaption);
  }
}
