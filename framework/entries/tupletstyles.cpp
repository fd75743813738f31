#include "framework/entries/tupletstyles.h"

namespace tupletstyles {

CarriedFlags CarriedFlagsOf(const EDTTuplet2005& source) {
  using namespace tupletbits;
  using namespace tupletfields;
  // What the four setters and the flag copies leave, built in one go: the source's settings
  // decoded and encoded again fill every bit of the style word, and the option switches and the
  // appearance's second bit the low five option bits.
  const int32_t appearance = AppearanceMode(source);
  CarriedFlags flags;
  flags.styleFlags = static_cast<uint16_t>(
      NumberStyleBits(NumberStyle(source)) |
      PlacementBits(Placement(source)) | ShapeBits(ShapeStyle(source)) |
      AppearanceStyleBits(appearance) | (source.styleFlags & kSingleStyleFlags));
  flags.optionFlags = static_cast<uint16_t>((source.optionFlags & kOptionSwitches) |
                                            AppearanceOptionBits(appearance));
  return flags;
}

void CarryDefinition(const EDTTuplet2005& source, const CarriedFlags& flags,
                     EDTTuplet2005& target, bool copyPosition) {
  target.styleFlags = flags.styleFlags;
  target.optionFlags =
      static_cast<uint16_t>((target.optionFlags & ~kCarriedOptions) | flags.optionFlags);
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

void CarryDefinition(const EDTTuplet2005& source, EDTTuplet2005& target, bool copyPosition) {
  CarryDefinition(source, CarriedFlagsOf(source), target, copyPosition);
}

}  // namespace tupletstyles
