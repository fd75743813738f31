#include "framework/entries/noteentrycell.h"

#include <algorithm>
#include <bit>

#include "framework/data/cell.h"
#include "framework/regions/musicregion.h"
#include "hostcall/finalepdk.h"

namespace {

constexpr uint32_t kVersion = FINALE_FRAMEWORK_VERSION;
constexpr int16_t kLoadOption = 1;
// Entries this far from a position, or farther, are not close to it.
constexpr int64_t kFarAway = 20000;

}  // namespace

FCNoteEntryCell::FCNoteEntryCell(int32_t measure, int32_t staff)
    : measure_(measure), staff_(staff) {}

FCNoteEntryCell::FCNoteEntryCell(FCCell* cell)
    : FCNoteEntryCell(cell->GetMeasure(), cell->GetStaff()) {}

FCNoteEntryCell::~FCNoteEntryCell() {
  ReleaseEntries();
  ReleaseFrames();
}

int FCNoteEntryCell::LayerSlots() {
  // A host reporting more layers than the table holds gets its first kFrameSlots layers.
  return std::clamp<int>(FX_GetMaxLayers(kVersion), 0, kFrameSlots);
}

EXTGF2005a* FCNoteEntryCell::GetFrame(int layerIndex) const {
  return layerIndex >= 0 && layerIndex < kFrameSlots ? frames_[layerIndex] : nullptr;
}

void FCNoteEntryCell::ReleaseEntries() {
  // Handed over whole, in their array, for the next cell of the command to take over
  // (_SetupEntries).
  FCNoteEntry::_ReleaseElements(items_, count_, capacity_);
  items_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

void FCNoteEntryCell::ReleaseFrames() {
  // Every slot of the table that holds a frame, whatever the host's layer count is now, from
  // the first slot up.
  for (uint32_t held = framesHeld_; held != 0; held &= held - 1) {
    EXTGF2005a*& frame = frames_[std::countr_zero(held)];
    FX_FreeTGF(frame, kVersion);
    frame = nullptr;
  }
  framesHeld_ = 0;
}

bool FCNoteEntryCell::IsLayerTaken(int layerIndex) const {
  if (layerSelection_ == 0) return FX_GetShowLayer(static_cast<int16_t>(layerIndex), kVersion) != 0;
  if (layerSelection_ == -1) return true;
  if (layerSelection_ >= 1 && layerSelection_ <= 4) return layerIndex == layerSelection_ - 1;
  return false;
}

bool FCNoteEntryCell::Load() {
  ReleaseEntries();
  ReleaseFrames();
  const int layers = LayerSlots();
  for (int layer = 0; layer < layers; ++layer) {
    if (!IsLayerTaken(layer)) continue;
    const int16_t slot = FX_InstToSlot(static_cast<int16_t>(staff_), 0, kVersion);
    frames_[layer] = FX_LoadTGF(0, slot, static_cast<int16_t>(measure_),
                                static_cast<int16_t>(layer), kLoadOption, kVersion);
    if (frames_[layer] == nullptr) {
      ReleaseFrames();
      return false;
    }
    framesHeld_ |= uint32_t{1} << layer;
  }
  _SetupEntries();
  return true;
}

void FCNoteEntryCell::_SetupEntries() {
  // A cell that holds no entries takes over those a cell before it left on the pool's shelf,
  // whole in their array, and binds them anew in their slots; entries beyond them are made.
  int32_t kept = 0;
  if (items_ == nullptr && count_ == 0) {
    int32_t capacity = 0;
    if (__FCBase** elements = FCNoteEntry::_TakeShelvedElements(kept, capacity)) {
      items_ = elements;
      capacity_ = capacity;
    }
  }
  const int layers = LayerSlots();
  for (int layer = 0; layer < layers; ++layer) {
    EXTGF2005a* frame = frames_[layer];
    if (frame == nullptr || frame->entries == nullptr) continue;
    const int16_t staff = FX_SlotToInst(frame->slot, frame->instrumentList, kVersion);
    FCNoteEntry* previous = nullptr;
    for (int j = 0; j < frame->entryCount; ++j) {
      EXENTRY* record = &frame->entries[j];
      FCNoteEntry* entry;
      if (count_ < kept) {
        entry = static_cast<FCNoteEntry*>(items_[count_++]);
        entry->_BindAsNew(record, frame, frame->measure, staff, previous);
      } else {
        entry = new FCNoteEntry(record, frame, frame->measure, staff, previous);
        Add(entry);
      }
      if (previous != nullptr) previous->SetNext(entry);
      previous = entry;
    }
  }
  if (kept == 0) return;
  // Kept entries this cell has no records for are destroyed; their blocks stay with the pool.
  for (int32_t index = count_; index < kept; ++index) {
    delete items_[index];
    items_[index] = nullptr;
  }
  // The cell has the slots one built by adding its entries would have; cells of the same size,
  // the common case, keep the array as it is.
  _ResizeElements(CapacityAfterAdds(count_));
}

bool FCNoteEntryCell::Save() {
  bool saved = true;
  const int layers = LayerSlots();
  for (int layer = 0; layer < layers; ++layer) {
    if (frames_[layer] != nullptr && FX_SaveTGF(frames_[layer], kVersion) == 0) saved = false;
  }
  return saved;
}

void FCNoteEntryCell::DeleteAllNullEntries() {
  // The entry objects point into the arrays that the deletions move: they go first.
  ReleaseEntries();
  const int layers = LayerSlots();
  for (int layer = 0; layer < layers; ++layer) {
    EXTGF2005a* frame = frames_[layer];
    if (frame == nullptr) continue;
    // A deletion moves the later records down, so the index is read afresh each time.
    for (int j = 0; j < frame->entryCount && frame->entries != nullptr;) {
      const bool deleted = frame->entries[j].duration == 0 &&
                           FX_DeleteEXENTRY(frame, static_cast<int16_t>(j), 1, kVersion) != 0;
      if (!deleted) ++j;
    }
  }
  _SetupEntries();
}

FCNoteEntry* FCNoteEntryCell::FindClosestPos(int32_t position) {
  int64_t best = kFarAway;
  FCNoteEntry* result = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    FCNoteEntry* entry = GetItemAt(i);
    if (entry == nullptr) continue;
    const int64_t distance = std::abs(int64_t{entry->GetPosition()} - position);
    if (distance < best) {
      best = distance;
      result = entry;
    }
  }
  return result;
}

FCNoteEntry* FCNoteEntryCell::GetRegionItemAt(int index, FCMusicRegion* region) {
  FCNoteEntry* entry = GetItemAt(index);
  if (entry == nullptr) return nullptr;
  if (measure_ == region->GetStartMeasure() && entry->GetPosition() < region->GetStartPos()) {
    return nullptr;
  }
  if (measure_ == region->GetEndMeasure() && entry->GetPosition() > region->GetEndPos()) {
    return nullptr;
  }
  return entry;
}
