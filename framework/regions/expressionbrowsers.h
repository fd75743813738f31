// The expression and MIDI-expression browsers: they walk a region cell by cell (as the region
// browsers do) and offer what each cell holds inside the region.
#pragma once

#include "framework/entries/regionbrowsers.h"

class FCCell;
class FCIteratorHandler;
class FCMusicRegion;

// The expressions of each cell of a region whose own staff is the cell's staff and whose
// position lies inside the region. Offers no search.
class FCBrowserExpressions : public __FCBrowserRegionBase {
 public:
  __FCBase* FindFirst(FCIteratorHandler*) override { return nullptr; }
  bool RegionIterateCellHandler(FCCell* cell, FCIteratorHandler* handler,
                                FCMusicRegion* region) override;
};

// The MIDI expressions of each cell of a region whose position lies inside the region. Offers
// no search.
class FCBrowserMidiExpressions : public __FCBrowserRegionBase {
 public:
  __FCBase* FindFirst(FCIteratorHandler*) override { return nullptr; }
  bool RegionIterateCellHandler(FCCell* cell, FCIteratorHandler* handler,
                                FCMusicRegion* region) override;
};
