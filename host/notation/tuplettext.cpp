/*
 * Turns the display settings of a tuplet record into text and back, and compares two records
 * setting by setting. StoredPatterns lifts the bit patterns out of the two flag words,
 * DecodeTupletStyles brings them into the range of the name table, and the describing and
 * comparing functions build on both. Eleven items in a fixed order are addressed by index in
 * kFieldNames, FieldValue, SameFieldBits and DescribeTuplet, so these change together. In the
 * other direction, ReadTupletSettings splits a text into items, applies them to a copy of the
 * record, and hands the copy back once the whole text has been accepted.
 */
#include "host/notation/tuplettext.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "host/notation/tupletdisplay.h"

namespace finalehost {

using namespace tupletbits;

namespace {

// The XOR leaves a 1 where the words disagree and the mask picks the bits that count: 0x05 and
// 0x04 differ under mask 0x01 but not under 0x04.
bool Differ(uint16_t a, uint16_t b, uint16_t mask) { return ((a ^ b) & mask) != 0; }

// An on/off setting held as one bit of optionFlags. The name serves both the descriptions and the
// parser, so changing it changes the text that is accepted.
struct Switch {
  uint16_t bit;
  const char* name;
};
// The order here is the order of items 4 to 7: kFieldNames, FieldValue and SameFieldBits all reach
// a switch by its place in this array.
constexpr Switch kSwitches[] = {{kAlwaysFlat, "always flat"},
                                {kBracketFullDuration, "bracket full duration"},
                                {kCenterUsingDuration, "center using duration"},
                                {kAvoidStaff, "avoid staff"}};
// The four switches come right after the four style settings in TupletFields.
constexpr size_t kFirstSwitchField = 4;
constexpr size_t kSwitchCount = std::size(kSwitches);

// The bit patterns as the score file numbers them: placement and number style as stored,
// shape 3 for both bits, appearance 3 for the option bit alone.
struct StoredStyles {
  int placement;
  int numberStyle;
  int shapeStyle;
  int appearance;
};
// Gives the raw patterns, including those above a setting's last value, so that SettingName can
// show what a record really holds. Number style is taken without a shift and so relies on its mask
// starting at bit 0.
StoredStyles StoredPatterns(const EDTTuplet2005& tuplet) {
  const uint16_t style = tuplet.styleFlags;
  // The two shape bits are tested one by one and weighted 1 and 2: the second alone gives 2, both
  // give 3.
  const int shape = ((style & kShapeFirst) ? 1 : 0) + ((style & kShapeSecond) ? 2 : 0);
  // Appearance is split over both words, one bit in styleFlags and one in optionFlags. First alone
  // is 1, both are 2, the option bit alone is 3, neither is 0.
  const bool first = style & kAppearanceFirstBit;
  const bool second = tuplet.optionFlags & kAppearanceSecondBit;
  return {(style & kPlacementMask) >> kPlacementShift, style & kNumberStyleMask, shape,
          first ? (second ? 2 : 1) : (second ? 3 : 0)};
}

// The suffix appears when decoding replaced the pattern: a stored shape of 3 decodes to 0 and
// shows as the name of value 0 followed by "(stored as 3)".
std::string SettingName(TupletSetting setting, int value, int stored) {
  std::string name = TupletValueName(setting, value);
  if (stored != value) name += " (stored as " + std::to_string(stored) + ")";
  return name;
}

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string text;
  // Two digits for a byte and the terminating zero.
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

// The separator goes in front of an item, and not before the first, so callers can skip items
// without leaving a stray comma.
void Append(std::string& text, const std::string& item) {
  if (!text.empty()) text += ", ";
  text += item;
}

}  // namespace

// Written apart from the plug-in's codec, so that what the host shows and compares checks
// what the plug-in reads: the stored patterns up to each setting's last value, 0 above it.
TupletStyles DecodeTupletStyles(const EDTTuplet2005& tuplet) {
  const StoredStyles stored = StoredPatterns(tuplet);
  // A placement of 4 stays 4, while 5 becomes 0. These limits are the ones in kStyleLast, which
  // the parser uses; a new value has to raise both.
  const auto upTo = [](int pattern, int last) { return pattern <= last ? pattern : 0; };
  return {upTo(stored.placement, 4), upTo(stored.numberStyle, 4), upTo(stored.shapeStyle, 2),
          upTo(stored.appearance, 2)};
}

// Styles are compared as decoded, so a shape pattern of 3 matches one of 0. The ratio bytes take
// no part, and the position counts only when the caller asks for it.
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

// Unlike TupletMatches, this reports a differing position without being asked. The seven numbered
// settings share one entry however many of them differ. The returned pointers are to string
// literals and stay valid after the call.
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

namespace {

// The items of TupletFields, in its order.
constexpr const char* kFieldNames[] = {"placement",   "number style", "shape",
                                       "appearance",  kSwitches[0].name, kSwitches[1].name,
                                       kSwitches[2].name, kSwitches[3].name, "style bits",
                                       "position",    "settings"};
constexpr size_t kFieldCount = std::size(kFieldNames);
// Items 8, 9 and 10 are fixed case numbers in FieldValue and SameFieldBits. A fifth switch would
// push them along, so it stops the build here until those numbers are changed too.
static_assert(kFirstSwitchField + kSwitchCount == 8, "the switches come before the style bits");

// The value of item `index` of the tuplet's fields.
std::string FieldValue(const EDTTuplet2005& tuplet, size_t index) {
  // Item 6, for instance, is kSwitches[2], "center using duration".
  if (index >= kFirstSwitchField && index < kFirstSwitchField + kSwitchCount) {
    return (tuplet.optionFlags & kSwitches[index - kFirstSwitchField].bit) ? "on" : "off";
  }
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3: {
      const TupletStyles styles = DecodeTupletStyles(tuplet);
      const StoredStyles stored = StoredPatterns(tuplet);
      if (index == 0) return SettingName(TupletSetting::Placement, styles.placement, stored.placement);
      if (index == 1) {
        return SettingName(TupletSetting::NumberStyle, styles.numberStyle, stored.numberStyle);
      }
      if (index == 2) return SettingName(TupletSetting::Shape, styles.shapeStyle, stored.shapeStyle);
      return SettingName(TupletSetting::Appearance, styles.appearance, stored.appearance);
    }
    case 8: {
      // The single style flags have no names of their own: they show by bit number.
      std::string bits;
      // Bits are listed in ascending order, so bits 7 and 9 give "7, 9". Those commas are why
      // SettingItems has to join bare numbers back onto "style bits".
      for (int bit = 0; bit < 16; ++bit) {
        const uint16_t flag = static_cast<uint16_t>(1u << bit);
        if ((kSingleStyleFlags & flag) && (tuplet.styleFlags & flag)) {
          Append(bits, std::to_string(bit));
        }
      }
      // The word "none" is shared: DescribeTuplet leaves the item out on seeing it, and
      // ReadNumberedItem takes it as clearing the bits.
      return bits.empty() ? "none" : bits;
    }
    case 9:
      // The parentheses keep the comma from splitting the position in two when SettingItems reads
      // the text back.
      return "(" + std::to_string(tuplet.position1) + ", " + std::to_string(tuplet.position2) + ")";
    default: {
      // An int holds the signed and the unsigned 16-bit settings alike, so 65535 prints as 65535
      // and -1 as -1.
      const int settings[] = {tuplet.setting1, tuplet.setting2, tuplet.setting3, tuplet.setting4,
                              tuplet.setting5, tuplet.setting6, tuplet.setting7};
      std::string values;
      for (int value : settings) values += (values.empty() ? "" : " ") + std::to_string(value);
      return values;
    }
  }
}

// Whether two records hold the same bits for item `index`, so that its value is the same for
// both without being written out.
bool SameFieldBits(const EDTTuplet2005& a, const EDTTuplet2005& b, size_t index) {
  if (index >= kFirstSwitchField && index < kFirstSwitchField + kSwitchCount) {
    return !Differ(a.optionFlags, b.optionFlags, kSwitches[index - kFirstSwitchField].bit);
  }
  switch (index) {
    case 0: return !Differ(a.styleFlags, b.styleFlags, kPlacementMask);
    case 1: return !Differ(a.styleFlags, b.styleFlags, kNumberStyleMask);
    case 2: return !Differ(a.styleFlags, b.styleFlags, kShapeMask);
    case 3:
      // Both words have to be checked, since either bit alone can change the appearance.
      return !Differ(a.styleFlags, b.styleFlags, kAppearanceFirstBit) &&
             !Differ(a.optionFlags, b.optionFlags, kAppearanceSecondBit);
    case 8: return !Differ(a.styleFlags, b.styleFlags, kSingleStyleFlags);
    case 9: return a.position1 == b.position1 && a.position2 == b.position2;
    default:
      return a.setting1 == b.setting1 && a.setting2 == b.setting2 && a.setting3 == b.setting3 &&
             a.setting4 == b.setting4 && a.setting5 == b.setting5 && a.setting6 == b.setting6 &&
             a.setting7 == b.setting7;
  }
}

}  // namespace

std::vector<TupletField> TupletFields(const EDTTuplet2005& tuplet) {
  std::vector<TupletField> fields;
  fields.reserve(kFieldCount);
  for (size_t index = 0; index < kFieldCount; ++index) {
    fields.push_back({kFieldNames[index], FieldValue(tuplet, index)});
  }
  return fields;
}

std::string DescribeTuplet(const EDTTuplet2005& tuplet) {
  const std::vector<TupletField> fields = TupletFields(tuplet);
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    const TupletField& field = fields[i];
    const bool isSwitch = i >= kFirstSwitchField && i < kFirstSwitchField + kSwitchCount;
    if (isSwitch) {
      // A switch that is on is written as its bare name, which the parser reads as on. One that is
      // off is left out, so reading the description onto another record leaves that record's
      // switch as it was.
      if (field.value == "on") Append(text, field.name);
    } else if (std::strcmp(field.name, "style bits") == 0) {
      if (field.value != "none") Append(text, std::string(field.name) + " " + field.value);
    } else {
      Append(text, std::string(field.name) + " " + field.value);
    }
  }
  return text;
}

// A ratio with either number zero counts as not held: 3:0 gives the assumed 3:2.
TupletRatio ShownTupletRatio(const EDTTuplet2005& tuplet) {
  const TupletRatio stored = StoredTupletRatio(tuplet);
  return stored.Held() ? stored : kAssumedTupletRatio;
}

std::string DescribeTupletRatio(const EDTTuplet2005& tuplet) {
  const TupletRatio shown = ShownTupletRatio(tuplet);
  std::string text = std::to_string(shown.actual) + ":" + std::to_string(shown.normal);
  // The mark tells an assumed 3:2 from a 3:2 the record really stores.
  if (!StoredTupletRatio(tuplet).Held()) text += " (assumed)";
  return text;
}

// Returns an empty text when none of the compared parts changed. The two halves of the reserved
// bytes are compared separately because the first is written as a ratio and the second as plain
// hex.
std::string DescribeTupletChange(const EDTTuplet2005& before, const EDTTuplet2005& after) {
  std::string text;
  if (std::memcmp(before.reserved, after.reserved, 4) != 0) {
    Append(text, "ratio " + DescribeTupletRatio(before) + " -> " + DescribeTupletRatio(after));
  }
  // Only the items whose bits changed are written out: a change names a few of them.
  for (size_t i = 0; i < kFieldCount; ++i) {
    if (SameFieldBits(before, after, i)) continue;
    const std::string was = FieldValue(before, i);
    const std::string now = FieldValue(after, i);
    if (was != now) Append(text, std::string(kFieldNames[i]) + " " + was + " -> " + now);
  }
  if (std::memcmp(before.reserved + 4, after.reserved + 4, 4) != 0) {
    // The bytes appear in memory order: a played ratio of 5:4, held as little-endian words, shows
    // as 05000400.
    Append(text, "bytes 4-7 " + Hex(before.reserved + 4, 4) + " -> " + Hex(after.reserved + 4, 4));
  }
  // Both words are masked before the comparison, so a difference outside this mask adds nothing
  // here.
  const uint16_t otherBefore = before.optionFlags & kUnnamedOptionBits;
  const uint16_t otherAfter = after.optionFlags & kUnnamedOptionBits;
  if (otherBefore != otherAfter) {
    Append(text, "other option bits " + HexWord(otherBefore) + " -> " + HexWord(otherAfter));
  }
  return text;
}

namespace {

// The items of a list of settings: split at commas outside parentheses, trimmed; the numbers
// after "style bits" join it.
std::vector<std::string> SettingItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  // Counts open parentheses, so the comma in "position (0, 24)" does not end the item.
  int depth = 0;
  const auto flush = [&] {
    // An item of blanks becomes an empty string and is still added to the list. ReadTupletSettings
    // then rejects it, so an empty text or a trailing comma is an error.
    const size_t first = item.find_first_not_of(" \t");
    item = first == std::string::npos
               ? std::string()
               : item.substr(first, item.find_last_not_of(" \t") - first + 1);
    const bool number = !item.empty() && item.find_first_not_of("0123456789") == std::string::npos;
    // The rfind from position 0 is a prefix test. "style bits 7, 9" arrives as "style bits 7" and
    // "9" and leaves as "style bits 7 9"; a bare number after another item stays an item of its
    // own.
    if (number && !items.empty() && items.back().rfind("style bits", 0) == 0) {
      items.back() += " " + item;
    } else {
      items.push_back(item);
    }
    item.clear();
  };
  for (const char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      flush();
    } else {
      item += c;
    }
  }
  // The last item has no comma behind it to end it.
  flush();
  return items;
}

// The whole numbers of `text`, separated by spaces (and, inside parentheses, commas).
bool WholeNumbers(std::string text, std::vector<long>& numbers) {
  // The text is a copy, so it can be overwritten: "(0, 24)" becomes blanks around 0 and 24.
  for (char& c : text) {
    if (c == ',' || c == '(' || c == ')') c = ' ';
  }
  numbers.clear();
  size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    // For the last word find returns npos, which min cuts back to the end of the text.
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    char* stop = nullptr;
    const long value = std::strtol(word.c_str(), &stop, 10);
    // The whole word must be a number. The limit of seven characters keeps the value well within a
    // long, and the longest one needed, "-32768", has six.
    if (*stop != '\0' || word.size() > 7) return false;
    numbers.push_back(value);
    at = end;
  }
  // A text without numbers also succeeds, with an empty list, so callers check the count
  // themselves.
  return true;
}

// This array, kStyleNames, kStyleLast and the styleValues pointers in ReadTupletSettings run in
// parallel, one index for one setting.
constexpr TupletSetting kStyleSettings[] = {TupletSetting::Placement, TupletSetting::NumberStyle,
                                            TupletSetting::Shape, TupletSetting::Appearance};
constexpr const char* kStyleNames[] = {"placement", "number style", "shape", "appearance"};
constexpr int kStyleLast[] = {4, 4, 2, 2};

// Whether `item` names `name`: it is the name, or the name and a space and a value.
bool Names(const std::string& item, const std::string& name) {
  // The space test keeps a longer word that merely begins with the name from matching: "shape" is
  // not found in "shapes".
  return item.compare(0, name.size(), name) == 0 &&
         (item.size() == name.size() || item[name.size()] == ' ');
}

// What follows the name in `item`.
std::string ValueOf(const std::string& item, const std::string& name) {
  // Expects that Names has matched. A bare name gives an empty value, which a switch takes as on.
  const size_t at = item.find_first_not_of(' ', name.size());
  return at == std::string::npos ? std::string() : item.substr(at);
}

// Reads one item that is no style setting and no switch into `tuplet`; the error when it names
// no setting or a value the setting does not take.
bool ReadNumberedItem(const std::string& item, EDTTuplet2005& tuplet, std::string& what) {
  std::vector<long> numbers;
  if (Names(item, "style bits")) {
    const std::string value = ValueOf(item, "style bits");
    uint16_t bits = 0;
    if (value != "none") {
      if (!WholeNumbers(value, numbers) || numbers.empty()) {
        what = "style bits are numbers, or none";
        return false;
      }
      for (const long bit : numbers) {
        // The range test comes first because shifting by a negative or too large count is
        // undefined. The list in the message has to be kept in step with kSingleStyleFlags.
        if (bit < 0 || bit > 15 || (kSingleStyleFlags & (1u << bit)) == 0) {
          what = "a style bit is one of 7, 8, 9, 10, 11 and 14";
          return false;
        }
        bits = static_cast<uint16_t>(bits | (1u << bit));
      }
    }
    // The listed bits replace the whole group: a record with 7 and 8 set that reads "style bits 9"
    // ends with 9 alone. Bits outside the mask stay.
    tuplet.styleFlags = static_cast<uint16_t>((tuplet.styleFlags & ~kSingleStyleFlags) | bits);
    return true;
  }
  if (Names(item, "position")) {
    // The count is tested as well as the range. "position 0 24" is read too, but "position 0, 24"
    // is split at its comma and fails here with one number.
    if (!WholeNumbers(ValueOf(item, "position"), numbers) || numbers.size() != 2 ||
        std::any_of(numbers.begin(), numbers.end(),
                    [](long n) { return n < INT16_MIN || n > INT16_MAX; })) {
      what = "a position is two numbers from -32768 to 32767, as (0, 24)";
      return false;
    }
    tuplet.position1 = static_cast<int16_t>(numbers[0]);
    tuplet.position2 = static_cast<int16_t>(numbers[1]);
    return true;
  }
  if (Names(item, "settings")) {
    // int16, int16, uint16, int16, uint16, int16, int16, as the record holds them.
    constexpr bool kUnsigned[] = {false, false, true, false, true, false, false};
    if (!WholeNumbers(ValueOf(item, "settings"), numbers) ||
        numbers.size() != std::size(kUnsigned)) {
      what = "the settings are seven numbers";
      return false;
    }
    // The seven numbers are checked before the first is stored. Setting 3, being unsigned, takes 0
    // to 65535; setting 1 takes -32768 to 32767.
    for (size_t i = 0; i < numbers.size(); ++i) {
      const long low = kUnsigned[i] ? 0 : INT16_MIN;
      const long high = kUnsigned[i] ? UINT16_MAX : INT16_MAX;
      if (numbers[i] < low || numbers[i] > high) {
        what = "setting " + std::to_string(i + 1) + " is from " + std::to_string(low) + " to " +
               std::to_string(high);
        return false;
      }
    }
    tuplet.setting1 = static_cast<int16_t>(numbers[0]);
    tuplet.setting2 = static_cast<int16_t>(numbers[1]);
    tuplet.setting3 = static_cast<uint16_t>(numbers[2]);
    tuplet.setting4 = static_cast<int16_t>(numbers[3]);
    tuplet.setting5 = static_cast<uint16_t>(numbers[4]);
    tuplet.setting6 = static_cast<int16_t>(numbers[5]);
    tuplet.setting7 = static_cast<int16_t>(numbers[6]);
    return true;
  }
  what =
      "not a setting of a tuplet (placement, number style, shape, appearance, always flat, "
      "bracket full duration, center using duration, avoid staff, style bits, position, "
      "settings)";
  return false;
}

}  // namespace

// On failure `tuplet` is left untouched and `error` names the first item refused; on success
// `error` is not written. When a setting is named twice, the later item wins.
bool ReadTupletSettings(const std::string& text, EDTTuplet2005& tuplet, std::string& error) {
  EDTTuplet2005 read = tuplet;
  // Styles are gathered here and encoded once at the end, so settings the text does not name are
  // written back as decoded. A shape stored as 3 is therefore stored as 0 after a successful read.
  TupletStyles styles = DecodeTupletStyles(read);
  int* const styleValues[] = {&styles.placement, &styles.numberStyle, &styles.shapeStyle,
                              &styles.appearance};
  for (const std::string& item : SettingItems(text)) {
    std::string what = item.empty() ? "names no setting" : "";
    bool accepted = !item.empty();
    bool known = false;
    for (size_t s = 0; accepted && !known && s < std::size(kStyleNames); ++s) {
      if (!Names(item, kStyleNames[s])) continue;
      known = true;
      const std::string value = ValueOf(item, kStyleNames[s]);
      std::string names;
      // Refused until a name in the table equals the value. The loop runs on after a match, and
      // `names` collects the choices for the error message.
      accepted = false;
      for (int v = 0; v <= kStyleLast[s]; ++v) {
        const std::string name = TupletValueName(kStyleSettings[s], v);
        names += (v == 0 ? "" : ", ") + name;
        if (name == value) {
          *styleValues[s] = v;
          accepted = true;
        }
      }
      if (!accepted) what = std::string("a ") + kStyleNames[s] + " is one of " + names;
    }
    for (const Switch& setting : kSwitches) {
      // Skips the switches once an item has been refused or recognised, so an error already in
      // `what` is not replaced.
      if (!accepted || known || !Names(item, setting.name)) continue;
      known = true;
      const std::string value = ValueOf(item, setting.name);
      if (value.empty() || value == "on") {
        read.optionFlags = static_cast<uint16_t>(read.optionFlags | setting.bit);
      } else if (value == "off") {
        read.optionFlags = static_cast<uint16_t>(read.optionFlags & ~setting.bit);
      } else {
        accepted = false;
        what = "a switch is on or off";
      }
    }
    // What is neither a style nor a switch ends up here, unknown names included, for which
    // ReadNumberedItem supplies the error.
    if (accepted && !known) accepted = ReadNumberedItem(item, read, what);
    if (!accepted) {
      error = "'" + item + "': " + what;
      return false;
    }
  }
  // Encoding keeps the other bits of both words, so switches and style bits set by the loop
  // survive it. It has to come before the copy is handed back.
  EncodeTupletStyles(styles, read);
  tuplet = read;
  return true;
}

}  // namespace finalehost
