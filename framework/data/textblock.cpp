/*
 * Fills a new text block with its starting words and reads and writes its raw-text number and tag
 * word at fixed byte offsets. CreateRawTextString loads the raw text of that number and returns
 * the string made from it.
 */
#include "framework/data/textblock.h"

#include "framework/data/rawtext.h"
#include "framework/data/string.h"

namespace {
constexpr int kRawTextNumberOffset = 0;
constexpr int kNewBlockWordOffset = 8;
constexpr int16_t kNewBlockWord = 100;
constexpr int kFlagsOffset = 14;
constexpr uint16_t kNewBlockFlags = 0x1A08;
constexpr int kRawTextTagLowOffset = 24;
}  // namespace

FCTextBlock::FCTextBlock() {
  WriteS16(kNewBlockWordOffset, kNewBlockWord);
  WriteU16(kFlagsOffset, kNewBlockFlags);
  dataBlock_ = record_;
  dataSize_ = kRecordSize;
}

int16_t FCTextBlock::GetRawTextNumber() const { return ReadS16(kRawTextNumberOffset); }

void FCTextBlock::SetRawTextNumber(int16_t number) { WriteS16(kRawTextNumberOffset, number); }

uint16_t FCTextBlock::GetRawTextTagLow() const { return ReadU16(kRawTextTagLowOffset); }

void FCTextBlock::SetRawTextTagLow(uint16_t tagLow) { WriteU16(kRawTextTagLowOffset, tagLow); }

FCString* FCTextBlock::CreateRawTextString() {
  FCRawText raw;
  // The load goes by the number alone; the word GetRawTextTagLow reads plays no part in it.
  raw.Load(GetRawTextNumber());  // a missing raw text leaves no data: the string is empty
  return raw.CreateString();
}
