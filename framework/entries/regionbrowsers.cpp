/*
 * Walks a region's cells, measures outside and staves inside, and gives each cell to the
 * subclass's RegionIterateCellHandler. The region's slots are turned into staff numbers through
 * its instrument lists before the staff loop runs. The subclasses load the cell's entries, offer
 * the handler the entries or their tuplets, and pass its last answer back. A false answer ends the
 * whole walk, not just the current cell.
 */
#include "framework/entries/regionbrowsers.h"

#include "framework/data/cell.h"
#include "framework/data/iteratorhandler.h"
#include "framework/entries/noteentrycell.h"
#include "framework/entries/tuplet.h"
#include "framework/regions/musicregion.h"
#include "hostcall/finalepdk.h"

int __FCBrowserRegionBase::ForEachInRegion(FCIteratorHandler* handler, FCMusicRegion* region) {
  int count = 0;
  for (int32_t measure = region->GetStartMeasure(); measure <= region->GetEndMeasure();
       ++measure) {
    const int16_t first = FX_SlotToInst(static_cast<int16_t>(region->GetStartSlot()),
                                        static_cast<uint16_t>(region->GetStartInstList()),
                                        FINALE_FRAMEWORK_VERSION);
    for (int32_t staff = first;
         staff <= FX_SlotToInst(static_cast<int16_t>(region->GetEndSlot()),
                                static_cast<uint16_t>(region->GetEndInstList()),
                                FINALE_FRAMEWORK_VERSION);
         ++staff) {
      FCCell cell(measure, staff);
      // The refusing cell is left out of the count: with measures 3 to 4 and staves 1 to 2, a stop
      // at measure 4, staff 1 returns 2.
      if (!RegionIterateCellHandler(&cell, handler, region)) return count;
      ++count;
    }
  }
  return count;
}

int __FCBrowserRegionBase::ForEach(FCIteratorHandler* handler) {
  FCMusicRegion region(nullptr);
  region.SetFullDocument();
  return ForEachInRegion(handler, &region);
}

bool FCBrowserNoteEntries::RegionIterateCellHandler(FCCell* cell, FCIteratorHandler* handler,
                                                    FCMusicRegion* region) {
  bool result = true;
  FCNoteEntryCell entries(cell->GetMeasure(), cell->GetStaff());
  entries.SetLayerSelection(layerSelection_);
  entries.Load();
  for (int index = 0; index < entries.GetCount(); ++index) {
    if (FCNoteEntry* entry = entries.GetRegionItemAt(index, region)) {
      result = handler->Iterate(entry);
      // Runs before the answer is tested, so the entry on which the handler stops is packed too.
      entry->_PackEXENTRYNotes();
    }
    if (!result) break;
  }
  // Reached after a stop as well, so that cell is still saved when the handler asks for saving.
  if (handler->GetSaveAfterIterate()) {
    if (deleteNullEntries_) entries.DeleteAllNullEntries();
    entries.Save();
  }
  return result;
}

bool FCBrowserTuplets::RegionIterateCellHandler(FCCell* cell, FCIteratorHandler* handler,
                                                FCMusicRegion* region) {
  bool result = true;
  FCTuplet tuplet;
  FCNoteEntryCell entries(cell->GetMeasure(), cell->GetStaff());
  entries.SetLayerSelection(0);
  entries.Load();
  for (int index = 0; index < entries.GetCount() && result; ++index) {
    FCNoteEntry* entry = entries.GetRegionItemAt(index, region);
    if (entry == nullptr || entry->GetEntryRecord() == nullptr ||
        (entry->GetEntryRecord()->flags & kEntryTuplet) == 0) {
      continue;
    }
    tuplet.SetConnectedEntry(entry);
    // The flag only says that tuplets may be found; an entry whose first one, incidence 0, does
    // not load is passed over.
    if (!tuplet.Load(static_cast<int32_t>(entry->GetEntryNumber()), 0)) continue;
    do {
      result = handler->Iterate(&tuplet);
    } while (result && tuplet.LoadNext());
  }
  return result;
}
