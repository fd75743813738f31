// What the framework does when the host refuses a call (the substitute host answers 0 or null
// for the call it is told to refuse and changes nothing): the refusal becomes a false or null
// answer, a loop over frames, tuplets or records goes on past the refused step, and nothing is
// left half done (no frame held, no flag set, no key moved, no half-copied layer).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/datacollections.h"
#include "framework/data/iteratorhandler.h"
#include "framework/data/measure.h"
#include "framework/data/stafflistelement.h"
#include "framework/data/string.h"
#include "framework/entries/articulations.h"
#include "framework/entries/noteentrycell.h"
#include "framework/entries/noteentrylayer.h"
#include "framework/entries/regionbrowsers.h"
#include "framework/entries/tuplet.h"
#include "framework/regions/documents.h"
#include "framework/regions/musicregion.h"
#include "framework/regions/ui.h"
#include "tests/framework/looseentry.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::EntryId;
using finalehost::EntryKey;
using finalehost::ItemKey;
using finalehost::RecordBytes;
using finalehost::RecordKey;
using tags::kTuplet;
using testsupport::NoteSpec;

// Arms a refusal for a chosen host call, runs one framework operation, then compares three things:
// the operation's answer, the state of the framework object, and the document the substitute host
// holds. A refusal is counted from the moment it is armed and is used up by the call it hits, so
// tests arm it after their set-up loads and can repeat the same operation to see it carried out.
// The helpers here fill the document with entries and tuplet records that can be told apart by
// value. Derived fixtures add a cell or a layer of known size and check afterwards that no frame
// is still held.
class HostRefusals : public testsupport::HostFixture {
 protected:
  // `count` entries of 256 units in a measure of a staff's layer index 0, the i-th with one
  // note at displacement 10 * measure + i; answers the first one's number.
  uint32_t Fill(int16_t staff, int16_t measure, int count, int layer = 0) {
    // Stays 0 as the answer when `count` is 0.
    uint32_t first = 0;
    for (int i = 0; i < count; ++i) {
      // The displacement tells a later check which entry it has found: the second entry of measure
      // 2 gets 10 * 2 + 1 = 21, wherever insertions have moved it.
      const uint32_t number =
          AddEntry(staff, measure, layer, 256, {NoteSpec{static_cast<int16_t>(10 * measure + i)}});
      if (i == 0) first = number;
    }
    return first;
  }
  // Gives the document's own entries by reference, so a test can tell what was really stored from
  // what a loaded cell or layer holds, and can alter entries before they are loaded.
  std::vector<EXENTRY>& Cell(int16_t staff, int16_t measure, int layer = 0) {
    return Document().score.Layer(staff, measure, layer);
  }
  // An entry with `tuplets` tuplet records, each filled with its incidence + `fill`.
  uint32_t TupletEntry(int16_t staff, int16_t measure, int tuplets, uint8_t fill = 0) {
    const uint32_t number = AddEntry(staff, measure, 0, 512, {{0, 0, 1}});
    // The flag is set on the entry separately from the records, so an entry made with `tuplets` 0
    // is flagged but has no record.
    AddEntryFlags(number, kEntryTuplet);
    for (int i = 0; i < tuplets; ++i) {
      // Incidences run from 0 without a gap. With `fill` 4 and two tuplets, the records hold 30
      // bytes of 4 and 30 bytes of 5.
      PutRecord(tags::kTuplet, EntryKey(number, static_cast<int16_t>(i)),
                RecordBytes(30, static_cast<uint8_t>(fill + i)));
    }
    return number;
  }
};

// ---- The data-record protocol ---------------------------------------------------------------

// Every protocol operation turns a refusal into false, and the object keeps what the
// operation promises to keep.
TEST_F(HostRefusals, EveryRecordOperationAnswersFalseAndKeepsTheObject) {
  PutRecord(tags::kMeasure, ItemKey(2), RecordBytes(26, 2));
  PutRecord(tags::kMeasure, ItemKey(3), RecordBytes(26, 3));
  // A copy taken before the first case; the whole store is compared with it after each one, so a
  // change to some other record would show as well.
  const finalehost::RecordStore document = Records();
  struct Case {
    const char* operation;
    EntryId refused;
    bool (*run)(FCMeasure&);
    int32_t dataSizeAfter;  // 26: kept; 0: a failed load
    uint16_t itemAfter;     // the key's item afterwards
  };
  const Case cases[] = {
      {"Save", EntryId::FX_SaveEData, [](FCMeasure& m) { return m.Save(); }, 26, 2},
      {"DeleteData", EntryId::FX_DeleteEData, [](FCMeasure& m) { return m.DeleteData(); }, 26, 2},
      {"LoadNext, the step", EntryId::FX_NextEData, [](FCMeasure& m) { return m.LoadNext(); }, 26,
       2},
      // The host stepped the key; the load of the record it names is refused.
      {"LoadNext, the load", EntryId::FX_LoadEData, [](FCMeasure& m) { return m.LoadNext(); }, 0,
       3},
      {"Load", EntryId::FX_LoadEData, [](FCMeasure& m) { return m.Load(2); }, 0, 2},
  };
  // Each case starts from a newly loaded measure 2, so neither a moved key nor an emptied object
  // carries over to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    FCMeasure measure;
    ASSERT_TRUE(measure.Load(2));
    const void* block = measure.GetDataBlock();
    // Two refusals of the same load call occur among the cases and the host's count keeps growing,
    // so the check is for one more than before and not for exactly 1.
    const uint64_t refusedBefore = Host().Refusals(c.refused);
    // Armed after the set-up load. Two of the cases refuse the load call itself, and arming it
    // earlier would make Load(2) above fail instead of the operation under test.
    Host().Refuse(c.refused);
    EXPECT_FALSE(c.run(measure));
    EXPECT_EQ(Host().Refusals(c.refused), refusedBefore + 1);
    EXPECT_EQ(measure.GetDataSize(), c.dataSizeAfter);
    EXPECT_EQ(measure.GetDataBlock(), block) << "the block is kept";
    EXPECT_EQ(measure.GetDataKey(), ItemKey(c.itemAfter));
    // Reads all 26 bytes through the pointer taken before the call, even where the data size is
    // now 0. This relies on the block outliving a failed load, which the check above establishes.
    EXPECT_EQ(
        RecordBytes(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + 26),
        RecordBytes(26, 2))
        << "nothing written into the block";
    EXPECT_TRUE(Records() == document) << "the document is unchanged";
    EXPECT_EQ(Host().SavesCreatingRecords(), 0u);
    // After a failed load nothing stale is written back.
    if (c.dataSizeAfter == 0) {
      // The Save case has already called the host's save, so the count must start from zero for
      // the check below to mean anything.
      Host().ClearCallCounts();
      // With a data size of 0 the object answers false by itself and does not reach the host.
      // Otherwise the bytes of measure 2 could be written under the key of measure 3.
      EXPECT_FALSE(measure.Save());
      EXPECT_EQ(Host().CallCount(EntryId::FX_SaveEData), 0u);
    }
    // Had the operation not made the expected call, the refusal would still be waiting and would
    // strike the next case's set-up load.
    Host().StopRefusing(c.refused);
  }
}

TEST_F(HostRefusals, ARefusedCreateOfAnItemRecordStoresNothing) {
  FCMeasure measure;
  PutRecord(tags::kMeasure, ItemKey(4), RecordBytes(26, 4));
  ASSERT_TRUE(measure.Load(4));
  Host().Refuse(EntryId::FX_CreateEData);
  EXPECT_FALSE(measure.SaveNew());
  // Only the record put in above is counted, so the refused create added no second measure.
  EXPECT_EQ(Records().CountOfTag(tags::kMeasure), 1u);
  EXPECT_EQ(measure.GetDataSize(), 26) << "a create never changes the data size";
}

// ---- Entry details ----------------------------------------------------------------------------

TEST_F(HostRefusals, ARefusedSaveNewLeavesTheKeyAndTheEntryFlagAsTheyWere) {
  // A loose entry without notes starts with flags 0 and stands in no host frame, so its flags
  // change only through the calls made here.
  entrytests::LooseEntry owner(7);
  PutRecord(tags::kTuplet, EntryKey(7, 0), RecordBytes(30, 1));
  FCTuplet tuplet;
  tuplet.SetConnectedEntry(&owner.entry);
  ASSERT_TRUE(tuplet.Load(7, 0));
  owner.record.flags = kEntryNote;  // the record is there; the flag is not set yet
  const RecordKey before = tuplet.GetDataKey();

  // Used up by the next create, which is why the second SaveNew below is carried out without
  // anything being reset.
  Host().Refuse(EntryId::FX_CreateEData);
  EXPECT_FALSE(tuplet.SaveNew());
  EXPECT_EQ(Host().Refusals(EntryId::FX_CreateEData), 1u);
  EXPECT_EQ(tuplet.GetDataKey(), before);
  EXPECT_EQ(uint32_t{owner.record.flags}, kEntryNote) << "no flag for a record not created";
  // Incidence 0 is taken, so 1 is the place the new record would have had.
  EXPECT_EQ(FindRecord(tags::kTuplet, EntryKey(7, 1)), nullptr);

  // Carried out, the same call moves the key and sets the flag.
  ASSERT_TRUE(tuplet.SaveNew());
  EXPECT_EQ(tuplet.GetDataKey(), EntryKey(7, 1));
  EXPECT_EQ(uint32_t{owner.record.flags}, kEntryNote | kEntryTuplet);
}

TEST_F(HostRefusals, ARefusedStepLeavesTheKeyOnTheLastIncidenceThatLoaded) {
  entrytests::LooseEntry owner(7);
  for (int16_t i = 0; i < 3; ++i) PutRecord(tags::kTuplet, EntryKey(7, i), RecordBytes(30, 1));
  FCTuplet tuplet;
  tuplet.SetConnectedEntry(&owner.entry);
  ASSERT_TRUE(tuplet.LoadFirst());
  Host().Refuse(EntryId::FX_LoadEData);
  EXPECT_FALSE(tuplet.LoadNext()) << "incidence 1 exists, but the host refuses it";
  // The key and the data part ways after a refused step: the key names incidence 0 again, but the
  // data size is 0, so the object must be loaded again before its data is used.
  EXPECT_EQ(tuplet.GetDataKey(), EntryKey(7, 0));
  EXPECT_EQ(tuplet.GetDataSize(), 0);
}

TEST_F(HostRefusals, HasAnyModIsFalseWhenTheHostRefusesTheLoad) {
  entrytests::LooseEntry owner(7, {{.noteID = 1}});
  PutRecord(tags::kTuplet, EntryKey(7, 0), RecordBytes(30, 1));
  FCTuplet tuplet;
  // The answer depends on a load that succeeds. The same record gives true here and false once the
  // load is refused, so a false answer does not prove that no record exists.
  EXPECT_TRUE(tuplet._HasAnyMod(owner.entry.GetItemAt(0)));
  Host().Refuse(EntryId::FX_LoadEData);
  EXPECT_FALSE(tuplet._HasAnyMod(owner.entry.GetItemAt(0)));
}

// ---- Data collections ---------------------------------------------------------------------------

TEST_F(HostRefusals, SaveAllForItemStopsAtARefusedDeleteOrCreate) {
  // Writes one record per staff under consecutive incidences, with the staff number in the first
  // byte, so it suits staff numbers up to 255.
  auto putList = [this](uint16_t item, std::vector<uint16_t> staves) {
    int16_t incidence = 0;
    for (uint16_t staff : staves) {
      PutRecord(tags::kStaffListMode1, ItemKey(item, incidence++),
                RecordBytes{static_cast<uint8_t>(staff), 0});
    }
  };
  // Reads the list back until the first missing incidence. Records beyond a gap would not be seen.
  auto list = [this](uint16_t item) {
    std::vector<uint16_t> staves;
    for (int16_t incidence = 0;; ++incidence) {
      const RecordBytes* bytes = FindRecord(tags::kStaffListMode1, ItemKey(item, incidence));
      if (bytes == nullptr) return staves;
      staves.push_back((*bytes)[0]);
    }
  };
  struct Case {
    EntryId refused;
    uint64_t nthCall;
    std::vector<uint16_t> left;  // list 1 in the document afterwards
  };
  // The save deletes the old list {7, 8} from the end and then creates 3, 4 and 5. Refusing the
  // second delete leaves {7}, as 8 is already gone; refusing the second create leaves {3}, as the
  // old list is gone and one new record is in. Nothing is rolled back, so a false answer can mean
  // a shortened list.
  const Case cases[] = {
      {EntryId::FX_DeleteEData, 1, {7, 8}},  // the highest incidence is deleted first
      {EntryId::FX_DeleteEData, 2, {7}},
      {EntryId::FX_CreateEData, 1, {}},
      {EntryId::FX_CreateEData, 2, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << finalehost::NameOf(c.refused) << " " << c.nthCall);
    // Clears the records and call counts of the case before, as the create count below is compared
    // with an absolute number.
    ResetHost();
    putList(1, {7, 8});
    FCStaffListElements elements;
    for (uint16_t staff : {3, 4, 5}) {
      auto* element = new FCStaffListElement;
      element->SetStaff(staff);
      elements.Add(element);
    }
    Host().Refuse(c.refused, c.nthCall);
    EXPECT_FALSE(elements.SaveAllForItem(1));
    EXPECT_EQ(list(1), c.left);
    // A refused delete ends the work before the first create, hence 0. When create number n is
    // refused, it is also the last one attempted, hence n.
    EXPECT_EQ(Host().CallCount(EntryId::FX_CreateEData),
              c.refused == EntryId::FX_CreateEData ? c.nthCall : 0u)
        << "nothing is created after the refusal";
  }
}

TEST_F(HostRefusals, LoadAllForItemStopsAtTheFirstIncidenceTheHostRefuses) {
  for (int16_t i = 0; i < 3; ++i) {
    PutRecord(tags::kStaffListMode1, ItemKey(1, i), RecordBytes{static_cast<uint8_t>(i + 1), 0});
  }
  FCStaffListElements elements;
  // The second load is incidence 1. Incidence 2 exists too, but the loop takes a failed load as
  // the end of the list, so the collection ends up with one element and no sign that more were
  // there.
  Host().Refuse(EntryId::FX_LoadEData, 2);
  elements.LoadAllForItem(1);
  ASSERT_EQ(elements.GetCount(), 1);
  EXPECT_EQ(elements.GetItemAt(0)->GetStaff(), 1);
}

// ---- Results the framework does not look at -----------------------------------------------------

TEST_F(HostRefusals, CopiedArticulationsGoOnPastARefusedSave) {
  // The three articulations carry definition IDs 5, 6 and 7, so the copies can be matched to their
  // sources.
  for (int16_t i = 0; i < 3; ++i) {
    RecordBytes articulation(10, static_cast<uint8_t>(0x10 + i));
    articulation[0] = static_cast<uint8_t>(5 + i);  // the definition ID
    articulation[1] = 0;
    PutRecord(tags::kArticulation, EntryKey(9, i), articulation);
  }
  entrytests::LooseEntry source(9);
  entrytests::LooseEntry target(7);
  target.record.flags = kEntryNote;
  Host().Refuse(EntryId::FX_SaveEData, 1);
  // The answer counts attempts and not stored records: 3 here, though two reach the document.
  EXPECT_EQ(target.entry.AddArticulations(&source.entry, false), 3) << "every one was tried";
  EXPECT_EQ(Host().CallCount(EntryId::FX_SaveEData), 3u);
  ASSERT_NE(FindRecord(tags::kArticulation, EntryKey(7, 0)), nullptr);
  ASSERT_NE(FindRecord(tags::kArticulation, EntryKey(7, 1)), nullptr);
  // The refused copy of 5 leaves incidence 0 free, so 6 takes it and 7 takes incidence 1. The
  // copies stay consecutive, which is why nothing is found at incidence 2.
  EXPECT_EQ((*FindRecord(tags::kArticulation, EntryKey(7, 0)))[0], 6)
      << "the first one was refused";
  EXPECT_EQ(FindRecord(tags::kArticulation, EntryKey(7, 2)), nullptr);
  // The flag must be set despite the refusal, because two records now belong to the entry.
  EXPECT_NE(target.record.flags & kEntryArticulation, 0u);
}

TEST_F(HostRefusals, ADestroyedElementLeavesTheCollectionWhateverTheHostAnswers) {
  entrytests::LooseEntry owner(7);
  for (int16_t i = 0; i < 3; ++i) {
    PutRecord(tags::kArticulation, EntryKey(7, i), RecordBytes(10, 1));
  }
  FCArticulations list;
  list.SetConnectedEntry(&owner.entry);
  list.LoadAll();
  ASSERT_EQ(list.GetCount(), 3);
  Host().Refuse(EntryId::FX_DeleteEData);
  // The test owns the element from here on. DestroyItemAt takes it out of the list without
  // deleting it; if it were deleted there too, it would be freed twice.
  std::unique_ptr<FCArticulation> taken(list.GetItemAt(0));
  EXPECT_TRUE(list.DestroyItemAt(0));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_NE(FindRecord(tags::kArticulation, EntryKey(7, 2)), nullptr)
      << "the refused deletion left the record";
}

// Notes the document current during each visit.
class DocumentVisitor : public FCIteratorHandler {
 public:
  bool Iterate(__FCBase*) override {
    // Asks the host and not the element passed in, so the list shows whether the walk really
    // switched documents before each visit.
    current.push_back(finalehost::Host::Current().CurrentDocumentNumber());
    return true;
  }
  std::vector<int16_t> current;
};

TEST_F(HostRefusals, ADocumentWalkGoesOnWhenTheHostRefusesItsEdits) {
  Host().AddDocument(finalehost::Document{});
  // Fixes the document that must be current again once the walk has ended.
  Host().SetCurrentDocument(1);
  FCDocuments documents;
  documents.LoadAll();
  ASSERT_EQ(documents.GetCount(), 2);
  Host().RefuseAlways(EntryId::FX_StartFinaleEdit);
  DocumentVisitor visitor;
  // The answer counts documents visited. The handler runs for both even though neither edit could
  // be opened.
  EXPECT_EQ(documents.ForEachWithScope(&visitor, "Edit"), 2);
  EXPECT_EQ(visitor.current, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(Host().Refusals(EntryId::FX_StartFinaleEdit), 2u);
  EXPECT_EQ(Host().CurrentDocumentNumber(), 1) << "the current document is given back";
  EXPECT_TRUE(Host().OpenEdits().empty());
}

// ---- The frames of a cell ---------------------------------------------------------------------

class CellRefusals : public HostRefusals {
 protected:
  void SetUp() override {
    HostRefusals::SetUp();
    MakeScore(1, 2);
    Fill(1, 1, 2, 0);
    Fill(1, 1, 3, 1);
    // The mask shows layers 0 and 1, so loading or saving the cell takes two frame calls: call 1
    // is layer 0 with two entries, call 2 is layer 1 with three. The refusal numbers in the tests
    // below depend on this.
    Document().score.SetShownLayers(0x03);
  }
  // Runs after the test body's cells are destroyed, so frames they release on destruction count as
  // given back. The check must come before the base class takes its fixture down.
  void TearDown() override {
    EXPECT_EQ(Host().FramesOutstanding(), 0u) << "every frame given back";
    HostRefusals::TearDown();
  }
};

TEST_F(CellRefusals, ARefusedFrameSaveDoesNotStopTheOthers) {
  FCNoteEntryCell cell(1, 1);
  ASSERT_TRUE(cell.Load());
  ASSERT_EQ(cell.GetCount(), 5);
  // The cell lists layer 0's two entries and then layer 1's three, so index 4 is the third entry
  // of layer 1, with displacement 10 * 1 + 2 = 12.
  cell.GetItemAt(0)->GetEntryRecord()->duration = 100;  // layer 0
  cell.GetItemAt(4)->GetEntryRecord()->duration = 300;  // layer 1
  Host().Refuse(EntryId::FX_SaveTGF, 1);
  EXPECT_FALSE(cell.Save());
  EXPECT_EQ(Host().CallCount(EntryId::FX_SaveTGF), 2u);
  EXPECT_EQ(Cell(1, 1, 0)[0].duration, 256) << "the refused frame is not in the document";
  EXPECT_EQ(Cell(1, 1, 1)[2].duration, 300) << "the frame after it is";
  // The frames stay loaded and the entries good.
  EXPECT_EQ(cell.GetItemAt(0)->GetDuration(), 100);
  EXPECT_EQ(cell.GetItemAt(4)->GetItemAt(0)->GetDisplacement(), 12);
  EXPECT_EQ(Host().FramesOutstanding(), 2u);

  // The first frame goes through this time, and the duration 100 that was refused before reaches
  // the document: a failed save loses no edits, and saving again is enough to store them.
  Host().Refuse(EntryId::FX_SaveTGF, 2);
  EXPECT_FALSE(cell.Save()) << "the last frame refused";
  EXPECT_EQ(Cell(1, 1, 0)[0].duration, 100);
}

TEST_F(CellRefusals, ARefusedFrameLoadGivesBackTheFramesAlreadyTaken) {
  FCNoteEntryCell cell(1, 1);
  Host().Refuse(EntryId::FX_LoadTGF, 2);
  EXPECT_FALSE(cell.Load());
  EXPECT_EQ(cell.GetCount(), 0);
  EXPECT_EQ(cell.GetFrame(0), nullptr);
  EXPECT_EQ(cell.GetFrame(1), nullptr);
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
  EXPECT_EQ(Host().FramesHandedOut(), 1u) << "the first layer's frame was taken and given back";
}

TEST_F(CellRefusals, ARefusedDeletionKeepsThatNullEntryAndTheOthersGo) {
  // Changed in the document before the load, so all three entries of layer 1 arrive in the cell as
  // null entries.
  for (EXENTRY& entry : Cell(1, 1, 1)) entry.duration = 0;
  FCNoteEntryCell cell(1, 1);
  ASSERT_TRUE(cell.Load());
  Host().Refuse(EntryId::FX_DeleteEXENTRY, 2);
  cell.DeleteAllNullEntries();
  EXPECT_EQ(cell.GetFrame(1)->entryCount, 1) << "two deleted, one refused";
  // Two entries of layer 0 plus the one null entry whose deletion was refused.
  ASSERT_EQ(cell.GetCount(), 3);
  // The frame closes up as entries are deleted, so the survivor now stands at index 0. Its object
  // must point to that new place and not to where its record stood at loading.
  EXPECT_EQ(cell.GetItemAt(2)->GetEntryRecord(), &cell.GetFrame(1)->entries[0]);
  EXPECT_EQ(cell.GetItemAt(2)->GetDuration(), 0);
}

// ---- The frames of a layer ------------------------------------------------------------------

class LayerRefusals : public HostRefusals {
 protected:
  void SetUp() override {
    HostRefusals::SetUp();
    // Staff 2 and measure 4 get no entries; the copy tests use staff 2 as an empty destination.
    MakeScore(2, 4);
    for (int16_t measure = 1; measure <= 3; ++measure) Fill(1, measure, 2);
  }
  void TearDown() override {
    EXPECT_EQ(Host().FramesOutstanding(), 0u) << "every frame given back";
    HostRefusals::TearDown();
  }
  // Counts the frame loads whose fifth argument is 0. The loads made by the layer's own Load do
  // not count, so what remains is the reloading done by Save after entries were inserted.
  size_t PlainLoads() {
    size_t plain = 0;
    for (const auto& call : CallsTo(EntryId::FX_LoadTGF)) plain += call.arguments.at(4) == 0;
    return plain;
  }
};

TEST_F(LayerRefusals, ARefusedFrameSaveDoesNotStopTheOthersAndStillReloadsNewEntries) {
  {
    FCNoteEntryLayer layer(0, 1, 1, 3);
    ASSERT_TRUE(layer.Load());
    for (int i = 0; i < layer.GetCount(); ++i) layer.GetItemAt(i)->GetEntryRecord()->duration = 100;
    // Two entries per measure put index 2 at the first entry of measure 2. The new one becomes
    // index 3, and the old second entry, with displacement 21, moves to index 4.
    FCNoteEntry* added = layer.InsertEntriesAfter(layer.GetItemAt(2), 1);  // in measure 2
    ASSERT_NE(added, nullptr);
    // Frames are saved in measure order, so the second call is measure 2, the one with the new
    // entry.
    Host().Refuse(EntryId::FX_SaveTGF, 2);
    EXPECT_FALSE(layer.Save());
    EXPECT_EQ(Host().CallCount(EntryId::FX_SaveTGF), 3u);
    EXPECT_EQ(Cell(1, 1)[0].duration, 100);
    EXPECT_EQ(Cell(1, 2).size(), 2u) << "measure 2 was refused";
    EXPECT_EQ(Cell(1, 2)[0].duration, 256);
    EXPECT_EQ(Cell(1, 3)[1].duration, 100) << "measure 3 after it is saved";
    EXPECT_EQ(PlainLoads(), 1u) << "the frame with the new entry is reloaded all the same";
    // The document has no record for the new entry, so the layer keeps the frame it has.
    EXPECT_EQ(added->GetFrame(), layer.GetFrameAt(1));
    EXPECT_EQ(added->GetEntryRecord(), &layer.GetFrameAt(1)->entries[1]);
    EXPECT_EQ(layer.GetItemAt(4)->GetItemAt(0)->GetDisplacement(), 21);
    EXPECT_EQ(Host().FramesOutstanding(), 3u);
  }
}

TEST_F(LayerRefusals, ARefusedReloadKeepsTheOldFrameAndItsEntries) {
  {
    FCNoteEntryLayer layer(0, 1, 2, 2);
    ASSERT_TRUE(layer.Load());
    EXTGF2005a* frame = layer.GetFrameAt(0);
    FCNoteEntry* added = layer.InsertEntriesAfter(layer.GetItemAt(0), 1);
    ASSERT_NE(added, nullptr);
    // Armed after the layer's own load, so it meets the reload that Save makes for a frame with
    // new entries.
    Host().Refuse(EntryId::FX_LoadTGF);
    EXPECT_TRUE(layer.Save()) << "the save itself went through";
    EXPECT_EQ(Host().Refusals(EntryId::FX_LoadTGF), 1u);
    EXPECT_EQ(layer.GetFrameAt(0), frame);
    EXPECT_EQ(added->GetFrame(), frame);
    EXPECT_EQ(added->GetEntryRecord(), &frame->entries[1]);
    EXPECT_EQ(layer.GetItemAt(2)->GetItemAt(0)->GetDisplacement(), 21);
    // The document has the new entry even though the layer still works on its old frame, so the
    // record pointers checked above have to stay valid in that frame.
    EXPECT_EQ(Cell(1, 2).size(), 3u);
    EXPECT_EQ(Host().FramesOutstanding(), 1u);
  }
}

TEST_F(LayerRefusals, ARefusedFrameLoadLeavesTheLayerEmpty) {
  FCNoteEntryLayer layer(0, 1, 1, 3);
  // The frame of measure 1 is already held when the load for measure 2 is refused; it has to be
  // given back, and its entries dropped, for the counts below to be 0.
  Host().Refuse(EntryId::FX_LoadTGF, 2);
  EXPECT_FALSE(layer.Load());
  EXPECT_EQ(layer.GetCount(), 0);
  EXPECT_EQ(layer.GetFrameCount(), 0);
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
}

TEST_F(LayerRefusals, ARefusedFrameLoadLeavesNoHalfCopiedLayer) {
  // Loads of a copy, per measure: the destination, then the source.
  for (uint64_t refused : {1, 2, 3, 4}) {
    SCOPED_TRACE(refused);
    FCNoteEntryLayer layer(0, 1, 1, 2);
    // Two measures at two loads each make four calls. Refusal 3, for example, strikes the
    // destination of the second measure, when the first has been loaded in full and must be
    // undone.
    Host().Refuse(EntryId::FX_LoadTGF, refused);
    EXPECT_FALSE(layer._LoadRedir(0, 2, 2));
    EXPECT_EQ(layer.GetCount(), 0);
    EXPECT_EQ(layer.GetFrameCount(), 0);
    EXPECT_EQ(Host().FramesOutstanding(), 0u);
    EXPECT_EQ(layer.GetStaff(), 1) << "the layer stays where it was";
    EXPECT_TRUE(Cell(2, 2).empty());
  }
}

TEST_F(LayerRefusals, ARefusedTupletStoreDoesNotStopTheCopyOfTheOthers) {
  Cell(1, 1)[0].flags |= kEntryTuplet;
  Cell(1, 1)[1].flags |= kEntryTuplet;
  for (const EXENTRY& entry : Cell(1, 1)) {
    PutRecord(tags::kTuplet, EntryKey(entry.entryNumber, 0), RecordBytes(30, 5));
  }
  {
    FCNoteEntryLayer source(0, 1, 1, 1);
    ASSERT_TRUE(source.Load());
    // The clone belongs to the caller, so it is held by a unique_ptr and released before the
    // fixture counts the frames.
    std::unique_ptr<FCNoteEntryLayer> copy(source.CreateCloneEntries(0, 2, 1));
    // Must come before CloneTuplets: tuplet records are stored under the entry number, and the
    // copies have none until they are saved.
    ASSERT_TRUE(copy->Save());  // numbers the copies
    Host().Refuse(EntryId::FX_SaveEData, 1);
    // Answers true even though the first entry's tuplet was not stored, so the answer cannot be
    // used to tell whether the copy is complete.
    EXPECT_TRUE(copy->CloneTuplets(&source));
    EXPECT_EQ(FindRecord(tags::kTuplet, EntryKey(copy->GetItemAt(0)->GetEntryNumber(), 0)),
              nullptr);
    EXPECT_NE(FindRecord(tags::kTuplet, EntryKey(copy->GetItemAt(1)->GetEntryNumber(), 0)), nullptr)
        << "the second entry's tuplet is stored";
    EXPECT_NE(copy->GetItemAt(1)->GetFlags() & kEntryTuplet, 0u);
  }
}

// ---- Region browsers --------------------------------------------------------------------------

// Notes the entry numbers of the tuplets it is handed.
class TupletCollector : public FCIteratorHandler {
 public:
  bool Iterate(__FCBase* item) override {
    // The cast relies on the tuplet browser handing over nothing but tuplets. The number is read
    // from the record's key, which names the entry it belongs to.
    entries.push_back(recordkey::EntryNumber(static_cast<FCTuplet*>(item)->GetDataKey()));
    return true;
  }
  std::vector<uint32_t> entries;
};

TEST_F(HostRefusals, ATupletWalkGoesOnPastARefusedFrameAndARefusedTuplet) {
  MakeScore(1, 3);
  const uint32_t first = TupletEntry(1, 1, 1);
  const uint32_t second = TupletEntry(1, 2, 1);
  const uint32_t third = TupletEntry(1, 2, 1);
  const uint32_t fourth = TupletEntry(1, 3, 1);
  EREGION record{0, 1, 1, 0, 0, 1, 3, kRegionEndOfMeasure};
  FCMusicRegion region(&record);
  FCBrowserTuplets browser;

  TupletCollector all;
  // The answer counts the cells walked, 3, and not the four tuplets handed over.
  EXPECT_EQ(browser.ForEachInRegion(&all, &region), 3);
  EXPECT_EQ(all.entries, (std::vector<uint32_t>{first, second, third, fourth}));

  // The cell of measure 1 loads one frame per shown layer, four in all: its second is refused.
  Host().Refuse(EntryId::FX_LoadTGF, 2);
  TupletCollector some;
  EXPECT_EQ(browser.ForEachInRegion(&some, &region), 3) << "no cell stops the walk";
  EXPECT_EQ(some.entries, (std::vector<uint32_t>{second, third, fourth}));
  // An entry whose first tuplet the host refuses is passed over: the loads are the first
  // entry's incidences 0 and 1, then the second entry's incidence 0.
  Host().Refuse(EntryId::FX_LoadEData, 3);
  TupletCollector fewer;
  EXPECT_EQ(browser.ForEachInRegion(&fewer, &region), 3);
  EXPECT_EQ(fewer.entries, (std::vector<uint32_t>{first, third, fourth}));
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
}

// Lengthens every entry it is handed and asks for the cell to be saved.
class Lengthener : public FCIteratorHandler {
 public:
  Lengthener() { SetSaveAfterIterate(true); }
  bool Iterate(__FCBase* item) override {
    // Changes the loaded frame in place. The document sees it only when the browser saves the
    // cell, which the flag set in the constructor asks for.
    static_cast<FCNoteEntry*>(item)->GetEntryRecord()->duration = 999;
    return true;
  }
};

TEST_F(HostRefusals, AnEntryWalkGoesOnPastARefusedCellSave) {
  MakeScore(1, 3);
  for (int16_t measure = 1; measure <= 3; ++measure) Fill(1, measure, 1);
  // With a single layer shown each cell has one frame, so the second save is that of measure 2.
  Document().score.SetShownLayers(0x01);
  EREGION record{0, 1, 1, 0, 0, 1, 3, kRegionEndOfMeasure};
  FCMusicRegion region(&record);
  FCBrowserNoteEntries browser;
  Lengthener handler;
  Host().Refuse(EntryId::FX_SaveTGF, 2);
  // The count of cells is the same as if all had been saved; the refused save does not show in the
  // answer.
  EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 3);
  EXPECT_EQ(Cell(1, 1)[0].duration, 999);
  EXPECT_EQ(Cell(1, 2)[0].duration, 256) << "the refused save";
  EXPECT_EQ(Cell(1, 3)[0].duration, 999);
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
}

// ---- The music region -------------------------------------------------------------------------

TEST_F(HostRefusals, ARegionTakesWhatTheHostLeftEvenWhenItRefuses) {
  MakeScore(2, 4);
  Select(1, 2, 2, 3);
  // Starts at measure 1 so that taking over the selection, which begins at measure 2, is visible.
  EREGION start{0, 1, 1, 0, 0, 1, 1, 0};
  FCMusicRegion region(&start);
  ASSERT_TRUE(region.SetCurrentSelection());
  EXPECT_EQ(region.GetStartMeasure(), 2);

  Host().Refuse(EntryId::FX_GetCurERegions);
  EXPECT_FALSE(region.SetCurrentSelection());
  EXPECT_EQ(region.GetStartMeasure(), 0) << "replaced by the record the host did not fill";
  EXPECT_EQ(region.GetEndMeasure(), 0);

  Host().Refuse(EntryId::FX_GetCurERegions);
  EXPECT_TRUE(region.SetFullDocument()) << "the whole document answers true always";

  // Succeeds because SetFullDocument has used up the refusal armed above; it also puts the region
  // back on the selection at measure 2 for the checks that follow.
  ASSERT_TRUE(region.SetCurrentSelection());
  Host().Refuse(EntryId::FX_SetCurERegion);
  // Emptied so that a write by SetInDocument can be seen: the start measure stays 0 after the
  // refusal and becomes 2 when the call is carried out.
  Document().selection = {};
  EXPECT_FALSE(region.SetInDocument());
  EXPECT_EQ(Document().selection.startMeasure, 0);
  EXPECT_TRUE(region.SetInDocument());
  EXPECT_EQ(Document().selection.startMeasure, 2);
}

TEST_F(HostRefusals, ClipboardOperationsAnswerFalseAndKeepTheirToken) {
  MakeScore(1, 2);
  Fill(1, 1, 2);
  EREGION first{0, 1, 1, 0, 0, 1, 1, kRegionEndOfMeasure};
  EREGION second{0, 1, 2, 0, 0, 1, 2, kRegionEndOfMeasure};
  FCMusicRegion source(&first);

  Host().Refuse(EntryId::FX_CopyCutMusic);
  EXPECT_FALSE(source.CopyMusic());
  // A token of 0 means that the region holds no music.
  EXPECT_EQ(source.GetClipToken(), 0);
  EXPECT_TRUE(source.CopyMusic()) << "no token held: a new copy is allowed";
  const int32_t token = source.GetClipToken();

  // The region that holds the music pastes it where it now stands: measure 2.
  source.SetEnigmaRegion(&second);
  Host().Refuse(EntryId::FX_InsertMergeMusic);
  EXPECT_FALSE(source.PasteMusic());
  // The token survives the refused paste, so the same music can be pasted by the next call without
  // copying again.
  EXPECT_EQ(source.GetClipToken(), token);
  EXPECT_TRUE(Cell(1, 2).empty());
  EXPECT_TRUE(source.PasteMusic());
  EXPECT_EQ(Cell(1, 2).size(), 2u);

  Host().Refuse(EntryId::FX_DisposeFinClipFileToken);
  EXPECT_FALSE(source.ReleaseMusic());
  // The token is kept until the host has really disposed of the music. If it were dropped here,
  // the clipboard entry would remain with nothing left to release it by.
  EXPECT_EQ(source.GetClipToken(), token);
  EXPECT_EQ(Host().Clipboard().size(), 1u);
  EXPECT_TRUE(source.ReleaseMusic());
  EXPECT_EQ(source.GetClipToken(), 0);
  EXPECT_TRUE(Host().Clipboard().empty());
}

// ---- User interface ---------------------------------------------------------------------------

TEST_F(HostRefusals, ARefusedBeepFallsBackToTheSimpleBeep) {
  FCUI ui;
  Host().Refuse(EntryId::MessageBeep);
  EXPECT_EQ(ui.Beep(), 1);
  // Lists the beeps that sounded, while the calls collected below include the refused one: 0x30
  // was asked for first, and 0xFFFFFFFF followed as the fallback.
  EXPECT_EQ(Host().Beeps(), std::vector<uint32_t>{0xFFFFFFFF});
  std::vector<uint32_t> sounds;
  for (const auto& call : CallsTo(EntryId::MessageBeep)) sounds.push_back(call.arguments.at(0));
  EXPECT_EQ(sounds, (std::vector<uint32_t>{0x30, 0xFFFFFFFF}));

  Host().RefuseAlways(EntryId::MessageBeep);
  EXPECT_EQ(ui.Beep(), 0) << "the simple beep's answer";
  // Two calls from the first beep and two from this one: the fallback is tried once and not
  // repeated.
  EXPECT_EQ(Host().CallCount(EntryId::MessageBeep), 4u);
}

TEST_F(HostRefusals, RefusedWindowQuestionsAnswerTheirNeutralValues) {
  // Page view and a zoom of 150 differ from the neutral answers false and 100, so the checks after
  // the refusal cannot pass on values left over from the window.
  Document().window = {true, 150, 3};
  FCUI ui;
  ASSERT_TRUE(ui.IsPageView());
  ASSERT_EQ(ui.GetZoomLevel(), 150);
  // Refused for good, because several questions follow and a single refusal would be used up by
  // the first.
  Host().RefuseAlways(EntryId::FX_GetCurrentWindowInfo);
  EXPECT_FALSE(ui.IsPageView());
  EXPECT_EQ(ui.GetCurrentPage(), 0);
  EXPECT_EQ(ui.GetZoomLevel(), 100);
  EXPECT_EQ(ui.GetDocumentWindow(), 0u);
  Host().RefuseAlways(EntryId::FX_ExecuteMenuItem);
  EXPECT_FALSE(ui.MenuCommand(FCUI::MENUCOMMAND_12106));
  EXPECT_TRUE(Host().Window().menuItems.empty());
}

// Notes that it ran.
class Edit : public __FCUndoBlockHandler {
 public:
  bool PerformEdit() override {
    ran = true;
    return true;
  }
  bool ran = false;
};

TEST_F(HostRefusals, AnUndoBlockWhoseEditTheHostRefusesRunsNothing) {
  FCString undo;
  undo.SetCString("Change things");
  FCUndoBlock block;
  Edit edit;
  Host().Refuse(EntryId::FX_StartFinaleEdit);
  EXPECT_FALSE(block.Execute(&edit, &undo));
  EXPECT_FALSE(edit.ran);
  // An edit that was not opened must be neither ended nor cancelled, as there is nothing for
  // either call to close.
  EXPECT_EQ(Host().CallCount(EntryId::FX_EndFinaleEdit), 0u);
  EXPECT_EQ(Host().CallCount(EntryId::FX_CancelFinaleEdit), 0u);
  EXPECT_TRUE(Host().OpenEdits().empty());
  EXPECT_TRUE(Document().undoSteps.empty());
}

}  // namespace
