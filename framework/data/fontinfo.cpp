/*
 * Keeps a font's name, size and effect bits in plain fields, writes them out as tag text and
 * compares two descriptions. A name from the caller or the host goes through SetName, which bounds
 * it to the fixed buffer.
 */
#include "framework/data/fontinfo.h"

#include <cstring>

#include "framework/data/string.h"
#include "hostcall/finalepdk.h"

namespace {
// The effect bits that tell two fonts apart; the others are ignored.
constexpr uint16_t kComparedEffects = 0x01 | 0x02 | 0x04 | 0x20 | 0x40 | 0x80;
}  // namespace

void FCFontInfo::SetName(const char* name) {
  if (name == nullptr) name = "";
  // strncpy adds no terminator to a name of 255 characters or more, so the last byte is set
  // separately.
  std::strncpy(name_, name, kNameCapacity - 1);
  name_[kNameCapacity - 1] = '\0';
}

void FCFontInfo::MakeEnigmaString(FCString* out) const {
  if (out == nullptr) return;
  out->SetCString("^font(");
  out->Append(name_);
  out->Append(",4096)^size(");
  out->AppendInteger(size_);
  out->Append(")^nfx(");
  out->AppendInteger(effects_);
  out->Append(")");
}

void FCFontInfo::SetNameByID(int16_t font) {
  char name[kNameCapacity] = {};
  if (FX_FontNumToName(font, name, FINALE_FRAMEWORK_VERSION) == 0) {
    SetName("Times New Roman");
    return;
  }
  name[kNameCapacity - 1] = '\0';
  SetName(name);
}

bool FCFontInfo::IsIdenticalTo(FCFontInfo* other) const {
  if (other == nullptr) return false;
  // Bits 3 and 4 and the high byte drop out: effects 0x09 and 0x01 compare as equal.
  return (effects_ & kComparedEffects) == (other->effects_ & kComparedEffects) &&
         size_ == other->size_ && std::strcmp(name_, other->name_) == 0;
}
