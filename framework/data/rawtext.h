// FCRawText: the characters of a text in the document, a record of its own size (8-bit
// characters and a terminating zero) under a record number. Text blocks name their raw text by
// that number.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/basedata.h"

class FCString;

class FCRawText : public __FCBaseData {
 public:
  static constexpr uint32_t kDefaultTag = tags::kRawText;

  FCRawText() = default;
  ~FCRawText() override;

  const char* ClassName() override { return "FCRawText"; }
  // The custom tag when one is set: the text-expression definitions keep their texts apart.
  uint32_t Tag() override { return customTag_ != 0 ? customTag_ : kDefaultTag; }
  // The size the host reports for the record under the key, 0 when there is none.
  int32_t DataSizeLoad() override;
  // A heap block of DataSizeLoad() bytes.
  void* Allocate() override;
  void Deallocate() override;
  bool IsDynamicSize() override { return true; }
  // Raw texts are never cloned.
  __FCBaseData* CreateObject() override { return nullptr; }
  // The first raw text after number 0 in the host's order.
  bool LoadFirst() override;

  bool Load(int16_t number);
  bool SaveAs(int16_t number);
  // Creates a raw text under a number the host picks; the key then holds it.
  bool SaveNew();
  int16_t GetNumber() const { return static_cast<int16_t>(GetKeyWord(0)); }

  // Makes the block a copy of the string's 8-bit text with its terminating zero.
  void SetText(FCString* text);
  // A new string (the caller's) with the block's text; empty without one.
  FCString* CreateString();
};
