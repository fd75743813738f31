// FCArticulationDef: the definition of one kind of articulation (its symbol, the symbol's font,
// its flipped form and its placement), by definition number. The articulations on note entries
// name their definition by that number.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/noinciother.h"

class FCFontInfo;

class FCArticulationDef : public __FCFixedSizeRecord<FCArticulationDef, __FCNoInciOther, 48> {
 public:
  static constexpr int kFontNameCapacity = 256;

  const char* ClassName() override { return "FCArticulationDef"; }
  uint32_t Tag() override { return tags::kArticulationDef; }
  __FCBaseData* CreateObject() override { return new FCArticulationDef; }

  // ---- The main symbol ---------------------------------------------------------------------
  // The font's name as the host gives it; "" for a shape symbol (the host is not asked) and
  // when the host knows no such font.
  void GetMainSymbolFont(char (*name)[kFontNameCapacity]);
  // Whether GetMainSymbolFont gives exactly that name (case-sensitive).
  bool IsMainSymbolFont(char const (*name)[kFontNameCapacity]);
  // The host's number for the font name (its low 8 bits).
  void SetMainSymbolFont(char const (*name)[kFontNameCapacity]);
  // The low 8 bits of the size.
  void SetMainSymbolSize(int16_t size);
  // A new font description of the main symbol, owned by the caller.
  FCFontInfo* CreateMainSymbolFontInfo();
  void SetMainSymbolFontInfo(FCFontInfo* font);

  // ---- The flipped symbol ------------------------------------------------------------------
  void SetFlippedSymbolFont(char const (*name)[kFontNameCapacity]);
  void SetFlippedSymbolSize(int16_t size);
  void SetFlippedSymbolFontInfo(FCFontInfo* font);

  // ---- Placement and comparison ------------------------------------------------------------
  // The side automatic placement puts the symbol on; 0 when automatic placement is off.
  int GetAutoPosSide() const;
  // The same symbols, main font and placement. The character of a shape symbol and the flipped
  // symbol's font, size and effects do not count.
  bool IsIdenticalTo(FCArticulationDef* other);

  // ---- Record fields -----------------------------------------------------------------------
  uint8_t GetMainSymbolChar() const { return ReadU8(kMainChar); }
  uint8_t GetMainSymbolEffects() const { return ReadU8(kMainEffects); }
  uint8_t GetMainSymbolFontID() const { return ReadU8(kMainFont); }
  uint8_t GetMainSymbolSize() const { return ReadU8(kMainSize); }
  uint8_t GetFlippedSymbolChar() const { return ReadU8(kFlippedChar); }
  uint8_t GetFlippedSymbolEffects() const { return ReadU8(kFlippedEffects); }
  uint8_t GetFlippedSymbolFontID() const { return ReadU8(kFlippedFont); }
  uint8_t GetFlippedSymbolSize() const { return ReadU8(kFlippedSize); }
  uint16_t GetPositionFlags() const { return ReadU16(kPositionFlags); }
  uint16_t GetDefinitionFlags() const { return ReadU16(kDefinitionFlags); }
  // The main (flipped) symbol is a shape rather than a character of a font.
  bool IsMainSymbolShape() const { return (GetDefinitionFlags() & kMainIsShape) != 0; }
  bool IsFlippedSymbolShape() const { return (GetDefinitionFlags() & kFlippedIsShape) != 0; }

 private:
  static constexpr int kMainChar = 0;
  static constexpr int kMainEffects = 1;
  static constexpr int kMainFont = 2;
  static constexpr int kMainSize = 3;
  static constexpr int kPositionFlags = 10;
  static constexpr int kFlippedChar = 12;
  static constexpr int kFlippedEffects = 13;
  static constexpr int kFlippedFont = 14;
  static constexpr int kFlippedSize = 15;
  static constexpr int kDefinitionFlags = 22;
  static constexpr uint16_t kMainIsShape = 0x0002;
  static constexpr uint16_t kFlippedIsShape = 0x0004;

  // A symbol's character, counted as 0 for a shape.
  uint8_t SymbolChar(int offset, uint16_t shapeFlag) const;
  void SetSymbolFont(int offset, char const (*name)[kFontNameCapacity]);
  void SetSymbolFontInfo(int fontOffset, int effectsOffset, int sizeOffset, FCFontInfo* font);
};
