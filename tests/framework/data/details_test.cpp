// The entry, note-ID and cell detail families against the substitute host: which keys they
// load and create under, where a walk stops, and the entry flags they keep.
#include "framework/data/details.h"

#include <cstring>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/cell.h"
#include "framework/data/fixedrecord.h"
#include "framework/entries/noteentry.h"
#include "tests/framework/looseentry.h"
#include "tests/support/hostfixture.h"

namespace {

using entrytests::LooseEntry;
using finalehost::EntryKey;
using finalehost::ItemPairKey;
using finalehost::RecordKey;

constexpr int32_t kBlockSize = 6;
// A record version other than the framework's, to tell which of the two a call passes.
constexpr uint32_t kRecordVersion = 0x0E000000;

// A six-byte record whose first word is a note ID (for the note-ID family) or plain data.
template <typename Self, typename Family>
class SixBytes : public __FCFixedSizeRecord<Self, Family, kBlockSize> {
 public:
  // The tests expect FINALE_FRAMEWORK_VERSION in the calls they check, so this value must stay
  // different from it, or those checks could not tell the two apart.
  uint32_t EnigmaVersion() override { return kRecordVersion; }
  // Gives the object valid data without a load: it writes the first word, then points the block at
  // the object's own storage and sets the size. Only the first two bytes change, so a loaded
  // record keeps its other four. The members need this-> because the base class depends on the
  // template parameters.
  void Fill(int16_t first) {
    this->WriteS16(0, first);
    this->dataBlock_ = this->record_;
    this->dataSize_ = kBlockSize;
  }
  int16_t First() const { return this->ReadS16(0); }
};

class EntryRecord : public SixBytes<EntryRecord, __FCEntryDetail> {
 public:
  uint32_t Tag() override { return tags::kArticulation; }
  __FCBaseData* CreateObject() override { return new EntryRecord; }
};

class NoteRecord : public SixBytes<NoteRecord, __FCEntryDetailNoteID> {
 public:
  uint32_t Tag() override { return tags::kArticulation; }
  __FCBaseData* CreateObject() override { return new NoteRecord; }
  // Going through Fill also sets block and size, so the record counts as filled afterwards. In the
  // SaveAt test a record filled with 0 is stored for note ID 5 as Block(5).
  void _SetNoteID(int16_t noteID) override { Fill(noteID); }
  // Compares the block it is given and not the object's own data, so a scan can test host records
  // without loading them into the object. The copy avoids reading a 16-bit value through a pointer
  // that may not be aligned.
  bool _MatchesNoteID(void* block, int16_t noteID) override {
    int16_t carried;
    std::memcpy(&carried, block, 2);
    return carried == noteID;
  }
  void _SetNoteFlag(FCNote* note, bool on) override { note->_SetNoteDetailEntryFlag(on); }
};

class CellRecord : public SixBytes<CellRecord, __FCCellDetail> {
 public:
  uint32_t Tag() override { return tags::kMidiExpression; }
  __FCBaseData* CreateObject() override { return new CellRecord; }
};

// Matches what a filled record stores, a first word followed by four zero bytes, so whole blocks
// can be compared.
std::vector<uint8_t> Block(int16_t first) {
  std::vector<uint8_t> bytes(kBlockSize, 0);
  std::memcpy(bytes.data(), &first, 2);
  return bytes;
}

class DetailTest : public testsupport::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Each record of entry 7 holds its own incidence as its first word, so the value read tells
    // which record was loaded. With the single record of entry 8 the tag has four records, the
    // number that the CountOfTag checks start from.
    for (int16_t incidence = 0; incidence < 3; ++incidence) {
      PutRecord(tags::kArticulation, EntryKey(7, incidence), Block(incidence));
    }
    PutRecord(tags::kArticulation, EntryKey(8, 0), Block(80));
  }

  // The keys of the calls to one host entry, in order.
  std::vector<RecordKey> KeysOf(const char* hostEntry) {
    std::vector<RecordKey> keys;
    for (const auto& call : Host().DataRecordCalls()) {
      if (call.entry == hostEntry) keys.push_back(call.key);
    }
    return keys;
  }
  // Needs at least one logged call, as back() must not be used on an empty log.
  const finalehost::DataRecordCall& LastCall() { return Host().DataRecordCalls().back(); }
  size_t Calls() { return Host().DataRecordCalls().size(); }
};

TEST_F(DetailTest, WalkVisitsTheIncidencesOfOneEntryAndStaysOnTheLast) {
  LooseEntry owner(7);
  EntryRecord record;
  record.SetConnectedEntry(&owner.entry);
  Host().LogCalls(true);

  std::vector<int16_t> seen;
  // Three records take four loads; the failed load of incidence 3 ends the loop.
  for (bool loaded = record.LoadFirst(); loaded; loaded = record.LoadNext()) {
    seen.push_back(record.First());
  }
  EXPECT_EQ(seen, (std::vector<int16_t>{0, 1, 2}));
  EXPECT_EQ(KeysOf("FX_LoadEData"), (std::vector<RecordKey>{EntryKey(7, 0), EntryKey(7, 1),
                                                            EntryKey(7, 2), EntryKey(7, 3)}));
  // After the failed load the key returns to the last record found, but the data does not: the
  // size is 0, so the object names a record it no longer holds.
  EXPECT_EQ(record.GetDataKey(), EntryKey(7, 2));
  EXPECT_EQ(record.GetDataSize(), 0);
}

TEST_F(DetailTest, LoadNextAfterAFailedLoadFirstTriesIncidenceOne) {
  LooseEntry owner(9);
  EntryRecord record;
  record.SetConnectedEntry(&owner.entry);
  Host().LogCalls(true);
  EXPECT_FALSE(record.LoadFirst());
  // The failed LoadFirst leaves the key at (9, 0), and LoadNext goes on from there to incidence 1
  // without checking that incidence 0 was found. When that fails too, the key returns to (9, 0).
  EXPECT_FALSE(record.LoadNext());
  EXPECT_EQ(KeysOf("FX_LoadEData"), (std::vector<RecordKey>{EntryKey(9, 0), EntryKey(9, 1)}));
  EXPECT_EQ(record.GetDataKey(), EntryKey(9, 0));
}

TEST_F(DetailTest, EntryWithoutARecordLoadsUnderEntryNumberZero) {
  FCNoteEntry recordless(nullptr, nullptr, 1, 1);
  EntryRecord record;
  record.SetConnectedEntry(&recordless);
  Host().LogCalls(true);
  EXPECT_FALSE(record.LoadFirst());
  EXPECT_EQ(KeysOf("FX_LoadEData"), std::vector<RecordKey>{EntryKey(0, 0)});

  // Nor does flagging such an entry touch anything: it stays recordless, asks the host nothing,
  // and the entry a record of its own would have is left as it was.
  LooseEntry numbered(7);
  numbered.record.flags = kEntryNote;
  EntryRecord other;
  // Both directions are tried on two objects: record has the recordless entry connected and has
  // tried a load, while other has neither an entry nor a key.
  for (bool on : {true, false}) {
    record._SetEntryFlag(&recordless, on);
    other._SetEntryFlag(&recordless, on);
  }
  EXPECT_EQ(recordless.GetEntryRecord(), nullptr);
  EXPECT_EQ(recordless.GetFlags(), 0u);
  EXPECT_EQ(uint32_t{numbered.record.flags}, kEntryNote);
  // The one call is the LoadFirst above; setting and clearing flags added none.
  EXPECT_EQ(Calls(), 1u);
  // A new record for it is created under entry number 0, and flags nothing.
  record.Fill(5);
  record.SaveNew();
  EXPECT_EQ(LastCall().entry, "FX_CreateEData");
  // The two 0xFF bytes are an incidence of -1: SaveNew names no incidence of its own, and the new
  // record's number comes back in the key, as the test of appending shows.
  EXPECT_EQ(LastCall().key, (RecordKey{0, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
  EXPECT_EQ(recordless.GetEntryRecord(), nullptr);
  EXPECT_EQ(uint32_t{numbered.record.flags}, kEntryNote);
}

TEST_F(DetailTest, WithoutAConnectedEntryNothingReachesTheHost) {
  LooseEntry owner(7);
  EntryRecord record;
  record.SetConnectedEntry(&owner.entry);
  ASSERT_TRUE(record.LoadFirst());
  // A clone keeps the key and the data, not the entry.
  std::unique_ptr<__FCBaseData> clone(record.CreateClone());
  auto* copy = static_cast<EntryRecord*>(clone.get());
  EXPECT_EQ(copy->GetConnectedEntry(), nullptr);
  EXPECT_EQ(copy->GetDataKey(), EntryKey(7, 0));

  // Logging starts only now, so the load through the original record is not counted.
  Host().LogCalls(true);
  EXPECT_FALSE(copy->LoadFirst());
  // The clone has both data and a key that names entry 7, so the missing connected entry is the
  // only thing that stops the save.
  EXPECT_FALSE(copy->SaveNew());
  EXPECT_EQ(Calls(), 0u);
  EXPECT_EQ(Records().CountOfTag(tags::kArticulation), 4u);
}

TEST_F(DetailTest, SaveNewAppendsUnderTheKeysEntryAndFlagsTheConnectedEntry) {
  LooseEntry other(8);
  // A bit that is already set shows that the detail flag is added to the entry's flags and does
  // not replace them.
  other.record.flags = 0x00000001;
  EntryRecord record;
  record.SetConnectedEntry(&other.entry);
  // The record is connected to entry 8 but loaded from entry 7, so that key and connection
  // disagree. The new record follows the key: entry 7 has incidences 0 to 2, and the copy of
  // incidence 1 is created as (7, 3).
  ASSERT_TRUE(record.Load(7, 1));
  Host().LogCalls(true);

  ASSERT_TRUE(record.SaveNew());
  EXPECT_EQ(LastCall().entry, "FX_CreateEData");
  EXPECT_EQ(LastCall().version, FINALE_FRAMEWORK_VERSION);
  EXPECT_EQ(record.GetDataKey(), EntryKey(7, 3));
  ASSERT_NE(FindRecord(tags::kArticulation, EntryKey(7, 3)), nullptr);
  EXPECT_EQ(*FindRecord(tags::kArticulation, EntryKey(7, 3)), Block(1));
  // The flag goes to the connected entry, whose number the key does not carry.
  EXPECT_EQ(uint32_t{other.record.flags}, 0x00000001u | kEntryNoteDetail);
  // Loading and saving as never touch it.
  other.record.flags = 0;
  ASSERT_TRUE(record.Load(7, 0));
  ASSERT_TRUE(record.SaveAs(7, 0));
  EXPECT_EQ(uint32_t{other.record.flags}, 0u);
  EXPECT_EQ(Host().SavesCreatingRecords(), 0u) << "a save as replaces";
}

TEST_F(DetailTest, SaveNewWithoutDataStillAsksTheHost) {
  LooseEntry owner(7);
  EntryRecord record;
  record.SetConnectedEntry(&owner.entry);
  Host().LogCalls(true);
  // Unlike Save, which makes no host call without valid data, SaveNew passes the request on with
  // size 0. The result is left unchecked, as only the call matters here.
  record.SaveNew();
  ASSERT_EQ(Calls(), 1u);
  EXPECT_EQ(LastCall().entry, "FX_CreateEData");
  EXPECT_EQ(LastCall().size, 0);
}

TEST_F(DetailTest, SetEntryFlagChangesOnlyTheNoteDetailBit) {
  LooseEntry owner(7);
  EntryRecord record;
  owner.record.flags = 0xFFFFFFFF;
  record._SetEntryFlag(&owner.entry, false);
  // 0xFFFFFFFF less 0xFFBFFFFF is 0x00400000, so exactly one bit was cleared.
  EXPECT_EQ(uint32_t{owner.record.flags}, 0xFFBFFFFFu);
  owner.record.flags = 0;
  record._SetEntryFlag(&owner.entry, true);
  EXPECT_EQ(uint32_t{owner.record.flags}, kEntryNoteDetail);
}

TEST_F(DetailTest, HasAnyModLooksAtIncidenceZeroWithoutTouchingTheObject) {
  LooseEntry withRecords(7, {{.noteID = 1}});
  LooseEntry without(9, {{.noteID = 1}});
  EntryRecord record;
  // Loaded from a third entry, so that any key, data or size left behind by the two probes below
  // would show.
  ASSERT_TRUE(record.Load(8, 0));
  Host().LogCalls(true);
  EXPECT_TRUE(record._HasAnyMod(withRecords.entry.GetItemAt(0)));
  EXPECT_FALSE(record._HasAnyMod(without.entry.GetItemAt(0)));
  // One load per question is enough: entry 7 has an incidence 0, and the failed load for entry 9
  // is itself the answer no.
  EXPECT_EQ(KeysOf("FX_LoadEData"), (std::vector<RecordKey>{EntryKey(7, 0), EntryKey(9, 0)}));
  EXPECT_EQ(LastCall().version, FINALE_FRAMEWORK_VERSION);
  EXPECT_EQ(record.GetDataKey(), EntryKey(8, 0));
  EXPECT_EQ(record.First(), 80);
  EXPECT_EQ(record.GetDataSize(), kBlockSize);
}

// Entry 7's records carry note IDs 0, 1 and 2 (their first word, see SetUp).
TEST_F(DetailTest, ScanFindsTheLowestIncidenceWithTheNotesID) {
  LooseEntry owner(7, {{.noteID = 2}, {.noteID = 5}, {.noteID = 1}});
  NoteRecord record;
  // The result is an incidence and not a position in the entry: the first note has ID 2 and finds
  // incidence 2. ID 5 is on no record and gives -1.
  EXPECT_EQ(record._ScanForNoteID(owner.entry.GetItemAt(0)), 2);
  EXPECT_EQ(record._ScanForNoteID(owner.entry.GetItemAt(1)), -1);
  EXPECT_EQ(record._ScanForNoteID(owner.entry.GetItemAt(2)), 1);
  // The scan leaves the key of a record that was never loaded as it was.
  EXPECT_EQ(record.GetDataKey(), RecordKey{});
}

TEST_F(DetailTest, SaveAtReplacesTheNotesRecordOrCreatesOne) {
  LooseEntry owner(7, {{.noteID = 1}, {.noteID = 5}});
  NoteRecord record;
  record.Fill(0);

  // Note ID 1 is found at incidence 1, so that record is replaced and the count stays at four. The
  // object was filled with 0; SaveAt puts in the note's ID itself.
  ASSERT_TRUE(record.SaveAt(owner.entry.GetItemAt(0)));
  EXPECT_EQ(record.GetDataKey(), EntryKey(7, 1));
  EXPECT_EQ(Records().CountOfTag(tags::kArticulation), 4u);
  EXPECT_EQ(uint32_t{owner.record.flags} & kEntryNoteDetail, kEntryNoteDetail);

  // Clears the detail bit set by the first save, so the check below can only pass if the second
  // save sets it again. No record carries ID 5, so that save creates incidence 3.
  owner.record.flags = kEntryNote;
  ASSERT_TRUE(record.SaveAt(owner.entry.GetItemAt(1)));
  EXPECT_EQ(record.GetDataKey(), EntryKey(7, 3));
  EXPECT_EQ(*FindRecord(tags::kArticulation, EntryKey(7, 3)), Block(5));
  EXPECT_EQ(uint32_t{owner.record.flags} & kEntryNoteDetail, kEntryNoteDetail);
}

TEST_F(DetailTest, EraseAtClearsTheFlagOnlyWithTheLastRecord) {
  LooseEntry owner(8, {{.noteID = 80}, {.noteID = 3}});
  // The loose entry does not know of the record that SetUp stored for entry 8, so the flag is set
  // by hand to agree with it.
  owner.record.flags |= kEntryNoteDetail;
  NoteRecord record;
  record.Fill(3);
  ASSERT_TRUE(record.SaveAt(owner.entry.GetItemAt(1)));  // entry 8 now has two records

  // Removes the record with ID 80 while the one with ID 3 remains, so the entry still has a detail
  // and must keep its flag. Only the next erase leaves none.
  ASSERT_TRUE(record.EraseAt(owner.entry.GetItemAt(0)));
  EXPECT_EQ(record.GetDataKey(), EntryKey(8, -1));
  EXPECT_EQ(uint32_t{owner.record.flags} & kEntryNoteDetail, kEntryNoteDetail);

  ASSERT_TRUE(record.EraseAt(owner.entry.GetItemAt(1)));
  EXPECT_EQ(uint32_t{owner.record.flags} & kEntryNoteDetail, 0u);
  // Clearing the detail flag must leave the entry's other flags in place.
  EXPECT_EQ(uint32_t{owner.record.flags} & kEntryNote, kEntryNote);
  // A note without a record has nothing to erase.
  EXPECT_FALSE(record.EraseAt(owner.entry.GetItemAt(1)));
}

TEST_F(DetailTest, CellDetailWalksOneCell) {
  PutRecord(tags::kMidiExpression, ItemPairKey(2, 3, 0), Block(10));
  PutRecord(tags::kMidiExpression, ItemPairKey(2, 3, 1), Block(11));
  // The same staff in the next measure: the walk must stop before 12.
  PutRecord(tags::kMidiExpression, ItemPairKey(2, 4, 0), Block(12));
  CellRecord record;
  Host().LogCalls(true);
  EXPECT_FALSE(record.LoadFirst());
  EXPECT_EQ(Calls(), 0u);

  // The cell takes measure before staff, but the key has them the other way round: measure 3 on
  // staff 2 is stored under (2, 3).
  FCCell cell(3, 2);
  record.SetConnectedCell(&cell);
  std::vector<int16_t> seen;
  for (bool loaded = record.LoadFirst(); loaded; loaded = record.LoadNext()) {
    seen.push_back(record.First());
  }
  EXPECT_EQ(seen, (std::vector<int16_t>{10, 11}));
  EXPECT_EQ(record.GetDataKey(), ItemPairKey(2, 3, 1));
  EXPECT_STREQ(record.ClassName(), "__FCCellDetail");
  // The entry family reports the name of the base class, while the cell family has a name of its
  // own.
  EXPECT_STREQ(EntryRecord().ClassName(), "__FCBaseData");
}

}  // namespace
