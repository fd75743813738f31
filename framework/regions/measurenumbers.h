// FCMeasureNumberRegion: one measure number region of the document, a run of measures and how
// they are numbered (the number of the first one, the digits or letters, a prefix and a
// suffix). FCMeasureNumberRegions: all regions of the document, which answer the displayed
// number of any measure.
//
// The host keeps the record in one of two layouts, chosen by the running host's version: hosts
// from 0x0F000000 on use 196 bytes (version 0x0F000200), older ones 88 bytes (0x0A000000). The
// object's one array has the larger layout's size, so that a load of either fits whatever
// version ran before; loads, saves, clones and every field use the running host's layout.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/datacollections.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/noinciother.h"

class FCString;

class FCMeasureNumberRegion
    : public __FCFixedSizeRecord<FCMeasureNumberRegion, __FCNoInciOther, 196> {
 public:
  FCMeasureNumberRegion() = default;

  const char* ClassName() override { return "FCMeasureNumberRegion"; }
  uint32_t Tag() override { return tags::kMeasureNumberRegion; }
  uint32_t EnigmaVersion() override;
  // The running layout's size.
  int32_t DataSizeLoad() override;
  __FCBaseData* CreateObject() override { return new FCMeasureNumberRegion; }

  int16_t GetStartMeasure() const;
  void SetStartMeasure(int16_t measure);
  int16_t GetEndMeasure() const;
  void SetEndMeasure(int16_t measure);
  int16_t GetStartNumber() const;
  void SetStartNumber(int16_t number);
  // The character that stands for the digit 0, and the number base of the digits.
  int16_t GetStartChar() const;
  int16_t GetBase() const;
  // Double-up numbering writes the digit of the number again for every round through the
  // base (a ... z, aa ... zz, aaa ...).
  bool GetDoubleUp() const;
  // The first measure is counted as 1 rather than 0.
  bool GetCountFromOne() const;
  void GetPrefix(FCString* out) const;
  void GetSuffix(FCString* out) const;

  bool ContainsMeasure(int16_t measure) const;
  // The number of the measure without prefix and suffix; false, with `out` unchanged, for a
  // measure outside the region.
  bool GetDisplayedNumber(int16_t measure, FCString* out) const;
  // A new string (the caller's): prefix, number and suffix; null outside the region.
  FCString* CreateDisplayedString(int16_t measure) const;

 private:
  static constexpr int32_t kOldLayoutSize = 88;
  static_assert(kOldLayoutSize <= kRecordSize);

  // The field offsets of the running layout.
  struct Layout;
  static const Layout& RunningLayout();
  void ReadText(int offset, FCString* out) const;
};

class FCMeasureNumberRegions : public __FCCollectionData {
 public:
  const char* ClassName() override { return "FCMeasureNumberRegions"; }
  FCMeasureNumberRegion* CreateElement() override { return new FCMeasureNumberRegion; }
  FCMeasureNumberRegion* GetItemAt(int index) const {
    return static_cast<FCMeasureNumberRegion*>(__FCCollection::GetItemAt(index));
  }

  // Sets `out` to the displayed number (no prefix or suffix) of the measure by the first
  // region that contains it and answers that region's index; a measure in no region reads as
  // its number in decimal, and the answer is -1.
  int CalcMeasureNumber(int measure, FCString* out);
};
