// The 8-byte key of a data record: four little-endian 16-bit words, whose meaning the record
// type's key form gives. The plug-in fills it and passes it to the host by pointer; the host
// reads it, may rewrite it (a create, a step to the next record) and keeps its records under it.
#pragma once

#include <array>
#include <cstdint>

#include "boundary/littleendian.h"

namespace recordkey {

using RecordKey = std::array<uint8_t, 8>;

// How the keys of a record type are laid out. Incidences of the records that share everything
// before them run from 0 without gaps.
enum class KeyForm : uint8_t {
  Numbered,           // record number in word 0
  ItemIncidence,      // item number in word 0, incidence in word 1
  ItemPairIncidence,  // two item numbers (a cell: staff, measure) in words 0 and 1, incidence in 2
  EntryIncidence,     // entry number in words 0-1 (low word first), incidence in word 2
  ItemPairPosition,  // two item numbers (staff, measure) in words 0 and 1, a 32-bit position in 2-3
};

// Word 0xFFFF in an item-number or incidence place asks a create for a new one.
inline constexpr uint16_t kAskForNew = 0xFFFF;

constexpr uint16_t Word(const RecordKey& key, int index) {
  return littleendian::ReadU16(key.data(), 2 * static_cast<size_t>(index));
}
constexpr void SetWord(RecordKey& key, int index, uint16_t value) {
  littleendian::WriteU16(key.data(), 2 * static_cast<size_t>(index), value);
}
// The entry number of an entry-detail key, words 0 and 1.
constexpr uint32_t EntryNumber(const RecordKey& key) {
  return littleendian::ReadU32(key.data(), 0);
}
constexpr void SetEntryNumber(RecordKey& key, uint32_t entryNumber) {
  littleendian::WriteU32(key.data(), 0, entryNumber);
}
// The incidence of a key whose form has it in word `index` (1 or 2).
constexpr int16_t Incidence(const RecordKey& key, int index) {
  return static_cast<int16_t>(Word(key, index));
}
constexpr void SetIncidence(RecordKey& key, int index, int16_t incidence) {
  SetWord(key, index, static_cast<uint16_t>(incidence));
}

// Item number and incidence; with incidence 0 the key of a record with none (a measure, a
// staff, a definition by its number).
constexpr RecordKey ItemKey(uint16_t item, int16_t incidence = 0) {
  RecordKey key{};
  SetWord(key, 0, item);
  SetWord(key, 1, static_cast<uint16_t>(incidence));
  return key;
}

// Two item numbers and an incidence: a cell detail's key (staff, measure, incidence).
constexpr RecordKey ItemPairKey(uint16_t first, uint16_t second, int16_t incidence = 0) {
  RecordKey key{};
  SetWord(key, 0, first);
  SetWord(key, 1, second);
  SetWord(key, 2, static_cast<uint16_t>(incidence));
  return key;
}

// Two item numbers and a 32-bit position: staff settings at a staff, measure and position.
constexpr RecordKey ItemPairPositionKey(uint16_t first, uint16_t second, int32_t position) {
  RecordKey key{};
  SetWord(key, 0, first);
  SetWord(key, 1, second);
  littleendian::WriteS32(key.data(), 4, position);
  return key;
}

// An entry detail's key: the entry number and an incidence.
constexpr RecordKey EntryKey(uint32_t entryNumber, int16_t incidence = 0) {
  RecordKey key{};
  SetEntryNumber(key, entryNumber);
  SetIncidence(key, 2, incidence);
  return key;
}

}  // namespace recordkey
