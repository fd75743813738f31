// How a tuplet's display settings read in MusicXML: one table of rows, by which the export
// writes a <tuplet> and the import reads one back. Every value of a setting has a row; every
// MusicXML value has a row too, and one the record cannot hold reads as the nearest value
// with a note saying what was not kept.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/records.h"
#include "host/notation/tuplettext.h"

namespace finalehost {

enum class TupletSetting : uint8_t { Placement, NumberStyle, Shape, Appearance };

// The display attributes of a <tuplet>; an empty value is an attribute not written, which
// MusicXML reads as its default (show-number "actual", show-type "none", line-shape
// "straight") or leaves to the reader (placement, bracket).
struct TupletAttributes {
  std::string_view placement{};   // above, below
  std::string_view bracket{};     // yes, no
  std::string_view showNumber{};  // actual, both, none
  std::string_view showType{};    // actual, both, none
  std::string_view lineShape{};   // straight, curved
  bool operator==(const TupletAttributes&) const = default;
};

// One value of a record setting: its name here, the attributes written for it (up to two
// name/value pairs, null for none), and the value the import reads from them; `lost` says
// what MusicXML cannot carry when that value differs.
struct TupletValueRow {
  TupletSetting setting;
  int value;
  const char* name;
  const char* attribute;
  const char* attributeValue;
  const char* secondAttribute;
  const char* secondAttributeValue;
  int readBack;
  const char* lost;
};

// One way MusicXML states a setting: the attribute values (empty: not written), what the
// record takes from it, and a note when that is only the nearest value the record holds.
struct PlacementReadRow {
  std::string_view placement;
  int value;
  const char* nearest;
};
struct NumberReadRow {
  std::string_view showNumber;
  std::string_view showType;
  int value;
  const char* nearest;
};
// An unstated bracket is drawn by MusicXML readers over notes that are not beamed: the shape
// of such a tuplet depends on whether its first note is beamed.
struct ShapeReadRow {
  std::string_view bracket;
  std::string_view lineShape;
  bool beamed;
  int value;
  const char* nearest;
};

// The tables, for the README and the tests to check against each other.
std::span<const TupletValueRow> TupletValueRows();
std::span<const PlacementReadRow> PlacementReadRows();
std::span<const NumberReadRow> NumberReadRows();
std::span<const ShapeReadRow> ShapeReadRows();

// The name of a setting's value ("above", "ratio", "bracket"); "?" outside the table.
const char* TupletValueName(TupletSetting setting, int value);

// Record to MusicXML: the attributes that state these settings.
TupletAttributes WriteTupletDisplay(const TupletStyles& styles);

// MusicXML to record. Appearance is not in MusicXML and reads as 0. A value the record cannot
// hold, or one that is no MusicXML value at all, gives the nearest setting and one note each
// in `notes` (what the import warns with).
struct TupletDisplayReading {
  TupletStyles styles{};
  std::vector<std::string> notes;
};
TupletDisplayReading ReadTupletDisplay(const TupletAttributes& attributes, bool firstNoteBeamed);

// A tuplet's position: its record holds EVPUs (position1 across, position2 up; 24 to a staff
// space), MusicXML's offsets tenths (10 to a staff space). A <tuplet type="start"> states it as
// relative-x and relative-y, each left out when 0, and is read as the sum of its default- and
// relative- offsets of each direction, rounded to whole EVPUs.
inline constexpr double kEvpuPerTenth = 2.4;
// The shortest decimal number of tenths (at most four places) that reads back as `evpus`.
std::string TenthsText(int16_t evpus);
struct TupletOffsetAttributes {
  std::string relativeX;  // empty: not written
  std::string relativeY;
};
TupletOffsetAttributes WriteTupletOffsets(int16_t position1, int16_t position2);

// Stores the settings with the plug-in's own codec (boundary/tupletfields.h): each in its own
// bits, every other bit of the two words kept; a value out of range stores 0.
void EncodeTupletStyles(const TupletStyles& styles, EDTTuplet2005& tuplet);

// The ratios the record holds in its first eight bytes (bytes the plug-in never interprets),
// each as two little-endian 16-bit words, actual then normal notes: bytes 0-3 the ratio the
// tuplet shows (<tuplet-actual>/<tuplet-normal>), bytes 4-7 the ratio it plays
// (<time-modification>, less the tuplets around it) when that is not the one shown. Zero
// where not held.
struct TupletRatio {
  uint16_t actual = 0;
  uint16_t normal = 0;
  bool Held() const { return actual != 0 && normal != 0; }
  bool operator==(const TupletRatio&) const = default;
};
TupletRatio StoredTupletRatio(const EDTTuplet2005& tuplet);
void StoreTupletRatio(const TupletRatio& ratio, EDTTuplet2005& tuplet);
TupletRatio StoredPlayedRatio(const EDTTuplet2005& tuplet);
void StorePlayedRatio(const TupletRatio& ratio, EDTTuplet2005& tuplet);
// A tuplet that holds no ratio plays as a triplet: three in the time of two.
inline constexpr TupletRatio kAssumedTupletRatio{3, 2};
// The ratio played when held, else the one shown, else the triplet's.
TupletRatio PlayedTupletRatio(const EDTTuplet2005& tuplet);

}  // namespace finalehost
