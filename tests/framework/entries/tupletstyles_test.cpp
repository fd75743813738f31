// Carrying the definition into a tuplet in one go leaves what the four style setters and the
// copies of the flags and words leave, for every style word and option bits of the source
// (patterns that stand for no value included) and targets of every kind of own bits.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/entries/tupletstyles.h"
#include "boundary/tupletfields.h"

namespace {

// The carrying step by step: the source's record with the target's own parts put back (bytes
// 0-7, the two flag words, the position unless it is copied), then each setting decoded from
// the source and set, and the single style flags and the switches copied bit for bit.
void CarryStepByStep(const EDTTuplet2005& source, EDTTuplet2005& target, bool copyPosition) {
  EDTTuplet2005 carried = source;
  std::memcpy(carried.reserved, target.reserved, sizeof carried.reserved);
  carried.styleFlags = target.styleFlags;
  carried.optionFlags = target.optionFlags;
  if (!copyPosition) {
    carried.position1 = target.position1;
    carried.position2 = target.position2;
  }
  tupletfields::SetPlacement(carried, tupletfields::Placement(source));
  tupletfields::SetNumberStyle(carried, tupletfields::NumberStyle(source));
  tupletfields::SetShapeStyle(carried, tupletfields::ShapeStyle(source));
  tupletfields::SetAppearanceMode(carried, tupletfields::AppearanceMode(source));
  constexpr uint16_t kSingleFlags = 0x4F80;  // bits 7 to 11 and 14
  constexpr uint16_t kSwitches = 0x000F;
  carried.styleFlags = static_cast<uint16_t>((carried.styleFlags & ~kSingleFlags) |
                                             (source.styleFlags & kSingleFlags));
  carried.optionFlags =
      static_cast<uint16_t>((carried.optionFlags & ~kSwitches) | (source.optionFlags & kSwitches));
  target = carried;
}

TEST(TupletStyles, CarryingTheDefinitionLeavesWhatTheSettersLeave) {
  // Every byte of the source and of the target a value of its own: a field carried wrongly, or
  // not at all, shows. The loop sets the flag words.
  uint8_t sourceBytes[sizeof(EDTTuplet2005)];
  uint8_t targetBytes[sizeof(EDTTuplet2005)];
  for (size_t i = 0; i < sizeof(EDTTuplet2005); ++i) {
    sourceBytes[i] = static_cast<uint8_t>(1 + i);
    targetBytes[i] = static_cast<uint8_t>(0xA0 + i);
  }
  EDTTuplet2005 source{};
  EDTTuplet2005 target{};
  std::memcpy(&source, sourceBytes, sizeof source);
  std::memcpy(&target, targetBytes, sizeof target);
  int differences = 0;
  for (uint32_t style = 0; style <= 0xFFFF; ++style) {
    source.styleFlags = static_cast<uint16_t>(style);
    source.optionFlags = static_cast<uint16_t>(style * 7 & 0x001F) | 0xAA00;
    target.styleFlags = static_cast<uint16_t>(~style);
    target.optionFlags = static_cast<uint16_t>(style * 13);
    const bool copyPosition = style % 3 == 0;
    EDTTuplet2005 inOneGo = target;
    EDTTuplet2005 stepByStep = target;
    tupletstyles::CarryDefinition(source, inOneGo, copyPosition);
    CarryStepByStep(source, stepByStep, copyPosition);
    if (std::memcmp(&inOneGo, &stepByStep, sizeof inOneGo) != 0 && ++differences <= 3) {
      ADD_FAILURE() << "style word 0x" << std::hex << style << ": option flags 0x"
                    << inOneGo.optionFlags << " against 0x" << stepByStep.optionFlags
                    << ", style flags 0x" << inOneGo.styleFlags << " against 0x"
                    << stepByStep.styleFlags;
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
