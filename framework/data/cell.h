// FCCell: one measure of one staff, the unit in which the host keeps note entries (a frame per
// layer) and cell-attached records. FCCells: the cells of a region, walked by measure or staff.
#pragma once

#include <cstdint>

#include "framework/data/base.h"
#include "framework/data/collection.h"

class FCKeySignature;
class FCMusicRegion;

class FCCell : public __FCBase {
 public:
  FCCell(int32_t measure, int32_t staff) : measure_(measure), staff_(staff) {}
  FCCell(const FCCell&) = delete;
  FCCell& operator=(const FCCell&) = delete;

  const char* ClassName() override { return "FCCell"; }
  // Destroys the cell's key signature.
  ~FCCell() override;

  // The longest duration among the cell's frames of the chosen layers: -1 all, 0 the shown
  // ones, n from 1 layer n only. 0 when no chosen layer has a frame.
  int32_t CalcEntryDuration(int layers);

  int32_t GetMeasure() const { return measure_; }
  // The staff number, as FX_SlotToInst answers it.
  int32_t GetStaff() const { return staff_; }
  // The key in effect in the cell, or null; owned by the cell.
  FCKeySignature* GetKeySignature() const { return keySignature_; }
  // Takes ownership of `key`, destroying the one held before.
  void _SetKeySignature(FCKeySignature* key);

 private:
  int32_t measure_;
  int32_t staff_;
  FCKeySignature* keySignature_ = nullptr;
};

class FCCells : public __FCCollection {
 public:
  const char* ClassName() override { return "FCCells"; }

  FCCell* GetItemAt(int index) const {
    return static_cast<FCCell*>(__FCCollection::GetItemAt(index));
  }
  // Replaces the contents by one cell per measure and staff of the region, measure by measure,
  // each measure from the top staff down.
  void ApplyRegion(FCMusicRegion* region);
  // Iterate on each cell of the measure (staff), in collection order, until the handler answers
  // false; answers the number of true answers.
  int ForEachAtMeasure(int measure, FCIteratorHandler* handler);
  int ForEachAtStaff(int staff, FCIteratorHandler* handler);

 private:
  int ForEachWhere(bool byMeasure, int value, FCIteratorHandler* handler);
};
