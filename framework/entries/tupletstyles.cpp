#include "framework/entries/tupletstyles.h"

namespace tupletstyles {

namespace {

constexpr uint16_t kNumberMask = 0x000F;
constexpr uint16_t kPlacementMask = 0x0070;
constexpr int kPlacementShift = 4;
constexpr uint16_t kShapeMask = 0x3000;
constexpr uint16_t kShapeFirst = 0x2000;   // shape 1
constexpr uint16_t kShapeSecond = 0x1000;  // shape 2
constexpr uint16_t kSingleStyleFlags = 0x4F80;  // bits 7, 8, 9, 10, 11, 14
constexpr uint16_t kOptionSwitches = kAlwaysFlat | kBracketFullDuration | kCenterUsingDuration |
                                     kAvoidStaff;

// Enum values arrive as plain numbers: anything outside 0 to `last` (unsigned) stores 0.
uint16_t InRange(int32_t value, uint32_t last) {
  return static_cast<uint32_t>(value) <= last ? static_cast<uint16_t>(value) : 0;
}

uint16_t Replace(uint16_t word, uint16_t mask, uint16_t bits) {
  return static_cast<uint16_t>((word & ~mask) | (bits & mask));
}

}  // namespace

int32_t Placement(const EDTTuplet2005& record) {
  const int32_t pattern = (record.styleFlags & kPlacementMask) >> kPlacementShift;
  return pattern <= 4 ? pattern : 0;
}

int32_t NumberStyle(const EDTTuplet2005& record) {
  const int32_t pattern = record.styleFlags & kNumberMask;
  return pattern <= 4 ? pattern : 0;
}

int32_t ShapeStyle(const EDTTuplet2005& record) {
  switch (record.styleFlags & kShapeMask) {
    case kShapeFirst: return 1;
    case kShapeSecond: return 2;
    default: return 0;  // none, or both bits
  }
}

int32_t AppearanceMode(const EDTTuplet2005& record) {
  if (!(record.styleFlags & kAppearanceFirstBit)) return 0;
  return (record.optionFlags & kAppearanceSecondBit) ? 2 : 1;
}

void SetPlacement(EDTTuplet2005& record, int32_t value) {
  record.styleFlags = Replace(record.styleFlags, kPlacementMask,
                              static_cast<uint16_t>(InRange(value, 4) << kPlacementShift));
}

void SetNumberStyle(EDTTuplet2005& record, int32_t value) {
  record.styleFlags = Replace(record.styleFlags, kNumberMask, InRange(value, 4));
}

void SetShapeStyle(EDTTuplet2005& record, int32_t value) {
  const uint16_t bits = value == 1 ? kShapeFirst : value == 2 ? kShapeSecond : 0;
  record.styleFlags = Replace(record.styleFlags, kShapeMask, bits);
}

void SetAppearanceMode(EDTTuplet2005& record, int32_t value) {
  const bool first = value == 1 || value == 2;
  const bool second = value == 2;
  record.styleFlags = Replace(record.styleFlags, kAppearanceFirstBit, first ? kAppearanceFirstBit : 0);
  record.optionFlags =
      Replace(record.optionFlags, kAppearanceSecondBit, second ? kAppearanceSecondBit : 0);
}

void CarryDefinition(const EDTTuplet2005& source, EDTTuplet2005& target, bool copyPosition) {
  // What the four setters and the flag copies leave, built in one go: the source's settings
  // decoded and encoded again fill every bit of the style word, and the option switches and the
  // appearance's second bit the low five option bits.
  const int32_t appearance = AppearanceMode(source);
  const int32_t shape = ShapeStyle(source);
  target.styleFlags = static_cast<uint16_t>(
      NumberStyle(source) | Placement(source) << kPlacementShift |
      (shape == 1 ? kShapeFirst : shape == 2 ? kShapeSecond : 0) |
      (appearance != 0 ? kAppearanceFirstBit : 0) | (source.styleFlags & kSingleStyleFlags));
  target.optionFlags = static_cast<uint16_t>(
      (target.optionFlags & ~(kOptionSwitches | kAppearanceSecondBit)) |
      (source.optionFlags & kOptionSwitches) | (appearance == 2 ? kAppearanceSecondBit : 0));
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
