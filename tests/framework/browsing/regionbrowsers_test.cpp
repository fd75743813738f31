// The region browsers: the cell order of a walk, where it stops, and what each browser hands
// over from a cell.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/data/cell.h"
#include "framework/data/iteratorhandler.h"
#include "framework/entries/noteentry.h"
#include "framework/entries/regionbrowsers.h"
#include "framework/entries/tuplet.h"
#include "framework/regions/musicregion.h"
#include "host/document/tags.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::EntryKey;
using finalehost::kTagTuplet;

// Notes the cells it is handed and answers true.
class CellRecorder : public __FCBrowserRegionBase {
 public:
  // The region walks do not go through this override, so a null answer is enough to make the class
  // concrete.
  __FCBase* FindFirst(FCIteratorHandler*) override { return nullptr; }
  // Each call answers true, so the walk never stops early and its return value equals the number
  // of cells noted. The handler passed in is ignored.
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
  // The key is read during the call and not afterwards, because one tuplet object may be handed
  // over again holding the next record. Items that are not tuplets are only added to items.
  bool Iterate(__FCBase* item) override {
    items.push_back(item);
    if (auto* tuplet = dynamic_cast<FCTuplet*>(item)) {
      // The key holds the entry number in bytes 0 to 3 and the incidence in bytes 4 and 5, both
      // low byte first: 05 00 00 00 02 00 is entry 5, incidence 2.
      const uint8_t* key = tuplet->GetDataKey();
      tuplets.emplace_back(static_cast<uint32_t>(key[0] | key[1] << 8 | key[2] << 16 | key[3] << 24),
                           static_cast<int16_t>(key[4] | key[5] << 8));
    }
    // The item is stored before the test, so stopAt 1 refuses the very first item and still keeps
    // it. The default of -1 equals no count and lets the walk run to its end.
    return static_cast<int>(items.size()) != stopAt_;
  }
  std::vector<__FCBase*> items;
  std::vector<std::pair<uint32_t, int16_t>> tuplets;

 private:
  int stopAt_;
};

class RegionBrowsers : public testsupport::HostFixture {
 protected:
  // Slots, not staff numbers, bound the region. It runs to the end of endMeasure, so only startPos
  // can cut into a measure.
  FCMusicRegion Region(int16_t startSlot, int16_t startMeasure, int16_t endSlot,
                       int16_t endMeasure, int32_t startPos = 0) {
    EREGION record{0, startSlot, startMeasure, startPos, 0, endSlot, endMeasure,
                   kRegionEndOfMeasure};
    return FCMusicRegion(&record);
  }
  // Adds a flagged entry to layer 0 and stores its tuplet records under the same entry number. The
  // returned number is what Collector later finds in the tuplet keys.
  uint32_t TupletEntry(int16_t staff, int16_t measure, int tuplets, int16_t duration = 1024) {
    EXENTRY& entry = AddEntry(staff, measure, 0, duration, {{0, 0, 1}});
    entry.flags |= kEntryTuplet;
    // Incidences count from 0: three tuplets give records under 0, 1 and 2, each 30 bytes long and
    // filled with its own incidence.
    for (int i = 0; i < tuplets; ++i) {
      PutRecord(kTagTuplet, EntryKey(entry.entryNumber, static_cast<int16_t>(i)),
                std::vector<uint8_t>(30, static_cast<uint8_t>(i)));
    }
    return entry.entryNumber;
  }
};

TEST_F(RegionBrowsers, WalkMeasureByMeasureThenStaffByStaff) {
  MakeScore(3, 3);
  CellRecorder browser;
  FCMusicRegion region = Region(1, 1, 2, 2);
  Collector handler;
  // Two measures by two slots make four cells. In the pairs below the staff changes fastest, the
  // measure slowest.
  EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 4);
  EXPECT_EQ(browser.cells, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));

  browser.cells.clear();
  // Without a region the walk covers 3 measures by 3 staves, hence 9.
  EXPECT_EQ(browser.ForEach(&handler), 9) << "the whole document";
  EXPECT_EQ(browser.FindFirst(&handler), nullptr);
}

TEST_F(RegionBrowsers, StaffNumbersRunFromTheFirstSlotsStaffToTheLastSlots) {
  MakeScore(2, 2, 4096, 5);
  // Slot 1 now holds staff 7 and slot 2 staff 5. A walk counting upwards from 7 to 5 has no steps,
  // so no cell is visited although both slots are filled.
  Document().score.InstrumentList(finalehost::kGlobalInstrumentList) = {7, 5};
  CellRecorder browser;
  Collector handler;
  FCMusicRegion backwards = Region(1, 1, 2, 2);  // staff 7 down to staff 5
  EXPECT_EQ(browser.ForEachInRegion(&handler, &backwards), 0);
  EXPECT_TRUE(browser.cells.empty());

  // The empty region is walked too, as measure 0 of the staff the host answers for slot 0.
  FCMusicRegion empty(nullptr);
  EXPECT_EQ(browser.ForEachInRegion(&handler, &empty), 1);
  EXPECT_EQ(browser.cells, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
}

TEST_F(RegionBrowsers, TupletsAreHandedOverEntryByEntryAndIncidenceByIncidence) {
  MakeScore(2, 2);
  const uint32_t three = TupletEntry(1, 1, 3);
  EXENTRY& flaggedOnly = AddEntry(1, 1, 0, 1024, {{0, 0, 1}});
  flaggedOnly.flags |= kEntryTuplet;  // flag set, but no tuplet record
  AddEntry(1, 1, 0, 1024, {{0, 0, 1}});  // no tuplet flag
  const uint32_t second = TupletEntry(2, 2, 1);
  FCBrowserTuplets browser;
  Collector handler;
  FCMusicRegion region = Region(1, 1, 2, 2);
  // The four are three from the first entry and one from the last. The entry with a flag but no
  // record adds nothing, nor does the one without the flag.
  EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 4);
  EXPECT_EQ(handler.tuplets, (std::vector<std::pair<uint32_t, int16_t>>{
                                 {three, 0}, {three, 1}, {three, 2}, {second, 0}}));
  EXPECT_EQ(handler.items[0], handler.items[2]) << "one object carries every tuplet of a cell";
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
  EXPECT_EQ(Host().CallCount("FX_SaveTGF"), 0u) << "frames are given back unsaved";
}

TEST_F(RegionBrowsers, AHandlerThatStopsAtTheFirstTupletEndsTheWalk) {
  MakeScore(2, 2);
  TupletEntry(1, 1, 2);
  TupletEntry(2, 2, 1);
  FCBrowserTuplets browser;
  Collector handler(1);
  FCMusicRegion region = Region(1, 1, 2, 2);
  // The host's count of frames handed out is a running total that setup may already have raised,
  // so only the difference belongs to the walk.
  const uint64_t framesBefore = Host().FramesHandedOut();
  // The refused tuplet is not counted, hence 0. The stop has to pass from the entry through the
  // cell to the region walk, or the tuplet in measure 2 would be handed over as well.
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
  // Start position 512 lies between the two entries: the first, 1024 long, begins at 0 and is left
  // out, the second begins at 1024 and is kept.
  FCMusicRegion region = Region(1, 1, 1, 1, 512);
  browser.ForEachInRegion(&handler, &region);
  EXPECT_EQ(handler.tuplets, (std::vector<std::pair<uint32_t, int16_t>>{{later, 0}}));
}

// Changes each entry before Collector decides whether to go on, so the entry that stops the walk
// is changed too. It must only be given to browsers that hand over note entries, since the cast is
// unchecked.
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
    // The trace number packs both switches: 0, 2 and 3 stand for the three cases in order.
    SCOPED_TRACE(c.save * 2 + c.deleteNull);
    // Each case needs an empty host, or the entries of the case before would be counted in
    // entriesLeft.
    Host().Reset();
    MakeScore(1, 1);
    for (int i = 0; i < 3; ++i) AddEntry(1, 1, 0, 1024, {{0, 0, 1}});
    FCBrowserNoteEntries browser(0, c.deleteNull);
    SavingCollector handler(2, c.save);  // stops at the second entry
    FCMusicRegion region = Region(1, 1, 1, 1);
    // The answer is 0 even though the handler accepted the first entry before it refused the
    // second.
    EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 0);
    EXPECT_EQ(handler.items.size(), 2u);
    const auto& layer = *Document().score.FindLayer(1, 1, 0);
    EXPECT_EQ(layer.size(), c.entriesLeft);
    // With deletion on, entry 0 is the former third entry, which was never handed over and so
    // keeps 1024. The unary plus passes a promoted int, so no reference is bound to the record's
    // field.
    EXPECT_EQ(+layer[0].duration, c.firstDuration);
    EXPECT_EQ(Host().FramesOutstanding(), 0u);
  }
  FCBrowserNoteEntries browser;
  Collector handler;
  EXPECT_EQ(browser.FindFirst(&handler), nullptr);
  EXPECT_TRUE(handler.items.empty());
}

}  // namespace
