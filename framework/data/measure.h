// FCMeasure: the record of one measure, loaded by its measure number. It decodes the measure's
// display settings, barlines and note positioning from the record's flag words; nothing
// reaches the document before Save(). FCMeasures: the measures of a region.
#pragma once

#include <cstdint>

#include "boundary/records.h"
#include "boundary/tags.h"
#include "framework/data/datacollections.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/noinciother.h"

class FCKeySignature;
class FCMusicRegion;

class FCMeasure
    : public __FCFixedSizeRecord<FCMeasure, __FCNoInciOther, int32_t{kMeasureRecordSize}> {
 public:
  // Plain numbers: the host gives these values no names of its own.
  enum DISPLAY_STATES : int {};
  enum BARLINE_STYLES : int {};
  enum POSITIONING_MODES : int {};

  FCMeasure();
  FCMeasure(const FCMeasure&) = delete;
  FCMeasure& operator=(const FCMeasure&) = delete;

  const char* ClassName() override { return "FCMeasure"; }
  uint32_t Tag() override { return tags::kMeasure; }
  __FCBaseData* CreateObject() override { return new FCMeasure; }
  // Destroys the key signature the measure made.
  ~FCMeasure() override;

  // 0: hidden, 1 and 2: the two shown states; any other value changes nothing.
  void SetKeySignatureDisplay(DISPLAY_STATES state);
  DISPLAY_STATES GetKeySignatureDisplay() const;
  void SetTimeSignatureDisplay(DISPLAY_STATES state);
  DISPLAY_STATES GetTimeSignatureDisplay() const;

  // Styles 0 to 6; any other value changes nothing, and a stored code above 6 reads as 0.
  void SetBarline(BARLINE_STYLES style);
  BARLINE_STYLES GetBarline() const;
  void SetLeftBarline(BARLINE_STYLES style);
  BARLINE_STYLES GetLeftBarline() const;
  // The bit-field value of a style; false (and 0) for a style that does not exist.
  bool _GetBarlineMask(BARLINE_STYLES style, uint16_t* mask) const;

  void SetPositioningNotesMode(POSITIONING_MODES mode);
  POSITIONING_MODES GetPositioningNotesMode() const;

  // Only hosts above version 0x0FFFFFFF keep this setting.
  void SetShowFullNames(bool show);
  bool GetShowFullNames() const;

  // No beat chart is made.
  __FCBase* CreateBeatChart(bool) { return nullptr; }

  // The key value of the record's key field.
  uint16_t GetKeyValue() const { return ReadU16(kKeyOffset); }
  // The key in effect in the measure, made from the key value on first use; owned by the
  // measure.
  FCKeySignature* GetKeySignature();

  void _SetAuxFlag(uint16_t mask, bool state) { SetFlagU16(kAuxFlagsOffset, mask, state); }
  void _SetMeFlag(uint16_t mask, bool state) { SetFlagU16(kMeFlagsOffset, mask, state); }
  void _SetNewFlag(uint16_t mask, bool state) { SetFlagU16(kNewFlagsOffset, mask, state); }

 private:
  static constexpr int kKeyOffset = int{kMeasureKeyOffset};
  static constexpr int kAuxFlagsOffset = 8;
  static constexpr int kMeFlagsOffset = 10;
  static constexpr int kNewFlagsOffset = 16;

  void SetDisplay(uint16_t auxMask, uint16_t meMask, DISPLAY_STATES state);
  DISPLAY_STATES GetDisplay(uint16_t auxMask, uint16_t meMask) const;
  void SetBarlineField(int offset, BARLINE_STYLES style);
  BARLINE_STYLES GetBarlineField(int offset) const;

  FCKeySignature* keySignature_ = nullptr;
};

class FCMeasures : public __FCCollectionData {
 public:
  const char* ClassName() override { return "FCMeasures"; }
  FCMeasure* CreateElement() override { return new FCMeasure; }
  FCMeasure* GetItemAt(int index) const {
    return static_cast<FCMeasure*>(__FCCollection::GetItemAt(index));
  }
  // Replaces the contents by the region's measures that exist, in measure order; a missing
  // measure is skipped. The collection's custom tag is not used.
  void LoadRegion(FCMusicRegion* region);
};
