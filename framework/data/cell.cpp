/*
 * Measures how long the music of one cell lasts, and builds and walks lists of cells. A list is
 * filled from a region by crossing its measures with its staff slots, so its cells run measure by
 * measure. Both filtered walks share one loop and leave the decision to go on to the handler.
 */
#include "framework/data/cell.h"

#include <algorithm>

#include "framework/data/iteratorhandler.h"
#include "framework/data/keysignature.h"
#include "framework/regions/musicregion.h"
#include "hostcall/finalepdk.h"

namespace {

constexpr int16_t kLoadOption = 1;

}  // namespace

FCCell::~FCCell() { delete keySignature_; }

void FCCell::_SetKeySignature(FCKeySignature* key) {
  // Setting the key already held must do nothing, or the cell would delete it and keep the
  // dangling pointer.
  if (key == keySignature_) return;
  delete keySignature_;
  keySignature_ = key;
}

int32_t FCCell::CalcEntryDuration(int layers) {
  int32_t result = 0;
  for (int16_t i = 0; i < FX_GetMaxLayers(FINALE_FRAMEWORK_VERSION); ++i) {
    // -1 takes every layer, 0 those shown, and a positive number that layer counted from 1: 2
    // takes index 1.
    const bool taken = layers == -1 || (layers == 0 && FX_GetShowLayer(i, FINALE_FRAMEWORK_VERSION) != 0) ||
                       layers == i + 1;
    if (!taken) continue;
    const int16_t slot = FX_InstToSlot(static_cast<int16_t>(staff_), 0, FINALE_FRAMEWORK_VERSION);
    EXTGF2005a* frame = FX_LoadTGF(0, slot, static_cast<int16_t>(measure_), i, kLoadOption,
                                   FINALE_FRAMEWORK_VERSION);
    if (frame == nullptr) continue;
    const int32_t duration = FX_GetTGFDuration(frame, FINALE_FRAMEWORK_VERSION);
    FX_FreeTGF(frame, FINALE_FRAMEWORK_VERSION);
    // The longest layer counts, not the sum: 4096 and 2048 give 4096. With no frame loaded the
    // result stays 0.
    result = std::max(result, duration);
  }
  return result;
}

void FCCells::ApplyRegion(FCMusicRegion* region) {
  // The old cells go first, so a second call replaces the list.
  _FreeElements();
  count_ = 0;
  const EREGION& bounds = region->GetRegion();
  // An empty region has both measures 0; its cells then all carry measure 0.
  for (int32_t measure = bounds.startMeasure; measure <= bounds.endMeasure; ++measure) {
    for (int32_t slot = bounds.startSlot; slot <= bounds.endSlot; ++slot) {
      const int16_t staff = FX_SlotToInst(static_cast<int16_t>(slot), bounds.startInstList,
                                          FINALE_FRAMEWORK_VERSION);
      Add(new FCCell(measure, staff));
    }
  }
}

int FCCells::ForEachWhere(bool byMeasure, int value, FCIteratorHandler* handler) {
  int answered = 0;
  for (int i = 0; i < GetCount(); ++i) {
    FCCell* cell = GetItemAt(i);
    if (cell == nullptr || (byMeasure ? cell->GetMeasure() : cell->GetStaff()) != value) continue;
    // A refusal ends the walk, and the refused cell is not counted.
    if (!handler->Iterate(cell)) break;
    ++answered;
  }
  return answered;
}

int FCCells::ForEachAtMeasure(int measure, FCIteratorHandler* handler) {
  return ForEachWhere(true, measure, handler);
}

int FCCells::ForEachAtStaff(int staff, FCIteratorHandler* handler) {
  return ForEachWhere(false, staff, handler);
}
