/*
 * Translates a tuplet's display between the record's numeric styles and MusicXML attributes, using
 * constant tables in both directions. Writing finds one row per setting and copies its attributes;
 * reading first replaces absent or unknown attribute values with defaults, then matches rows, and
 * collects a note wherever the record can only come near what was written. The two directions are
 * not exact inverses, since several record values have no MusicXML form. The rest turns offsets
 * into decimal text in tenths and keeps two ratios, shown and played, as little-endian words in
 * the record's reserved bytes.
 */
#include "host/notation/tupletdisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "boundary/littleendian.h"
#include "boundary/tupletfields.h"

namespace finalehost {

namespace {

using S = TupletSetting;

// Record to MusicXML, one row per value of every setting.
constexpr TupletValueRow kValueRows[] = {
    {S::Placement, 0, "manual", nullptr, nullptr, nullptr, nullptr, 0, nullptr},
    {S::Placement, 1, "stem side", nullptr, nullptr, nullptr, nullptr, 0,
     "MusicXML has no stem-side placement: left to the reader, read back as manual"},
    {S::Placement, 2, "note side", nullptr, nullptr, nullptr, nullptr, 0,
     "MusicXML has no note-side placement: left to the reader, read back as manual"},
    {S::Placement, 3, "above", "placement", "above", nullptr, nullptr, 3, nullptr},
    {S::Placement, 4, "below", "placement", "below", nullptr, nullptr, 4, nullptr},
    {S::NumberStyle, 0, "nothing", "show-number", "none", "show-type", "none", 0, nullptr},
    {S::NumberStyle, 1, "number", "show-number", "actual", "show-type", "none", 1, nullptr},
    {S::NumberStyle, 2, "ratio", "show-number", "both", "show-type", "none", 2, nullptr},
    {S::NumberStyle, 3, "ratio and note", "show-number", "both", "show-type", "actual", 3, nullptr},
    {S::NumberStyle, 4, "ratio and notes", "show-number", "both", "show-type", "both", 4, nullptr},
    {S::Shape, 0, "none", "bracket", "no", nullptr, nullptr, 0, nullptr},
    {S::Shape, 1, "bracket", "bracket", "yes", "line-shape", "straight", 1, nullptr},
    {S::Shape, 2, "slur", "bracket", "yes", "line-shape", "curved", 2, nullptr},
    {S::Appearance, 0, "plain", nullptr, nullptr, nullptr, nullptr, 0, nullptr},
    {S::Appearance, 1, "mode 1", nullptr, nullptr, nullptr, nullptr, 0,
     "MusicXML carries no tuplet appearance: read back as plain"},
    {S::Appearance, 2, "mode 2", nullptr, nullptr, nullptr, nullptr, 0,
     "MusicXML carries no tuplet appearance: read back as plain"},
};

// MusicXML to record. Attributes not written read as MusicXML's defaults before these rows are
// consulted (show-number "actual", show-type "none", line-shape "straight"); placement and
// bracket have rows of their own for "not written".
constexpr PlacementReadRow kPlacementRows[] = {
    {"", 0, nullptr},
    {"above", 3, nullptr},
    {"below", 4, nullptr},
};

// The nine rows pair each of the three show-number values with each of the three show-type values.
// ReadTupletDisplay depends on this: its loop has no fallback, so a missing pair would leave the
// number style at its initial value without a note.
constexpr NumberReadRow kNumberRows[] = {
    {"none", "none", 0, nullptr},
    {"none", "actual", 0,
     "a note value without its number: the record has no such style, read as nothing"},
    {"none", "both", 0,
     "a note value without its number: the record has no such style, read as nothing"},
    {"actual", "none", 1, nullptr},
    {"actual", "actual", 1,
     "a note value beside a single number: the record has no such style, read as the number"},
    {"actual", "both", 1,
     "a note value beside a single number: the record has no such style, read as the number"},
    {"both", "none", 2, nullptr},
    {"both", "actual", 3, nullptr},
    {"both", "both", 4, nullptr},
};

// Three bracket states, two line shapes and two beam states give twelve rows, one for each
// combination. The beam matters only where the bracket is not written: an unbeamed first note then
// gets the bracket or slur (1 or 2), a beamed one gets no shape (0). An explicit "yes" or "no"
// overrides the beam.
constexpr ShapeReadRow kShapeRows[] = {
    {"yes", "straight", false, 1, nullptr}, {"yes", "straight", true, 1, nullptr},
    {"yes", "curved", false, 2, nullptr},   {"yes", "curved", true, 2, nullptr},
    {"no", "straight", false, 0, nullptr},  {"no", "straight", true, 0, nullptr},
    {"no", "curved", false, 0, nullptr},    {"no", "curved", true, 0, nullptr},
    {"", "straight", false, 1, nullptr},    {"", "straight", true, 0, nullptr},
    {"", "curved", false, 2, nullptr},      {"", "curved", true, 0, nullptr},
};

// Null means that the record holds a value outside the table, so callers must check before using
// the row.
const TupletValueRow* FindValueRow(TupletSetting setting, int value) {
  for (const TupletValueRow& row : kValueRows) {
    if (row.setting == setting && row.value == value) return &row;
  }
  return nullptr;
}

// Puts a row's attributes into `attributes`.
void Apply(const TupletValueRow* row, TupletAttributes& attributes) {
  // A style value without a row leaves the attributes as they were, so nothing is written for it.
  if (row == nullptr) return;
  // A row sets up to two attributes, and a null name marks an unused slot. Shape 2 sets bracket to
  // "yes" and line-shape to "curved", while shape 0 sets bracket to "no" and leaves line-shape
  // alone. An attribute name added to the table also needs its own line in the loop below, or it
  // is dropped without notice.
  const std::pair<const char*, const char*> pairs[] = {
      {row->attribute, row->attributeValue}, {row->secondAttribute, row->secondAttributeValue}};
  for (const auto& [name, value] : pairs) {
    if (name == nullptr) continue;
    const std::string_view attribute = name;
    if (attribute == "placement") attributes.placement = value;
    if (attribute == "bracket") attributes.bracket = value;
    if (attribute == "show-number") attributes.showNumber = value;
    if (attribute == "show-type") attributes.showType = value;
    if (attribute == "line-shape") attributes.lineShape = value;
  }
}

// A value of one of `allowed`, else `fallback` and a note that it is no MusicXML value.
std::string_view Known(std::string_view value, std::initializer_list<std::string_view> allowed,
                       std::string_view fallback, const char* attribute,
                       std::vector<std::string>& notes) {
  // An empty value means the attribute was not written, which is ordinary input and takes the
  // fallback without a note.
  if (value.empty()) return fallback;
  if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return value;
  // An unknown value is reported and then treated like an absent one. With placement="left" the
  // fallback is empty, so the note ends in "read as not given"; with show-type="x" it ends in
  // "read as" and the quoted "none".
  notes.push_back(
      std::string(attribute) + "=\"" + std::string(value) + "\" is no MusicXML value: read as " +
      (fallback.empty() ? std::string("not given") : "\"" + std::string(fallback) + "\""));
  return fallback;
}

// Rows that translate exactly have a null text and add nothing.
void Note(const char* nearest, std::vector<std::string>& notes) {
  if (nearest != nullptr) notes.emplace_back(nearest);
}

}  // namespace

std::span<const TupletValueRow> TupletValueRows() { return kValueRows; }
std::span<const PlacementReadRow> PlacementReadRows() { return kPlacementRows; }
std::span<const NumberReadRow> NumberReadRows() { return kNumberRows; }
std::span<const ShapeReadRow> ShapeReadRows() { return kShapeRows; }

const char* TupletValueName(TupletSetting setting, int value) {
  const TupletValueRow* row = FindValueRow(setting, value);
  return row != nullptr ? row->name : "?";
}

// The settings touch separate attributes, so the order of these calls does not matter. Placements
// 0 to 2 and all appearances have no attribute in their rows and leave no trace here; the
// explanatory text in such rows is not passed on to the caller.
TupletAttributes WriteTupletDisplay(const TupletStyles& styles) {
  TupletAttributes attributes;
  Apply(FindValueRow(S::Placement, styles.placement), attributes);
  Apply(FindValueRow(S::NumberStyle, styles.numberStyle), attributes);
  Apply(FindValueRow(S::Shape, styles.shapeStyle), attributes);
  Apply(FindValueRow(S::Appearance, styles.appearance), attributes);
  return attributes;
}

// Each attribute goes through Known before its table is searched, so the loops compare only values
// the tables contain. Since the rows are distinct, one row matches in each loop, though none of
// them stops early. For example, show-number "both" with no show-type reads as "both" and "none",
// number style 2.
TupletDisplayReading ReadTupletDisplay(const TupletAttributes& attributes, bool firstNoteBeamed) {
  TupletDisplayReading reading;
  auto& notes = reading.notes;

  const std::string_view placement =
      Known(attributes.placement, {"above", "below"}, "", "placement", notes);
  for (const PlacementReadRow& row : kPlacementRows) {
    if (row.placement == placement) {
      reading.styles.placement = row.value;
      Note(row.nearest, notes);
    }
  }

  const std::string_view showNumber =
      Known(attributes.showNumber, {"actual", "both", "none"}, "actual", "show-number", notes);
  const std::string_view showType =
      Known(attributes.showType, {"actual", "both", "none"}, "none", "show-type", notes);
  for (const NumberReadRow& row : kNumberRows) {
    if (row.showNumber == showNumber && row.showType == showType) {
      reading.styles.numberStyle = row.value;
      Note(row.nearest, notes);
    }
  }

  const std::string_view bracket = Known(attributes.bracket, {"yes", "no"}, "", "bracket", notes);
  const std::string_view lineShape =
      Known(attributes.lineShape, {"straight", "curved"}, "straight", "line-shape", notes);
  for (const ShapeReadRow& row : kShapeRows) {
    // The beam state takes part in the match even where the bracket is explicit, which is why the
    // table lists both beam states for "yes" and "no".
    if (row.bracket == bracket && row.lineShape == lineShape && row.beamed == firstNoteBeamed) {
      reading.styles.shapeStyle = row.value;
      Note(row.nearest, notes);
    }
  }
  // No attribute carries the appearance, so modes 1 and 2 come back as plain after a round trip.
  reading.styles.appearance = 0;
  return reading;
}

// Gives the shortest decimal text that still converts back to the same whole number of evpus.
std::string TenthsText(int16_t evpus) {
  const double tenths = evpus / kEvpuPerTenth;
  std::string text;
  for (int places = 0; places <= 4; ++places) {
    char written[32];
    std::snprintf(written, sizeof written, "%.*f", places, tenths);
    text = written;
    // Rounding the parsed text back to evpus is the test for enough decimals. If no try passes,
    // the text with four decimals stands.
    if (std::lround(std::strtod(written, nullptr) * kEvpuPerTenth) == evpus) break;
  }
  if (text == "-0") text = "0";
  return text;
}

// A zero position leaves its attribute text unset instead of giving "0". The first position is the
// horizontal one, the second the vertical one.
TupletOffsetAttributes WriteTupletOffsets(int16_t position1, int16_t position2) {
  TupletOffsetAttributes offsets;
  if (position1 != 0) offsets.relativeX = TenthsText(position1);
  if (position2 != 0) offsets.relativeY = TenthsText(position2);
  return offsets;
}

// Sets all four display fields of the record together, from plain style numbers that are not
// checked against the value table here.
void EncodeTupletStyles(const TupletStyles& styles, EDTTuplet2005& tuplet) {
  tupletfields::SetPlacement(tuplet, styles.placement);
  tupletfields::SetNumberStyle(tuplet, styles.numberStyle);
  tupletfields::SetShapeStyle(tuplet, styles.shapeStyle);
  tupletfields::SetAppearanceMode(tuplet, styles.appearance);
}

namespace {

// A ratio takes four bytes: the actual count in the first two, the normal count in the next two,
// low byte first.
TupletRatio RatioAt(const EDTTuplet2005& tuplet, int offset) {
  const uint8_t* bytes = tuplet.reserved + offset;
  TupletRatio ratio;
  ratio.actual = littleendian::ReadU16(bytes, 0);
  ratio.normal = littleendian::ReadU16(bytes, 2);
  return ratio;
}

// Must mirror RatioAt byte for byte. Storing 3 actual in 2 normal writes 3, 0, 2, 0 from the
// offset on.
void PutRatioAt(const TupletRatio& ratio, int offset, EDTTuplet2005& tuplet) {
  const uint16_t words[2] = {ratio.actual, ratio.normal};
  for (int i = 0; i < 2; ++i) {
    tuplet.reserved[offset + 2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
    tuplet.reserved[offset + 2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
  }
}

// The shown ratio fills reserved bytes 0 to 3 and the played ratio bytes 4 to 7, so storing one
// leaves the other intact. Records already stored with this layout would be misread if either
// offset moved.
constexpr int kShownRatioOffset = 0;
constexpr int kPlayedRatioOffset = 4;

}  // namespace

// Returns the words as they stand, so the caller has to ask Held() before relying on them.
TupletRatio StoredTupletRatio(const EDTTuplet2005& tuplet) {
  return RatioAt(tuplet, kShownRatioOffset);
}

void StoreTupletRatio(const TupletRatio& ratio, EDTTuplet2005& tuplet) {
  PutRatioAt(ratio, kShownRatioOffset, tuplet);
}

TupletRatio StoredPlayedRatio(const EDTTuplet2005& tuplet) {
  return RatioAt(tuplet, kPlayedRatioOffset);
}

void StorePlayedRatio(const TupletRatio& ratio, EDTTuplet2005& tuplet) {
  PutRatioAt(ratio, kPlayedRatioOffset, tuplet);
}

// The order of preference is the played ratio, then the shown one, then the assumed one, so a
// caller gets a ratio even from a record that holds neither. Storing a shown ratio alone therefore
// changes the played result too, as long as no played ratio is held.
TupletRatio PlayedTupletRatio(const EDTTuplet2005& tuplet) {
  const TupletRatio played = StoredPlayedRatio(tuplet);
  if (played.Held()) return played;
  const TupletRatio shown = StoredTupletRatio(tuplet);
  return shown.Held() ? shown : kAssumedTupletRatio;
}

}  // namespace finalehost
