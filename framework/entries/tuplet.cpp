#include "framework/entries/tuplet.h"

#include "framework/entries/noteentry.h"
#include "framework/entries/tupletstyles.h"

void FCTuplet::CloneMemoryFrom(__FCBaseData* source) {
  dataBlock_ = reinterpret_cast<uint8_t*>(&record_);
  // Only another tuplet's record has the 30 bytes to copy. From anything else the object is
  // left unloaded, so that a later save cannot store the bytes it held before as a tuplet.
  auto* tuplet = dynamic_cast<FCTuplet*>(source);
  if (tuplet == nullptr) {
    dataSize_ = 0;
    return;
  }
  record_ = tuplet->record_;
  dataSize_ = kRecordSize;
}

void FCTuplet::_SetEntryFlag(FCNoteEntry* entry, bool state) {
  if (entry == nullptr || entry->GetEntryRecord() == nullptr) return;
  Set32BitFlag(EntryFlagsWord(entry->GetEntryRecord()), kEntryTuplet, state);
}

FCTuplet::PLACEMENTMODE FCTuplet::GetPlacementMode() const {
  return static_cast<PLACEMENTMODE>(tupletstyles::Placement(record_));
}
FCTuplet::NUMBERSTYLE FCTuplet::GetNumberStyle() const {
  return static_cast<NUMBERSTYLE>(tupletstyles::NumberStyle(record_));
}
FCTuplet::SHAPESTYLE FCTuplet::GetShapeStyle() const {
  return static_cast<SHAPESTYLE>(tupletstyles::ShapeStyle(record_));
}
FCTuplet::APPEARANCEMODE FCTuplet::GetAppearanceMode() const {
  return static_cast<APPEARANCEMODE>(tupletstyles::AppearanceMode(record_));
}
void FCTuplet::SetPlacementMode(PLACEMENTMODE mode) { tupletstyles::SetPlacement(record_, mode); }
void FCTuplet::SetNumberStyle(NUMBERSTYLE style) { tupletstyles::SetNumberStyle(record_, style); }
void FCTuplet::SetShapeStyle(SHAPESTYLE style) { tupletstyles::SetShapeStyle(record_, style); }
void FCTuplet::SetAppearanceMode(APPEARANCEMODE mode) {
  tupletstyles::SetAppearanceMode(record_, mode);
}
