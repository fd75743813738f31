// The region browsers: the cell order of a walk, where it stops, and what each browser hands
// over from a cell.
#include "framework/entries/regionbrowsers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/cell.h"
#include "framework/data/iteratorhandler.h"
#include "framework/entries/noteentry.h"
#include "framework/entries/tuplet.h"
#include "framework/regions/musicregion.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::EntryKey;
using tags::kTuplet;

// Notes the cells it is handed and answers true.
class CellRecorder : public __FCBrowserRegionBase {
 public:
  __FCBase* FindFirst(FCIteratorHandler*) override { return nullptr; }
  bool RegionIterateCellHandler(FCCell* cell, FCIteratorHandler*, FCMusicRegion*) override {
    cells.emplace_back(cell->GetMeasure(), cell->GetStaff());
    return true;
  }
  std::vector<std::pair<int32_t, int32_t>> cells;  // measure, staff
};

// Notes what it is handed (for tuplets: entry number and incidence) and answers as told.
class Collector : public FCIteratorHandler {
 public:
  explicit Collector(int stopAt = -1) : stopAt_(stopAt) {}
  bool Iterate(__FCBase* item) override {
    items.push_back(item);
    if (auto* tuplet = dynamic_cast<FCTuplet*>(item)) {
      const recordkey::RecordKey& key = tuplet->GetDataKey();
      tuplets.emplace_back(recordkey::EntryNumber(key), recordkey::Incidence(key, 2));
    }
    if (auto* entry = dynamic_cast<FCNoteEntry*>(item)) entries.push_back(entry->GetEntryNumber());
    return static_cast<int>(items.size()) != stopAt_;
  }
  // The objects handed over (valid only during their call), and what they were.
  std::vector<__FCBase*> items;
  std::vector<std::pair<uint32_t, int16_t>> tuplets;
  std::vector<uint32_t> entries;

 private:
  int stopAt_;
};

class RegionBrowsers : public testsupport::HostFixture {
 protected:
  FCMusicRegion Region(int16_t startSlot, int16_t startMeasure, int16_t endSlot,
                       int16_t endMeasure, int32_t startPos = 0) {
    EREGION record{0, startSlot, startMeasure, startPos, 0, endSlot, endMeasure,
                   kRegionEndOfMeasure};
    return FCMusicRegion(&record);
  }
  uint32_t TupletEntry(int16_t staff, int16_t measure, int tuplets, int16_t duration = 1024) {
    const uint32_t number = AddEntry(staff, measure, 0, duration, {{0, 0, 1}});
    AddEntryFlags(number, kEntryTuplet);
    for (int i = 0; i < tuplets; ++i) {
      PutRecord(tags::kTuplet, EntryKey(number, static_cast<int16_t>(i)),
                std::vector<uint8_t>(30, static_cast<uint8_t>(i)));
    }
    return number;
  }
};

TEST_F(RegionBrowsers, WalkMeasureByMeasureThenStaffByStaff) {
  MakeScore(3, 3);
  CellRecorder browser;
  FCMusicRegion region = Region(1, 1, 2, 2);
  Collector handler;
  EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 4);
  EXPECT_EQ(browser.cells, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));

  browser.cells.clear();
  EXPECT_EQ(browser.ForEach(&handler), 9) << "the whole document";
}

// Neither entry browser offers a search: FindFirst answers null without looking at the
// document or asking the handler, even where there is something a search would find.
TEST_F(RegionBrowsers, FindFirstOfTheEntryBrowsersAsksNothing) {
  MakeScore(1, 1);
  TupletEntry(1, 1, 2);
  class Accepting : public Collector {
   public:
    bool Match(__FCBase* item) override {
      items.push_back(item);
      return true;
    }
  };
  Accepting handler;
  Host().ClearCallCounts();
  FCBrowserTuplets tuplets;
  EXPECT_EQ(tuplets.FindFirst(&handler), nullptr);
  FCBrowserNoteEntries entries(-1);
  EXPECT_EQ(entries.FindFirst(&handler), nullptr);
  EXPECT_TRUE(handler.items.empty());
  EXPECT_EQ(Host().FramesHandedOut(), 0u);
  EXPECT_EQ(Host().CallCount("FX_LoadEData"), 0u);
}

// The walk goes slot by slot, each slot as the staff the host places there, whatever order
// the staff numbers are in; one FX_SlotToInst call a slot.
TEST_F(RegionBrowsers, TheWalkVisitsTheSelectedSlotsAsTheStavesAtThem) {
  MakeScore(3, 2, 4096, 5);
  Document().score.InstrumentList(finalehost::kGlobalInstrumentList) = {7, 5, 6};
  CellRecorder browser;
  Collector handler;
  FCMusicRegion firstTwo = Region(1, 1, 2, 2);  // staves 7 and 5, never staff 6
  Host().ClearCallCounts();
  EXPECT_EQ(browser.ForEachInRegion(&handler, &firstTwo), 4);
  EXPECT_EQ(browser.cells,
            (std::vector<std::pair<int32_t, int32_t>>{{1, 7}, {1, 5}, {2, 7}, {2, 5}}));
  EXPECT_EQ(Host().CallCount("FX_SlotToInst"), 4u);

  browser.cells.clear();
  FCMusicRegion reversed = Region(3, 1, 2, 2);
  EXPECT_EQ(browser.ForEachInRegion(&handler, &reversed), 0);
  EXPECT_TRUE(browser.cells.empty());

  // The empty region is walked too, as measure 0 of the staff the host answers for slot 0.
  FCMusicRegion empty(nullptr);
  EXPECT_EQ(browser.ForEachInRegion(&handler, &empty), 1);
  EXPECT_EQ(browser.cells, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
}

TEST_F(RegionBrowsers, TupletsAreHandedOverEntryByEntryAndIncidenceByIncidence) {
  MakeScore(2, 2);
  const uint32_t three = TupletEntry(1, 1, 3);
  AddEntryFlags(AddEntry(1, 1, 0, 1024, {{0, 0, 1}}), kEntryTuplet);  // flag, but no tuplet record
  AddEntry(1, 1, 0, 1024, {{0, 0, 1}});  // no tuplet flag
  const uint32_t second = TupletEntry(2, 2, 1);
  FCBrowserTuplets browser;
  Collector handler;
  FCMusicRegion region = Region(1, 1, 2, 2);
  EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 4);
  EXPECT_EQ(handler.tuplets, (std::vector<std::pair<uint32_t, int16_t>>{
                                 {three, 0}, {three, 1}, {three, 2}, {second, 0}}));
  EXPECT_EQ(handler.items[0], handler.items[2]) << "one object carries every tuplet of a cell";
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
  EXPECT_EQ(Host().CallCount("FX_SaveTGF"), 0u) << "frames are given back unsaved";
}

// The tuplet browser looks at the layers the host shows (layer selection 0, not every layer),
// and only at entries that carry the tuplet flag, whatever records the document holds.
TEST_F(RegionBrowsers, TupletsComeFromTheShownLayersAndFlaggedEntriesOnly) {
  MakeScore(1, 1);
  Document().score.SetShownLayers(0x05);  // layer indexes 0 and 2 shown, 1 and 3 hidden
  auto entryWithTuplet = [&](int layerIndex, bool flagged) {
    const uint32_t number = AddEntry(1, 1, layerIndex, 1024, {{0, 0, 1}});
    if (flagged) AddEntryFlags(number, kEntryTuplet);
    PutRecord(tags::kTuplet, EntryKey(number, 0), std::vector<uint8_t>(30, 0));
    return number;
  };
  const uint32_t shown = entryWithTuplet(0, true);
  entryWithTuplet(0, false);  // a tuplet record, but no flag
  entryWithTuplet(1, true);   // a hidden layer
  const uint32_t thirdLayer = entryWithTuplet(2, true);
  FCBrowserTuplets browser;
  Collector handler;
  FCMusicRegion region = Region(1, 1, 1, 1);
  EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 1);
  EXPECT_EQ(handler.tuplets,
            (std::vector<std::pair<uint32_t, int16_t>>{{shown, 0}, {thirdLayer, 0}}));
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
}

// The entries of a cell, for each layer selection of the note-entry browser.
TEST_F(RegionBrowsers, NoteEntriesComeFromTheBrowsersLayerSelection) {
  MakeScore(1, 1);
  Document().score.SetShownLayers(0x0D);  // layer index 1 hidden
  std::vector<uint32_t> byLayer;
  for (int layerIndex = 0; layerIndex < 3; ++layerIndex) {
    byLayer.push_back(AddEntry(1, 1, layerIndex, 1024, {{0, 0, 1}}));
  }
  struct Case {
    int32_t layerSelection;
    std::vector<int> layers;  // layer indexes whose entries are handed over
  };
  const Case cases[] = {{0, {0, 2}}, {-1, {0, 1, 2}}, {1, {0}}, {2, {1}}, {3, {2}}, {4, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layerSelection);
    FCBrowserNoteEntries browser(c.layerSelection);
    Collector handler;
    FCMusicRegion region = Region(1, 1, 1, 1);
    EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 1);
    std::vector<uint32_t> expected;
    for (int layer : c.layers) expected.push_back(byLayer[static_cast<size_t>(layer)]);
    EXPECT_EQ(handler.entries, expected);
  }
}

// The notes a handler marks deleted leave the entry record right after its Iterate: the
// saved cell holds the entry packed, and so does the handler's next look at the record.
TEST_F(RegionBrowsers, NoteEntriesArePackedAfterEachIterate) {
  MakeScore(1, 1);
  AddEntry(1, 1, 0, 1024, {{3, 0, 1}, {5, 0, 2}, {7, 0, 3}});
  AddEntry(1, 1, 0, 1024, {{4, 0, 1}, {6, 0, 2}});
  class DeletingFirstNote : public Collector {
   public:
    DeletingFirstNote() { SetSaveAfterIterate(true); }
    bool Iterate(__FCBase* item) override {
      auto* entry = static_cast<FCNoteEntry*>(item);
      if (previous != nullptr) previousNotes = previous->noteCount;
      entry->GetItemAt(0)->_SetDeleted(true);
      previous = entry->GetEntryRecord();
      return Collector::Iterate(item);
    }
    EXENTRY* previous = nullptr;
    int previousNotes = -1;
  };
  DeletingFirstNote handler;
  FCBrowserNoteEntries browser;
  FCMusicRegion region = Region(1, 1, 1, 1);
  browser.ForEachInRegion(&handler, &region);
  EXPECT_EQ(handler.previousNotes, 2) << "packed before the next entry was offered";
  const auto& layer = *Document().score.FindLayer(1, 1, 0);
  ASSERT_EQ(layer.size(), 2u);
  ASSERT_EQ(+layer[0].noteCount, 2);
  EXPECT_EQ(+layer[0].notes[0].displacement, 5);
  EXPECT_EQ(+layer[0].notes[1].displacement, 7);
  ASSERT_EQ(+layer[1].noteCount, 1);
  EXPECT_EQ(+layer[1].notes[0].displacement, 6);
}

TEST_F(RegionBrowsers, AHandlerThatStopsAtTheFirstTupletEndsTheWalk) {
  MakeScore(2, 2);
  TupletEntry(1, 1, 2);
  TupletEntry(2, 2, 1);
  FCBrowserTuplets browser;
  Collector handler(1);
  FCMusicRegion region = Region(1, 1, 2, 2);
  const uint64_t framesBefore = Host().FramesHandedOut();
  EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 0);
  EXPECT_EQ(handler.items.size(), 1u);
  EXPECT_EQ(Host().FramesHandedOut() - framesBefore, 4u) << "only the first cell's layers";
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
}

TEST_F(RegionBrowsers, TupletsBeforeTheStartPositionAreNotHandedOver) {
  MakeScore(1, 2);
  TupletEntry(1, 1, 1);                         // at 0
  const uint32_t later = TupletEntry(1, 1, 1);  // at 1024
  FCBrowserTuplets browser;
  Collector handler;
  FCMusicRegion region = Region(1, 1, 1, 1, 512);
  browser.ForEachInRegion(&handler, &region);
  EXPECT_EQ(handler.tuplets, (std::vector<std::pair<uint32_t, int16_t>>{{later, 0}}));
}

class SavingCollector : public Collector {
 public:
  SavingCollector(int stopAt, bool save) : Collector(stopAt) { SetSaveAfterIterate(save); }
  bool Iterate(__FCBase* item) override {
    static_cast<FCNoteEntry*>(item)->GetEntryRecord()->duration = 0;  // each becomes a null entry
    return Collector::Iterate(item);
  }
};

TEST_F(RegionBrowsers, NoteEntriesAreWrittenBackOnlyWhenTheHandlerAsks) {
  struct Case {
    bool save;
    bool deleteNull;
    size_t entriesLeft;  // of the three in the cell
    int16_t firstDuration;
  };
  const Case cases[] = {
      {false, false, 3, 1024},  // changes dropped with the cell
      {true, false, 3, 0},      // saved, the null entries kept
      {true, true, 1, 1024},    // saved without the two nulled before the stop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save * 2 + c.deleteNull);
    Host().Reset();
    MakeScore(1, 1);
    for (int i = 0; i < 3; ++i) AddEntry(1, 1, 0, 1024, {{0, 0, 1}});
    FCBrowserNoteEntries browser(0, c.deleteNull);
    SavingCollector handler(2, c.save);  // stops at the second entry
    FCMusicRegion region = Region(1, 1, 1, 1);
    EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 0);
    EXPECT_EQ(handler.items.size(), 2u);
    const auto& layer = *Document().score.FindLayer(1, 1, 0);
    EXPECT_EQ(layer.size(), c.entriesLeft);
    EXPECT_EQ(+layer[0].duration, c.firstDuration);
    EXPECT_EQ(Host().FramesOutstanding(), 0u);
  }
  FCBrowserNoteEntries browser;
  Collector handler;
  EXPECT_EQ(browser.FindFirst(&handler), nullptr);
  EXPECT_TRUE(handler.items.empty());
}

}  // namespace
