// The document's data records, addressed as the host addresses them: by tag and 8-byte key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace finalehost {

using RecordKey = std::array<uint8_t, 8>;
using RecordBytes = std::vector<uint8_t>;

// How the keys of a tag are laid out, which tells the store where item numbers and incidences
// sit. Incidences of the records that share everything before them run from 0 without gaps.
enum class KeyForm : uint8_t {
  Numbered,           // record number in bytes 0-1
  ItemIncidence,      // item number in bytes 0-1, incidence in bytes 2-3
  ItemPairIncidence,  // two item numbers in bytes 0-1 and 2-3, incidence in bytes 4-5
  EntryIncidence,     // entry number in bytes 0-3, incidence in bytes 4-5
  ItemPairPosition,   // two item numbers in bytes 0-1 and 2-3, a 32-bit position in 4-7
};

// The key form of a tag; a tag the host knows nothing special about is item-and-incidence.
KeyForm KeyFormOf(uint32_t tag);

// Reads and writes the 16-bit little-endian words of a key.
uint16_t KeyWord(const RecordKey& key, int index);
void SetKeyWord(RecordKey& key, int index, uint16_t value);
uint32_t KeyEntryNumber(const RecordKey& key);
RecordKey ItemKey(uint16_t item, int16_t incidence = 0);
RecordKey ItemPairKey(uint16_t first, uint16_t second, int16_t incidence = 0);
RecordKey EntryKey(uint32_t entryNumber, int16_t incidence = 0);

class RecordStore {
 public:
  const RecordBytes* Find(uint32_t tag, const RecordKey& key) const;
  // Replaces an existing record; false when there is none under the key.
  bool Replace(uint32_t tag, const RecordKey& key, RecordBytes bytes);
  // Creates a record. 0xFFFF in an item-number position asks for a new item number, in the
  // incidence position for the next incidence; an incidence past the last is appended as the
  // next one. The key of the new record is written back. False when the key is taken.
  bool Create(uint32_t tag, RecordKey& key, RecordBytes bytes);
  // Deletes a record; the incidences above it move down by one.
  bool Delete(uint32_t tag, const RecordKey& key);
  // Rewrites `key` into the key of the following / preceding record of the same tag.
  bool Next(uint32_t tag, RecordKey& key) const;
  bool Previous(uint32_t tag, RecordKey& key) const;
  // Puts a record under a key as it is, replacing what was there.
  void Put(uint32_t tag, const RecordKey& key, RecordBytes bytes);

  size_t Size() const { return records_.size(); }
  size_t CountOfTag(uint32_t tag) const;

  // Every record in the host's order: by tag, then by key.
  template <typename Visitor>
  void ForEach(Visitor&& visit) const {
    for (const auto& [slot, bytes] : records_) visit(slot.first, KeyOf(slot), bytes);
  }

  bool operator==(const RecordStore&) const = default;

 private:
  using Slot = std::pair<uint32_t, uint64_t>;  // tag, key in the order of its form

  static Slot SlotOf(uint32_t tag, const RecordKey& key);
  static RecordKey KeyOf(const Slot& slot);
  // The records that share everything with `key` but the incidence, in incidence order.
  std::vector<Slot> IncidenceGroup(uint32_t tag, const RecordKey& key) const;
  // The number a create that asks for one gets in key word `itemWord`.
  uint16_t NewItemNumber(uint32_t tag, const RecordKey& key, int itemWord) const;

  std::map<Slot, RecordBytes> records_;
};

}  // namespace finalehost
