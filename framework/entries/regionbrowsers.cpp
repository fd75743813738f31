/*
 * Walks a music region measure by measure and slot by slot, building a temporary cell for each
 * pair and passing it to the subclass's cell handler. Each handler loads that cell's entries,
 * filters them by the region and gives the iteration handler either the entries or their tuplets.
 * A false answer travels back up through the cell handler and ends the whole walk.
 */
#include "framework/entries/regionbrowsers.h"

#include "framework/data/cell.h"
#include "framework/data/iteratorhandler.h"
#include "framework/entries/noteentrycell.h"
#include "framework/entries/tuplet.h"
#include "framework/regions/musicregion.h"
#include "hostcall/finalepdk.h"

// The walk visits the selected slots in slot order, each as the staff the host places there,
// the same cells FCCells::ApplyRegion makes. Walking staff numbers between the first and the
// last slot's staves instead would reach unselected staves whenever the staves are not in
// number order.
int __FCBrowserRegionBase::ForEachInRegion(FCIteratorHandler* handler, FCMusicRegion* region) {
  int count = 0;
  for (int32_t measure = region->GetStartMeasure(); measure <= region->GetEndMeasure();
       ++measure) {
    for (int32_t slot = region->GetStartSlot(); slot <= region->GetEndSlot(); ++slot) {
      const int16_t staff = FX_SlotToInst(static_cast<int16_t>(slot),
                                          static_cast<uint16_t>(region->GetStartInstList()),
                                          FINALE_FRAMEWORK_VERSION);
      FCCell cell(measure, staff);
      // The cell that stops the walk is not counted: over 2 measures of 3 slots, a stop in the
      // fifth cell answers 4.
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
  // A failed load leaves the cell empty, so the loop below makes no pass.
  entries.Load();
  for (int index = 0; index < entries.GetCount(); ++index) {
    if (FCNoteEntry* entry = entries.GetRegionItemAt(index, region)) {
      result = handler->Iterate(entry);
      entry->_PackEXENTRYNotes();
    }
    if (!result) break;
  }
  // Reached after a stop as well, so changes made up to that point in this cell are still written.
  if (handler->GetSaveAfterIterate()) {
    // Has to wait until the loop is over, because it rebuilds the entry objects the loop indexes;
    // it precedes Save so that the written frames lack the null entries.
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
    // Starts at incidence 0; an entry whose flag is set but which has no such record is skipped
    // without ending the walk.
    if (!tuplet.Load(static_cast<int32_t>(entry->GetEntryNumber()), 0)) continue;
    do {
      result = handler->Iterate(&tuplet);
    } while (result && tuplet.LoadNext());
  }
  return result;
}
