// Articulations of note entries: their records and flag, the collection of one entry's
// articulations with deletion and renumbering, caching, and copying them onto another entry.
#include "framework/entries/articulations.h"

#include <memory>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/articulationdef.h"
#include "framework/entries/noteentry.h"
#include "tests/framework/looseentry.h"
#include "tests/framework/testrecords.h"
#include "tests/support/hostfixture.h"

namespace {

using datatests::KeyOf;
using entrytests::LooseEntry;
using finalehost::EntryKey;
using tags::kArticulation;

// An articulation record showing definition `id`; the other eight bytes tell records apart.
std::vector<uint8_t> Articulation(int16_t id, uint8_t fill = 0xA0) {
  std::vector<uint8_t> bytes(10, fill);
  bytes[0] = static_cast<uint8_t>(id);
  bytes[1] = static_cast<uint8_t>(static_cast<uint16_t>(id) >> 8);
  return bytes;
}

class ArticulationTest : public testsupport::HostFixture {
 protected:
  void PutArticulations(uint32_t entry, std::initializer_list<int16_t> ids) {
    int16_t incidence = 0;
    for (int16_t id : ids) {
      PutRecord(tags::kArticulation, EntryKey(entry, incidence),
                Articulation(id, static_cast<uint8_t>(entry * 16 + incidence)));
      ++incidence;
    }
  }
  // The definition IDs of an entry's articulations in the document, in incidence order.
  std::vector<int16_t> DocumentIDs(uint32_t entry) {
    std::vector<int16_t> ids;
    for (int16_t incidence = 0;; ++incidence) {
      const auto* bytes = FindRecord(tags::kArticulation, EntryKey(entry, incidence));
      if (bytes == nullptr) return ids;
      ids.push_back(static_cast<int16_t>((*bytes)[0] | ((*bytes)[1] << 8)));
    }
  }
  std::vector<finalehost::RecordKey> SavedKeys() {
    std::vector<finalehost::RecordKey> keys;
    for (const auto& call : Host().DataRecordCalls()) {
      if (call.entry == std::string("FX_SaveEData")) keys.push_back(call.key);
    }
    return keys;
  }
};

TEST_F(ArticulationTest, LoadAllTakesTheIncidencesOfTheConnectedEntry) {
  PutArticulations(7, {3, 1, 4});
  PutArticulations(8, {9});
  LooseEntry owner(7);
  FCArticulations list;
  EXPECT_STREQ(list.ClassName(), "FCArticulations");
  EXPECT_FALSE(list.ContainsID(3));
  list.SetConnectedEntry(&owner.entry);
  list.LoadAll();
  ASSERT_EQ(list.GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(KeyOf(*list.GetItemAt(i)), EntryKey(7, static_cast<int16_t>(i)));
    EXPECT_EQ(list.GetItemAt(i)->GetConnectedEntry(), nullptr);  // clones carry no entry
  }
  EXPECT_TRUE(list.ContainsID(4));
  EXPECT_FALSE(list.ContainsID(9));

  LooseEntry unnumbered(0);
  list.SetConnectedEntry(&unnumbered.entry);
  list.LoadAll();  // no entry number: the elements stay
  EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(ArticulationTest, DestroyItemAtRenumbersTheElementsAbove) {
  PutArticulations(7, {1, 2, 3});
  LooseEntry owner(7);
  FCArticulations list;
  list.SetConnectedEntry(&owner.entry);
  list.LoadAll();
  EXPECT_FALSE(list.DestroyItemAt(3));
  EXPECT_FALSE(list.DestroyItemAt(-1));
  EXPECT_EQ(DocumentIDs(7), (std::vector<int16_t>{1, 2, 3}));

  std::unique_ptr<FCArticulation> first(list.GetItemAt(0));
  EXPECT_TRUE(list.DestroyItemAt(0));
  EXPECT_EQ(DocumentIDs(7), (std::vector<int16_t>{2, 3}));
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(KeyOf(*list.GetItemAt(0)), EntryKey(7, 0));
  EXPECT_EQ(KeyOf(*list.GetItemAt(1)), EntryKey(7, 1));
  // The renumbered elements still name their records: a save lands on the right one.
  list.GetItemAt(1)->SetID(30);
  ASSERT_TRUE(list.GetItemAt(1)->Save());
  EXPECT_EQ(DocumentIDs(7), (std::vector<int16_t>{2, 30}));
  EXPECT_EQ(Host().SavesCreatingRecords(), 0u) << "the save replaced a record";

  std::unique_ptr<FCArticulation> second(list.GetItemAt(1));
  EXPECT_TRUE(list.DestroyItemAt(1));
  std::unique_ptr<FCArticulation> last(list.GetItemAt(0));
  EXPECT_FALSE(list.DestroyItemAt(0));  // the last one goes too; nothing is left
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(DocumentIDs(7).empty());
}

// Articulations that count their destruction, in a collection that makes them.
class CountedArticulation : public FCArticulation {
 public:
  explicit CountedArticulation(int* destroyed) : destroyed_(destroyed) {}
  ~CountedArticulation() override { ++*destroyed_; }
  __FCBaseData* CreateObject() override { return new CountedArticulation(destroyed_); }

 private:
  int* destroyed_;
};

class CountedArticulations : public FCArticulations {
 public:
  explicit CountedArticulations(int* destroyed) : destroyed_(destroyed) {}
  FCArticulation* CreateElement() override { return new CountedArticulation(destroyed_); }

 private:
  int* destroyed_;
};

// The element DestroyItemAt takes out is the caller's: the collection never destroys it, the
// caller deletes it once, and the others stay until the collection goes.
TEST_F(ArticulationTest, DestroyItemAtHandsTheElementToTheCaller) {
  PutArticulations(7, {1, 2, 3});
  LooseEntry owner(7);
  int destroyed = 0;
  {
    CountedArticulations list(&destroyed);
    list.SetConnectedEntry(&owner.entry);
    list.LoadAll();
    ASSERT_EQ(list.GetCount(), 3);
    ASSERT_EQ(destroyed, 1) << "the scratch element of the load";
    EXPECT_FALSE(list.DestroyItemAt(3));
    FCArticulation* taken = list.GetItemAt(1);
    EXPECT_TRUE(list.DestroyItemAt(1));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(taken->GetID(), 2) << "the element is whole after it left";
    delete taken;
    EXPECT_EQ(destroyed, 2);
  }
  EXPECT_EQ(destroyed, 4) << "the elements left go with the collection";
}

TEST_F(ArticulationTest, TheArticulationFlagIsTheRecordsOwn) {
  LooseEntry owner(7);
  owner.record.flags = 0xFFFFFFFF;
  FCArticulation articulation;
  articulation._SetEntryFlag(&owner.entry, false);
  EXPECT_EQ(owner.record.flags, 0xFFFFFFFF & ~kEntryArticulation);
  articulation._SetEntryFlag(&owner.entry, true);
  EXPECT_EQ(owner.record.flags, 0xFFFFFFFFu);

  // A created articulation marks its entry with that flag, not the note-detail one.
  owner.record.flags = 0;
  PutArticulations(7, {5});
  articulation.SetConnectedEntry(&owner.entry);
  ASSERT_TRUE(articulation.LoadFirst());
  ASSERT_TRUE(articulation.SaveNew());
  EXPECT_EQ(KeyOf(articulation), EntryKey(7, 1));
  EXPECT_EQ(owner.record.flags, kEntryArticulation);
}

TEST_F(ArticulationTest, CreateArticulationDefLoadsTheIDAsAnUnsignedNumber) {
  std::vector<uint8_t> definition(48);
  definition[0] = 'Q';
  PutRecord(tags::kArticulationDef, finalehost::ItemKey(0xFFFF), definition);
  FCArticulation articulation;
  articulation.SetID(-1);
  std::unique_ptr<FCArticulationDef> loaded(articulation.CreateArticulationDef());
  EXPECT_EQ(loaded->GetItemNo(), 0xFFFF);
  EXPECT_EQ(loaded->GetMainSymbolChar(), 'Q');
  articulation.SetID(12);
  std::unique_ptr<FCArticulationDef> missing(articulation.CreateArticulationDef());
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetItemNo(), 12);
  EXPECT_EQ(missing->GetDataSize(), 0);
}

TEST_F(ArticulationTest, CacheArticulationsKeepsTheLastCacheThatFoundAny) {
  PutArticulations(9, {5, 7});
  LooseEntry source(9);
  source.entry.CacheArticulations();
  auto* cache = dynamic_cast<FCArticulations*>(source.entry._GetArticulationCache());
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->GetCount(), 2);
  EXPECT_EQ(cache->GetConnectedEntry(), &source.entry);

  Records().Delete(tags::kArticulation, EntryKey(9, 1));
  Records().Delete(tags::kArticulation, EntryKey(9, 0));
  source.entry.CacheArticulations();
  EXPECT_EQ(source.entry._GetArticulationCache(), cache);
  EXPECT_EQ(cache->GetCount(), 2);
}

// Source IDs 5 and 7 onto a target that already carries 5. The host appends a record saved
// past the target's last incidence, so the document stays gapless either way.
TEST_F(ArticulationTest, AddArticulationsAppendsAfterTheTargetsOwn) {
  struct Case {
    bool skipExisting;
    int added;
    std::vector<finalehost::RecordKey> saved;  // the keys the host was asked to save under
    std::vector<int16_t> result;               // the target's articulations afterwards
  };
  const Case cases[] = {
      {true, 1, {EntryKey(7, 2)}, {5, 7}},
      {false, 2, {EntryKey(7, 1), EntryKey(7, 2)}, {5, 5, 7}},
  };
  for (const Case& c : cases) {
    SetUp();
    PutArticulations(9, {5, 7});
    PutArticulations(7, {5});
    LooseEntry source(9);
    LooseEntry target(7);
    target.record.flags = kEntryNote;
    Host().LogCalls(true);
    EXPECT_EQ(target.entry.AddArticulations(&source.entry, c.skipExisting), c.added);
    EXPECT_EQ(SavedKeys(), c.saved);
    EXPECT_EQ(DocumentIDs(7), c.result);
    EXPECT_EQ(DocumentIDs(9), (std::vector<int16_t>{5, 7}));
    EXPECT_EQ(target.record.flags, kEntryNote | kEntryArticulation);
  }
}

TEST_F(ArticulationTest, AddArticulationsOntoAnEntryWithoutNumberWritesNothing) {
  PutArticulations(9, {5, 7});
  LooseEntry source(9);
  LooseEntry target(0);
  Host().LogCalls(true);
  EXPECT_EQ(target.entry.AddArticulations(&source.entry, false), 0);
  EXPECT_TRUE(Host().DataRecordCalls().empty());
  EXPECT_EQ(target.record.flags & kEntryArticulation, 0u);

  LooseEntry bare(3);
  LooseEntry empty(11);
  EXPECT_EQ(bare.entry.AddArticulations(&empty.entry, false), 0);  // nothing to copy
  EXPECT_EQ(bare.record.flags & kEntryArticulation, 0u);
}

// With a cache the source's records are not read again, and the cached elements end up keyed
// to the target.
TEST_F(ArticulationTest, AddArticulationsCopiesTheSourcesCache) {
  PutArticulations(9, {5, 7});
  LooseEntry source(9);
  source.entry.CacheArticulations();
  Records().Delete(tags::kArticulation, EntryKey(9, 1));
  Records().Delete(tags::kArticulation, EntryKey(9, 0));
  LooseEntry target(7);
  EXPECT_EQ(target.entry.AddArticulations(&source.entry, false), 2);
  EXPECT_EQ(DocumentIDs(7), (std::vector<int16_t>{5, 7}));
  EXPECT_EQ(*FindRecord(tags::kArticulation, EntryKey(7, 1)), Articulation(7, 9 * 16 + 1));
  auto* cache = static_cast<FCArticulations*>(source.entry._GetArticulationCache());
  EXPECT_EQ(KeyOf(*cache->GetItemAt(1)), EntryKey(7, 1));
  EXPECT_EQ(cache->GetItemAt(1)->GetConnectedEntry(), &target.entry);
}

}  // namespace
