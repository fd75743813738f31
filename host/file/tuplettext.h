// The fields of a tuplet record by name, as score files write them and as the host shows them.
#pragma once

#include <cstdint>
#include <string>

#include "hostcall/records.h"

namespace finalehost {

// The style settings as the plug-in decodes them: every bit pattern gives a value.
struct TupletStyles {
  int placement;   // 0 to 4
  int numberStyle;  // 0 to 4
  int shapeStyle;   // 0 to 2
  int appearance;   // 0 to 2
};
TupletStyles DecodeTupletStyles(const EDTTuplet2005& tuplet);

// Whether a tuplet carries the definition's settings: every field the tuplet commands compare,
// the position words only when asked.
bool TupletMatches(const EDTTuplet2005& tuplet, const EDTTuplet2005& definition,
                   bool comparePosition);

// One line describing a tuplet's settings for people.
std::string DescribeTuplet(const EDTTuplet2005& tuplet);

}  // namespace finalehost
