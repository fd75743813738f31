// The records of expressions as the host stores them, for the tests of expressions and of their
// browsers: the 24-byte expression of a measure and the 10-byte MIDI expression of a cell.
#pragma once

#include <cstdint>
#include <vector>

#include "boundary/littleendian.h"

namespace scoretests {

// An expression record: definition, own staff, flags, staff list and position in the measure
// (its low word at byte 2, its high word at byte 16).
inline std::vector<uint8_t> ExpressionBytes(uint16_t definition, int16_t staff,
                                            uint16_t staffList = 0, uint16_t flags = 0,
                                            int32_t position = 0) {
  std::vector<uint8_t> bytes(24, 0);
  littleendian::WriteU16(bytes.data(), 0, definition);
  littleendian::WriteU16(bytes.data(), 2, static_cast<uint16_t>(position & 0xFFFF));
  littleendian::WriteS16(bytes.data(), 8, staff);
  littleendian::WriteU16(bytes.data(), 10, flags);
  littleendian::WriteU16(bytes.data(), 14, staffList);
  littleendian::WriteU16(bytes.data(), 16,
                         static_cast<uint16_t>(static_cast<uint32_t>(position) >> 16));
  return bytes;
}

// A MIDI expression record at a position in its measure.
inline std::vector<uint8_t> MidiExpressionBytes(int32_t position) {
  std::vector<uint8_t> bytes(10, 0);
  littleendian::WriteS32(bytes.data(), 0, position);
  return bytes;
}

}  // namespace scoretests
