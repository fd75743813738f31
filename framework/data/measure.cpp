/*
 * Keeps a measure's settings as bit fields in 16-bit words of the object's own record, so the
 * setters and getters work in memory alone. Key and time signature displays share one pair of
 * helpers that take masks; the two barlines share another that takes a word offset. Region loading
 * tries each measure number with one scratch record and adds a clone for every load that succeeds.
 */
#include "framework/data/measure.h"

#include <memory>

#include "framework/data/keysignature.h"
#include "framework/regions/musicregion.h"
#include "hostcall/versions.h"

namespace {

constexpr uint16_t kAuxTimeSigDisplay2 = 0x0010;
constexpr uint16_t kAuxKeySigDisplay2 = 0x0020;
constexpr uint16_t kAuxShowFullNames = 0x0800;
constexpr uint16_t kMeTimeSigDisplay1 = 0x0400;
constexpr uint16_t kMeKeySigDisplay1 = 0x0800;

constexpr uint16_t kBarlineField = 0x00F0;  // bits 4-7
constexpr int kBarlineShift = 4;
constexpr int kLastBarlineStyle = 6;

constexpr uint16_t kPositioningField = 0x0007;  // bits 0-2
// The code stored for positioning modes 0, 1 and 2.
constexpr uint16_t kPositioningCodes[] = {4, 0, 6};

// Hosts up to this version have no "show full staff names" setting.
constexpr uint32_t kLastHostWithoutFullNames = 0x0FFFFFFF;

}  // namespace

// Points the data block at the object's own array, so a new measure has a block before any load.
FCMeasure::FCMeasure() { dataBlock_ = record_; }

FCMeasure::~FCMeasure() { delete keySignature_; }

FCKeySignature* FCMeasure::GetKeySignature() {
  if (keySignature_ == nullptr) {
    keySignature_ = new FCKeySignature;
    keySignature_->SetKeyValue(GetKeyValue());
  }
  return keySignature_;
}

// States 0 to 2 write both bits, so nothing of the former state lingers: key display 2 sets 0x0020
// in the aux word and clears 0x0800 in the other.
void FCMeasure::SetDisplay(uint16_t auxMask, uint16_t meMask, DISPLAY_STATES state) {
  switch (state) {
    case 0:
      _SetAuxFlag(auxMask, false);
      _SetMeFlag(meMask, false);
      break;
    case 1:
      _SetAuxFlag(auxMask, false);
      _SetMeFlag(meMask, true);
      break;
    case 2:
      _SetAuxFlag(auxMask, true);
      _SetMeFlag(meMask, false);
      break;
    default:
      break;
  }
}

FCMeasure::DISPLAY_STATES FCMeasure::GetDisplay(uint16_t auxMask, uint16_t meMask) const {
  // The aux bit is tested first, so a record with both bits set reads as state 2.
  if ((ReadU16(kAuxFlagsOffset) & auxMask) != 0) return DISPLAY_STATES{2};
  if ((ReadU16(kMeFlagsOffset) & meMask) != 0) return DISPLAY_STATES{1};
  return DISPLAY_STATES{0};
}

void FCMeasure::SetKeySignatureDisplay(DISPLAY_STATES state) {
  SetDisplay(kAuxKeySigDisplay2, kMeKeySigDisplay1, state);
}

FCMeasure::DISPLAY_STATES FCMeasure::GetKeySignatureDisplay() const {
  return GetDisplay(kAuxKeySigDisplay2, kMeKeySigDisplay1);
}

void FCMeasure::SetTimeSignatureDisplay(DISPLAY_STATES state) {
  SetDisplay(kAuxTimeSigDisplay2, kMeTimeSigDisplay1, state);
}

FCMeasure::DISPLAY_STATES FCMeasure::GetTimeSignatureDisplay() const {
  return GetDisplay(kAuxTimeSigDisplay2, kMeTimeSigDisplay1);
}

bool FCMeasure::_GetBarlineMask(BARLINE_STYLES style, uint16_t* mask) const {
  const bool exists = style >= 0 && style <= kLastBarlineStyle;
  *mask = exists ? static_cast<uint16_t>(style) : 0;
  // The value is still unshifted here; SetBarlineField moves it to bits 4-7.
  return exists;
}

void FCMeasure::SetBarlineField(int offset, BARLINE_STYLES style) {
  uint16_t value;
  if (!_GetBarlineMask(style, &value)) return;
  // The other bits of the word survive: style 3 on 0x0812 keeps 0x0802, adds 0x0030 and stores
  // 0x0832.
  const auto kept = static_cast<uint16_t>(ReadU16(offset) & ~kBarlineField);
  WriteU16(offset, static_cast<uint16_t>(kept | (value << kBarlineShift)));
}

FCMeasure::BARLINE_STYLES FCMeasure::GetBarlineField(int offset) const {
  const int value = (ReadU16(offset) & kBarlineField) >> kBarlineShift;
  return BARLINE_STYLES{value <= kLastBarlineStyle ? value : 0};
}

void FCMeasure::SetBarline(BARLINE_STYLES style) { SetBarlineField(kMeFlagsOffset, style); }
FCMeasure::BARLINE_STYLES FCMeasure::GetBarline() const { return GetBarlineField(kMeFlagsOffset); }
void FCMeasure::SetLeftBarline(BARLINE_STYLES style) { SetBarlineField(kNewFlagsOffset, style); }
FCMeasure::BARLINE_STYLES FCMeasure::GetLeftBarline() const {
  return GetBarlineField(kNewFlagsOffset);
}

void FCMeasure::SetPositioningNotesMode(POSITIONING_MODES mode) {
  // This check also keeps the index within the three-entry code table.
  if (mode < 0 || mode > 2) return;
  const auto kept = static_cast<uint16_t>(ReadU16(kAuxFlagsOffset) & ~kPositioningField);
  WriteU16(kAuxFlagsOffset, static_cast<uint16_t>(kept | kPositioningCodes[mode]));
}

FCMeasure::POSITIONING_MODES FCMeasure::GetPositioningNotesMode() const {
  // Mode 1 is stored as code 0, so a zeroed record reads as mode 1, not 0.
  switch (ReadU16(kAuxFlagsOffset) & kPositioningField) {
    case 4:
      return POSITIONING_MODES{0};
    case 0:
      return POSITIONING_MODES{1};
    // Code 6 lands here, as do codes 1, 2, 3, 5 and 7, which SetPositioningNotesMode never writes.
    default:
      return POSITIONING_MODES{2};
  }
}

void FCMeasure::SetShowFullNames(bool show) {
  if (RunningFinaleVersion <= kLastHostWithoutFullNames) return;
  _SetAuxFlag(kAuxShowFullNames, show);
}

bool FCMeasure::GetShowFullNames() const {
  // On these hosts the answer is false even when the record has the bit set.
  if (RunningFinaleVersion <= kLastHostWithoutFullNames) return false;
  return (ReadU16(kAuxFlagsOffset) & kAuxShowFullNames) != 0;
}

void FCMeasures::LoadRegion(FCMusicRegion* region) {
  // Clearing comes before the null check, so a null region still drops the former contents.
  ClearForLoad();
  if (region == nullptr) return;
  std::unique_ptr<FCMeasure> scratch(CreateElement());
  // An empty region has both measures 0.
  for (int32_t measure = region->GetStartMeasure(); measure <= region->GetEndMeasure();
       ++measure) {
    // The scratch record is overwritten by the next load, so the collection gets a clone.
    if (scratch->Load(static_cast<uint16_t>(measure))) AddCloneOf(scratch.get());
  }
}
