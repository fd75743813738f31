// Carrying the definition into a tuplet in one go leaves what the four style setters and the
// copies of the flags and words leave, for every style word and option bits of the source
// (patterns that stand for no value included) and targets of every kind of own bits.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/entries/tupletstyles.h"

namespace {

// The carrying step by step: each setting decoded from the source and set in the target.
void CarryStepByStep(const EDTTuplet2005& source, EDTTuplet2005& target, bool copyPosition) {
  tupletstyles::SetPlacement(target, tupletstyles::Placement(source));
  tupletstyles::SetNumberStyle(target, tupletstyles::NumberStyle(source));
  tupletstyles::SetShapeStyle(target, tupletstyles::ShapeStyle(source));
  tupletstyles::SetAppearanceMode(target, tupletstyles::AppearanceMode(source));
  constexpr uint16_t kSingleFlags = 0x4F80;
  constexpr uint16_t kSwitches = 0x000F;
  target.styleFlags =
      static_cast<uint16_t>((target.styleFlags & ~kSingleFlags) | (source.styleFlags & kSingleFlags));
  target.optionFlags =
      static_cast<uint16_t>((target.optionFlags & ~kSwitches) | (source.optionFlags & kSwitches));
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

TEST(TupletStyles, CarryingTheDefinitionLeavesWhatTheSettersLeave) {
  EDTTuplet2005 source{};
  source.position1 = -3;
  source.position2 = 44;
  source.setting1 = 96;
  source.setting7 = 1;
  EDTTuplet2005 target{};
  std::memset(target.reserved, 0x5A, sizeof target.reserved);
  target.position1 = 12;
  target.setting4 = 9;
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
