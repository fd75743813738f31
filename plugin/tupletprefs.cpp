#include "plugin/tupletprefs.h"

#include <cstddef>

#include "framework/entries/tupletstyles.h"

void FCTupletPrefs::CloneMemoryFrom(__FCBaseData* source) {
  dataBlock_ = reinterpret_cast<uint8_t*>(&record_);
  // From an object of another class there is no definition to copy: the object is left
  // unloaded rather than keeping bytes a later save would store as the definition.
  auto* prefs = dynamic_cast<FCTupletPrefs*>(source);
  if (prefs == nullptr) {
    dataSize_ = 0;
    return;
  }
  record_ = prefs->record_;
  dataSize_ = kRecordSize;
}

FCTuplet::PLACEMENTMODE FCTupletPrefs::GetPlacementMode() const {
  return static_cast<FCTuplet::PLACEMENTMODE>(tupletstyles::Placement(record_));
}
FCTuplet::NUMBERSTYLE FCTupletPrefs::GetNumberStyle() const {
  return static_cast<FCTuplet::NUMBERSTYLE>(tupletstyles::NumberStyle(record_));
}
FCTuplet::SHAPESTYLE FCTupletPrefs::GetShapeStyle() const {
  return static_cast<FCTuplet::SHAPESTYLE>(tupletstyles::ShapeStyle(record_));
}
FCTuplet::APPEARANCEMODE FCTupletPrefs::GetAppearanceMode() const {
  return static_cast<FCTuplet::APPEARANCEMODE>(tupletstyles::AppearanceMode(record_));
}
void FCTupletPrefs::SetPlacementMode(FCTuplet::PLACEMENTMODE mode) {
  tupletstyles::SetPlacement(record_, mode);
}
void FCTupletPrefs::SetNumberStyle(FCTuplet::NUMBERSTYLE style) {
  tupletstyles::SetNumberStyle(record_, style);
}
void FCTupletPrefs::SetShapeStyle(FCTuplet::SHAPESTYLE style) {
  tupletstyles::SetShapeStyle(record_, style);
}
void FCTupletPrefs::SetAppearanceMode(FCTuplet::APPEARANCEMODE mode) {
  tupletstyles::SetAppearanceMode(record_, mode);
}

namespace {

uint16_t* OptionFlagsWord(EDTTuplet2005& record) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(&record) +
                                     offsetof(EDTTuplet2005, optionFlags));
}

}  // namespace

void FCTupletPrefs::SetAlwaysFlat(bool state) {
  Set16BitFlag(OptionFlagsWord(record_), tupletstyles::kAlwaysFlat, state);
}
void FCTupletPrefs::SetBracketFullDuration(bool state) {
  Set16BitFlag(OptionFlagsWord(record_), tupletstyles::kBracketFullDuration, state);
}
void FCTupletPrefs::SetCenterUsingDuration(bool state) {
  Set16BitFlag(OptionFlagsWord(record_), tupletstyles::kCenterUsingDuration, state);
}
void FCTupletPrefs::SetAvoidStaff(bool state) {
  Set16BitFlag(OptionFlagsWord(record_), tupletstyles::kAvoidStaff, state);
}

void FCTupletPrefs::CopyFromTuplet(FCTuplet* tuplet, bool copyPosition) {
  tupletstyles::CarryDefinition(tuplet->Record(), record_, copyPosition);
}

void FCTupletPrefs::ChangeTuplet(FCTuplet* tuplet, bool copyPosition) {
  tupletstyles::CarryDefinition(record_, tuplet->Record(), copyPosition);
}
