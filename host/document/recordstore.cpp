#include "host/document/recordstore.h"

#include <cstring>
#include <set>

#include "host/document/tags.h"

namespace finalehost {

namespace {

constexpr uint16_t kAskForNew = 0xFFFF;

// Which key word holds the incidence (-1: none), and how many words before it name the group.
int IncidenceWord(KeyForm form) {
  switch (form) {
    case KeyForm::Numbered:
    case KeyForm::ItemPairPosition:
      return -1;
    case KeyForm::ItemIncidence:
      return 1;
    case KeyForm::ItemPairIncidence:
    case KeyForm::EntryIncidence:
      return 2;
  }
  return -1;
}

// The key words a form gives meaning to; the host ignores the others, as callers leave in them
// whatever an earlier call wrote.
int SignificantWords(KeyForm form) {
  switch (form) {
    case KeyForm::Numbered:
      return 1;
    case KeyForm::ItemIncidence:
      return 2;
    case KeyForm::ItemPairIncidence:
    case KeyForm::EntryIncidence:
      return 3;
    case KeyForm::ItemPairPosition:
      return 4;
  }
  return 4;
}

// The key word at place `index` of the host's order: a 32-bit number (an entry number, a
// position) comes high word first.
int OrderedWord(KeyForm form, int index) {
  if (form == KeyForm::EntryIncidence && index < 2) return 1 - index;
  if (form == KeyForm::ItemPairPosition && index >= 2) return 5 - index;
  return index;
}

}  // namespace

uint16_t KeyWord(const RecordKey& key, int index) {
  return static_cast<uint16_t>(key[2 * index] | (key[2 * index + 1] << 8));
}

void SetKeyWord(RecordKey& key, int index, uint16_t value) {
  key[2 * index] = static_cast<uint8_t>(value);
  key[2 * index + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t KeyEntryNumber(const RecordKey& key) {
  return KeyWord(key, 0) | (static_cast<uint32_t>(KeyWord(key, 1)) << 16);
}

RecordKey ItemKey(uint16_t item, int16_t incidence) {
  RecordKey key{};
  SetKeyWord(key, 0, item);
  SetKeyWord(key, 1, static_cast<uint16_t>(incidence));
  return key;
}

RecordKey ItemPairKey(uint16_t first, uint16_t second, int16_t incidence) {
  RecordKey key{};
  SetKeyWord(key, 0, first);
  SetKeyWord(key, 1, second);
  SetKeyWord(key, 2, static_cast<uint16_t>(incidence));
  return key;
}

RecordKey EntryKey(uint32_t entryNumber, int16_t incidence) {
  RecordKey key{};
  SetKeyWord(key, 0, static_cast<uint16_t>(entryNumber));
  SetKeyWord(key, 1, static_cast<uint16_t>(entryNumber >> 16));
  SetKeyWord(key, 2, static_cast<uint16_t>(incidence));
  return key;
}

KeyForm KeyFormOf(uint32_t tag) { return TagKeyForm(tag); }

RecordStore::Slot RecordStore::SlotOf(uint32_t tag, const RecordKey& key) {
  // Words from the most significant down, so that the map orders keys as the host does; for
  // an entry number, its high word comes before its low word.
  const KeyForm form = KeyFormOf(tag);
  const int words = SignificantWords(form);
  uint64_t order = 0;
  for (int index = 0; index < 4; ++index) {
    const int word = OrderedWord(form, index);
    order = (order << 16) | (index < words ? KeyWord(key, word) : 0);
  }
  return {tag, order};
}

RecordKey RecordStore::KeyOf(const Slot& slot) {
  RecordKey key{};
  const KeyForm form = KeyFormOf(slot.first);
  for (int index = 0; index < 4; ++index) {
    const int word = OrderedWord(form, index);
    SetKeyWord(key, word, static_cast<uint16_t>(slot.second >> (16 * (3 - index))));
  }
  return key;
}

const RecordBytes* RecordStore::Find(uint32_t tag, const RecordKey& key) const {
  auto found = records_.find(SlotOf(tag, key));
  return found == records_.end() ? nullptr : &found->second;
}

bool RecordStore::Replace(uint32_t tag, const RecordKey& key, RecordBytes bytes) {
  auto found = records_.find(SlotOf(tag, key));
  if (found == records_.end()) return false;
  found->second = std::move(bytes);
  return true;
}

void RecordStore::Put(uint32_t tag, const RecordKey& key, RecordBytes bytes) {
  records_.insert_or_assign(SlotOf(tag, key), std::move(bytes));
}

std::vector<RecordStore::Slot> RecordStore::IncidenceGroup(uint32_t tag,
                                                           const RecordKey& key) const {
  std::vector<Slot> group;
  const int incidenceWord = IncidenceWord(KeyFormOf(tag));
  if (incidenceWord < 0) return group;
  RecordKey first = key;
  for (int word = incidenceWord; word < 4; ++word) SetKeyWord(first, word, 0);
  for (auto it = records_.lower_bound(SlotOf(tag, first)); it != records_.end(); ++it) {
    if (it->first.first != tag) break;
    const RecordKey candidate = KeyOf(it->first);
    bool sameGroup = true;
    for (int word = 0; word < incidenceWord; ++word) {
      sameGroup = sameGroup && KeyWord(candidate, word) == KeyWord(key, word);
    }
    if (!sameGroup) break;
    group.push_back(it->first);
  }
  return group;
}

uint16_t RecordStore::NewItemNumber(uint32_t tag, const RecordKey& key, int itemWord) const {
  // Record numbers are signed: the negative ones are not counted, and a new one stays positive.
  // Item numbers are unsigned, and 0xFFFF is never one, as it asks for a new number.
  const bool numbered = KeyFormOf(tag) == KeyForm::Numbered;
  const uint32_t limit = numbered ? 0x7FFF : 0xFFFE;
  std::set<uint16_t> taken;
  for (auto it = records_.lower_bound({tag, 0}); it != records_.end() && it->first.first == tag;
       ++it) {
    const RecordKey existing = KeyOf(it->first);
    if (itemWord == 1 && KeyWord(existing, 0) != KeyWord(key, 0)) continue;
    const uint16_t item = KeyWord(existing, itemWord);
    if (item <= limit) taken.insert(item);
  }
  const uint32_t next = taken.empty() ? 1 : *taken.rbegin() + 1u;
  if (next <= limit) return static_cast<uint16_t>(next);
  // The highest number is in use: the lowest free one from 1 up.
  uint16_t free = 1;
  while (taken.contains(free)) ++free;
  return free;
}

bool RecordStore::Create(uint32_t tag, RecordKey& key, RecordBytes bytes) {
  const KeyForm form = KeyFormOf(tag);
  const int incidenceWord = IncidenceWord(form);
  // A new item number: one past the highest of the tag (for a pair, of the first item).
  const int itemWord = form == KeyForm::ItemPairIncidence ? 1 : 0;
  if (form != KeyForm::EntryIncidence && KeyWord(key, itemWord) == kAskForNew) {
    SetKeyWord(key, itemWord, NewItemNumber(tag, key, itemWord));
    if (incidenceWord >= 0 && KeyWord(key, incidenceWord) == kAskForNew) {
      SetKeyWord(key, incidenceWord, 0);
    }
  }
  if (incidenceWord >= 0) {
    const auto count = static_cast<uint16_t>(IncidenceGroup(tag, key).size());
    const uint16_t incidence = KeyWord(key, incidenceWord);
    if (incidence == kAskForNew || (incidence < 0x8000 && incidence > count)) {
      SetKeyWord(key, incidenceWord, count);
    }
  }
  const Slot slot = SlotOf(tag, key);
  if (records_.contains(slot)) return false;
  records_.emplace(slot, std::move(bytes));
  return true;
}

bool RecordStore::Delete(uint32_t tag, const RecordKey& key) {
  auto found = records_.find(SlotOf(tag, key));
  if (found == records_.end()) return false;
  records_.erase(found);
  const int incidenceWord = IncidenceWord(KeyFormOf(tag));
  if (incidenceWord < 0) return true;
  const uint16_t deleted = KeyWord(key, incidenceWord);
  for (const Slot& slot : IncidenceGroup(tag, key)) {
    RecordKey moved = KeyOf(slot);
    const uint16_t incidence = KeyWord(moved, incidenceWord);
    if (incidence <= deleted || incidence >= 0x8000) continue;
    SetKeyWord(moved, incidenceWord, static_cast<uint16_t>(incidence - 1));
    auto node = records_.extract(slot);
    node.key() = SlotOf(tag, moved);
    records_.insert(std::move(node));
  }
  return true;
}

bool RecordStore::Next(uint32_t tag, RecordKey& key) const {
  auto next = records_.upper_bound(SlotOf(tag, key));
  if (next == records_.end() || next->first.first != tag) return false;
  key = KeyOf(next->first);
  return true;
}

bool RecordStore::Previous(uint32_t tag, RecordKey& key) const {
  auto at = records_.lower_bound(SlotOf(tag, key));
  if (at == records_.begin()) return false;
  --at;
  if (at->first.first != tag) return false;
  key = KeyOf(at->first);
  return true;
}

size_t RecordStore::CountOfTag(uint32_t tag) const {
  size_t count = 0;
  for (auto it = records_.lower_bound({tag, 0}); it != records_.end() && it->first.first == tag;
       ++it) {
    ++count;
  }
  return count;
}

}  // namespace finalehost
