// The storage of a fixed-size record: its bytes live in an array inside the object, which
// Allocate() answers and cloning copies into. The array starts zeroed.
#pragma once

#include <cstdint>

#include "framework/data/basedata.h"
#include "framework/data/recordbytes.h"

template <typename Family, int32_t Size>
class __FCFixedSizeRecord : public Family {
 public:
  static constexpr int32_t kRecordSize = Size;

  int32_t DataSizeLoad() override { return Size; }
  void* Allocate() override { return record_; }
  void CloneMemoryFrom(__FCBaseData* source) override {
    this->CloneMemoryInto(source, record_, Size);
  }

 protected:
  // The record's fields, read and written in the array whether or not a load has pointed the
  // data block at it yet.
  uint8_t ReadU8(int offset) const { return record_[offset]; }
  void WriteU8(int offset, uint8_t value) { record_[offset] = value; }
  int16_t ReadS16(int offset) const { return recordbytes::ReadS16(record_, offset); }
  uint16_t ReadU16(int offset) const { return recordbytes::ReadU16(record_, offset); }
  void WriteU16(int offset, uint16_t value) { recordbytes::WriteU16(record_, offset, value); }

  alignas(4) uint8_t record_[Size] = {};
};
