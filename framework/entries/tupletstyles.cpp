#include "framework/entries/tupletstyles.h"

namespace tupletstyles {

void CarryDefinition(const EDTTuplet2005& source, EDTTuplet2005& target, bool copyPosition) {
  using namespace tupletbits;
  using namespace tupletfields;
  // What the four setters and the flag copies leave, built in one go: the source's settings
  // decoded and encoded again fill every bit of the style word, and the option switches and the
  // appearance's second bit the low five option bits.
  const int32_t appearance = AppearanceMode(source);
  target.styleFlags = static_cast<uint16_t>(
      NumberStyleBits(NumberStyle(source)) |
      PlacementBits(Placement(source)) | ShapeBits(ShapeStyle(source)) |
      AppearanceStyleBits(appearance) | (source.styleFlags & kSingleStyleFlags));
  target.optionFlags = static_cast<uint16_t>(
      (target.optionFlags & ~(kOptionSwitches | kAppearanceSecondBit)) |
      (source.optionFlags & kOptionSwitches) | AppearanceOptionBits(appearance));
  if (copyPosition) {
    target.position1 = source.position1;
    target.position2 = source.position2;
  }
  target.setting1 = source.setting1;
  target.setting2 = source.setting2;
  target.setting3 = source.setting3;
  target.setting4 = source.setting4;
  target.setting5 = source.setting5;
  target.setting6 = source.setting6;
  target.setting7 = source.setting7;
}

}  // namespace tupletstyles
