// FCNoteEntryCell: the note entries of one cell (one measure of one staff). It loads the
// frames of the chosen layers from the host, wraps every entry record in an FCNoteEntry bound
// into the frame's memory, and owns both the frames and the entries until the next Load or its
// destruction.
#pragma once

#include <cstdint>

#include "framework/entries/noteentries.h"
#include "boundary/records.h"

class FCCell;
class FCMusicRegion;

class FCNoteEntryCell : public __FCNoteEntryCollection {
 public:
  // One frame slot per layer index; the host's layer count is never taken beyond it.
  static constexpr int kFrameSlots = 20;

  FCNoteEntryCell(int32_t measure, int32_t staff);
  explicit FCNoteEntryCell(FCCell* cell);

  const char* ClassName() override { return "FCNoteEntryCell"; }
  // Releases the entry objects, then gives every frame back unsaved.
  ~FCNoteEntryCell() override;

  // Loads the frames of the selected layers and builds the entry objects; false, with the
  // cell left empty, when the host has no frame for a selected layer. Discards a previous load
  // unsaved.
  bool Load();
  // Appends an entry object for every record of the loaded frames, layer by layer; previous and
  // next links stay within one frame.
  void _SetupEntries();
  // Writes every loaded frame back; false when one of them was refused (the others are still
  // written). Frames and entries stay valid.
  bool Save();
  // Removes the entries of duration 0 from the frames and rebuilds the entry objects.
  void DeleteAllNullEntries();
  // The first entry of least distance from the position, if closer than 20000 units.
  FCNoteEntry* FindClosestPos(int32_t position);
  // The element at `index` if its position lies within the region's bounds in the region's
  // first and last measure; the staff and the measure range are the caller's to check.
  FCNoteEntry* GetRegionItemAt(int index, FCMusicRegion* region);

  int32_t GetMeasure() const { return measure_; }
  int32_t GetStaff() const { return staff_; }
  // 0: the layers the host shows; -1: all; 1 to 4: that layer only; anything else: none.
  int32_t GetLayerSelection() const { return layerSelection_; }
  void SetLayerSelection(int32_t selection) { layerSelection_ = selection; }
  // The frame loaded for a layer index, or null.
  EXTGF2005a* GetFrame(int layerIndex) const;

 private:
  // The host's layer count, kept within the frame table.
  static int LayerSlots();
  bool IsLayerTaken(int layerIndex) const;
  void ReleaseEntries();
  void ReleaseFrames();

  EXTGF2005a* frames_[kFrameSlots] = {};
  // Bit i set while frames_[i] holds a frame, so that a release visits the frames held only.
  uint32_t framesHeld_ = 0;
  static_assert(kFrameSlots <= 32, "a bit of framesHeld_ per frame slot");
  int32_t measure_;
  int32_t staff_;
  int32_t layerSelection_ = 0;
};
