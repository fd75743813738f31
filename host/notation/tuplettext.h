// The fields of a tuplet record by name, as score files write them and as the host shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boundary/records.h"

namespace finalehost {

struct TupletRatio;  // host/notation/tupletdisplay.h, which includes this header

// The style settings as the plug-in decodes them: every bit pattern gives a value.
struct TupletStyles {
  int placement;    // 0 to 4
  int numberStyle;  // 0 to 4
  int shapeStyle;   // 0 to 2
  int appearance;   // 0 to 2
};
TupletStyles DecodeTupletStyles(const EDTTuplet2005& tuplet);

// Whether a tuplet carries the definition's settings: every field the tuplet commands compare,
// the position words only when asked.
bool TupletMatches(const EDTTuplet2005& tuplet, const EDTTuplet2005& definition,
                   bool comparePosition);

// The items in which a tuplet differs from the definition, by the names TupletFields gives
// them, the style settings compared as decoded (as TupletMatches compares them). Empty exactly
// when TupletMatches(tuplet, definition, true).
std::vector<const char*> TupletDifferences(const EDTTuplet2005& tuplet,
                                           const EDTTuplet2005& definition);

// One item of a tuplet's settings as people read it: "placement" and "above", "avoid staff"
// and "on", "position" and "(0, 24)". The style settings carry the names of the MusicXML
// display table (tupletdisplay.h); a bit pattern that decodes to another value says so
// ("manual (stored as 5)").
struct TupletField {
  const char* name;
  std::string value;
};
// Every item the tuplet commands carry and compare, in the order a line shows them.
std::vector<TupletField> TupletFields(const EDTTuplet2005& tuplet);

// One line describing a tuplet's settings for people: the style settings by name, the switches
// that are on, the single style flags, the position and the seven settings.
std::string DescribeTuplet(const EDTTuplet2005& tuplet);

// Reads settings named as DescribeTuplet names them ("placement above, number style ratio,
// shape bracket") into `tuplet`, whose other settings stay as they are: the four style
// settings by their names, a switch by its name (on) or its name and "on" or "off", "style
// bits 8, 14" or "style bits none", "position (0, 24)", "settings 96 0 0 0 0 0 0". False with
// what is wrong in `error`; `tuplet` is then as it was.
bool ReadTupletSettings(const std::string& text, EDTTuplet2005& tuplet, std::string& error);

// The ratio a tuplet shows: the one its record holds in bytes 0-3, else the triplet it plays
// as when it holds none (host/notation/tupletdisplay.h).
TupletRatio ShownTupletRatio(const EDTTuplet2005& tuplet);

// The ratio the tuplet shows as its record holds it in bytes 0-3 ("7:5", whatever bytes 4-7
// say it plays), or the triplet it plays as when it holds none ("3:2 (assumed)"). The Default
// Tuplet Definition has no ratio of its own.
std::string DescribeTupletRatio(const EDTTuplet2005& tuplet);

// What changed from `before` to `after`, item by item ("number style ratio -> number,
// position (0, 24) -> (0, 0)"); bytes that no item names are shown in hexadecimal when they
// changed. Empty when the records are the same.
std::string DescribeTupletChange(const EDTTuplet2005& before, const EDTTuplet2005& after);

}  // namespace finalehost
