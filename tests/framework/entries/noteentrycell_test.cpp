// The note entries of one cell: which layers' frames a load takes, how the entry objects are
// bound and linked, position queries, null-entry deletion, saving, and copying frames. Every
// test checks that the cell gives back every frame it took.
#include <memory>
#include <set>
#include <vector>

#include "framework/data/recycling.h"
#include "framework/entries/noteentrycell.h"
#include "framework/regions/musicregion.h"
#include "tests/support/hostfixture.h"

namespace {

constexpr int16_t kStaff = 3;  // in slot 2 of the global list

class NoteEntryCellTest : public testsupport::HostFixture {
 protected:
  // Each layer has a different number of entries, 1, 2, 3 and 4, ten in all, so a count alone
  // often tells which layers were loaded.
  void SetUp() override {
    HostFixture::SetUp();
    MakeScore(2, 3, 4096, 2);
    // Layer i of measure 2 holds i + 1 entries.
    for (int layer = 0; layer < finalehost::kHostLayers; ++layer) {
      for (int i = 0; i <= layer; ++i) AddEntry(kStaff, 2, layer, 512, {{}});
    }
  }
  // Runs after the cells local to a test are destroyed, so a frame still outstanding here was not
  // given back.
  void TearDown() override { EXPECT_EQ(Host().FramesOutstanding(), 0u); }

  static std::set<int> LoadedLayers(const FCNoteEntryCell& cell) {
    std::set<int> layers;
    for (int i = 0; i < FCNoteEntryCell::kFrameSlots; ++i) {
      if (cell.GetFrame(i) != nullptr) layers.insert(i);
    }
    return layers;
  }
  // The entries as stored in the document, not the cell's frames. Changes made here before a Load
  // reach the frames, and reading here after a Save shows what was written.
  std::vector<EXENTRY>& Layer(int index, int16_t measure = 2) {
    return Document().score.Layer(kStaff, measure, index);
  }
};

// A selection of 0 takes the layers whose bit is set in shown, -1 takes all, and n from 1 to 4
// takes layer n - 1 whether shown or not. Other values take none.
struct SelectionCase {
  int32_t selection;
  uint8_t shown;
  std::set<int> layers;
};

// For 0x05 the bits 0 and 2 are set, so layers 0 and 2 are taken with 1 + 3 = 4 entries. Taking no
// layer is still a successful load, with an empty cell.
TEST_F(NoteEntryCellTest, LoadTakesTheSelectedLayers) {
  const SelectionCase cases[] = {
      {0, 0x05, {0, 2}}, {0, 0x00, {}},     {-1, 0x00, {0, 1, 2, 3}}, {1, 0x00, {0}},
      {3, 0x01, {2}},    {4, 0x0F, {3}},    {5, 0x0F, {}},            {-2, 0x0F, {}},
  };
  for (const SelectionCase& c : cases) {
    Document().score.SetShownLayers(c.shown);
    FCNoteEntryCell cell(2, kStaff);
    cell.SetLayerSelection(c.selection);
    ASSERT_TRUE(cell.Load()) << c.selection;
    EXPECT_EQ(LoadedLayers(cell), c.layers) << c.selection;
    int entries = 0;
    for (int layer : c.layers) entries += layer + 1;
    EXPECT_EQ(cell.GetCount(), entries) << c.selection;
    EXPECT_EQ(Host().FramesOutstanding(), c.layers.size());
  }
}

// The collection runs through the layers one after another, but links stay within a frame. Entries
// 0 and 1 are neighbours in the collection and yet not linked, because they belong to layers 0 and
// 1.
TEST_F(NoteEntryCellTest, EntriesAreBoundIntoTheirFramesAndLinkedWithinEach) {
  Document().score.SetShownLayers(0x03);
  FCNoteEntryCell cell(2, kStaff);
  ASSERT_TRUE(cell.Load());
  ASSERT_EQ(cell.GetCount(), 3);
  FCNoteEntry* first = cell.GetItemAt(0);
  FCNoteEntry* second = cell.GetItemAt(1);
  FCNoteEntry* third = cell.GetItemAt(2);
  EXPECT_EQ(first->GetFrame(), cell.GetFrame(0));
  EXPECT_EQ(first->GetEntryRecord(), &cell.GetFrame(0)->entries[0]);
  EXPECT_EQ(third->GetEntryRecord(), &cell.GetFrame(1)->entries[1]);
  EXPECT_EQ(first->GetPrevious(), nullptr);
  EXPECT_EQ(first->GetNext(), nullptr);  // the last (only) entry of layer 0
  EXPECT_EQ(second->GetPrevious(), nullptr);
  EXPECT_EQ(second->GetNext(), third);
  EXPECT_EQ(third->GetPrevious(), second);
  EXPECT_EQ(third->GetNext(), nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cell.GetItemAt(i)->GetStaff(), kStaff);
    EXPECT_EQ(cell.GetItemAt(i)->GetMeasure(), 2);
    EXPECT_EQ(cell.GetItemAt(i)->GetCount(), 1);  // its note
  }
  EXPECT_EQ(third->GetEntryNumber(), uint32_t{Layer(1)[1].entryNumber});
}

TEST_F(NoteEntryCellTest, AMissingFrameLeavesTheCellEmpty) {
  // A staff without a slot has no frames at all.
  FCNoteEntryCell nowhere(2, 9);
  // The load stops at the first frame it cannot get, so this one asks the host once.
  EXPECT_FALSE(nowhere.Load());
  EXPECT_EQ(nowhere.GetCount(), 0);

  // A host claiming six layers has no frame for the fifth: the four taken are given back.
  Document().score.SetReportedLayers(6);
  FCNoteEntryCell cell(2, kStaff);
  cell.SetLayerSelection(-1);
  EXPECT_FALSE(cell.Load());
  EXPECT_EQ(cell.GetCount(), 0);
  EXPECT_TRUE(LoadedLayers(cell).empty());
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
  // One call for the staff without a slot and five for this cell: four frames and then the missing
  // one. The sixth layer is not asked for any more.
  EXPECT_EQ(Host().CallCount("FX_LoadTGF"), 6u);
}

// The host's layer count can be larger than the cell's table, so each walk over the layers must
// stop at the table's end: here 20 of the 25 layers are asked about. Save and DeleteAllNullEntries
// walk the same table and are run for that reason.
TEST_F(NoteEntryCellTest, MoreLayersThanFrameSlotsStayWithinTheTable) {
  Document().score.SetReportedLayers(25);
  Document().score.SetShownLayers(0x0F);
  FCNoteEntryCell cell(2, kStaff);
  ASSERT_TRUE(cell.Load());
  EXPECT_EQ(LoadedLayers(cell), (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(Host().CallCount("FX_GetShowLayer"), 20u);
  EXPECT_TRUE(cell.Save());
  cell.DeleteAllNullEntries();
  EXPECT_EQ(cell.GetCount(), 10);
}

// Loading again without Save throws edits away: the duration of 7 is gone and the document's 512
// is back. Eight frames were handed out and four returned. Record pointers from the first load
// must not be used afterwards.
TEST_F(NoteEntryCellTest, ASecondLoadGivesTheFirstFramesBackUnsaved) {
  FCNoteEntryCell cell(2, kStaff);
  ASSERT_TRUE(cell.Load());
  cell.GetItemAt(0)->GetEntryRecord()->duration = 7;
  ASSERT_TRUE(cell.Load());
  EXPECT_EQ(Host().FramesOutstanding(), 4u);
  EXPECT_EQ(Host().FramesHandedOut(), 8u);
  EXPECT_EQ(cell.GetItemAt(0)->GetDuration(), 512);
}

TEST_F(NoteEntryCellTest, ClosestPosition) {
  Document().score.SetShownLayers(0x08);  // entries at 0, 512, 1024 and 1536
  FCNoteEntryCell cell(2, kStaff);
  ASSERT_TRUE(cell.Load());
  // 700 lies 188 from the entry at 512 and 324 from the one at 1024.
  EXPECT_EQ(cell.FindClosestPos(700), cell.GetItemAt(1));
  EXPECT_EQ(cell.FindClosestPos(768), cell.GetItemAt(1));  // a tie goes to the earlier one
  // The distance must stay below 20000: 19999 before the first entry still finds it, while exactly
  // 20000 on either side finds nothing.
  EXPECT_EQ(cell.FindClosestPos(-19999), cell.GetItemAt(0));
  EXPECT_EQ(cell.FindClosestPos(-20000), nullptr);
  EXPECT_EQ(cell.FindClosestPos(1536 + 20000), nullptr);

  // Measure 1 holds no entries, so the load succeeds and there is nothing to be near.
  FCNoteEntryCell empty(1, kStaff);
  ASSERT_TRUE(empty.Load());
  EXPECT_EQ(empty.FindClosestPos(0), nullptr);
}

struct RegionItemCase {
  int16_t startMeasure;
  int32_t startPos;
  int16_t endMeasure;
  int32_t endPos;
  std::vector<bool> included;  // the entries at 0, 512, 1024 and 1536
};

// Both ends are inclusive: a region starting at 512 has the entry at 512, one starting at 513 does
// not, and likewise 1024 and 1023 at the end. A position counts only in its own measure, so the
// start at 4000 in measure 1 cuts nothing off in measure 2.
TEST_F(NoteEntryCellTest, RegionItemsAtBothEnds) {
  const RegionItemCase cases[] = {
      {2, 512, 3, kRegionEndOfMeasure, {false, true, true, true}},
      {2, 513, 3, 0, {false, false, true, true}},
      {1, 0, 2, 1024, {true, true, true, false}},
      {1, 0, 2, 1023, {true, true, false, false}},
      {2, 512, 2, 1024, {false, true, true, false}},  // one measure: both ends apply
      {1, 4000, 3, 0, {true, true, true, true}},      // a measure in between
  };
  Document().score.SetShownLayers(0x08);
  FCNoteEntryCell cell(2, kStaff);
  ASSERT_TRUE(cell.Load());
  for (const RegionItemCase& c : cases) {
    EREGION bounds{0, 1, c.startMeasure, c.startPos, 0, 2, c.endMeasure, c.endPos};
    FCMusicRegion region(&bounds);
    for (int i = 0; i < 4; ++i) {
      // The index is the entry's place in the whole cell, not among the entries inside the region.
      // In the first case index 1 gives the entry at 512 although it is the first one included.
      EXPECT_EQ(cell.GetRegionItemAt(i, &region) == cell.GetItemAt(i), c.included[i])
          << c.startPos << "-" << c.endPos << " entry " << i;
    }
    EXPECT_EQ(cell.GetRegionItemAt(4, &region), nullptr);
    EXPECT_EQ(cell.GetRegionItemAt(-1, &region), nullptr);
  }
}

// Two neighbouring null entries and one at the end cover the places where a deletion that shifts
// entries down could skip one or run past the end.
TEST_F(NoteEntryCellTest, NullEntriesAreDeletedFromTheFrames) {
  auto& layer = Layer(3);
  layer[0].duration = 0;
  layer[1].duration = 0;
  layer[3].duration = 0;
  // The number is kept because the survivor changes its place, from slot 2 to slot 0.
  const uint32_t kept = layer[2].entryNumber;
  // Layers 1 and 3 are shown: 2 + 4 entries, of which three are deleted. The survivor follows the
  // two of layer 1, at index 2.
  Document().score.SetShownLayers(0x0A);
  FCNoteEntryCell cell(2, kStaff);
  ASSERT_TRUE(cell.Load());
  cell.DeleteAllNullEntries();
  ASSERT_EQ(cell.GetCount(), 3);
  EXPECT_EQ(cell.GetFrame(3)->entryCount, 1);
  FCNoteEntry* survivor = cell.GetItemAt(2);
  EXPECT_EQ(survivor->GetEntryNumber(), kept);
  // Once the records have moved, the entry object must be bound to the new slot, and its link to
  // the deleted previous entry must be gone.
  EXPECT_EQ(survivor->GetEntryRecord(), &cell.GetFrame(3)->entries[0]);
  EXPECT_EQ(survivor->GetPrevious(), nullptr);
  EXPECT_EQ(cell.GetItemAt(1)->GetNext(), nullptr);
  EXPECT_EQ(Layer(3).size(), 4u);  // nothing reaches the document before Save

  ASSERT_TRUE(cell.Save());
  ASSERT_EQ(Layer(3).size(), 1u);
  EXPECT_EQ(uint32_t{Layer(3)[0].entryNumber}, kept);
  EXPECT_EQ(Layer(1).size(), 2u);
}

// Index 0 is the first entry of layer 1 and index 2 the first of layer 2, so one edit goes into
// each frame. The host is called once per frame held, and the entry objects can still be read
// after the save.
TEST_F(NoteEntryCellTest, SaveWritesEveryFrameAndKeepsTheEntries) {
  Document().score.SetShownLayers(0x06);
  FCNoteEntryCell cell(2, kStaff);
  ASSERT_TRUE(cell.Load());
  cell.GetItemAt(0)->GetEntryRecord()->duration = 100;
  cell.GetItemAt(2)->GetEntryRecord()->duration = 200;
  EXPECT_TRUE(cell.Save());
  EXPECT_EQ(Host().CallCount("FX_SaveTGF"), 2u);
  EXPECT_EQ(Layer(1)[0].duration, 100);
  EXPECT_EQ(Layer(2)[0].duration, 200);
  EXPECT_EQ(cell.GetItemAt(2)->GetDuration(), 200);

  FCNoteEntryCell none(2, kStaff);
  EXPECT_TRUE(none.Save());  // nothing held
}

// The copy replaces what the destination held: five entries of 256 give way to three of 512. The
// copies are new entries, so they must not bring along a number or flags that refer to records
// stored for the originals.
TEST_F(NoteEntryCellTest, CopiedEntriesKeepTheirNewNumbersAndLoseDetailFlags) {
  FCNoteEntryCell source(2, kStaff);
  source.SetLayerSelection(3);  // three entries
  FCNoteEntryCell destination(3, kStaff);
  destination.SetLayerSelection(1);
  for (int i = 0; i < 5; ++i) AddEntry(kStaff, 3, 0, 256, {{}});
  ASSERT_TRUE(source.Load());
  ASSERT_TRUE(destination.Load());
  EXTGF2005a* from = source.GetFrame(2);
  for (int i = 0; i < 3; ++i) {
    // With all bits set in the source, the cleared ones can be read off the result: 0x007A54C0
    // goes from flags and 0x0020 from flags2. All other bits have to survive.
    from->entries[i].flags = 0xFFFFFFFF;
    from->entries[i].flags2 = 0xFFFF;
    from->entries[i].position = 100 * i;
  }

  EXTGF2005a* to = destination.GetFrame(0);
  destination._CopyEntries(from, to);
  ASSERT_EQ(to->entryCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(uint32_t{to->entries[i].entryNumber}, 0u);  // inserted, not yet numbered by the host
    EXPECT_EQ(uint32_t{to->entries[i].flags}, 0xFF85AB3Fu);
    EXPECT_EQ(to->entries[i].flags2, 0xFFDF);
    EXPECT_EQ(int32_t{to->entries[i].position}, 100 * i);
    EXPECT_EQ(to->entries[i].duration, 512);
  }
  // The source is left as it was.
  EXPECT_EQ(from->entryCount, 3);
  EXPECT_EQ(uint32_t{from->entries[0].flags}, 0xFFFFFFFFu);

  // Saved, the copies are new entries of the document.
  std::set<uint32_t> sourceNumbers;
  // The numbers are compared after the save because the host gives them out only then. A number
  // shared with the source would make both entries use the same records.
  for (const EXENTRY& entry : Layer(2)) sourceNumbers.insert(uint32_t{entry.entryNumber});
  destination.Save();
  ASSERT_EQ(Layer(0, 3).size(), 3u);
  for (const EXENTRY& entry : Layer(0, 3)) {
    EXPECT_NE(uint32_t{entry.entryNumber}, 0u);
    EXPECT_EQ(sourceNumbers.count(uint32_t{entry.entryNumber}), 0u);
  }
}

// Emptying the destination first would empty the source too when both are the same frame, so this
// case has to leave the two entries alone.
TEST_F(NoteEntryCellTest, CopyingAFrameOntoItselfKeepsIt) {
  FCNoteEntryCell cell(2, kStaff);
  cell.SetLayerSelection(2);
  ASSERT_TRUE(cell.Load());
  cell._CopyEntries(cell.GetFrame(1), cell.GetFrame(1));
  EXPECT_EQ(cell.GetFrame(1)->entryCount, 2);
}

// The entry objects of one cell, in collection order.
std::vector<FCNoteEntry*> EntriesOf(const FCNoteEntryCell& cell) {
  std::vector<FCNoteEntry*> entries;
  for (int i = 0; i < cell.GetCount(); ++i) entries.push_back(cell.GetItemAt(i));
  return entries;
}

// Each entry bound to its own record of the cell's frames, linked within its frame, and as
// fresh as a new one: no user data, no articulation cache, one note object per note record.
void ExpectBoundAsNew(const FCNoteEntryCell& cell) {
  // Counts on across the frames, as the collection holds them in layer order. The final comparison
  // with the cell's count shows that no surplus entry is left behind the last record.
  int index = 0;
  for (int layer = 0; layer < FCNoteEntryCell::kFrameSlots; ++layer) {
    EXTGF2005a* frame = cell.GetFrame(layer);
    if (frame == nullptr) continue;
    for (int j = 0; j < frame->entryCount; ++j, ++index) {
      FCNoteEntry* entry = cell.GetItemAt(index);
      ASSERT_NE(entry, nullptr) << index;
      EXPECT_EQ(entry->GetEntryRecord(), &frame->entries[j]) << index;
      EXPECT_EQ(entry->GetFrame(), frame) << index;
      // The neighbour in the collection is also the linked one only inside a frame; at a frame's
      // first and last entry the link has to be null.
      EXPECT_EQ(entry->GetPrevious(), j == 0 ? nullptr : cell.GetItemAt(index - 1)) << index;
      EXPECT_EQ(entry->GetNext(), j + 1 == frame->entryCount ? nullptr : cell.GetItemAt(index + 1))
          << index;
      EXPECT_EQ(entry->userData, nullptr) << index;
      EXPECT_EQ(entry->_GetArticulationCache(), nullptr) << index;
      ASSERT_EQ(entry->GetCount(), frame->entries[j].noteCount) << index;
      for (int n = 0; n < entry->GetCount(); ++n) {
        EXPECT_EQ(entry->GetItemAt(n)->GetNoteRecord(), &frame->entries[j].notes[n]) << index;
      }
    }
  }
  EXPECT_EQ(index, cell.GetCount());
}

// What the pool still holds when it ends is destroyed with it: the sanitizer build's leak check
// fails this test otherwise.
TEST_F(NoteEntryCellTest, WithinACommandPoolTheNextCellTakesTheEntriesOverWhole) {
  {
    recycling::CommandPool pool;
    std::vector<FCNoteEntry*> first;
    {
      FCNoteEntryCell cell(2, kStaff);
      cell.SetLayerSelection(-1);
      ASSERT_TRUE(cell.Load());
      first = EntriesOf(cell);
      ASSERT_EQ(first.size(), 10u);
      first[0]->userData = &cell;
      first[1]->_SetArticulationCache(new FCNotePitches);
    }
    std::vector<FCNoteEntry*> fewer;
    {
      FCNoteEntryCell cell(2, kStaff);
      cell.SetLayerSelection(4);  // four entries
      ASSERT_TRUE(cell.Load());
      fewer = EntriesOf(cell);
      EXPECT_EQ(fewer, std::vector<FCNoteEntry*>(first.begin(), first.begin() + 4))
          << "the first cell's entries, in their slots";
      ExpectBoundAsNew(cell);
    }
    {
      FCNoteEntryCell cell(2, kStaff);
      cell.SetLayerSelection(-1);
      ASSERT_TRUE(cell.Load());
      const std::vector<FCNoteEntry*> again = EntriesOf(cell);
      EXPECT_EQ(std::vector<FCNoteEntry*>(again.begin(), again.begin() + 4), fewer)
          << "the four taken over whole, in their slots, and six made";
      ExpectBoundAsNew(cell);
      // An element of another class keeps the cell's elements off the shelf: they are
      // destroyed, and the next cell makes its entries.
      cell.Add(new FCNotePitches);
    }
    FCNoteEntryCell cell(2, kStaff);
    cell.SetLayerSelection(-1);
    ASSERT_TRUE(cell.Load());
    ExpectBoundAsNew(cell);
  }
}

// A cell that takes over the array of the cell before it has the slots that adding its
// entries one by one gives: ten for one to ten entries, twenty for eleven to twenty.
TEST_F(NoteEntryCellTest, ACellTakingOverAnArrayHasTheCapacityOfItsOwnCount) {
  for (int i = 0; i < 4; ++i) AddEntry(kStaff, 3, 0, 512, {{}});
  for (int i = 0; i < 12; ++i) AddEntry(kStaff, 1, 0, 512, {{}});
  struct Step {
    int16_t measure;
    int32_t entries, capacity;
  };
  recycling::CommandPool pool;
  for (const Step& step : {Step{1, 12, 20}, Step{2, 10, 10}, Step{3, 4, 10}, Step{1, 12, 20},
                           Step{3, 4, 10}}) {
    SCOPED_TRACE(step.measure);
    FCNoteEntryCell cell(step.measure, kStaff);
    cell.SetLayerSelection(-1);
    ASSERT_TRUE(cell.Load());
    EXPECT_EQ(cell.GetCount(), step.entries);
    EXPECT_EQ(cell.GetCapacity(), step.capacity);
    for (int index = 0; index < cell.GetCount(); ++index) {
      EXPECT_NE(cell.GetItemAt(index), nullptr);
    }
  }
}

// The cell answers with its own name rather than that of the plain entry collection, and needs no
// load for it.
TEST_F(NoteEntryCellTest, Names) {
  FCNoteEntryCell cell(2, kStaff);
  FCNoteEntries entries;
  EXPECT_STREQ(cell.ClassName(), "FCNoteEntryCell");
  EXPECT_STREQ(entries.ClassName(), "FCNoteEntries");
}

}  // namespace
