/*
 * Holds a text as a heap block whose size changes with its content, either loaded from the host
 * under a record number or built from a string. The number in key word 0 selects the record, so it
 * is set before each load or save. SetText must come before SaveNew on a fresh object, since an
 * empty one is refused.
 */
#include "framework/data/rawtext.h"

#include <cstring>
#include <string>

#include "framework/data/string.h"
#include "hostcall/finalepdk.h"

namespace {
constexpr uint16_t kAskForNew = 0xFFFF;
}  // namespace

FCRawText::~FCRawText() { delete[] dataBlock_; }

int32_t FCRawText::DataSizeLoad() {
  int32_t size = 0;
  // With a null buffer the call is used only to obtain the size.
  if (FX_LoadEData(Tag(), dataKey_.data(), nullptr, &size, EnigmaVersion()) == 0) return 0;
  return size > 0 ? size : 0;
}

void* FCRawText::Allocate() {
  // A block already held is not freed here, so Deallocate must have released it first.
  dataBlock_ = new uint8_t[static_cast<size_t>(DataSizeLoad())];
  return dataBlock_;
}

void FCRawText::Deallocate() {
  delete[] dataBlock_;
  // Cleared so that the destructor does not delete the block a second time.
  dataBlock_ = nullptr;
  dataSize_ = 0;
}

bool FCRawText::LoadFirst() {
  SetKeyWord(0, 0);
  return LoadNext();
}

bool FCRawText::Load(int16_t number) {
  SetKeyWord(0, static_cast<uint16_t>(number));
  return LoadDataBlock();
}

bool FCRawText::SaveAs(int16_t number) {
  SetKeyWord(0, static_cast<uint16_t>(number));
  return Save();
}

bool FCRawText::SaveNew() {
  if (dataSize_ <= 0) return false;
  SetKeyWord(0, kAskForNew);
  return CreateDataRecord();
}

void FCRawText::SetText(FCString* text) {
  // Must run before dataBlock_ is overwritten below.
  ClearData();
  const int32_t length = text != nullptr ? text->GetLength() : 0;
  dataBlock_ = new uint8_t[static_cast<size_t>(length) + 1];
  if (text != nullptr) std::memcpy(dataBlock_, text->GetCString(), static_cast<size_t>(length));
  dataBlock_[length] = 0;
  // The size counts the terminator: "abc" gives 4, and a null string gives a one-byte block
  // holding just the zero.
  dataSize_ = length + 1;
}

FCString* FCRawText::CreateString() {
  auto* string = new FCString;
  string->SetCString("");
  const int32_t size = DataSizeSave();
  if (dataBlock_ == nullptr || size <= 0) return string;
  // The text ends at its terminator, or at the end of the block when the host's record has none.
  const auto* end = static_cast<const uint8_t*>(std::memchr(dataBlock_, 0, static_cast<size_t>(size)));
  // A block of 4 bytes 'a', 'b', 0, 'x' gives length 2; without a zero all 4 bytes are text.
  const size_t length =
      end != nullptr ? static_cast<size_t>(end - dataBlock_) : static_cast<size_t>(size);
  // This copy supplies the terminator that the block itself may lack.
  const std::string text(reinterpret_cast<const char*>(dataBlock_), length);
  string->SetCString(text.c_str());
  return string;
}
