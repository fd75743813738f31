#include "host/document/recordstore.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace finalehost {

namespace {

constexpr uint16_t kAskForNew = recordkey::kAskForNew;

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

// The key word at place `index` of the host's order: a 32-bit number (an entry number, a
// position) comes high word first.
int OrderedWord(KeyForm form, int index) {
  if (form == KeyForm::EntryIncidence && index < 2) return 1 - index;
  if (form == KeyForm::ItemPairPosition && index >= 2) return 5 - index;
  return index;
}

}  // namespace

RecordStore::Slot RecordStore::SlotOf(uint32_t tag, const RecordKey& key) {
  // Words from the most significant down, so that the map orders keys as the host does: for
  // an entry number its high word before its low word, for a position likewise; the words a
  // form gives no meaning to count as 0. (KeyOf is the way back.)
  const auto word = [&key](int index) -> uint32_t { return recordkey::Word(key, index); };
  uint32_t high = 0;
  uint32_t low = 0;
  switch (KeyFormOf(tag)) {
    case KeyForm::Numbered:
      high = word(0) << 16;
      break;
    case KeyForm::ItemIncidence:
      high = word(0) << 16 | word(1);
      break;
    case KeyForm::ItemPairIncidence:
      high = word(0) << 16 | word(1);
      low = word(2) << 16;
      break;
    case KeyForm::EntryIncidence:
      high = word(1) << 16 | word(0);
      low = word(2) << 16;
      break;
    case KeyForm::ItemPairPosition:
      high = word(0) << 16 | word(1);
      low = word(3) << 16 | word(2);
      break;
  }
  return {tag, static_cast<uint64_t>(high) << 32 | low};
}

RecordKey RecordStore::KeyOf(const Slot& slot) {
  RecordKey key{};
  const KeyForm form = KeyFormOf(slot.first);
  for (int index = 0; index < 4; ++index) {
    const int word = OrderedWord(form, index);
    recordkey::SetWord(key, word, static_cast<uint16_t>(slot.second >> (16 * (3 - index))));
  }
  return key;
}

void RecordStore::CopyRecordsOf(const RecordStore& other) {
  for (const auto& [slot, bytes] : other.records_) {
    records_.emplace_hint(records_.end(), slot, bytes);
  }
}

RecordStore& RecordStore::operator=(const RecordStore& other) {
  if (this == &other) return *this;
  records_.clear();
  CopyRecordsOf(other);
  index_.Clear();
  indexed_ = false;
  DropFingers();
  return *this;
}

// The map's nodes move with it, so the index's iterators stay good; the fingers start afresh,
// as they may be the other map's end.
RecordStore::RecordStore(RecordStore&& other) noexcept
    : records_(std::move(other.records_)),
      index_(std::move(other.index_)),
      indexed_(other.indexed_) {
  other.index_.Clear();
  other.indexed_ = false;
  other.DropFingers();
}

RecordStore& RecordStore::operator=(RecordStore&& other) noexcept {
  if (this == &other) return *this;
  records_ = std::move(other.records_);
  index_ = std::move(other.index_);
  indexed_ = other.indexed_;
  DropFingers();
  other.index_.Clear();
  other.indexed_ = false;
  other.DropFingers();
  return *this;
}

// ---- The index ------------------------------------------------------------------------------

void RecordStore::Index::Clear() {
  places_.clear();
  taken_ = 0;
}

size_t RecordStore::Index::Home(const Slot& slot) const {
  // Neighbouring records differ in the low bits of their key words: mix every bit in.
  uint64_t mixed = slot.second ^ (static_cast<uint64_t>(slot.first) << 29);
  mixed ^= mixed >> 33;
  mixed *= 0xFF51AFD7ED558CCDull;
  mixed ^= mixed >> 33;
  return static_cast<size_t>(mixed) & (places_.size() - 1);
}

void RecordStore::Index::Build(Records& records) {
  size_t places = 16;
  while (places < 2 * records.size()) places *= 2;
  places_.assign(places, Place{});
  taken_ = 0;
  for (auto it = records.begin(); it != records.end(); ++it) Add(it->first, it);
}

RecordStore::Records::iterator RecordStore::Index::Find(const Slot& slot,
                                                        Records::iterator none) const {
  if (places_.empty()) return none;
  const size_t mask = places_.size() - 1;
  for (size_t at = Home(slot);; at = (at + 1) & mask) {
    const Place& place = places_[at];
    if (!place.taken) return none;
    if (place.slot == slot) return place.at;
  }
}

void RecordStore::Index::Grow() {
  std::vector<Place> old = std::move(places_);
  places_.assign(std::max<size_t>(16, 2 * old.size()), Place{});
  taken_ = 0;
  for (const Place& place : old) {
    if (place.taken) Add(place.slot, place.at);
  }
}

void RecordStore::Index::Add(const Slot& slot, Records::iterator at) {
  if (2 * (taken_ + 1) > places_.size()) Grow();
  const size_t mask = places_.size() - 1;
  size_t place = Home(slot);
  while (places_[place].taken && places_[place].slot != slot) place = (place + 1) & mask;
  if (!places_[place].taken) ++taken_;
  places_[place] = {slot, at, true};
}

void RecordStore::Index::Remove(const Slot& slot) {
  if (places_.empty()) return;
  const size_t mask = places_.size() - 1;
  size_t hole = Home(slot);
  while (places_[hole].taken && places_[hole].slot != slot) hole = (hole + 1) & mask;
  if (!places_[hole].taken) return;
  places_[hole].taken = false;
  --taken_;
  // The places after the hole up to the next free one may have probed past it: each that is
  // not at home between the hole and itself moves into the hole, which moves on.
  for (size_t next = (hole + 1) & mask; places_[next].taken; next = (next + 1) & mask) {
    const size_t home = Home(places_[next].slot);
    const bool homeBetween = hole <= next ? hole < home && home <= next
                                          : hole < home || home <= next;
    if (homeBetween) continue;
    places_[hole] = places_[next];
    places_[next].taken = false;
    hole = next;
  }
}

// ---- Finding and changing records ----------------------------------------------------------

bool RecordStore::LocateAtFinger(const Slot& slot, Records::iterator& finger,
                                 Records::iterator& found) {
  if (finger == records_.end() || slot < finger->first) return false;
  if (finger->first == slot) {
    found = finger;
    return true;
  }
  const auto next = std::next(finger);
  if (next == records_.end() || slot < next->first) {
    found = records_.end();  // between two neighbours: no record there
    return true;
  }
  if (next->first != slot) return false;
  found = finger = next;
  return true;
}

RecordStore::Records::iterator RecordStore::Locate(const Slot& slot, Records::iterator& finger) {
  Records::iterator found;
  if (LocateAtFinger(slot, finger, found)) return found;
  if (!indexed_) {
    index_.Build(records_);
    indexed_ = true;
  }
  found = index_.Find(slot, records_.end());
  if (found != records_.end()) finger = found;
  return found;
}

void RecordStore::DropFingers() {
  finger_ = records_.end();
  walkFinger_ = records_.end();
}

RecordStore::Records::iterator RecordStore::Insert(const Slot& slot, RecordBytes bytes) {
  auto [at, inserted] = records_.insert_or_assign(slot, std::move(bytes));
  if (inserted && indexed_) index_.Add(slot, at);
  return at;
}

void RecordStore::Erase(Records::iterator at) {
  if (indexed_) index_.Remove(at->first);
  if (at == finger_ || at == walkFinger_) DropFingers();
  records_.erase(at);
}

int RecordStore::IncidencePlace(uint32_t tag) { return IncidenceWord(KeyFormOf(tag)); }

const RecordBytes* RecordStore::Find(uint32_t tag, const RecordKey& key) const {
  auto found = Locate(SlotOf(tag, key));
  return found == records_.end() ? nullptr : &found->second;
}

bool RecordStore::Replace(uint32_t tag, const RecordKey& key, RecordBytes bytes) {
  auto found = Locate(SlotOf(tag, key));
  if (found == records_.end()) return false;
  found->second = std::move(bytes);
  return true;
}

bool RecordStore::Replace(uint32_t tag, const RecordKey& key, const uint8_t* bytes,
                          size_t size) {
  auto found = Locate(SlotOf(tag, key));
  if (found == records_.end()) return false;
  found->second.assign(bytes, bytes + size);
  return true;
}

void RecordStore::Put(uint32_t tag, const RecordKey& key, RecordBytes bytes) {
  Insert(SlotOf(tag, key), std::move(bytes));
}

std::vector<RecordStore::Slot> RecordStore::IncidenceGroup(uint32_t tag,
                                                           const RecordKey& key) const {
  std::vector<Slot> group;
  const int incidenceWord = IncidenceWord(KeyFormOf(tag));
  if (incidenceWord < 0) return group;
  RecordKey first = key;
  for (int word = incidenceWord; word < 4; ++word) recordkey::SetWord(first, word, 0);
  for (auto it = records_.lower_bound(SlotOf(tag, first)); it != records_.end(); ++it) {
    if (it->first.first != tag) break;
    const RecordKey candidate = KeyOf(it->first);
    bool sameGroup = true;
    for (int word = 0; word < incidenceWord; ++word) {
      sameGroup = sameGroup && recordkey::Word(candidate, word) == recordkey::Word(key, word);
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
    if (itemWord == 1 && recordkey::Word(existing, 0) != recordkey::Word(key, 0)) continue;
    const uint16_t item = recordkey::Word(existing, itemWord);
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
  if (form != KeyForm::EntryIncidence && recordkey::Word(key, itemWord) == kAskForNew) {
    recordkey::SetWord(key, itemWord, NewItemNumber(tag, key, itemWord));
    if (incidenceWord >= 0 && recordkey::Word(key, incidenceWord) == kAskForNew) {
      recordkey::SetWord(key, incidenceWord, 0);
    }
  }
  if (incidenceWord >= 0) {
    const auto count = static_cast<uint16_t>(IncidenceGroup(tag, key).size());
    const uint16_t incidence = recordkey::Word(key, incidenceWord);
    if (incidence == kAskForNew || (incidence < 0x8000 && incidence > count)) {
      recordkey::SetWord(key, incidenceWord, count);
    }
  }
  const Slot slot = SlotOf(tag, key);
  if (Locate(slot) != records_.end()) return false;
  Insert(slot, std::move(bytes));
  return true;
}

bool RecordStore::Delete(uint32_t tag, const RecordKey& key) {
  auto found = Locate(SlotOf(tag, key));
  if (found == records_.end()) return false;
  Erase(found);
  const int incidenceWord = IncidenceWord(KeyFormOf(tag));
  if (incidenceWord < 0) return true;
  const uint16_t deleted = recordkey::Word(key, incidenceWord);
  // The records that move down are taken out and put back: a finger may be on one of them.
  DropFingers();
  for (const Slot& slot : IncidenceGroup(tag, key)) {
    RecordKey moved = KeyOf(slot);
    const uint16_t incidence = recordkey::Word(moved, incidenceWord);
    if (incidence <= deleted || incidence >= 0x8000) continue;
    recordkey::SetWord(moved, incidenceWord, static_cast<uint16_t>(incidence - 1));
    // The record keeps its node; only its key and the index's entry change.
    auto node = records_.extract(slot);
    node.key() = SlotOf(tag, moved);
    const auto at = records_.insert(std::move(node)).position;
    if (indexed_) {
      index_.Remove(slot);
      index_.Add(at->first, at);
    }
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
