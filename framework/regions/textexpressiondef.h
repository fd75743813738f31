// FCTextExpressionDef: the shared definition of a text expression, a record of the size the
// host reports: the text block of its text, its category and the category's settings, the
// rehearsal-mark style, and its description from byte 34 to the end. FCCategoryDef: what a
// definition takes over from its category.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/base.h"
#include "framework/data/noinciother.h"

class FCString;

// The number of an expression category and the six settings a definition copies from it, in
// the order the category keeps them.
class FCCategoryDef : public __FCBase {
 public:
  static constexpr int kSettings = 6;

  const char* ClassName() override { return "FCCategoryDef"; }

  int16_t GetID() const { return id_; }
  void SetID(int16_t id) { id_ = id; }
  // Setting i, from 0 below kSettings; 0 outside.
  uint16_t GetSetting(int i) const { return i >= 0 && i < kSettings ? settings_[i] : 0; }
  void SetSetting(int i, uint16_t value) {
    if (i >= 0 && i < kSettings) settings_[i] = value;
  }

 private:
  int16_t id_ = 0;
  uint16_t settings_[kSettings] = {};
};

class FCTextExpressionDef : public __FCNoInciOther {
 public:
  static constexpr uint32_t kTag = tags::kTextExpressionDef;
  // The tag of the raw texts that hold the definitions' texts.
  static constexpr uint32_t kRawTextTag = tags::kExpressionText;

  // A zero-filled 36-byte record, ready to be stored.
  FCTextExpressionDef();
  FCTextExpressionDef(const FCTextExpressionDef&) = delete;
  FCTextExpressionDef& operator=(const FCTextExpressionDef&) = delete;

  const char* ClassName() override { return "FCTextExpressionDef"; }
  uint32_t Tag() override { return kTag; }
  uint32_t EnigmaVersion() override { return 0x0F000000; }
  // The size the host reports for the record under the key; 0 when there is none.
  int32_t DataSizeLoad() override;
  // A zero-filled heap block of DataSizeLoad() bytes; none for size 0.
  void* Allocate() override;
  void Deallocate() override;
  bool IsDynamicSize() override { return true; }
  __FCBaseData* CreateObject() override { return new FCTextExpressionDef; }
  ~FCTextExpressionDef() override;

  void GetDescription(FCString* out);
  // Makes the record the first 36 bytes of the old one with the text written from byte 34 on,
  // its terminating zero included: (length of the text) + 36 bytes.
  void SetDescription(FCString* text);
  // Takes the category's number and settings; false for a category number below 1.
  bool AssignToCategory(FCCategoryDef* category);
  // A new string (the caller's) with the expression's text; empty when its text block or raw
  // text is missing.
  FCString* CreateTextString();
  // Stores the text as a new raw text and a new text block and points the definition at the
  // block; the definition itself is not saved.
  bool SaveNewTextBlock(FCString* text);
  // Writes the text of rehearsal mark `number` (from 1) by the definition's rehearsal-mark
  // style; false, with `out` unchanged, for a style that is none or a number below 1.
  bool MakeRehearsalMark(int number, FCString* out);
  // Category fonts and positions are not kept apart from the category: these change nothing.
  void SetCategoryFontUse(bool) {}
  void SetCategoryPosUse(bool) {}

  int16_t GetTextBlockID() const { return ReadS16(kTextBlockOffset); }
  int16_t GetRehearsalMarkStyle() const { return ReadS16(kRehearsalStyleOffset); }
  // The category number: the low 14 bits of the category word.
  int16_t GetCategoryID() const;
  // The 16-bit word at a byte offset of the record; 0 where the record has no such word.
  uint16_t GetWord(int offset) const;

 private:
  static constexpr int32_t kNewSize = 36;
  static constexpr int kTextBlockOffset = 0;
  static constexpr int kRehearsalStyleOffset = 2;
  static constexpr int kCategoryOffset = 26;
  static constexpr int kDescriptionOffset = 34;

  int16_t ReadS16(int offset) const { return static_cast<int16_t>(GetWord(offset)); }
  // Writes a word inside the record; a word the record does not have is not written.
  void SetWord(int offset, uint16_t value);
  // Replaces the block by a new zero-filled one of `size` bytes.
  uint8_t* NewBlock(int32_t size);
};
