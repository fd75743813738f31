// The note entry layer: one layer of a staff over a range of measures as one chain of entries,
// the save that gives inserted entries their numbers, the copy to another staff with its
// tuplets, and the region questions.
#include "framework/entries/noteentrylayer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "boundary/tags.h"
#include "framework/entries/articulations.h"
#include "framework/regions/musicregion.h"
#include "tests/framework/scorefixture.h"

namespace {

using finalehost::EntryKey;
using finalehost::ItemKey;
using scoretests::LoggingHandler;
using tags::kTuplet;
using testsupport::NoteSpec;

// Checks a note entry layer against two independent witnesses: the cells of the score the test
// host keeps, and the host's counts of calls and of frames still held. Each test fills the score
// first and loads afterwards, since the layer works on frame memory and the score changes only on
// Save. The entry pointers taken before an insertion or a save are compared again later, because
// the same entry objects must survive while their records move beneath them.
class NoteEntryLayerTest : public scoretests::ScoreFixture {
 protected:
  void SetUp() override {
    ScoreFixture::SetUp();
    // Two staves and six measures: the failure tests rely on measure 7 and staves 7 and 9 being
    // absent.
    MakeScore(2, 6);
  }

  // `count` entries of 256 units in a measure of staff 1, layer index 0, the i-th with one note
  // at displacement 10 * measure + i.
  void Fill(int16_t measure, int count, int16_t staff = 1) {
    // The displacement identifies an entry wherever it moves: Fill(4, 5) writes 40 to 44, so 43 is
    // always the fourth original entry of measure 4.
    for (int i = 0; i < count; ++i) {
      AddEntry(staff, measure, 0, 256, {NoteSpec{static_cast<int16_t>(10 * measure + i)}});
    }
  }

  // A reference into the live score at layer index 0, so it shows what Save wrote and not what is
  // pending in a loaded frame.
  std::vector<EXENTRY>& Cell(int16_t staff, int16_t measure) {
    return Document().score.Layer(staff, measure, 0);
  }

  // The entries in index order, as raw pointers. Comparing this with Chain shows that indexing and
  // linking agree.
  static std::vector<FCNoteEntry*> Elements(FCNoteEntryLayer& layer) {
    std::vector<FCNoteEntry*> elements;
    for (int i = 0; i < layer.GetCount(); ++i) elements.push_back(layer.GetItemAt(i));
    return elements;
  }

  // The chain from `first` on, as it links forward.
  static std::vector<FCNoteEntry*> Chain(FCNoteEntry* first) {
    // Follows GetNext alone and does not stop at a barline, so it runs to the end of the whole
    // layer.
    std::vector<FCNoteEntry*> chain;
    for (FCNoteEntry* entry = first; entry != nullptr; entry = entry->GetNext()) chain.push_back(entry);
    return chain;
  }
};

TEST_F(NoteEntryLayerTest, LastMeasureMinusOneIsTheDocumentsLastMeasure) {
  // Twelve measure records, beyond the six of the fixture, so that an answer of 12 must come from
  // the records present.
  for (uint16_t item = 1; item <= 12; ++item) {
    PutRecord(tags::kMeasure, ItemKey(item), std::vector<uint8_t>(26, 0));
  }
  // The range is resolved by the constructor: nothing is loaded here, which is why both counts
  // below are 0.
  FCNoteEntryLayer layer(0, 1, 3, -1);
  EXPECT_EQ(layer.GetFirstMeasure(), 3);
  EXPECT_EQ(layer.GetLastMeasure(), 12);
  EXPECT_EQ(layer.GetCount(), 0);
  EXPECT_EQ(layer.GetFrameCount(), 0);
  EXPECT_TRUE(layer.GetShownLayerOnly());
}

TEST_F(NoteEntryLayerTest, ChainRunsAcrossTheMeasuresOfTheRange) {
  // Measures 2 and 6 hold one entry each just outside the range 3 to 5. An error of one at either
  // end would change the count of 5.
  Fill(2, 1);
  Fill(3, 2);
  Fill(4, 1);
  Fill(5, 2);
  Fill(6, 1);
  FCNoteEntryLayer layer(0, 1, 3, 5);
  ASSERT_TRUE(layer.Load());
  ASSERT_EQ(layer.GetFrameCount(), 3);
  const std::vector<FCNoteEntry*> elements = Elements(layer);
  ASSERT_EQ(elements.size(), 5u);

  const std::vector<uint32_t> numbers = {Cell(1, 3)[0].entryNumber, Cell(1, 3)[1].entryNumber,
                                         Cell(1, 4)[0].entryNumber, Cell(1, 5)[0].entryNumber,
                                         Cell(1, 5)[1].entryNumber};
  const int16_t measures[] = {3, 3, 4, 5, 5};
  for (size_t i = 0; i < elements.size(); ++i) {
    EXPECT_EQ(elements[i]->GetEntryNumber(), numbers[i]);
    EXPECT_EQ(elements[i]->GetMeasure(), measures[i]);
    EXPECT_EQ(elements[i]->GetStaff(), 1);
    EXPECT_EQ(elements[i]->GetPrevious(), i == 0 ? nullptr : elements[i - 1]);
  }
  EXPECT_EQ(Chain(elements[0]), elements);  // the last of measure 3 leads into measure 4
  // One frame per measure stays held for as long as the layer has it loaded.
  EXPECT_EQ(Host().FramesOutstanding(), 3u);
}

TEST_F(NoteEntryLayerTest, HiddenLayerLoadsNoFrame) {
  Fill(3, 2);
  // 0x0E is binary 1110: bit 0 is clear, bits 1 to 3 are set.
  Document().score.SetShownLayers(0x0E);  // layer index 0 hidden
  FCNoteEntryLayer layer(0, 1, 3, 4);
  Host().ClearCallCounts();
  ASSERT_TRUE(layer.Load());
  // A hidden layer still gets one slot per measure, so frame indexes keep matching measures, but
  // the slots are null. Code that walks the frames has to expect that.
  EXPECT_EQ(layer.GetFrameCount(), 2);
  EXPECT_EQ(layer.GetFrameAt(0), nullptr);
  EXPECT_EQ(layer.GetFrameAt(1), nullptr);
  EXPECT_EQ(layer.GetCount(), 0);
  EXPECT_EQ(Host().CallCount("FX_LoadTGF"), 0u);
  EXPECT_EQ(layer.CalcFrameDuration(3), 0);

  // The setting takes effect at the next Load, which reuses the same object and now finds the two
  // entries of measure 3.
  layer.SetShownLayerOnly(false);
  ASSERT_TRUE(layer.Load());
  EXPECT_EQ(layer.GetCount(), 2);
}

TEST_F(NoteEntryLayerTest, FailedLoadHoldsNothing) {
  Fill(5, 2);
  struct Case {
    int16_t first;
    int16_t last;
  };
  // In the first case measures 5 and 6 exist and only 7 fails, so whatever was loaded by then has
  // to be released again. The outstanding count of 0 checks this.
  const Case cases[] = {{5, 7}, {4, 3}, {0, 2}};  // measure 7 and 0 do not exist; reversed range
  for (const Case& c : cases) {
    FCNoteEntryLayer layer(0, 1, c.first, c.last);
    EXPECT_FALSE(layer.Load());
    EXPECT_EQ(layer.GetCount(), 0);
    EXPECT_EQ(layer.GetFrameCount(), 0);
    EXPECT_EQ(Host().FramesOutstanding(), 0u);
  }
}

TEST_F(NoteEntryLayerTest, CalcFrameDurationOnlyWithinTheRange) {
  Fill(3, 1);
  Fill(4, 3);
  FCNoteEntryLayer layer(0, 1, 3, 4);
  ASSERT_TRUE(layer.Load());
  // Only the frame's record changes, the score keeps 256. The sum of 1536 for measure 4 therefore
  // proves that the duration is taken from the loaded frame.
  layer.GetItemAt(1)->GetEntryRecord()->duration = 1024;  // frame memory, as the host sums it
  struct Case {
    int measure;
    int expected;
  };
  // Measures 2 and 5 exist in the score but lie outside the layer, so they give 0 and not an
  // error.
  const Case cases[] = {{2, 0}, {3, 256}, {4, 1024 + 2 * 256}, {5, 0}};
  for (const Case& c : cases) EXPECT_EQ(layer.CalcFrameDuration(c.measure), c.expected);
}

TEST_F(NoteEntryLayerTest, InsertInTheMiddleOfAMeasureAndTheSaveThatNumbersTheNewEntries) {
  Fill(3, 1);
  Fill(4, 5);
  Fill(5, 1);
  FCNoteEntryLayer layer(0, 1, 3, 5);
  ASSERT_TRUE(layer.Load());
  // Element 0 is in measure 3, elements 1 to 5 in measure 4 and element 6 in measure 5.
  const std::vector<FCNoteEntry*> before = Elements(layer);
  FCNoteEntry* anchor = before[3];  // the third entry of measure 4

  // A count of 0 and an anchor from another layer are both refused with null, and the count of 7
  // below shows that neither attempt changed the chain.
  EXPECT_EQ(layer.InsertEntriesAfter(anchor, 0), nullptr);
  FCNoteEntryLayer other(0, 2, 3, 3);
  // Loaded once while the cell is empty and again after it is filled. The second load must give
  // back the first frame, or the outstanding count at the end would exceed 4.
  ASSERT_TRUE(other.Load());
  Fill(3, 1, 2);
  ASSERT_TRUE(other.Load());
  EXPECT_EQ(layer.InsertEntriesAfter(other.GetItemAt(0), 1), nullptr);
  EXPECT_EQ(layer.GetCount(), 7);

  FCNoteEntry* first = layer.InsertEntriesAfter(anchor, 2);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(layer.GetCount(), 9);
  EXPECT_EQ(layer.GetItemAt(4), first);
  FCNoteEntry* second = layer.GetItemAt(5);
  const std::vector<FCNoteEntry*> measure4 = {before[1], before[2], anchor, first,
                                              second,    before[4], before[5]};
  std::vector<FCNoteEntry*> chain = Chain(before[1]);
  // The chain runs on into measure 5, so it is cut to the seven entries of measure 4. A chain that
  // was too short would be padded with null and fail the comparison.
  chain.resize(measure4.size());
  EXPECT_EQ(chain, measure4);
  EXPECT_EQ(before[5]->GetNext(), before[6]);  // on into measure 5
  EXPECT_EQ(before[4]->GetPrevious(), second);
  EXPECT_EQ(first->GetPrevious(), anchor);

  // Every entry of the frame refers to its record's place in the moved entry array.
  EXTGF2005a* frame = layer.GetFrameAt(1);
  ASSERT_EQ(int16_t{frame->entryCount}, 7);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(measure4[static_cast<size_t>(k)]->GetEntryRecord(), &frame->entries[k]);
    EXPECT_EQ(measure4[static_cast<size_t>(k)]->GetFrame(), frame);
  }
  // It was at index 3 of the frame; the two entries inserted before it move it to 5. Its note must
  // move along, so the displacement is still 43.
  EXPECT_EQ(before[4]->_CalcTGFIndex(), 5);
  EXPECT_EQ(before[4]->GetItemAt(0)->GetDisplacement(), 43);
  // Number 0 marks an entry the host has not numbered yet, and Save uses it to find the frames to
  // reload.
  EXPECT_EQ(first->GetEntryNumber(), 0u);
  EXPECT_EQ(first->GetCount(), 0);

  first->GetEntryRecord()->duration = 128;
  second->GetEntryRecord()->duration = 128;
  Host().ClearCallCounts();
  // All three frames are saved, but only measure 4 is loaded again, because the new numbers have
  // to be read back from the host.
  ASSERT_TRUE(layer.Save());
  EXPECT_EQ(Host().CallCount("FX_SaveTGF"), 3u);
  EXPECT_EQ(Host().CallCount("FX_LoadTGF"), 1u);  // only the frame that held new entries

  // The frame has to be fetched again after Save: the pointer taken before it belongs to the frame
  // that was replaced.
  EXTGF2005a* reloaded = layer.GetFrameAt(1);
  ASSERT_NE(reloaded, nullptr);
  const std::vector<EXENTRY>& saved = Cell(1, 4);
  ASSERT_EQ(saved.size(), 7u);
  for (int k = 0; k < 7; ++k) {
    FCNoteEntry* entry = measure4[static_cast<size_t>(k)];
    EXPECT_EQ(entry->GetFrame(), reloaded);
    EXPECT_EQ(entry->GetEntryRecord(), &reloaded->entries[k]);
    // The numbers are compared with the score itself, so the entries must have been bound to the
    // reloaded records in the right order.
    EXPECT_EQ(entry->GetEntryNumber(), uint32_t{saved[static_cast<size_t>(k)].entryNumber});
    EXPECT_NE(entry->GetEntryNumber(), 0u);
  }
  EXPECT_NE(first->GetEntryNumber(), second->GetEntryNumber());
  EXPECT_EQ(before[4]->GetItemAt(0)->GetDisplacement(), 43);
  EXPECT_EQ(anchor->GetItemAt(0)->GetDisplacement(), 42);
  EXPECT_EQ(Chain(before[0]).size(), 9u);
  EXPECT_EQ(Host().FramesOutstanding(), 4u);  // the layer's three and the other layer's one
}

TEST_F(NoteEntryLayerTest, SaveKeepsTheOldFrameWhenTheHostHasNoFreshCopy) {
  Fill(4, 2);
  FCNoteEntryLayer layer(0, 1, 4, 4);
  ASSERT_TRUE(layer.Load());
  FCNoteEntry* added = layer.InsertEntriesAfter(layer.GetItemAt(0), 1);
  ASSERT_NE(added, nullptr);
  EXTGF2005a* frame = layer.GetFrameAt(0);
  // Without this list the load after the save fails, while the save itself still succeeds.
  Document().score.InstrumentList(finalehost::kGlobalInstrumentList).clear();  // no slot 1 now

  // The result reports the saving, not the reload. The entries stay bound to the old frame, which
  // must not be released.
  EXPECT_TRUE(layer.Save());
  EXPECT_EQ(layer.GetFrameAt(0), frame);
  EXPECT_EQ(added->GetFrame(), frame);
  EXPECT_EQ(added->GetEntryRecord(), &frame->entries[1]);
  // The original second entry, displacement 41, has moved from index 1 to index 2 and still reads
  // its own note.
  EXPECT_EQ(layer.GetItemAt(2)->GetItemAt(0)->GetDisplacement(), 41);
  EXPECT_EQ(Host().FramesOutstanding(), 1u);
}

TEST_F(NoteEntryLayerTest, CopyToAnotherStaffWithItsTuplets) {
  Fill(3, 3);
  Fill(4, 1);
  Fill(3, 2, 2);  // replaced by the copy
  EXENTRY& triplet = Cell(1, 3)[0];
  triplet.flags |= kEntryTuplet;
  EDTTuplet2005 tuplets[2] = {};
  tuplets[0].setting1 = 3;
  tuplets[0].setting2 = 2;
  tuplets[1].setting1 = 5;
  tuplets[1].setting2 = 4;
  // A tuplet is stored under its entry's number and a running index, here 0 and 1, so it can be
  // copied only once the target entry has a number.
  PutRecord(tags::kTuplet, EntryKey(triplet.entryNumber, 0), tuplets[0]);
  PutRecord(tags::kTuplet, EntryKey(triplet.entryNumber, 1), tuplets[1]);
  // Copied by value, so the comparison below does not depend on the score staying unchanged.
  const std::vector<EXENTRY> source = Cell(1, 3);

  FCNoteEntryLayer layer(0, 1, 3, 4);
  ASSERT_TRUE(layer.Load());
  // The arguments are layer index 1, staff 2 and first measure 3. The clone keeps the length of
  // the source range and so covers measures 3 to 4.
  std::unique_ptr<FCNoteEntryLayer> copy(layer.CreateCloneEntries(1, 2, 3));
  ASSERT_EQ(copy->GetCount(), 4);
  EXPECT_EQ(copy->GetStaff(), 2);
  EXPECT_EQ(copy->GetLayer(), 1);
  EXPECT_EQ(copy->GetFirstMeasure(), 3);
  EXPECT_EQ(copy->GetLastMeasure(), 4);
  // The clone starts without the tuplet flag and without a number, since no tuplet is stored for
  // it yet.
  EXPECT_EQ(copy->GetItemAt(0)->GetFlags() & kEntryTuplet, 0u);
  EXPECT_EQ(copy->GetItemAt(0)->GetEntryNumber(), 0u);

  // The order matters: the first save gives the entries their numbers, CloneTuplets stores records
  // under those numbers and sets the flags in the frame, and the second save carries the flags
  // into the score.
  ASSERT_TRUE(copy->Save());
  ASSERT_TRUE(copy->CloneTuplets(&layer));
  ASSERT_TRUE(copy->Save());

  const std::vector<EXENTRY>& copied = Document().score.Layer(2, 3, 1);
  ASSERT_EQ(copied.size(), 3u);
  EXPECT_EQ(Cell(2, 3).size(), 2u);  // layer index 0 of staff 2 is left alone
  EXPECT_EQ(Document().score.Layer(2, 4, 1).size(), 1u);
  for (size_t i = 0; i < copied.size(); ++i) {
    const EXENTRY entry = copied[i];  // a copy: the packed fields are not bound by reference
    const EXENTRY original = source[i];
    EXPECT_NE(uint32_t{entry.entryNumber}, 0u);
    EXPECT_NE(uint32_t{entry.entryNumber}, uint32_t{original.entryNumber});
    EXPECT_EQ(int16_t{entry.notes[0].displacement}, int16_t{original.notes[0].displacement});
    EXPECT_EQ(entry.flags & kEntryTuplet, i == 0 ? kEntryTuplet : 0u);
  }
  for (int16_t n = 0; n < 2; ++n) {
    const auto* stored = FindRecord(tags::kTuplet, EntryKey(copied[0].entryNumber, n));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->size(), sizeof(EDTTuplet2005));
    EXPECT_EQ(std::memcmp(stored->data(), &tuplets[n], sizeof(EDTTuplet2005)), 0);
  }
  // Just two tuplets were copied, and only to the first entry; the source keeps its own.
  EXPECT_EQ(FindRecord(tags::kTuplet, EntryKey(copied[0].entryNumber, 2)), nullptr);
  EXPECT_EQ(FindRecord(tags::kTuplet, EntryKey(copied[1].entryNumber, 0)), nullptr);
  EXPECT_NE(FindRecord(tags::kTuplet, EntryKey(triplet.entryNumber, 1)), nullptr);

  // The clone's frames are given back first, and the repeated load must replace the layer's two
  // frames instead of adding to them.
  copy.reset();
  layer.Load();
  EXPECT_EQ(Host().FramesOutstanding(), 2u);
}

TEST_F(NoteEntryLayerTest, CloneTupletsRefusesLayersOfDifferentSizes) {
  Fill(3, 4);
  Fill(4, 5);
  Cell(1, 3)[0].flags |= kEntryTuplet;
  // The source has a real tuplet, so the refusal, and not a lack of anything to copy, explains why
  // no record is saved.
  PutRecord(tags::kTuplet, EntryKey(Cell(1, 3)[0].entryNumber, 0), EDTTuplet2005{});
  FCNoteEntryLayer four(0, 1, 3, 3);
  FCNoteEntryLayer five(0, 1, 4, 4);
  ASSERT_TRUE(four.Load());
  ASSERT_TRUE(five.Load());
  // Cleared after the loads, so that the count covers CloneTuplets alone.
  Host().ClearCallCounts();
  EXPECT_FALSE(five.CloneTuplets(&four));
  EXPECT_EQ(Host().CallCount("FX_SaveEData"), 0u);
}

// The tuplet flag of a target entry tells what CloneTuplets stored: an entry whose source
// carries the flag but no tuplet loses the flag it had.
TEST_F(NoteEntryLayerTest, CloneTupletsClearsTheFlagWhenNothingWasStored) {
  Fill(3, 2);
  Fill(3, 2, 2);
  Cell(1, 3)[0].flags |= kEntryTuplet;  // flagged, but without a tuplet record
  Cell(2, 3)[0].flags |= kEntryTuplet;
  Cell(2, 3)[1].flags |= kEntryTuplet;  // its source has no flag: left as it is
  FCNoteEntryLayer source(0, 1, 3, 3);
  FCNoteEntryLayer target(0, 2, 3, 3);
  ASSERT_TRUE(source.Load());
  ASSERT_TRUE(target.Load());
  Host().ClearCallCounts();
  ASSERT_TRUE(target.CloneTuplets(&source));
  EXPECT_EQ(Host().CallCount("FX_SaveEData"), 0u);
  EXPECT_EQ(target.GetItemAt(0)->GetFlags() & kEntryTuplet, 0u);
  EXPECT_EQ(target.GetItemAt(1)->GetFlags() & kEntryTuplet, kEntryTuplet);
  // CloneTuplets changes the flag in the frame only; this save brings the change into the score.
  ASSERT_TRUE(target.Save());
  EXPECT_EQ(Cell(2, 3)[0].flags & kEntryTuplet, 0u);
}

// An entry moved onto another record (the host moved its frame's entry array, or the frame was
// reloaded after a save) is the same entry: its record, frame and notes change; its links,
// user data and articulation cache stay.
TEST_F(NoteEntryLayerTest, MovedEntriesKeepTheirArticulationCache) {
  Fill(4, 3);
  FCNoteEntryLayer layer(0, 1, 4, 4);
  ASSERT_TRUE(layer.Load());
  FCNoteEntry* first = layer.GetItemAt(0);
  FCNoteEntry* last = layer.GetItemAt(2);
  // Two separate caches, so that one handed to the wrong entry would be noticed as well as one
  // that was lost.
  auto* firstCache = new FCArticulations;
  auto* lastCache = new FCArticulations;
  first->_SetArticulationCache(firstCache);
  last->_SetArticulationCache(lastCache);
  int marker = 0;
  last->userData = &marker;
  // Taken before the insertion. The new entry goes between first and middle, so the entry before
  // last stays the same although last moves from index 2 to 3.
  FCNoteEntry* middle = layer.GetItemAt(1);

  FCNoteEntry* added = layer.InsertEntriesAfter(first, 1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(last->GetEntryRecord(), &layer.GetFrameAt(0)->entries[3]);
  EXPECT_EQ(first->_GetArticulationCache(), firstCache);
  EXPECT_EQ(last->_GetArticulationCache(), lastCache);
  EXPECT_EQ(last->userData, &marker);
  EXPECT_EQ(last->GetPrevious(), middle);

  added->GetEntryRecord()->duration = 128;
  ASSERT_TRUE(layer.Save());  // the frame held a new entry: it is reloaded, every entry moves
  EXTGF2005a* reloaded = layer.GetFrameAt(0);
  EXPECT_EQ(last->GetFrame(), reloaded);
  EXPECT_EQ(last->GetEntryRecord(), &reloaded->entries[3]);
  EXPECT_EQ(last->GetItemAt(0)->GetDisplacement(), 42);
  EXPECT_EQ(first->_GetArticulationCache(), firstCache);
  EXPECT_EQ(last->_GetArticulationCache(), lastCache);
  EXPECT_EQ(last->userData, &marker);
  EXPECT_EQ(last->GetPrevious(), middle);
}

TEST_F(NoteEntryLayerTest, FailedCopyLeavesNoHalfCopiedLayer) {
  Fill(3, 2);
  struct Case {
    int16_t fromStaff;
    int16_t toStaff;
    int16_t toMeasure;
  };
  // Each copy spans three measures, as the source range is 3 to 5; starting at measure 5 it would
  // need 5, 6 and 7.
  const Case cases[] = {
      {1, 9, 3},  // no destination staff
      {1, 2, 5},  // measure 6 of the destination range is the last; 7 does not exist
      {7, 2, 3},  // no source staff
  };
  for (const Case& c : cases) {
    FCNoteEntryLayer layer(0, c.fromStaff, 3, 5);
    layer.SetShownLayerOnly(false);
    EXPECT_FALSE(layer._LoadRedir(0, c.toStaff, c.toMeasure));
    EXPECT_EQ(layer.GetCount(), 0);
    EXPECT_EQ(layer.GetFrameCount(), 0);
    // A failed copy leaves the layer on its source staff, not on the one it was meant for.
    EXPECT_EQ(layer.GetStaff(), c.fromStaff);
    EXPECT_EQ(Host().FramesOutstanding(), 0u);
  }
  EXPECT_EQ(Cell(2, 3).size(), 0u);
}

TEST_F(NoteEntryLayerTest, RegionQuestionsSeeOnlyTheIncludedEntries) {
  Fill(3, 2);
  Fill(4, 4);
  Fill(5, 2);
  // Entries last 256 units, so position 256 in measure 4 is its second entry and position 0 in
  // measure 5 is its first.
  Select(1, 4, 1, 5, 256, 0);  // measure 4 from its second entry to the first of measure 5
  FCMusicRegion region(&Document().selection);
  FCNoteEntryLayer layer(0, 1, 3, 5);
  ASSERT_TRUE(layer.Load());
  const std::vector<FCNoteEntry*> all = Elements(layer);
  // Elements 0 and 1 are in measure 3, 2 to 5 in measure 4, 6 and 7 in measure 5; the region
  // covers 3 to 6.
  const std::vector<FCNoteEntry*> included = {all[3], all[4], all[5], all[6]};

  EXPECT_EQ(layer.CalcRegionCount(&region), 4);
  // The index counts within the region: 0 is element 3 of the layer, and 4 is past the end and
  // gives null.
  for (int n = 0; n < 4; ++n) EXPECT_EQ(layer.GetRegionItemAt(n, &region), included[static_cast<size_t>(n)]);
  EXPECT_EQ(layer.GetRegionItemAt(4, &region), nullptr);

  LoggingHandler handler;
  // The handler stops at its third entry. It has then seen three, but the result is 2.
  handler.stopAt = 3;
  EXPECT_EQ(layer.ForEachInRegion(&handler, &region), 2);
  EXPECT_EQ(handler.seen, (std::vector<__FCBase*>{all[3], all[4], all[5]}));

  // The clones are new entry objects on the same records, so they depend on the layer's frames
  // staying loaded. Their links are closed within the region: the first has no previous entry,
  // although element 2 precedes it in the layer.
  std::unique_ptr<FCNoteEntries> clones(layer.CreateRegionEntries(&region));
  ASSERT_EQ(clones->GetCount(), 4);
  for (int n = 0; n < 4; ++n) {
    FCNoteEntry* clone = clones->GetItemAt(n);
    EXPECT_NE(clone, included[static_cast<size_t>(n)]);
    EXPECT_EQ(clone->GetEntryRecord(), included[static_cast<size_t>(n)]->GetEntryRecord());
    EXPECT_EQ(clone->GetPrevious(), n == 0 ? nullptr : clones->GetItemAt(n - 1));
    EXPECT_EQ(clone->GetNext(), n == 3 ? nullptr : clones->GetItemAt(n + 1));
  }
}

}  // namespace
