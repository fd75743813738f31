// Reading and writing the little-endian fields of a record block at a byte offset, by width
// and sign; the field need not be aligned. Each goes through memcpy, never through a pointer
// of the field's type into the block.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace recordbytes {

// The field of type T at `offset`, in the host's (and the machine's) little-endian order.
template <typename T>
T Read(const uint8_t* block, int offset) {
  static_assert(std::is_integral_v<T>);
  T value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

template <typename T>
void Write(uint8_t* block, int offset, T value) {
  static_assert(std::is_integral_v<T>);
  std::memcpy(block + offset, &value, sizeof value);
}

inline uint8_t ReadU8(const uint8_t* block, int offset) { return Read<uint8_t>(block, offset); }
inline int8_t ReadS8(const uint8_t* block, int offset) { return Read<int8_t>(block, offset); }
inline uint16_t ReadU16(const uint8_t* block, int offset) { return Read<uint16_t>(block, offset); }
inline int16_t ReadS16(const uint8_t* block, int offset) { return Read<int16_t>(block, offset); }
inline uint32_t ReadU32(const uint8_t* block, int offset) { return Read<uint32_t>(block, offset); }
inline int32_t ReadS32(const uint8_t* block, int offset) { return Read<int32_t>(block, offset); }

inline void WriteU8(uint8_t* block, int offset, uint8_t value) { Write(block, offset, value); }
inline void WriteS8(uint8_t* block, int offset, int8_t value) { Write(block, offset, value); }
inline void WriteU16(uint8_t* block, int offset, uint16_t value) { Write(block, offset, value); }
inline void WriteS16(uint8_t* block, int offset, int16_t value) { Write(block, offset, value); }
inline void WriteU32(uint8_t* block, int offset, uint32_t value) { Write(block, offset, value); }
inline void WriteS32(uint8_t* block, int offset, int32_t value) { Write(block, offset, value); }

}  // namespace recordbytes
