// FCTextBlock: the description of a text in the document, which names the raw text holding its
// characters by number. One record per item number; the item number is the text's handle.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/noinciother.h"

class FCString;

class FCTextBlock : public __FCFixedSizeRecord<FCTextBlock, __FCNoInciOther, 26> {
 public:
  static constexpr uint32_t kTag = tags::kTextBlock;

  // A new text block, ready to be created with SaveNew(): filled (the data block on its array)
  // with the words every new block starts with.
  FCTextBlock();

  const char* ClassName() override { return "FCTextBlock"; }
  uint32_t Tag() override { return kTag; }
  __FCBaseData* CreateObject() override { return new FCTextBlock; }

  int16_t GetRawTextNumber() const;
  void SetRawTextNumber(int16_t number);
  // The low half of the raw text's tag, for texts kept under a tag of their own (0x7870 for the
  // text-expression definitions); 0 otherwise.
  uint16_t GetRawTextTagLow() const;
  void SetRawTextTagLow(uint16_t tagLow);

  // A new string (the caller's) with the characters of the raw text the block names, under the
  // default raw-text tag; empty when there is no such raw text.
  FCString* CreateRawTextString();
};
