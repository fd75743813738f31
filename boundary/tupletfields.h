// The four style settings of a tuplet record, read from and written to its two flag words by
// the names of tupletbits. One codec for the plug-in's tuplet and Default Tuplet Definition
// (same layout) and for the records the substitute host writes itself, so that both store a
// setting alike.
//
// Reading is total: a pattern that no value stands for reads as 0. Writing a value outside a
// setting's range stores 0. Each setter changes only its own bits.
#pragma once

#include <cstdint>

#include "boundary/records.h"

namespace tupletfields {

inline constexpr int32_t kLastPlacement = 4;
inline constexpr int32_t kLastNumberStyle = 4;

// The bits that stand for a value, each in its own word; a value out of range gives those of 0.
// Enum values arrive as plain numbers, so the range is checked unsigned.
constexpr uint16_t PlacementBits(int32_t value) {
  return static_cast<uint32_t>(value) <= kLastPlacement
             ? static_cast<uint16_t>(value << tupletbits::kPlacementShift)
             : 0;
}
constexpr uint16_t NumberStyleBits(int32_t value) {
  return static_cast<uint32_t>(value) <= kLastNumberStyle ? static_cast<uint16_t>(value) : 0;
}
constexpr uint16_t ShapeBits(int32_t value) {
  return value == 1 ? tupletbits::kShapeFirst : value == 2 ? tupletbits::kShapeSecond : 0;
}
// The appearance takes a bit of each word: the style word's for modes 1 and 2, the option
// word's for mode 2 only.
constexpr uint16_t AppearanceStyleBits(int32_t value) {
  return value == 1 || value == 2 ? tupletbits::kAppearanceFirstBit : 0;
}
constexpr uint16_t AppearanceOptionBits(int32_t value) {
  return value == 2 ? tupletbits::kAppearanceSecondBit : 0;
}

constexpr int32_t Placement(const EDTTuplet2005& record) {
  const int32_t pattern =
      (record.styleFlags & tupletbits::kPlacementMask) >> tupletbits::kPlacementShift;
  return pattern <= kLastPlacement ? pattern : 0;
}
constexpr int32_t NumberStyle(const EDTTuplet2005& record) {
  const int32_t pattern = record.styleFlags & tupletbits::kNumberStyleMask;
  return pattern <= kLastNumberStyle ? pattern : 0;
}
constexpr int32_t ShapeStyle(const EDTTuplet2005& record) {
  switch (record.styleFlags & tupletbits::kShapeMask) {
    case tupletbits::kShapeFirst: return 1;
    case tupletbits::kShapeSecond: return 2;
    default: return 0;  // none, or both bits
  }
}
constexpr int32_t AppearanceMode(const EDTTuplet2005& record) {
  if (!(record.styleFlags & tupletbits::kAppearanceFirstBit)) return 0;
  return (record.optionFlags & tupletbits::kAppearanceSecondBit) ? 2 : 1;
}

// `word` with the bits of `mask` taken from `bits`.
constexpr uint16_t Replace(uint16_t word, uint16_t mask, uint16_t bits) {
  return static_cast<uint16_t>((word & ~mask) | (bits & mask));
}

constexpr void SetPlacement(EDTTuplet2005& record, int32_t value) {
  record.styleFlags = Replace(record.styleFlags, tupletbits::kPlacementMask, PlacementBits(value));
}
constexpr void SetNumberStyle(EDTTuplet2005& record, int32_t value) {
  record.styleFlags =
      Replace(record.styleFlags, tupletbits::kNumberStyleMask, NumberStyleBits(value));
}
constexpr void SetShapeStyle(EDTTuplet2005& record, int32_t value) {
  record.styleFlags = Replace(record.styleFlags, tupletbits::kShapeMask, ShapeBits(value));
}
constexpr void SetAppearanceMode(EDTTuplet2005& record, int32_t value) {
  record.styleFlags =
      Replace(record.styleFlags, tupletbits::kAppearanceFirstBit, AppearanceStyleBits(value));
  record.optionFlags =
      Replace(record.optionFlags, tupletbits::kAppearanceSecondBit, AppearanceOptionBits(value));
}

}  // namespace tupletfields
