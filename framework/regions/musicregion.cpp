/*
 * Keeps one host region record, the number of its document and a clipboard token, and answers
 * questions by comparing the record's bounds, which are inclusive at both ends. Slots mean
 * something only within their instrument list, so questions about staves go through the host's
 * conversion between slots and staff numbers. The filling methods replace the rectangle but leave
 * the token alone: a caller can copy one region, refill the object with the target, paste there,
 * and release the token at the end.
 */
#include "framework/regions/musicregion.h"

#include <cstddef>
#include <cstring>

#include "framework/data/cell.h"
#include "framework/data/iteratorhandler.h"
#include "framework/data/measure.h"
#include "framework/data/staff.h"
#include "framework/entries/noteentry.h"
#include "hostcall/finalepdk.h"

namespace {

constexpr uint32_t kVersion = FINALE_FRAMEWORK_VERSION;
constexpr int16_t kCopy = 1;
constexpr int16_t kCut = 2;
constexpr uint8_t kPasteOption = 1;

}  // namespace

FCMusicRegion::FCMusicRegion(EREGION* record) {
  if (record != nullptr) SetEnigmaRegion(record);
}

// ---- Filling --------------------------------------------------------------------------------

void FCMusicRegion::SetEnigmaRegion(EREGION* record) {
  // The record is copied, so the caller keeps its own. A null record leaves the rectangle as it
  // was, yet the region still moves to the current document.
  if (record != nullptr) std::memcpy(&region_, record, sizeof region_);
  document_ = FX_GetCurrentEnigmaDocument(kVersion);
}

bool FCMusicRegion::TakeRegions(bool selection) {
  int32_t unused = 0;
  EREGION current{};
  EREGION whole{};
  // Both records start zeroed, so if the host fills in nothing the region becomes the empty one
  // rather than keeping its old bounds.
  const bool reported = FX_GetCurERegions(&unused, &current, &whole, kVersion) != 0;
  region_ = selection ? current : whole;
  document_ = FX_GetCurrentEnigmaDocument(kVersion);
  return reported;
}

bool FCMusicRegion::SetCurrentSelection() { return TakeRegions(true); }

bool FCMusicRegion::SetFullDocument() {
  TakeRegions(false);
  return true;
}

bool FCMusicRegion::SetInDocument() {
  if (!IsCurrentDocument()) return false;
  // The host gets a copy, so whatever it writes through the pointer cannot change this region.
  EREGION selection = region_;
  return FX_SetCurERegion(&selection, kVersion) != 0;
}

void FCMusicRegion::ConvertToGlobalInstrumentList() {
  // Both staff numbers must be looked up before the lists are set to 0, because the old slots can
  // be read only with their old lists. A staff in slot 2 of its list may end up in slot 5 of list
  // 0.
  const int16_t first = FX_SlotToInst(region_.startSlot, region_.startInstList, kVersion);
  const int16_t last = FX_SlotToInst(region_.endSlot, region_.endInstList, kVersion);
  region_.startInstList = 0;
  region_.endInstList = 0;
  region_.startSlot = FX_InstToSlot(first, 0, kVersion);
  region_.endSlot = FX_InstToSlot(last, 0, kVersion);
}

bool FCMusicRegion::SetFullMeasureStack() {
  const uint16_t list = region_.startInstList;
  if (IsEmpty() || FX_SlotToInst(1, list, kVersion) <= 0) return false;
  // Walks up to the last slot before the first one without a staff: with staves in slots 1 to 4
  // and none in 5, last is 4. The INT16_MAX bound keeps last + 1 within a slot number.
  int16_t last = 1;
  while (last < INT16_MAX && FX_SlotToInst(static_cast<int16_t>(last + 1), list, kVersion) > 0) ++last;
  region_.startSlot = 1;
  region_.endSlot = last;
  return true;
}

// ---- Questions ------------------------------------------------------------------------------

bool FCMusicRegion::IsMeasureIncluded(int16_t measure) const {
  return region_.startMeasure <= measure && measure <= region_.endMeasure;
}

bool FCMusicRegion::IsStaffIncluded(int16_t staff) const {
  const int16_t slot = FX_InstToSlot(staff, region_.startInstList, kVersion);
  return slot > 0 && region_.startSlot <= slot && slot <= region_.endSlot;
}

// Positions matter only in the two edge measures. For a region from measure 2, position 1024, to
// measure 4, position 2047, every position in measure 3 passes. In a region of one measure both
// tests apply.
bool FCMusicRegion::IsPositionWithin(int32_t measure, int32_t position) const {
  if (measure == region_.startMeasure && position < region_.startPos) return false;
  if (measure == region_.endMeasure && position > region_.endPos) return false;
  return true;
}

bool FCMusicRegion::IsMeasurePosWithin(int measure, int32_t position) const {
  return IsMeasureIncluded(static_cast<int16_t>(measure)) && IsPositionWithin(measure, position);
}

bool FCMusicRegion::IsCellPosWithin(FCCell* cell, int32_t position) const {
  return IsMeasureIncluded(static_cast<int16_t>(cell->GetMeasure())) &&
         IsStaffIncluded(static_cast<int16_t>(cell->GetStaff())) &&
         IsPositionWithin(cell->GetMeasure(), position);
}

bool FCMusicRegion::IsEntryPosWithin(FCNoteEntry* entry) const {
  return IsMeasureIncluded(entry->GetMeasure()) && IsStaffIncluded(entry->GetStaff()) &&
         IsPositionWithin(entry->GetMeasure(), entry->GetPosition());
}

bool FCMusicRegion::IsPartial() const {
  return region_.startPos != 0 || region_.endPos != kRegionEndOfMeasure;
}

bool FCMusicRegion::IsOverlapping(FCMusicRegion* other) const {
  const EREGION& theirs = other->region_;
  if (region_.endMeasure < theirs.startMeasure || region_.startMeasure > theirs.endMeasure) {
    return false;
  }
  // When the regions meet in a single edge measure, positions decide. Since bounds are inclusive,
  // an end at 1024 and a start at 1024 still overlap.
  if (region_.endMeasure == theirs.startMeasure && region_.endPos < theirs.startPos) return false;
  if (region_.startMeasure == theirs.endMeasure && region_.startPos > theirs.endPos) return false;
  for (int32_t i = region_.startSlot; i <= region_.endSlot; ++i) {
    // Staff numbers are compared, not slots, because the two regions may use different lists. The
    // counters are wider than a slot, so an end slot of 32767 cannot make the loop wrap.
    const int16_t mine = FX_SlotToInst(static_cast<int16_t>(i), region_.startInstList, kVersion);
    for (int32_t j = theirs.startSlot; j <= theirs.endSlot; ++j) {
      if (mine == FX_SlotToInst(static_cast<int16_t>(j), theirs.startInstList, kVersion)) {
        return true;
      }
    }
  }
  return false;
}

bool FCMusicRegion::IsCurrentDocument() const {
  return document_ == FX_GetCurrentEnigmaDocument(kVersion);
}

bool FCMusicRegion::IsLastEndMeasure() const {
  FCMeasure measure;
  const auto end = static_cast<uint16_t>(region_.endMeasure);
  if (!measure.Load(end)) return false;
  // Both loads are needed: in a document of 50 measures, end 50 answers true, 49 fails here
  // because 51 - 1 = 50 still loads, and 51 fails at the first load.
  return !measure.Load(static_cast<uint16_t>(end + 1));
}

bool FCMusicRegion::IsFullDocumentWidth() const {
  return !IsPartial() && region_.startMeasure == 1 && IsLastEndMeasure();
}

int32_t FCMusicRegion::CalcDuration() const {
  if (IsEmpty()) return 0;
  const int16_t staff = FX_SlotToInst(region_.startSlot, region_.startInstList, kVersion);
  int32_t total = 0;
  for (int32_t measure = region_.startMeasure; measure <= region_.endMeasure; ++measure) {
    const int32_t first = measure == region_.startMeasure ? region_.startPos : 0;
    int32_t last = FX_GetMeasureDuration(staff, static_cast<int16_t>(measure), kVersion) - 1;
    // The end-of-measure mark is not a length, so in that case last stays the measure's final
    // position.
    if (measure == region_.endMeasure && region_.endPos != kRegionEndOfMeasure) {
      last = region_.endPos;
    }
    // Both positions count, hence the + 1. With measures of 4096 units, a region from measure 1,
    // position 1024, to measure 2, position 2047, gives 3072 + 2048 = 5120.
    total += last - first + 1;
  }
  return total;
}

int32_t FCMusicRegion::ForEachStaff(FCIteratorHandler* handler) const {
  int32_t count = 0;
  for (int32_t slot = region_.startSlot; slot <= region_.endSlot; ++slot) {
    // A fresh, zeroed record per staff: after a failed load the handler sees zeros.
    FCStaff staff;
    staff.Load(static_cast<uint16_t>(
        FX_SlotToInst(static_cast<int16_t>(slot), region_.startInstList, kVersion)));
    // Counted before the handler is asked, so the staff at which it stops is included. The record
    // lives for this one pass: a handler must not keep its address.
    ++count;
    if (!handler->Iterate(&staff)) break;
  }
  return count;
}

// ---- Clipboard ------------------------------------------------------------------------------

bool FCMusicRegion::CopyOrCut(int16_t mode) {
  // A second copy would overwrite the held token, which ReleaseMusic needs to give it back to the
  // host.
  if (clipToken_ != 0 || IsEmpty()) return false;
  ClipRequest request{region_, 1, 1};
  clipToken_ = FX_CopyCutMusic(&request, mode, kVersion);
  return clipToken_ != 0;
}

bool FCMusicRegion::CopyMusic() { return CopyOrCut(kCopy); }
bool FCMusicRegion::CutMusic() { return CopyOrCut(kCut); }

bool FCMusicRegion::PasteMusic() {
  if (clipToken_ == 0 || IsEmpty()) return false;
  ClipRequest request{region_, 1, 1};
  return FX_InsertMergeMusic(clipToken_, &request, kPasteOption, kVersion) != 0;
}

bool FCMusicRegion::ReleaseMusic() {
  if (clipToken_ == 0) return false;
  const bool released = FX_DisposeFinClipFileToken(clipToken_, kVersion) != 0;
  // The token is dropped only once the host confirms, so a failed release can be tried again;
  // until then further copies are refused.
  if (released) clipToken_ = 0;
  return released;
}
