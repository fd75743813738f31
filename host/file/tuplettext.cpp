#include "host/file/tuplettext.h"

#include <cstdio>

namespace finalehost {

namespace {

bool Bit(uint16_t word, int bit) { return (word >> bit) & 1; }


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

std::string DescribeTuplet(const EDTTuplet2005& tuplet) {
  const TupletStyles styles = DecodeTupletStyles(tuplet);
  char text[320];
  int used = std::snprintf(text, sizeof text, "placement %d, number style %d, shape style %d, "
                           "appearance %d", styles.placement, styles.numberStyle,
                           styles.shapeStyle, styles.appearance);
  const char* const optionNames[] = {"always flat", "bracket full duration",
                                     "center using duration", "avoid staff"};
  for (int bit = 0; bit < 4; ++bit) {
    if (Bit(tuplet.optionFlags, bit)) {
      used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used), ", %s",
                            optionNames[bit]);
    }
  }
  std::snprintf(text + used, sizeof text - static_cast<size_t>(used),
                ", position (%d, %d), settings %d %d %d %d %d %d %d", tuplet.position1,
                tuplet.position2, tuplet.setting1, tuplet.setting2, tuplet.setting3,
                tuplet.setting4, tuplet.setting5, tuplet.setting6, tuplet.setting7);
  return text;
}

}  // namespace finalehost
