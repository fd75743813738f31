/*
 * Turns the styles, switches, positions and settings of a tuplet record into named text, and
 * compares two records by them. StoredPatterns pulls the raw style patterns out of the flag words,
 * and DecodeTupletStyles reduces them to valid values, on which both comparisons rest.
 * TupletFields builds a list in a fixed order from the raw and the decoded values; DescribeTuplet
 * joins it into one line, and DescribeTupletChange pairs two such lists by index. The functions
 * keep no state between calls, but that field order is shared knowledge: changing it affects
 * kFirstSwitchField as well.
 */
#include "host/file/tuplettext.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "host/musicxml/tupletdisplay.h"

namespace finalehost {

using namespace tupletbits;

namespace {

// The exclusive or leaves the bits that differ, and the mask drops those not asked about: 0x05
// against 0x04 under mask 0x02 gives 0x01 & 0x02 = 0, no difference.
bool Differ(uint16_t a, uint16_t b, uint16_t mask) { return ((a ^ b) & mask) != 0; }

struct Switch {
  uint16_t bit;
  const char* name;
};
// The order here is the order in which the switches appear in TupletFields and in
// TupletDifferences.
constexpr Switch kSwitches[] = {{kAlwaysFlat, "always flat"},
                                {kBracketFullDuration, "bracket full duration"},
                                {kCenterUsingDuration, "center using duration"},
                                {kAvoidStaff, "avoid staff"}};
// The four switches come right after the four style settings in TupletFields.
constexpr size_t kFirstSwitchField = 4;
// Taken from the table, so that the range of switch fields in DescribeTuplet grows with it.
constexpr size_t kSwitchCount = std::size(kSwitches);

// The bit patterns as the score file numbers them: placement and number style as stored,
// shape 3 for both bits, appearance 3 for the option bit alone.
struct StoredStyles {
  int placement;
  int numberStyle;
  int shapeStyle;
  int appearance;
};
// Patterns are returned unchecked and may lie above a setting's last value. Appearance is spread
// over two words, its first bit in the style flags and its second in the option flags: first alone
// gives 1, both give 2. The number style is masked but not shifted, so its mask must sit in the
// lowest bits.
StoredStyles StoredPatterns(const EDTTuplet2005& tuplet) {
  const uint16_t style = tuplet.styleFlags;
  const int shape = ((style & kShapeFirst) ? 1 : 0) + ((style & kShapeSecond) ? 2 : 0);
  const bool first = style & kAppearanceFirstBit;
  const bool second = tuplet.optionFlags & kAppearanceSecondBit;
  return {(style & kPlacementMask) >> kPlacementShift, style & kNumberStyleMask, shape,
          first ? (second ? 2 : 1) : (second ? 3 : 0)};
}

// Takes the name from the decoded value and adds the raw pattern only when decoding changed it:
// shape bits stored as 3 decode to 0, so the text is the name of shape 0 followed by " (stored as
// 3)".
std::string SettingName(TupletSetting setting, int value, int stored) {
  std::string name = TupletValueName(setting, value);
  if (stored != value) name += " (stored as " + std::to_string(stored) + ")";
  return name;
}

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string text;
  // Two digits and the terminating null.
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

// Written apart from the plug-in's codec, so that what the host shows and compares checks
// what the plug-in reads: the stored patterns up to each setting's last value, 0 above it.
TupletStyles DecodeTupletStyles(const EDTTuplet2005& tuplet) {
  const StoredStyles stored = StoredPatterns(tuplet);
  const auto upTo = [](int pattern, int last) { return pattern <= last ? pattern : 0; };
  return {upTo(stored.placement, 4), upTo(stored.numberStyle, 4), upTo(stored.shapeStyle, 2),
          upTo(stored.appearance, 2)};
}

// Styles are compared as decoded, so shape patterns 3 and 0 count as equal. The reserved bytes,
// which hold the ratio, take no part, so tuplets of different ratios can match.
bool TupletMatches(const EDTTuplet2005& tuplet, const EDTTuplet2005& definition,
                   bool comparePosition) {
  const TupletStyles a = DecodeTupletStyles(tuplet);
  const TupletStyles b = DecodeTupletStyles(definition);
  return a.placement == b.placement && a.numberStyle == b.numberStyle &&
         a.shapeStyle == b.shapeStyle && a.appearance == b.appearance &&
         !Differ(tuplet.styleFlags, definition.styleFlags, kSingleStyleFlags) &&
         !Differ(tuplet.optionFlags, definition.optionFlags, kOptionSwitches) &&
         (!comparePosition ||
          (tuplet.position1 == definition.position1 && tuplet.position2 == definition.position2)) &&
         tuplet.setting1 == definition.setting1 && tuplet.setting2 == definition.setting2 &&
         tuplet.setting3 == definition.setting3 && tuplet.setting4 == definition.setting4 &&
         tuplet.setting5 == definition.setting5 && tuplet.setting6 == definition.setting6 &&
         tuplet.setting7 == definition.setting7;
}

// Uses the same comparisons as TupletMatches, but names what differs and looks at the position
// every time: a pair that matches with comparePosition false can still list "position" here. The
// seven setting words share one entry. The names point to string literals and outlive both
// records.
std::vector<const char*> TupletDifferences(const EDTTuplet2005& tuplet,
                                           const EDTTuplet2005& definition) {
  const TupletStyles a = DecodeTupletStyles(tuplet);
  const TupletStyles b = DecodeTupletStyles(definition);
  std::vector<const char*> differences;
  if (a.placement != b.placement) differences.push_back("placement");
  if (a.numberStyle != b.numberStyle) differences.push_back("number style");
  if (a.shapeStyle != b.shapeStyle) differences.push_back("shape");
  if (a.appearance != b.appearance) differences.push_back("appearance");
  for (const Switch& item : kSwitches) {
    if (Differ(tuplet.optionFlags, definition.optionFlags, item.bit)) {
      differences.push_back(item.name);
    }
  }
  if (Differ(tuplet.styleFlags, definition.styleFlags, kSingleStyleFlags)) {
    differences.push_back("style bits");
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

// Gives the same number of fields in the same order for every record, even where a value is "off"
// or "none"; DescribeTupletChange needs this to pair fields by index.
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
  for (const Switch& item : kSwitches) {
    fields.push_back({item.name, (tuplet.optionFlags & item.bit) ? "on" : "off"});
  }
  // The single style flags have no names of their own: they show by bit number.
  std::string bits;
  for (int bit = 0; bit < 16; ++bit) {
    const uint16_t flag = static_cast<uint16_t>(1u << bit);
    // A bit is listed only if it is both in the mask and set in the record: with bits 7 and 8 so,
    // the value reads "7, 8".
    if ((kSingleStyleFlags & flag) && (tuplet.styleFlags & flag)) {
      Append(bits, std::to_string(bit));
    }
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

// Leaves out what is merely absent: a switch shows by its bare name when on and not at all when
// off, and style bits are skipped when "none". The other fields show as name and value.
std::string DescribeTuplet(const EDTTuplet2005& tuplet) {
  const std::vector<TupletField> fields = TupletFields(tuplet);
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    const TupletField& field = fields[i];
    // Switches are recognised by index, so this range must cover exactly the entries that
    // TupletFields makes from kSwitches.
    const bool isSwitch = i >= kFirstSwitchField && i < kFirstSwitchField + kSwitchCount;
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

// Falls back to kAssumedTupletRatio when the record holds no ratio, so callers get one to show
// either way.
TupletRatio ShownTupletRatio(const EDTTuplet2005& tuplet) {
  const TupletRatio stored = StoredTupletRatio(tuplet);
  return stored.Held() ? stored : kAssumedTupletRatio;
}

std::string DescribeTupletRatio(const EDTTuplet2005& tuplet) {
  const TupletRatio shown = ShownTupletRatio(tuplet);
  std::string text = std::to_string(shown.actual) + ":" + std::to_string(shown.normal);
  // The stored ratio is asked again because the shown one no longer tells whether it was assumed.
  if (!StoredTupletRatio(tuplet).Held()) text += " (assumed)";
  return text;
}

// Gives an empty text when none of the compared parts changed. Field texts are compared rather
// than decoded values, so a shape going from pattern 0 to 3 is reported through its "(stored as
// 3)" suffix, although TupletMatches treats the two as equal.
std::string DescribeTupletChange(const EDTTuplet2005& before, const EDTTuplet2005& after) {
  std::string text;
  // The first four reserved bytes are compared raw and reported as the ratio; the next four are
  // shown below as plain hex.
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
  // Masked before comparing, so that a change in option bits outside kUnnamedOptionBits adds
  // nothing here.
  const uint16_t otherBefore = before.optionFlags & kUnnamedOptionBits;
  const uint16_t otherAfter = after.optionFlags & kUnnamedOptionBits;
  if (otherBefore != otherAfter) {
    Append(text, "other option bits " + HexWord(otherBefore) + " -> " + HexWord(otherAfter));
  }
  return text;
}

}  // namespace finalehost
