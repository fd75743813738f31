#include "host/file/tuplettext.h"

#include <cstdio>
#include <cstring>

#include "host/musicxml/tupletdisplay.h"

namespace finalehost {

namespace {

bool Bit(uint16_t word, int bit) { return (word >> bit) & 1; }

constexpr int kStyleFlagBits[] = {7, 8, 9, 10, 11, 14};
constexpr const char* kSwitchNames[] = {"always flat", "bracket full duration",
                                        "center using duration", "avoid staff"};
// The four switches come right after the four style settings in TupletFields.
constexpr size_t kFirstSwitchField = 4;
constexpr uint16_t kUnnamedOptionBits = 0xFFE0;

// The bit patterns as the score file numbers them: placement and number style as stored,
// shape 3 for both bits, appearance 3 for the option bit alone.
struct StoredStyles {
  int placement;
  int numberStyle;
  int shapeStyle;
  int appearance;
};
StoredStyles StoredPatterns(const EDTTuplet2005& tuplet) {
  const uint16_t style = tuplet.styleFlags;
  const int shape = (Bit(style, 13) ? 1 : 0) + (Bit(style, 12) ? 2 : 0);
  const bool high = Bit(style, 15);
  const bool option = Bit(tuplet.optionFlags, 4);
  return {(style >> 4) & 0x7, style & 0xF, shape, high ? (option ? 2 : 1) : (option ? 3 : 0)};
}

std::string SettingName(TupletSetting setting, int value, int stored) {
  std::string name = TupletValueName(setting, value);
  if (stored != value) name += " (stored as " + std::to_string(stored) + ")";
  return name;
}

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string text;
  char digits[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

std::string HexWord(uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", word);
  return text;
}

void Append(std::string& text, const std::string& item) {
  if (!text.empty()) text += ", ";
  text += item;
}

}  // namespace

TupletStyles DecodeTupletStyles(const EDTTuplet2005& tuplet) {
  const uint16_t style = tuplet.styleFlags;
  TupletStyles styles{};
  const int placement = (style >> 4) & 0x7;
  styles.placement = placement <= 4 ? placement : 0;
  const int number = style & 0xF;
  styles.numberStyle = number <= 4 ? number : 0;
  const uint16_t shape = style & 0x3000;
  styles.shapeStyle = shape == 0x2000 ? 1 : shape == 0x1000 ? 2 : 0;
  styles.appearance = !Bit(style, 15) ? 0 : Bit(tuplet.optionFlags, 4) ? 2 : 1;
  return styles;
}

bool TupletMatches(const EDTTuplet2005& tuplet, const EDTTuplet2005& definition,
                   bool comparePosition) {
  const TupletStyles a = DecodeTupletStyles(tuplet);
  const TupletStyles b = DecodeTupletStyles(definition);
  constexpr uint16_t kComparedStyleBits = 0x4F80;   // bits 7 to 11 and 14
  constexpr uint16_t kComparedOptionBits = 0x000F;  // always flat, bracket, center, avoid staff
  return a.placement == b.placement && a.numberStyle == b.numberStyle &&
         a.shapeStyle == b.shapeStyle && a.appearance == b.appearance &&
         (tuplet.styleFlags & kComparedStyleBits) == (definition.styleFlags & kComparedStyleBits) &&
         (tuplet.optionFlags & kComparedOptionBits) ==
             (definition.optionFlags & kComparedOptionBits) &&
         (!comparePosition ||
          (tuplet.position1 == definition.position1 && tuplet.position2 == definition.position2)) &&
         tuplet.setting1 == definition.setting1 && tuplet.setting2 == definition.setting2 &&
         tuplet.setting3 == definition.setting3 && tuplet.setting4 == definition.setting4 &&
         tuplet.setting5 == definition.setting5 && tuplet.setting6 == definition.setting6 &&
         tuplet.setting7 == definition.setting7;
}

std::vector<const char*> TupletDifferences(const EDTTuplet2005& tuplet,
                                           const EDTTuplet2005& definition) {
  const TupletStyles a = DecodeTupletStyles(tuplet);
  const TupletStyles b = DecodeTupletStyles(definition);
  std::vector<const char*> differences;
  if (a.placement != b.placement) differences.push_back("placement");
  if (a.numberStyle != b.numberStyle) differences.push_back("number style");
  if (a.shapeStyle != b.shapeStyle) differences.push_back("shape");
  if (a.appearance != b.appearance) differences.push_back("appearance");
  for (int bit = 0; bit < 4; ++bit) {
    if (Bit(tuplet.optionFlags, bit) != Bit(definition.optionFlags, bit)) {
      differences.push_back(kSwitchNames[bit]);
    }
  }
  for (int bit : kStyleFlagBits) {
    if (Bit(tuplet.styleFlags, bit) != Bit(definition.styleFlags, bit)) {
      differences.push_back("style bits");
      break;
    }
  }
  if (tuplet.position1 != definition.position1 || tuplet.position2 != definition.position2) {
    differences.push_back("position");
  }
  if (tuplet.setting1 != definition.setting1 || tuplet.setting2 != definition.setting2 ||
      tuplet.setting3 != definition.setting3 || tuplet.setting4 != definition.setting4 ||
      tuplet.setting5 != definition.setting5 || tuplet.setting6 != definition.setting6 ||
      tuplet.setting7 != definition.setting7) {
    differences.push_back("settings");
  }
  return differences;
}

std::vector<TupletField> TupletFields(const EDTTuplet2005& tuplet) {
  const TupletStyles styles = DecodeTupletStyles(tuplet);
  const StoredStyles stored = StoredPatterns(tuplet);
  std::vector<TupletField> fields;
  fields.push_back({"placement",
                    SettingName(TupletSetting::Placement, styles.placement, stored.placement)});
  fields.push_back({"number style", SettingName(TupletSetting::NumberStyle, styles.numberStyle,
                                                stored.numberStyle)});
  fields.push_back(
      {"shape", SettingName(TupletSetting::Shape, styles.shapeStyle, stored.shapeStyle)});
  fields.push_back({"appearance", SettingName(TupletSetting::Appearance, styles.appearance,
                                              stored.appearance)});
  for (int bit = 0; bit < 4; ++bit) {
    fields.push_back({kSwitchNames[bit], Bit(tuplet.optionFlags, bit) ? "on" : "off"});
  }
  std::string bits;
  for (int bit : kStyleFlagBits) {
    if (Bit(tuplet.styleFlags, bit)) Append(bits, std::to_string(bit));
  }
  fields.push_back({"style bits", bits.empty() ? "none" : bits});
  fields.push_back({"position", "(" + std::to_string(tuplet.position1) + ", " +
                                    std::to_string(tuplet.position2) + ")"});
  const int settings[] = {tuplet.setting1, tuplet.setting2, tuplet.setting3, tuplet.setting4,
                          tuplet.setting5, tuplet.setting6, tuplet.setting7};
  std::string values;
  for (int value : settings) values += (values.empty() ? "" : " ") + std::to_string(value);
  fields.push_back({"settings", values});
  return fields;
}

std::string DescribeTuplet(const EDTTuplet2005& tuplet) {
  const std::vector<TupletField> fields = TupletFields(tuplet);
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    const TupletField& field = fields[i];
    const bool isSwitch = i >= kFirstSwitchField && i < kFirstSwitchField + 4;
    if (isSwitch) {
      if (field.value == "on") Append(text, field.name);
    } else if (std::strcmp(field.name, "style bits") == 0) {
      if (field.value != "none") Append(text, std::string(field.name) + " " + field.value);
    } else {
      Append(text, std::string(field.name) + " " + field.value);
    }
  }
  return text;
}

std::string DescribeTupletRatio(const EDTTuplet2005& tuplet) {
  const TupletRatio played = PlayedTupletRatio(tuplet);
  std::string text = std::to_string(played.actual) + ":" + std::to_string(played.normal);
  if (!StoredTupletRatio(tuplet).Held()) text += " (assumed)";
  return text;
}

std::string DescribeTupletChange(const EDTTuplet2005& before, const EDTTuplet2005& after) {
  std::string text;
  if (std::memcmp(before.reserved, after.reserved, 4) != 0) {
    Append(text, "ratio " + DescribeTupletRatio(before) + " -> " + DescribeTupletRatio(after));
  }
  const std::vector<TupletField> was = TupletFields(before);
  const std::vector<TupletField> now = TupletFields(after);
  for (size_t i = 0; i < was.size(); ++i) {
    if (was[i].value != now[i].value) {
      Append(text, std::string(was[i].name) + " " + was[i].value + " -> " + now[i].value);
    }
  }
  if (std::memcmp(before.reserved + 4, after.reserved + 4, 4) != 0) {
    Append(text, "bytes 4-7 " + Hex(before.reserved + 4, 4) + " -> " + Hex(after.reserved + 4, 4));
  }
  const uint16_t otherBefore = before.optionFlags & kUnnamedOptionBits;
  const uint16_t otherAfter = after.optionFlags & kUnnamedOptionBits;
  if (otherBefore != otherAfter) {
    Append(text, "other option bits " + HexWord(otherBefore) + " -> " + HexWord(otherAfter));
  }
  return text;
}

}  // namespace finalehost
