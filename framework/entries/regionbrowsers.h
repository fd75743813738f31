// Region browsers: walk a music region cell by cell — measure by measure, and within a measure
// staff by staff — and hand what each cell holds to an iteration handler until it asks to
// stop.
#pragma once

#include <cstdint>

#include "framework/data/browserbase.h"

class FCCell;
class FCMusicRegion;
class FCIteratorHandler;

class __FCBrowserRegionBase : public __FCBrowserBase {
 public:
  // ForEachInRegion over the whole document.
  int ForEach(FCIteratorHandler* handler) override;
  // Handles one cell; false stops the walk.
  virtual bool RegionIterateCellHandler(FCCell* cell, FCIteratorHandler* handler,
                                        FCMusicRegion* region) = 0;

  // Walks the region's cells; answers the number of cells whose handling answered true. The
  // staves run by number, from the staff at the region's first slot to the one at its last.
  int ForEachInRegion(FCIteratorHandler* handler, FCMusicRegion* region);
};

// Hands every tuplet that starts on a note entry inside the region to the handler, as one
// FCTuplet object reloaded for each tuplet. The cells' frames are given back unsaved: a handler
// changes the document only by saving the tuplet itself.
class FCBrowserTuplets : public __FCBrowserRegionBase {
 public:
  __FCBase* FindFirst(FCIteratorHandler*) override { return nullptr; }
  bool RegionIterateCellHandler(FCCell* cell, FCIteratorHandler* handler,
                                FCMusicRegion* region) override;
};

// Hands every note entry inside the region to the handler, and writes each cell back when the
// handler asks for it (its saveAfterIterate flag).
class FCBrowserNoteEntries : public __FCBrowserRegionBase {
 public:
  // Which layers each cell loads (0 the shown layers, -1 all, 1 to 4 one), and whether a cell
  // written back loses its null entries first. Both are set at construction.
  explicit FCBrowserNoteEntries(int32_t layerSelection = 0, bool deleteNullEntries = false)
      : deleteNullEntries_(deleteNullEntries), layerSelection_(layerSelection) {}

  __FCBase* FindFirst(FCIteratorHandler*) override { return nullptr; }
  bool RegionIterateCellHandler(FCCell* cell, FCIteratorHandler* handler,
                                FCMusicRegion* region) override;

  bool GetDeleteNullEntries() const { return deleteNullEntries_; }
  void SetDeleteNullEntries(bool state) { deleteNullEntries_ = state; }
  int32_t GetLayerSelection() const { return layerSelection_; }
  void SetLayerSelection(int32_t layers) { layerSelection_ = layers; }

 private:
  bool deleteNullEntries_;
  int32_t layerSelection_;
};
