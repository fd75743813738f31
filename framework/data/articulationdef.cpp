/*
 * Reads, writes and compares articulation definitions directly in the bytes of the record. A font
 * is kept there as a one-byte number, so the host translates names on the way in and out. The main
 * and flipped setters share helpers that take the byte offsets to write. Comparison goes through
 * switches, symbols, main font and placement values, and stops at the first difference.
 */
#include "framework/data/articulationdef.h"

#include <cstring>
#include <memory>

#include "framework/data/fontinfo.h"
#include "hostcall/finalepdk.h"

namespace {

constexpr uint16_t kAutoPosition = 0x0008;
constexpr uint16_t kSideCode = 0x0007;
// The automatic-placement side of side codes 0 to 7.
constexpr int kAutoPosSides[] = {2, 3, 5, 4, 1, 0, 0, 0};

// The further switches, in the order the comparison looks at them.
constexpr uint16_t kPositionSwitchesFirst = 0x0100;                             // bit 8
constexpr uint16_t kPositionSwitchesSecond = 0x2000 | 0x4000 | 0x0040 | 0x0020;  // 13, 14, 6, 5
constexpr uint16_t kPositionSwitchesLast = 0x1000 | 0x0080 | 0x0010 | 0x0200;    // 12, 7, 4, 9

// A group of definition switches and the 16-bit values that belong to it.
struct DefinitionGroup {
  uint16_t switches;
  // Byte offsets into the 48-byte record, each read as 16 bits; the highest, 46, reaches exactly
  // to its end.
  int values[2];
};
constexpr DefinitionGroup kDefinitionGroups[] = {
    {0x0040 | 0x0010, {36, 38}},  // bits 6 and 4
    {0x0020, {40, 42}},           // bit 5
    {0x0008, {44, 46}},           // bit 3
};
constexpr uint16_t kDefinitionLastSwitch = 0x0001;
constexpr int kFinalValues[] = {20, 16, 18, 28, 30};

// A copy of a caller's name that is terminated within its buffer whatever the caller passed.
struct FontName {
  char text[FCArticulationDef::kFontNameCapacity] = {};

  explicit FontName(const char* name) {
    // Copying stops after 255 characters, so the last byte keeps its initial zero; a null name
    // gives an empty text.
    for (size_t i = 0; name != nullptr && i + 1 < sizeof text && name[i] != '\0'; ++i) {
      text[i] = name[i];
    }
  }
};

}  // namespace

uint8_t FCArticulationDef::SymbolChar(int offset, uint16_t shapeFlag) const {
  return (GetDefinitionFlags() & shapeFlag) != 0 ? 0 : ReadU8(offset);
}

void FCArticulationDef::GetMainSymbolFont(char (*name)[kFontNameCapacity]) {
  if (name == nullptr) return;
  // Cleared before the shape check, so a shape symbol leaves an empty name and not the caller's
  // old bytes.
  std::memset(*name, 0, kFontNameCapacity);
  if (IsMainSymbolShape()) return;
  FX_FontNumToName(GetMainSymbolFontID(), *name, FINALE_FRAMEWORK_VERSION);
  (*name)[kFontNameCapacity - 1] = '\0';
}

bool FCArticulationDef::IsMainSymbolFont(char const (*name)[kFontNameCapacity]) {
  if (name == nullptr) return false;
  char own[kFontNameCapacity];
  GetMainSymbolFont(&own);
  // An empty name therefore matches a shape symbol.
  return std::strncmp(own, *name, kFontNameCapacity) == 0;
}

void FCArticulationDef::SetSymbolFont(int offset, char const (*name)[kFontNameCapacity]) {
  if (name == nullptr) return;
  const FontName copy(*name);
  // Only the low byte of the host's number fits the field: 300 would be stored as 44.
  WriteU8(offset, static_cast<uint8_t>(FX_FontNameToNum(copy.text, FINALE_FRAMEWORK_VERSION)));
}

void FCArticulationDef::SetSymbolFontInfo(int fontOffset, int effectsOffset, int sizeOffset,
                                          FCFontInfo* font) {
  if (font == nullptr) return;
  // The helper takes an array of exactly 256 characters, so the font's name is first copied into
  // one.
  const FontName copy(font->GetName());
  SetSymbolFont(fontOffset, &copy.text);
  WriteU8(effectsOffset, static_cast<uint8_t>(font->GetEffects()));
  WriteU8(sizeOffset, static_cast<uint8_t>(font->GetSize()));
}

void FCArticulationDef::SetMainSymbolFont(char const (*name)[kFontNameCapacity]) {
  SetSymbolFont(kMainFont, name);
}

void FCArticulationDef::SetMainSymbolSize(int16_t size) {
  WriteU8(kMainSize, static_cast<uint8_t>(size));
}

FCFontInfo* FCArticulationDef::CreateMainSymbolFontInfo() {
  auto* font = new FCFontInfo;
  char name[kFontNameCapacity];
  GetMainSymbolFont(&name);
  // For a shape symbol the name is empty, but size and effects still come from the record.
  font->SetName(name);
  font->SetSize(GetMainSymbolSize());
  font->SetEffects(GetMainSymbolEffects());
  return font;
}

void FCArticulationDef::SetMainSymbolFontInfo(FCFontInfo* font) {
  SetSymbolFontInfo(kMainFont, kMainEffects, kMainSize, font);
}

void FCArticulationDef::SetFlippedSymbolFont(char const (*name)[kFontNameCapacity]) {
  SetSymbolFont(kFlippedFont, name);
}

void FCArticulationDef::SetFlippedSymbolSize(int16_t size) {
  WriteU8(kFlippedSize, static_cast<uint8_t>(size));
}

void FCArticulationDef::SetFlippedSymbolFontInfo(FCFontInfo* font) {
  SetSymbolFontInfo(kFlippedFont, kFlippedEffects, kFlippedSize, font);
}

int FCArticulationDef::GetAutoPosSide() const {
  const uint16_t flags = GetPositionFlags();
  if ((flags & kAutoPosition) == 0) return 0;
  // The mask keeps the index within the table's eight places. Flags 0x000B have the switch on and
  // code 3, which gives side 4.
  return kAutoPosSides[flags & kSideCode];
}

bool FCArticulationDef::IsIdenticalTo(FCArticulationDef* other) {
  if (other == this) return true;
  if (other == nullptr) return false;
  auto samePosition = [&](uint16_t mask) {
    return (GetPositionFlags() & mask) == (other->GetPositionFlags() & mask);
  };
  auto sameDefinition = [&](uint16_t mask) {
    return (GetDefinitionFlags() & mask) == (other->GetDefinitionFlags() & mask);
  };
  auto sameValue = [&](int offset) { return ReadU16(offset) == other->ReadU16(offset); };

  if (!samePosition(kPositionSwitchesFirst)) return false;
  // The shape flags must agree first: SymbolChar answers 0 for a shape, which would otherwise
  // equal a real character 0.
  if (!sameDefinition(kMainIsShape) ||
      SymbolChar(kMainChar, kMainIsShape) != other->SymbolChar(kMainChar, kMainIsShape)) {
    return false;
  }
  if (!sameDefinition(kFlippedIsShape) || SymbolChar(kFlippedChar, kFlippedIsShape) !=
                                              other->SymbolChar(kFlippedChar, kFlippedIsShape)) {
    return false;
  }
  {
    // Both descriptions are new objects owned here, so they are released on the early return too.
    std::unique_ptr<FCFontInfo> theirs(other->CreateMainSymbolFontInfo());
    std::unique_ptr<FCFontInfo> ours(CreateMainSymbolFontInfo());
    if (!ours->IsIdenticalTo(theirs.get())) return false;
  }
  if (!samePosition(kPositionSwitchesSecond)) return false;
  // A group's values count even when its switches are clear in both records.
  for (const DefinitionGroup& group : kDefinitionGroups) {
    if (!sameDefinition(group.switches)) return false;
    for (int offset : group.values) {
      if (!sameValue(offset)) return false;
    }
  }
  if (!sameDefinition(kDefinitionLastSwitch)) return false;
  if (!samePosition(kPositionSwitchesLast)) return false;
  // Compares the resulting side, not the raw bits: flags 0x000D (switch on, code 5) and 0x0000
  // both give 0 and count as equal.
  if (GetAutoPosSide() != other->GetAutoPosSide()) return false;
  for (int offset : kFinalValues) {
    if (!sameValue(offset)) return false;
  }
  return true;
}
