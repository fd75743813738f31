// FCFontInfo: one font description (name, point size, effect bits) as the host's font, size
// and effects tags carry it.
#pragma once

#include <cstdint>

#include "framework/data/base.h"

class FCString;

// Answers the base's class name: it declares no virtual operation of its own.
class FCFontInfo : public __FCBase {
 public:
  static constexpr int kNameCapacity = 256;

  const char* GetName() const { return name_; }
  // At most 255 characters are kept.
  void SetName(const char* name);
  int16_t GetSize() const { return size_; }
  void SetSize(int16_t size) { size_ = size; }
  uint16_t GetEffects() const { return effects_; }
  void SetEffects(uint16_t effects) { effects_ = effects; }

  // "^font(name,4096)^size(size)^nfx(effects)".
  void MakeEnigmaString(FCString* out) const;
  // The host's name of font number `font`; "Times New Roman" when the host has none.
  void SetNameByID(int16_t font);
  // Same name (case-sensitive), size and effect bits 0-2 and 5-7.
  bool IsIdenticalTo(FCFontInfo* other) const;

 private:
  // A new description: "Times New Roman", 12 points, no effects.
  char name_[kNameCapacity] = "Times New Roman";
  int16_t size_ = 12;
  uint16_t effects_ = 0;
};
