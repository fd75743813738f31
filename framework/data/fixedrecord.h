// The storage of a fixed-size record: its bytes live in an array inside the object, which
// Allocate() answers and cloning copies into. The array starts zeroed; a class whose new
// objects hold other bytes (a new text block) writes them in its constructor, and a class whose
// new objects are ready to use points the data block at the array there as well.
//
// `Self` is the class itself (class FCClefDef : public __FCFixedSizeRecord<FCClefDef, ...>):
// its objects, and those of the classes derived from it, are the records a clone copies from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "boundary/littleendian.h"
#include "framework/data/basedata.h"

template <typename Self, typename Family, int32_t Size>
class __FCFixedSizeRecord : public Family {
 public:
  static constexpr int32_t kRecordSize = Size;

  // A class with more than one layout answers the running one's size, at most Size.
  int32_t DataSizeLoad() override { return Size; }
  void* Allocate() override { return record_; }
  // A copy of the source's record array, filled: the data block on the own array and the size
  // DataSizeLoad(), whether or not the source was loaded. Only a record of this class (or of a
  // class derived from it) has the bytes: from any other the object is left unloaded, so that a
  // save cannot store the bytes it held before as if they were the source's.
  void CloneMemoryFrom(__FCBaseData* source) override {
    this->dataBlock_ = record_;
    const __FCFixedSizeRecord* same = dynamic_cast<const Self*>(source);
    if (same == nullptr) {
      this->dataSize_ = 0;
      return;
    }
    if (same != this) std::memcpy(record_, same->record_, sizeof record_);
    this->dataSize_ = DataSizeLoad();
  }

 protected:
  // The record's fields, read and written in the array whether or not a load has pointed the
  // data block at it yet.
  uint8_t ReadU8(int offset) const { return littleendian::ReadU8(record_, offset); }
  int8_t ReadS8(int offset) const { return littleendian::ReadS8(record_, offset); }
  uint16_t ReadU16(int offset) const { return littleendian::ReadU16(record_, offset); }
  int16_t ReadS16(int offset) const { return littleendian::ReadS16(record_, offset); }
  uint32_t ReadU32(int offset) const { return littleendian::ReadU32(record_, offset); }
  int32_t ReadS32(int offset) const { return littleendian::ReadS32(record_, offset); }
  void WriteU8(int offset, uint8_t value) { littleendian::WriteU8(record_, offset, value); }
  void WriteS8(int offset, int8_t value) { littleendian::WriteS8(record_, offset, value); }
  void WriteU16(int offset, uint16_t value) { littleendian::WriteU16(record_, offset, value); }
  void WriteS16(int offset, int16_t value) { littleendian::WriteS16(record_, offset, value); }
  void WriteU32(int offset, uint32_t value) { littleendian::WriteU32(record_, offset, value); }
  void WriteS32(int offset, int32_t value) { littleendian::WriteS32(record_, offset, value); }
  // Sets (state true) or clears the mask bits of the 16-bit flag word at `offset`.
  void SetFlagU16(int offset, uint16_t mask, bool state) {
    uint16_t word = ReadU16(offset);
    this->Set16BitFlag(&word, mask, state);
    WriteU16(offset, word);
  }

  // For a class whose record is one struct with no padding and no alignment beyond the
  // array's: the struct as an object living in the array, read and written in place. Its
  // constructor calls PlaceLayout, which makes the object, zeroed as the array was; the host's
  // loads and the clones then write its bytes, which is how a trivially copyable object takes a
  // value.
  template <typename Layout>
  void PlaceLayout() {
    static_assert(sizeof(Layout) == Size && std::is_trivially_copyable_v<Layout> &&
                  std::has_unique_object_representations_v<Layout> &&
                  alignof(Layout) <= kRecordAlignment);
    ::new (static_cast<void*>(record_)) Layout{};
  }
  template <typename Layout>
  const Layout& PlacedLayout() const {
    return *std::launder(reinterpret_cast<const Layout*>(record_));
  }
  template <typename Layout>
  Layout& PlacedLayout() {
    return *std::launder(reinterpret_cast<Layout*>(record_));
  }

  static constexpr std::size_t kRecordAlignment = 4;
  alignas(kRecordAlignment) uint8_t record_[Size] = {};
};
