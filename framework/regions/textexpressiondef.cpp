/*
 * Owns a heap block whose length varies with the description, and reaches its words through
 * GetWord and SetWord, which check each offset against the current size. The text itself is stored
 * elsewhere: the definition names a text block, and that block names a raw text, so reading
 * follows this chain and saving builds it from the far end. Rehearsal marks are computed from a
 * style word in the record, with one style handing the work to the measure number regions.
 */
#include "framework/regions/textexpressiondef.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "boundary/littleendian.h"
#include "framework/data/rawtext.h"
#include "framework/data/string.h"
#include "framework/data/textblock.h"
#include "framework/regions/measurenumbers.h"
#include "hostcall/finalepdk.h"

namespace {

constexpr uint16_t kCategoryNumberMask = 0x3FFF;
// Where the category settings go, in the order the category keeps them.
constexpr int kCategorySettingOffsets[FCCategoryDef::kSettings] = {14, 12, 16, 24, 32, 30};
constexpr uint16_t kRawTextTagLow = 0x7870;
constexpr int kLetters = 26;

}  // namespace

FCTextExpressionDef::FCTextExpressionDef() { NewBlock(kNewSize); }

// Done here because a base destructor could no longer reach this class's Deallocate.
FCTextExpressionDef::~FCTextExpressionDef() { ClearData(); }

int32_t FCTextExpressionDef::DataSizeLoad() {
  int32_t size = 0;
  // The null buffer asks for the size alone; nothing is loaded yet.
  if (FX_LoadEData(Tag(), dataKey_.data(), nullptr, &size, EnigmaVersion()) == 0) return 0;
  return std::max(size, 0);
}

void* FCTextExpressionDef::Allocate() {
  const int32_t size = DataSizeLoad();
  dataSize_ = size;
  if (size <= 0) return nullptr;
  // Blocks must come from new uint8_t[], here and wherever dataBlock_ is set, because Deallocate
  // frees them with delete[].
  auto* block = new uint8_t[static_cast<size_t>(size)];
  std::memset(block, 0, static_cast<size_t>(size));
  return block;
}

void FCTextExpressionDef::Deallocate() {
  delete[] dataBlock_;
  dataBlock_ = nullptr;
  dataSize_ = 0;
}

uint8_t* FCTextExpressionDef::NewBlock(int32_t size) {
  ClearData();
  dataBlock_ = new uint8_t[static_cast<size_t>(size)];
  std::memset(dataBlock_, 0, static_cast<size_t>(size));
  dataSize_ = size;
  return dataBlock_;
}

uint16_t FCTextExpressionDef::GetWord(int offset) const {
  // The whole word must fit: in a 36-byte record offset 34 is the last that can be read, and 35
  // answers 0.
  if (dataBlock_ == nullptr || offset < 0 || offset + 2 > dataSize_) return 0;
  return littleendian::ReadU16(dataBlock_, offset);
}

void FCTextExpressionDef::SetWord(int offset, uint16_t value) {
  if (dataBlock_ == nullptr || offset < 0 || offset + 2 > dataSize_) return;
  littleendian::WriteU16(dataBlock_, offset, value);
}

int16_t FCTextExpressionDef::GetCategoryID() const {
  return static_cast<int16_t>(GetWord(kCategoryOffset) & kCategoryNumberMask);
}

void FCTextExpressionDef::GetDescription(FCString* out) {
  if (dataBlock_ == nullptr || dataSize_ <= kDescriptionOffset) {
    out->SetCString("");
    return;
  }
  // Never read past the record, also when the host's text has no terminator.
  const auto* text = reinterpret_cast<const char*>(dataBlock_ + kDescriptionOffset);
  const size_t room = static_cast<size_t>(dataSize_ - kDescriptionOffset);
  out->SetCString(std::string(text, strnlen(text, room)).c_str());
}

void FCTextExpressionDef::SetDescription(FCString* text) {
  const std::string description = text->GetCString();
  // A description of 5 characters makes 41 bytes: text in bytes 34 to 38, its terminator in 39 and
  // one spare zero.
  const auto size = static_cast<int32_t>(description.size()) + kNewSize;
  auto* block = new uint8_t[static_cast<size_t>(size)];
  std::memset(block, 0, static_cast<size_t>(size));
  if (dataBlock_ != nullptr) {
    // The clamp copies no more than a short old record has, and cuts a long one at 36 bytes so
    // that the rest of its old description is left behind.
    std::memcpy(block, dataBlock_, static_cast<size_t>(std::clamp(dataSize_, 0, kNewSize)));
  }
  std::memcpy(block + kDescriptionOffset, description.c_str(), description.size() + 1);
  // The old block is released only now, since it was the source of the copy above.
  ClearData();
  dataBlock_ = block;
  dataSize_ = size;
}

bool FCTextExpressionDef::AssignToCategory(FCCategoryDef* category) {
  if (category == nullptr || category->GetID() <= 0) return false;
  const auto number = static_cast<uint16_t>(category->GetID() & kCategoryNumberMask);
  // The top two bits of the word are not part of the number and are kept: 0xC003 with category 5
  // becomes 0xC005.
  SetWord(kCategoryOffset,
          static_cast<uint16_t>((GetWord(kCategoryOffset) & ~kCategoryNumberMask) | number));
  for (int i = 0; i < FCCategoryDef::kSettings; ++i) {
    SetWord(kCategorySettingOffsets[i], category->GetSetting(i));
  }
  return true;
}

FCString* FCTextExpressionDef::CreateTextString() {
  FCTextBlock block;
  FCRawText raw;
  // The tag has to be set before Load, which looks the raw text up under it.
  raw.SetCustomTag(kRawTextTag);
  if (block.Load(static_cast<uint16_t>(GetTextBlockID())) && raw.Load(block.GetRawTextNumber())) {
    return raw.CreateString();
  }
  auto* empty = new FCString;
  empty->SetCString("");
  return empty;
}

bool FCTextExpressionDef::SaveNewTextBlock(FCString* text) {
  FCRawText raw;
  raw.SetCustomTag(kRawTextTag);
  raw.SetText(text);
  // The raw text goes first because the text block needs the number it receives on saving. The
  // definition's word is written last, so a failure at either step leaves it pointing at its
  // former block.
  if (!raw.SaveNew()) return false;
  FCTextBlock block;
  block.SetRawTextTagLow(kRawTextTagLow);
  block.SetRawTextNumber(raw.GetNumber());
  if (!block.SaveNew()) return false;
  SetWord(kTextBlockOffset, block.GetItemNo());
  return true;
}

bool FCTextExpressionDef::MakeRehearsalMark(int number, FCString* out) {
  if (number < 1) return false;
  const int n = number - 1;
  // Counting from 0 makes 26 the last single letter. Number 27 gives n = 26, cycle 1 and letter A:
  // AA in style 1, A1 in style 2.
  const int cycle = n / kLetters;
  const auto upper = static_cast<int16_t>('A' + n % kLetters);
  const auto lower = static_cast<int16_t>('a' + n % kLetters);
  switch (GetRehearsalMarkStyle()) {
    case 1:
    case 3:
      out->SetCString("");
      for (int i = 0; i <= cycle; ++i) out->Append(GetRehearsalMarkStyle() == 1 ? upper : lower);
      return true;
    case 2:
    case 4:
      out->SetCString("");
      out->Append(GetRehearsalMarkStyle() == 2 ? upper : lower);
      if (n >= kLetters) out->AppendInteger(cycle);
      return true;
    case 5:
      out->SetInteger(number);
      return true;
    case 6: {
      FCMeasureNumberRegions regions;
      regions.LoadAll();
      // In this style number is taken as a measure number. The answered index can be ignored,
      // because a measure in no region is still written in decimal.
      regions.CalcMeasureNumber(number, out);
      return true;
    }
    default:
      return false;
  }
}
