#include "framework/data/textblock.h"

#include "framework/data/rawtext.h"
#include "framework/data/recordbytes.h"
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
  recordbytes::WriteS16(record_, kNewBlockWordOffset, kNewBlockWord);
  recordbytes::WriteU16(record_, kFlagsOffset, kNewBlockFlags);
  dataBlock_ = record_;
  dataSize_ = kRecordSize;
}

void FCTextBlock::CloneMemoryFrom(__FCBaseData* source) {
  CloneMemoryInto(source, record_, kRecordSize);
}

int16_t FCTextBlock::GetRawTextNumber() const {
  return recordbytes::ReadS16(record_, kRawTextNumberOffset);
}

void FCTextBlock::SetRawTextNumber(int16_t number) {
  recordbytes::WriteS16(record_, kRawTextNumberOffset, number);
}

uint16_t FCTextBlock::GetRawTextTagLow() const {
  return recordbytes::ReadU16(record_, kRawTextTagLowOffset);
}

void FCTextBlock::SetRawTextTagLow(uint16_t tagLow) {
  recordbytes::WriteU16(record_, kRawTextTagLowOffset, tagLow);
}

FCString* FCTextBlock::CreateRawTextString() {
  FCRawText raw;
  raw.Load(GetRawTextNumber());  // a missing raw text leaves no data: the string is empty
  return raw.CreateString();
}
