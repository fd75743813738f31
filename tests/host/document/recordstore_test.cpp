// The record store's lookups against its records in the host's order, through every change
// that adds, replaces, deletes or renumbers records, and through copies and moves; saves of the
// same size in place; the incidences of one owner.
#include "host/document/recordstore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "boundary/recordkey.h"
#include "boundary/tags.h"

namespace {

using finalehost::EntryKey;
using finalehost::ItemKey;
using finalehost::RecordBytes;
using finalehost::RecordKey;
using finalehost::RecordStore;
using tags::kTuplet;

// Every record the store lists in its order is found under its tag and key with its bytes, and
// the store holds as many as it lists.
void ExpectEveryRecordFound(const RecordStore& store) {
  size_t listed = 0;
  store.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    ++listed;
    const RecordBytes* found = store.Find(tag, key);
    ASSERT_NE(found, nullptr) << "tag " << tag << " listed but not found";
    EXPECT_EQ(*found, bytes);
  });
  EXPECT_EQ(listed, store.Size());
}

RecordKey RandomKey(std::mt19937& random, uint32_t tag) {
  const auto owner = static_cast<uint16_t>(1 + random() % 12);
  const auto incidence = static_cast<int16_t>(random() % 5);
  if (tag == tags::kRawText) return ItemKey(owner);  // numbered: no incidence
  return tag == tags::kTuplet ? EntryKey(owner, incidence) : ItemKey(owner, incidence);
}

// The record the store lists under `key`, looked for through all of them.
const RecordBytes* Listed(const RecordStore& store, uint32_t tag, const RecordKey& key) {
  const RecordBytes* listed = nullptr;
  store.ForEach([&](uint32_t listedTag, const RecordKey& listedKey, const RecordBytes& bytes) {
    if (listedTag == tag && listedKey == key) listed = &bytes;
  });
  return listed;
}

// The incidences of the owner of `key` that an incidence walk visits agree with single lookups:
// each one visited is found there, and the one after the last is not. A numbered record has
// none to visit.
void ExpectWalkAgreesWithLookups(const RecordStore& store, uint32_t tag, RecordKey key) {
  if (tag == tags::kRawText) {
    store.ForEachIncidence(tag, key, [](int16_t, const RecordBytes&) { ADD_FAILURE(); });
    return;
  }
  const int incidenceWord = tag == kTuplet ? 2 : 1;
  uint16_t next = 0;
  store.ForEachIncidence(tag, key, [&](int16_t incidence, const RecordBytes& bytes) {
    ASSERT_EQ(incidence, next);
    recordkey::SetWord(key, incidenceWord, next++);
    EXPECT_EQ(store.Find(tag, key), &bytes) << "incidence " << incidence;
  });
  recordkey::SetWord(key, incidenceWord, next);
  EXPECT_EQ(store.Find(tag, key), nullptr) << "incidence " << next << " after the walk";
}

// Puts, creates, replaces and deletes at random (a delete renumbers the incidences above it),
// with incidence walks and lookups made throughout, so that the index and the lookups beside
// the last record found are kept up to date rather than built afresh.
TEST(RecordStoreLookups, FollowEveryChangeOfTheRecords) {
  std::mt19937 random(20240611);
  RecordStore store;
  EXPECT_EQ(store.Find(tags::kTuplet, EntryKey(1)), nullptr);
  for (int step = 0; step < 3000; ++step) {
    const uint32_t kinds[] = {tags::kTuplet, tags::kExpression, tags::kRawText};
    const uint32_t tag = kinds[random() % 3];
    RecordKey key = RandomKey(random, tag);
    const RecordBytes bytes(1 + random() % 40, static_cast<uint8_t>(step));
    const RecordKey asked = key;  // a create writes back the key it gave
    switch (random() % 5) {
      case 0:
        store.Put(tag, key, bytes);
        break;
      case 1:
        store.Create(tag, key, bytes);
        break;
      case 2:
        store.Replace(tag, key, bytes.data(), bytes.size());
        break;
      case 3:
        store.Delete(tag, key);
        break;
      case 4:
        ExpectWalkAgreesWithLookups(store, tag, key);
        break;
    }
    EXPECT_EQ(store.Find(tag, asked), Listed(store, tag, asked)) << "step " << step;
    if (step % 100 == 0) ExpectEveryRecordFound(store);
  }
  ExpectEveryRecordFound(store);
  ASSERT_GT(store.Size(), 20u);

  RecordStore copy = store;
  ExpectEveryRecordFound(copy);
  RecordStore assigned;
  assigned.Put(tags::kStaff, ItemKey(3), {1});
  EXPECT_NE(assigned.Find(tags::kStaff, ItemKey(3)), nullptr);
  assigned = store;
  EXPECT_EQ(assigned.Find(tags::kStaff, ItemKey(3)), nullptr) << "the old records are gone";
  ExpectEveryRecordFound(assigned);
  RecordStore moved = std::move(copy);
  ExpectEveryRecordFound(moved);
  EXPECT_TRUE(moved == store);
}

// A deleted record's key is not found; the records above it answer under their new incidence.
TEST(RecordStoreLookups, ADeleteMovesTheLaterIncidencesDown) {
  RecordStore store;
  for (int16_t incidence = 0; incidence < 4; ++incidence) {
    store.Put(tags::kTuplet, EntryKey(9, incidence), {static_cast<uint8_t>(incidence)});
  }
  ASSERT_NE(store.Find(tags::kTuplet, EntryKey(9, 3)), nullptr);
  ASSERT_TRUE(store.Delete(tags::kTuplet, EntryKey(9, 1)));
  EXPECT_EQ(store.Find(tags::kTuplet, EntryKey(9, 3)), nullptr);
  const RecordBytes* second = store.Find(tags::kTuplet, EntryKey(9, 1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(*second, RecordBytes{2});
  ExpectEveryRecordFound(store);
}

// The store answers a lookup beside the record it located last from that record and the next
// one: whatever was put, created or deleted next to it in between, the answer is the store's.
TEST(RecordStoreLookups, BesideTheLastRecordFoundSeeEveryChange) {
  RecordStore store;
  store.Put(kTuplet, EntryKey(10), {10});
  store.Put(kTuplet, EntryKey(30), {30});
  store.Put(kTuplet, EntryKey(40), {40});
  ASSERT_NE(store.Find(kTuplet, EntryKey(10)), nullptr);
  EXPECT_EQ(store.Find(kTuplet, EntryKey(20)), nullptr) << "between 10 and 30";
  EXPECT_EQ(store.Find(kTuplet, EntryKey(10, 1)), nullptr) << "between 10 and 30";

  store.Put(kTuplet, EntryKey(20), {20});
  const RecordBytes* put = store.Find(kTuplet, EntryKey(20));
  ASSERT_NE(put, nullptr) << "put next to the last record found";
  EXPECT_EQ(*put, RecordBytes{20});
  RecordKey created = EntryKey(20, 1);
  ASSERT_TRUE(store.Create(kTuplet, created, {21}));
  ASSERT_NE(store.Find(kTuplet, EntryKey(20, 1)), nullptr) << "created next to it";
  EXPECT_EQ(*store.Find(kTuplet, EntryKey(20, 1)), RecordBytes{21});

  ASSERT_TRUE(store.Delete(kTuplet, EntryKey(20, 1)));  // the record last found
  EXPECT_EQ(store.Find(kTuplet, EntryKey(20, 1)), nullptr);
  ASSERT_NE(store.Find(kTuplet, EntryKey(20)), nullptr);
  ASSERT_TRUE(store.Delete(kTuplet, EntryKey(30)));  // the next one
  EXPECT_EQ(store.Find(kTuplet, EntryKey(30)), nullptr);
  ASSERT_NE(store.Find(kTuplet, EntryKey(40)), nullptr);
  EXPECT_EQ(*store.Find(kTuplet, EntryKey(40)), RecordBytes{40});

  // A delete moves the incidences above the deleted one down, the last record found with them.
  store.Put(kTuplet, EntryKey(40, 1), {41});
  store.Put(kTuplet, EntryKey(40, 2), {42});
  ASSERT_NE(store.Find(kTuplet, EntryKey(40, 2)), nullptr);
  ASSERT_TRUE(store.Delete(kTuplet, EntryKey(40, 0)));
  EXPECT_EQ(store.Find(kTuplet, EntryKey(40, 2)), nullptr);
  ASSERT_NE(store.Find(kTuplet, EntryKey(40, 1)), nullptr);
  EXPECT_EQ(*store.Find(kTuplet, EntryKey(40, 1)), RecordBytes{42});
  ASSERT_NE(store.Find(kTuplet, EntryKey(40, 0)), nullptr);
  EXPECT_EQ(*store.Find(kTuplet, EntryKey(40, 0)), RecordBytes{41});
  ExpectEveryRecordFound(store);
}

TEST(RecordStoreSaves, ASaveOfTheSameSizeOverwritesTheRecordWhereItIs) {
  RecordStore store;
  store.Put(tags::kTuplet, EntryKey(5), RecordBytes(30, 1));
  const uint8_t* before = store.Find(tags::kTuplet, EntryKey(5))->data();
  const RecordBytes same(30, 2);
  ASSERT_TRUE(store.Replace(tags::kTuplet, EntryKey(5), same.data(), same.size()));
  EXPECT_EQ(store.Find(tags::kTuplet, EntryKey(5))->data(), before) << "no new buffer";
  EXPECT_EQ(*store.Find(tags::kTuplet, EntryKey(5)), same);

  const RecordBytes longer(31, 3);
  ASSERT_TRUE(store.Replace(tags::kTuplet, EntryKey(5), longer.data(), longer.size()));
  EXPECT_EQ(*store.Find(tags::kTuplet, EntryKey(5)), longer);
  EXPECT_FALSE(store.Replace(tags::kTuplet, EntryKey(6), same.data(), same.size()))
      << "a save replaces only";
  EXPECT_EQ(store.Find(tags::kTuplet, EntryKey(6)), nullptr);
}

std::vector<std::pair<int16_t, uint8_t>> Incidences(const RecordStore& store, uint32_t tag,
                                                    const RecordKey& key) {
  std::vector<std::pair<int16_t, uint8_t>> seen;
  store.ForEachIncidence(tag, key, [&](int16_t incidence, const RecordBytes& bytes) {
    seen.emplace_back(incidence, bytes.at(0));
  });
  return seen;
}

// An owner's incidences from 0 up to the first missing one; never the next owner's records,
// whatever incidence the key asked with.
TEST(RecordStoreIncidences, RunFromZeroToTheFirstGap) {
  RecordStore store;
  store.Put(tags::kTuplet, EntryKey(1), {10});
  store.Put(tags::kTuplet, EntryKey(2, 0), {20});
  store.Put(tags::kTuplet, EntryKey(2, 1), {21});
  store.Put(tags::kTuplet, EntryKey(2, 3), {23});
  store.Put(tags::kTuplet, EntryKey(3, 0), {30});
  store.Put(tags::kTuplet, EntryKey(0x10002, 0), {40});  // the same low word as entry 2
  store.Put(tags::kTuplet, EntryKey(0x10003, 1), {41});  // an owner whose incidence 0 is missing
  store.Put(tags::kExpression, ItemKey(2, 0), {50});
  store.Put(tags::kExpression, ItemKey(2, 1), {51});
  store.Put(tags::kRawText, ItemKey(2), {60});

  using Seen = std::vector<std::pair<int16_t, uint8_t>>;
  EXPECT_EQ(Incidences(store, tags::kTuplet, EntryKey(2, 1)), (Seen{{0, 20}, {1, 21}}));
  EXPECT_EQ(Incidences(store, tags::kTuplet, EntryKey(1)), (Seen{{0, 10}}));
  EXPECT_EQ(Incidences(store, tags::kTuplet, EntryKey(4)), Seen{});
  EXPECT_EQ(Incidences(store, tags::kTuplet, EntryKey(0x10002)), (Seen{{0, 40}}))
      << "the next owner's incidence 1 is not this one's";
  EXPECT_EQ(Incidences(store, tags::kTuplet, EntryKey(0x10003, 1)), Seen{});
  EXPECT_EQ(Incidences(store, tags::kExpression, ItemKey(2, 0)), (Seen{{0, 50}, {1, 51}}));
  EXPECT_EQ(Incidences(store, tags::kRawText, ItemKey(2)), Seen{}) << "record numbers have none";
  store.Delete(tags::kTuplet, EntryKey(2, 0));
  EXPECT_EQ(Incidences(store, tags::kTuplet, EntryKey(2)), (Seen{{0, 21}}));
}

}  // namespace
