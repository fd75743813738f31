// The four style settings of a tuplet record and how they sit in its two flag words; shared by
// the tuplet and the Default Tuplet Definition, whose records have the same layout.
//
//   styleFlags   bits 0-3 number style, 4-6 placement, 12-13 shape, 15 appearance (first bit);
//                single flags in bits 7, 8, 9, 10, 11 and 14
//   optionFlags  bit 0 always flat, 1 bracket full duration, 2 center using duration,
//                3 avoid staff, 4 appearance (second bit); bits 5-15 are never touched
//
// Reading is total: a pattern that no value stands for reads as 0. Writing a value outside a
// setting's range stores 0. Each setter changes only its own bits.
#pragma once

#include <cstdint>

#include "hostcall/records.h"

namespace tupletstyles {

inline constexpr uint16_t kAlwaysFlat = 0x0001;
inline constexpr uint16_t kBracketFullDuration = 0x0002;
inline constexpr uint16_t kCenterUsingDuration = 0x0004;
inline constexpr uint16_t kAvoidStaff = 0x0008;
inline constexpr uint16_t kAppearanceSecondBit = 0x0010;
inline constexpr uint16_t kAppearanceFirstBit = 0x8000;

int32_t Placement(const EDTTuplet2005& record);
int32_t NumberStyle(const EDTTuplet2005& record);
int32_t ShapeStyle(const EDTTuplet2005& record);
int32_t AppearanceMode(const EDTTuplet2005& record);

void SetPlacement(EDTTuplet2005& record, int32_t value);
void SetNumberStyle(EDTTuplet2005& record, int32_t value);
void SetShapeStyle(EDTTuplet2005& record, int32_t value);
void SetAppearanceMode(EDTTuplet2005& record, int32_t value);

// Makes `target` carry the definition held in `source`: the four styles (decoded and encoded
// again), the single style flags, the four option switches, the seven settings, and the
// position when `copyPosition` is set. Bytes 0-7 and option bits 5-15 stay the target's own.
void CarryDefinition(const EDTTuplet2005& source, EDTTuplet2005& target, bool copyPosition);

}  // namespace tupletstyles
