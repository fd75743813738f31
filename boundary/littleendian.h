// Reading and writing the little-endian fields of a record or key at a byte offset, by width and
// sign. The fields need not be aligned: each is put together from its bytes, never read through
// a pointer of the field's type, so the order is the host's whatever the machine's.
//
// The pointer forms leave the bounds to the caller, which knows the record's size; the span forms
// check them, for bytes whose size only the data tells (a record read from a file): a field that
// is not wholly inside reads as 0 and is not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace littleendian {

constexpr uint8_t ReadU8(const uint8_t* bytes, size_t offset) { return bytes[offset]; }
constexpr int8_t ReadS8(const uint8_t* bytes, size_t offset) {
  return static_cast<int8_t>(bytes[offset]);
}
constexpr uint16_t ReadU16(const uint8_t* bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
constexpr int16_t ReadS16(const uint8_t* bytes, size_t offset) {
  return static_cast<int16_t>(ReadU16(bytes, offset));
}
constexpr uint32_t ReadU32(const uint8_t* bytes, size_t offset) {
  return ReadU16(bytes, offset) | static_cast<uint32_t>(ReadU16(bytes, offset + 2)) << 16;
}
constexpr int32_t ReadS32(const uint8_t* bytes, size_t offset) {
  return static_cast<int32_t>(ReadU32(bytes, offset));
}

constexpr void WriteU8(uint8_t* bytes, size_t offset, uint8_t value) { bytes[offset] = value; }
constexpr void WriteS8(uint8_t* bytes, size_t offset, int8_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
}
constexpr void WriteU16(uint8_t* bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}
constexpr void WriteS16(uint8_t* bytes, size_t offset, int16_t value) {
  WriteU16(bytes, offset, static_cast<uint16_t>(value));
}
constexpr void WriteU32(uint8_t* bytes, size_t offset, uint32_t value) {
  WriteU16(bytes, offset, static_cast<uint16_t>(value));
  WriteU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}
constexpr void WriteS32(uint8_t* bytes, size_t offset, int32_t value) {
  WriteU32(bytes, offset, static_cast<uint32_t>(value));
}

// Whether a field of `width` bytes at `offset` lies wholly inside `size` bytes (no overflow).
constexpr bool Inside(size_t size, size_t offset, size_t width) {
  return offset <= size && width <= size - offset;
}

constexpr uint8_t ReadU8(std::span<const uint8_t> bytes, size_t offset) {
  return Inside(bytes.size(), offset, 1) ? ReadU8(bytes.data(), offset) : 0;
}
constexpr uint16_t ReadU16(std::span<const uint8_t> bytes, size_t offset) {
  return Inside(bytes.size(), offset, 2) ? ReadU16(bytes.data(), offset) : 0;
}
constexpr int16_t ReadS16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<int16_t>(ReadU16(bytes, offset));
}
constexpr uint32_t ReadU32(std::span<const uint8_t> bytes, size_t offset) {
  return Inside(bytes.size(), offset, 4) ? ReadU32(bytes.data(), offset) : 0;
}
constexpr int32_t ReadS32(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<int32_t>(ReadU32(bytes, offset));
}

// False (and nothing written) when the field is not wholly inside.
constexpr bool WriteU16(std::span<uint8_t> bytes, size_t offset, uint16_t value) {
  if (!Inside(bytes.size(), offset, 2)) return false;
  WriteU16(bytes.data(), offset, value);
  return true;
}
constexpr bool WriteS16(std::span<uint8_t> bytes, size_t offset, int16_t value) {
  return WriteU16(bytes, offset, static_cast<uint16_t>(value));
}
constexpr bool WriteU32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
  if (!Inside(bytes.size(), offset, 4)) return false;
  WriteU32(bytes.data(), offset, value);
  return true;
}
constexpr bool WriteS32(std::span<uint8_t> bytes, size_t offset, int32_t value) {
  return WriteU32(bytes, offset, static_cast<uint32_t>(value));
}

}  // namespace littleendian
