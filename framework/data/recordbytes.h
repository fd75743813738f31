// Reading and writing the 16-bit little-endian fields of a record block at a byte offset; the
// field need not be aligned.
#pragma once

#include <cstdint>
#include <cstring>

namespace recordbytes {

inline uint16_t ReadU16(const uint8_t* block, int offset) {
  uint16_t value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

inline int16_t ReadS16(const uint8_t* block, int offset) {
  return static_cast<int16_t>(ReadU16(block, offset));
}

inline void WriteU16(uint8_t* block, int offset, uint16_t value) {
  std::memcpy(block + offset, &value, sizeof value);
}

inline void WriteS16(uint8_t* block, int offset, int16_t value) {
  WriteU16(block, offset, static_cast<uint16_t>(value));
}

}  // namespace recordbytes
