// FCNoteEntryLayer: the note entries of one layer of one staff over a range of measures, one
// host frame per measure, as one chain of FCNoteEntry objects that runs from each loaded
// measure into the next. Besides loading, saving and region questions it edits across frames:
// inserting new entries after a given one, and copying the layer to another layer, staff or
// measure range (entries first, tuplets second).
//
// Entry objects point into the frames the layer holds: a new Load, a copy into this object or
// its destruction makes them invalid, and so are the clones made by CreateRegionEntries.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/entries/noteentries.h"
#include "boundary/records.h"

class FCIteratorHandler;
class FCMusicRegion;

class FCNoteEntryLayer : public __FCNoteEntryCollection {
 public:
  // Layer index from 0, staff number, first and last measure (inclusive); a last measure of
  // -1 stands for the document's last measure. Nothing is loaded yet.
  FCNoteEntryLayer(int16_t layer, int16_t staff, int16_t firstMeasure, int16_t lastMeasure);

  const char* ClassName() override { return "FCNoteEntryLayer"; }
  // Releases the entries and gives every frame back unsaved.
  ~FCNoteEntryLayer() override;

  // Loads one frame per measure of the range and builds the entries; false, with nothing
  // held, for an empty range or a measure the host has no frame for. Discards a previous load
  // unsaved.
  bool Load();
  // Appends an entry object for every record of the loaded frames, in measure order, linked
  // into one chain across the frames.
  void _SetupEntries();
  // Writes every loaded frame back; false when one was refused (the others are still written).
  // A frame that held new entries is reloaded afterwards, so that its entries carry the numbers
  // the host gave them.
  bool Save();
  // Replaces a held frame by the document's current copy of it and rebinds the entries on it;
  // answers the frame now held. When the host has no fresh copy the old frame is kept.
  EXTGF2005a* _SilentTGFUpdate(EXTGF2005a* frame);
  // Makes this object the layer at another place (layer index, staff, first measure), filled
  // with copies of the entries of its current place. Nothing is saved.
  bool _LoadRedir(int16_t layer, int16_t staff, int16_t firstMeasure);
  // A new layer object (the caller's) at the given place holding copies of this layer's
  // entries; empty when the copy failed.
  FCNoteEntryLayer* CreateCloneEntries(int16_t layer, int16_t staff, int16_t firstMeasure);
  // Gives this layer's entries the tuplets of the source's entries, entry by entry, read from
  // the source's frames. False, with nothing stored, when the entry counts differ.
  bool CloneTuplets(FCNoteEntryLayer* source);
  // The duration of the measure's frame as the host computes it; 0 outside the range or for a
  // measure whose frame was not loaded.
  int CalcFrameDuration(int measure);

  // ---- Region questions ---------------------------------------------------------------------
  int CalcRegionCount(FCMusicRegion* region);
  // The n-th entry (from 0) that the region includes, or null.
  FCNoteEntry* GetRegionItemAt(int n, FCMusicRegion* region);
  int ForEachInRegion(FCIteratorHandler* handler, FCMusicRegion* region);
  // A new collection (the caller's) of shallow clones of the included entries, linked in their
  // own chain; valid only while this layer holds its frames.
  FCNoteEntries* CreateRegionEntries(FCMusicRegion* region);

  // Inserts `count` new empty entries after `anchor` in its frame and answers the first of
  // them; null for an anchor that is not in this layer or a count below 1. Every entry of that
  // frame is rebound to its record's new place.
  FCNoteEntry* InsertEntriesAfter(FCNoteEntry* anchor, int count);

  int16_t GetLayer() const { return layer_; }
  int16_t GetStaff() const { return staff_; }
  int16_t GetFirstMeasure() const { return firstMeasure_; }
  int16_t GetLastMeasure() const { return lastMeasure_; }
  // When true (after construction), a measure's frame is loaded only while the host shows the
  // layer.
  bool GetShownLayerOnly() const { return shownLayerOnly_; }
  void SetShownLayerOnly(bool state) { shownLayerOnly_ = state; }
  int32_t GetFrameCount() const { return static_cast<int32_t>(frames_.size()); }
  // The frame of measure firstMeasure + slot, or null.
  EXTGF2005a* GetFrameAt(int slot) const;

 private:
  void ReleaseEntries();
  void ReleaseFrames();
  void ReleaseAll();
  // Whether a measure's frame is loaded at all for layer index `layer`.
  bool TakesLayer(int16_t layer) const;

  int16_t layer_;
  int16_t staff_;
  int16_t firstMeasure_;
  int16_t lastMeasure_;
  bool shownLayerOnly_ = true;
  // Slot i holds the frame of measure firstMeasure + i, or null; each is given back with
  // FX_FreeTGF.
  std::vector<EXTGF2005a*> frames_;
};
