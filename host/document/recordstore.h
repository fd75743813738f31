// The document's data records, addressed as the host addresses them: by tag and 8-byte key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "boundary/recordkey.h"
#include "boundary/tags.h"

namespace finalehost {

// The key type, its forms and builders are the boundary's: the plug-in builds the same keys.
using recordkey::EntryKey;
using recordkey::ItemKey;
using recordkey::ItemPairKey;
using recordkey::KeyForm;
using recordkey::RecordKey;
using tags::KeyFormOf;
using RecordBytes = std::vector<uint8_t>;

// The records in the host's order, for the steps from one record to the next, with an index by
// tag and key beside them, so that a lookup takes the same few steps in a document of a hundred
// records and of a hundred thousand. The index is built on the first lookup after a copy (a
// copy that is never looked up, such as a snapshot kept for undo, never pays for it) and kept
// up to date from then on; lookups are not to be made from two threads at once.
//
// A walk through the music looks up neighbouring keys one after the other (an entry's tuplets,
// then the next entry's). The index spreads them at random over a large array, where each
// lookup of a large document waits for memory; so the store keeps a finger on the record it
// located last, and a lookup first tries that record and the next one in the store's order,
// which answers a walk's lookups, found or not, from records it has just touched. A frame load
// walks the incidences of the frame's entries ahead of the plug-in, which then comes back to
// the first of them: the incidence walks keep a finger of their own, so that neither walk
// moves the other's.
class RecordStore {
 public:
  RecordStore() = default;
  RecordStore(const RecordStore& other) { CopyRecordsOf(other); }
  RecordStore& operator=(const RecordStore& other);
  RecordStore(RecordStore&& other) noexcept;
  RecordStore& operator=(RecordStore&& other) noexcept;
  ~RecordStore() = default;

  const RecordBytes* Find(uint32_t tag, const RecordKey& key) const;
  // Replaces an existing record; false when there is none under the key.
  bool Replace(uint32_t tag, const RecordKey& key, RecordBytes bytes);
  // The same from a block: a record of the same size is overwritten where it is, without a new
  // buffer.
  bool Replace(uint32_t tag, const RecordKey& key, const uint8_t* bytes, size_t size);
  // Calls visit(incidence, bytes) for incidence 0 of the records that share everything with
  // `key` but the incidence, and for each next one up to the first missing; nothing for a tag
  // whose keys have no incidence.
  template <typename Visitor>
  void ForEachIncidence(uint32_t tag, const RecordKey& key, Visitor&& visit) const;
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

  // Two stores walked side by side in the host's order: visit(tag, key, a, b) for each tag and
  // key that either holds, with null for the store that holds no record there. One step a
  // record, with no lookup.
  template <typename Visitor>
  static void ForEachOfBoth(const RecordStore& a, const RecordStore& b, Visitor&& visit) {
    auto x = a.records_.begin();
    auto y = b.records_.begin();
    while (x != a.records_.end() || y != b.records_.end()) {
      const bool fromA = y == b.records_.end() || (x != a.records_.end() && x->first <= y->first);
      const bool fromB = x == a.records_.end() || (y != b.records_.end() && y->first <= x->first);
      const Slot& slot = fromA ? x->first : y->first;
      visit(slot.first, KeyOf(slot), fromA ? &x->second : nullptr, fromB ? &y->second : nullptr);
      if (fromA) ++x;
      if (fromB) ++y;
    }
  }

  bool operator==(const RecordStore& other) const { return records_ == other.records_; }

 private:
  using Slot = std::pair<uint32_t, uint64_t>;  // tag, key in the order of its form
  using Records = std::map<Slot, RecordBytes>;
  // The index: slots to records by open addressing in one array, a power of two of places at
  // most half taken, so that a lookup in a large store touches one place of it, then the record.
  class Index {
   public:
    void Clear();
    void Build(Records& records);
    // The record at `slot`, or `none`.
    Records::iterator Find(const Slot& slot, Records::iterator none) const;
    void Add(const Slot& slot, Records::iterator at);
    void Remove(const Slot& slot);

   private:
    struct Place {
      Slot slot{};
      Records::iterator at{};
      bool taken = false;
    };
    size_t Home(const Slot& slot) const;
    void Grow();

    std::vector<Place> places_;
    size_t taken_ = 0;
  };

  // Copies the other store's records in the store's order, one after the other, so that each
  // record's node and bytes are allocated right after those of the record before it: a walk
  // that steps from a record to the next then reads memory in order. (A map copied as a whole
  // allocates its nodes in the order of its tree, where neighbours lie far apart.)
  void CopyRecordsOf(const RecordStore& other);
  static Slot SlotOf(uint32_t tag, const RecordKey& key);
  static RecordKey KeyOf(const Slot& slot);
  // The record at `slot`, through `finger` or the index, which moves `finger` onto it;
  // records_.end() when there is none. Locating changes no record (it builds the index and
  // moves a finger), so the const members locate through the same function.
  Records::iterator Locate(const Slot& slot, Records::iterator& finger);
  Records::iterator Locate(const Slot& slot) { return Locate(slot, finger_); }
  Records::iterator Locate(const Slot& slot) const {
    return const_cast<RecordStore*>(this)->Locate(slot);
  }
  // Answers from `finger`: true with `found` set (to the record, or to records_.end() when the
  // slot lies between the finger's record and the next, so that the store holds none) when the
  // finger knows; false when the index must be asked.
  bool LocateAtFinger(const Slot& slot, Records::iterator& finger, Records::iterator& found);
  // Puts both fingers off the records, for a change that takes records out.
  void DropFingers();
  // Where the incidence sits in the slot's order, and the words before it (-1: no incidence).
  static int IncidencePlace(uint32_t tag);
  // Every change of records_ goes through these two, which keep the index in step.
  Records::iterator Insert(const Slot& slot, RecordBytes bytes);
  void Erase(Records::iterator at);
  // The records that share everything with `key` but the incidence, in incidence order.
  std::vector<Slot> IncidenceGroup(uint32_t tag, const RecordKey& key) const;
  // The number a create that asks for one gets in key word `itemWord`.
  uint16_t NewItemNumber(uint32_t tag, const RecordKey& key, int itemWord) const;

  Records records_;
  mutable Index index_;
  mutable bool indexed_ = false;
  // The record located last by a lookup, and by an incidence walk; records_.end() for none.
  // No part of the store's value: a copy or a move starts without them, and a change that
  // takes records out drops them.
  mutable Records::iterator finger_ = records_.end();
  mutable Records::iterator walkFinger_ = records_.end();
};

template <typename Visitor>
void RecordStore::ForEachIncidence(uint32_t tag, const RecordKey& key, Visitor&& visit) const {
  const int place = IncidencePlace(tag);
  if (place < 0) return;
  const int belowIncidence = 16 * (3 - place);
  const uint64_t incidenceMask = uint64_t{0xFFFF} << belowIncidence;
  Slot first = SlotOf(tag, key);
  first.second &= ~incidenceMask;
  // Everything past the incidence is 0 in the slots of records that have an incidence.
  first.second &= ~((uint64_t{1} << belowIncidence) - 1);
  auto at = const_cast<RecordStore*>(this)->Locate(first, walkFinger_);
  for (uint16_t incidence = 0; at != records_.end(); ++at, ++incidence) {
    const Slot& slot = at->first;
    if (slot.first != tag || (slot.second & ~incidenceMask) != first.second ||
        static_cast<uint16_t>(slot.second >> belowIncidence) != incidence) {
      return;
    }
    // The last incidence visited, so that the walk of the next owner starts beside it.
    walkFinger_ = at;
    visit(static_cast<int16_t>(incidence), at->second);
  }
}

}  // namespace finalehost
