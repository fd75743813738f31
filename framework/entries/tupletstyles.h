// Carrying the Default Tuplet Definition into a tuplet and back: the tuplet and the definition
// have the same record layout. The record's bits are named in boundary/records.h (tupletbits),
// its four style settings read and written by boundary/tupletfields.h.
#pragma once

#include <cstdint>

#include "boundary/records.h"
#include "boundary/tupletfields.h"

namespace tupletstyles {

// Makes `target` carry the definition held in `source`: the four styles (decoded and encoded
// again), the single style flags, the four option switches, the seven settings, and the
// position when `copyPosition` is set. Bytes 0-7 and option bits 5-15 stay the target's own.
void CarryDefinition(const EDTTuplet2005& source, EDTTuplet2005& target, bool copyPosition);

// The flag bits a target takes from a source, which depend on the source's two flag words
// alone: its whole style word, and the option bits under kCarriedOptions.
inline constexpr uint16_t kCarriedOptions =
    tupletbits::kOptionSwitches | tupletbits::kAppearanceSecondBit;
struct CarriedFlags {
  uint16_t styleFlags = 0;
  uint16_t optionFlags = 0;
};
CarriedFlags CarriedFlagsOf(const EDTTuplet2005& source);
// CarryDefinition with the flags worked out from `source` before (CarriedFlagsOf(source)), for
// a caller that carries one definition into many tuplets.
void CarryDefinition(const EDTTuplet2005& source, const CarriedFlags& flags,
                     EDTTuplet2005& target, bool copyPosition);

}  // namespace tupletstyles
