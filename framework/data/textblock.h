// FCTextBlock: the description of a text in the document, which names the raw text holding its
// characters by number. One record per item number; the item number is the text's handle.
#pragma once

#include <cstdint>

#include "framework/data/families.h"

class FCString;

class FCTextBlock : public __FCNoInciOther {
 public:
  static constexpr uint32_t kTag = 0x534F5458;
  static constexpr int32_t kRecordSize = 26;

  // A new text block, ready to be created with SaveNew().
  FCTextBlock();

  const char* ClassName() override { return "FCTextBlock"; }
  uint32_t Tag() override { return kTag; }
  int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return record_; }
  __FCBaseData* CreateObject() override { return new FCTextBlock; }
  void CloneMemoryFrom(__FCBaseData* source) override;

  int16_t GetRawTextNumber() const;
  void SetRawTextNumber(int16_t number);
  // The low half of the raw text's tag, for texts kept under a tag of their own (0x7870 for the
  // text-expression definitions); 0 otherwise.
  uint16_t GetRawTextTagLow() const;
  void SetRawTextTagLow(uint16_t tagLow);

  // A new string (the caller's) with the characters of the raw text the block names, under the
  // default raw-text tag; empty when there is no such raw text.
  FCString* CreateRawTextString();

 private:
  uint8_t record_[kRecordSize] = {};
};
