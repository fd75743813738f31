// Small concrete records for the tests of the data-record protocol and its families: each
// family with an 8-byte block, held in the object or on the heap.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/noinciother.h"
#include "host/host.h"

namespace datatests {

inline constexpr uint32_t kTestTag =
    tags::FourCharTag("test");  // unknown to the system: item and incidence
inline constexpr int32_t kTestSize = 8;

// A fixed-size record of any family: its block is an array inside the object, the storage of
// every fixed-size record class. The families without a walk of their own get a LoadFirst that
// answers false.
template <typename Family, bool kFamilyWalk = true>
class FixedRecord
    : public __FCFixedSizeRecord<FixedRecord<Family, kFamilyWalk>, Family, kTestSize> {
 public:
  explicit FixedRecord(uint32_t tag = kTestTag) : tag_(tag) {}
  uint32_t Tag() override { return tag_; }
  // A negative saveSize means the protocol's default (the loaded count).
  int32_t DataSizeSave() override { return saveSize < 0 ? Family::DataSizeSave() : saveSize; }
  __FCBaseData* CreateObject() override { return new FixedRecord(tag_); }
  bool LoadFirst() override {
    if constexpr (kFamilyWalk) {
      return Family::LoadFirst();
    } else {
      return false;
    }
  }
  // Fills the block as a class does when it builds a record without a load.
  void Fill(uint8_t first) {
    for (int i = 0; i < kTestSize; ++i) this->WriteU8(i, static_cast<uint8_t>(first + i));
    this->dataBlock_ = this->record_;
    this->dataSize_ = kTestSize;
  }
  std::vector<uint8_t> Bytes() const { return {this->record_, this->record_ + this->dataSize_}; }
  // The whole array, valid bytes or not.
  std::vector<uint8_t> Array() const { return {this->record_, this->record_ + kTestSize}; }

  int32_t saveSize = -1;

 private:
  uint32_t tag_;
};

template <typename Family>
using WalklessRecord = FixedRecord<Family, false>;

// A record whose block lives on the heap and is cloned by the protocol's default heap copy.
class HeapRecord : public __FCNoInciOther {
 public:
  ~HeapRecord() override { delete[] dataBlock_; }
  uint32_t Tag() override { return kTestTag; }
  int32_t DataSizeLoad() override { return kTestSize; }
  void* Allocate() override { return new uint8_t[kTestSize]; }
  __FCBaseData* CreateObject() override { return new HeapRecord; }
};

// A dynamic-size record that always asks for kTestSize bytes, whatever the host holds, in a
// fresh heap block at every load.
class DynamicRecord : public __FCNoInciOther {
 public:
  ~DynamicRecord() override { delete[] dataBlock_; }
  uint32_t Tag() override { return kTestTag; }
  bool IsDynamicSize() override { return true; }
  int32_t DataSizeLoad() override { return kTestSize; }
  void* Allocate() override { return dataBlock_ = new uint8_t[kTestSize]; }
  void Deallocate() override {
    delete[] dataBlock_;
    dataBlock_ = nullptr;
    dataSize_ = 0;
  }
  __FCBaseData* CreateObject() override { return new DynamicRecord; }
};

inline std::vector<uint8_t> Pattern(uint8_t first, int size = kTestSize) {
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(first + i);
  return bytes;
}

inline finalehost::RecordKey KeyOf(const __FCBaseData& record) { return record.GetDataKey(); }

}  // namespace datatests
