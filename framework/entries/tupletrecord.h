// __FCTupletRecord: a fixed-size record laid out as the host's tuplet record EDTTuplet2005,
// and its style accessors. The tuplet (FCTuplet, an entry detail) and the Default Tuplet
// Definition (FCTupletPrefs, a preferences record) both derive from it, each over its own
// family. The record is an EDTTuplet2005 object living in the record array, read in place
// (Record) and written in place (EditRecord) or whole (SetRecord).
#pragma once

#include <cstdint>

#include "framework/data/fixedrecord.h"
#include "boundary/records.h"
#include "boundary/tupletfields.h"

// The values of the four style settings: plain numbers, as the host numbers them. Both classes
// answer them under their own names (FCTuplet::PLACEMENTMODE, FCTuplet::PLACEMENTMODE_2, ...),
// and they are one type for both.
namespace tupletvalues {
enum PLACEMENTMODE : int32_t {
  PLACEMENTMODE_0 = 0,
  PLACEMENTMODE_1,
  PLACEMENTMODE_2,
  PLACEMENTMODE_3,
  PLACEMENTMODE_4
};
enum NUMBERSTYLE : int32_t {
  NUMBERSTYLE_0 = 0,
  NUMBERSTYLE_1,
  NUMBERSTYLE_2,
  NUMBERSTYLE_3,
  NUMBERSTYLE_4
};
enum SHAPESTYLE : int32_t { SHAPESTYLE_0 = 0, SHAPESTYLE_1, SHAPESTYLE_2 };
enum APPEARANCEMODE : int32_t { APPEARANCEMODE_0 = 0, APPEARANCEMODE_1, APPEARANCEMODE_2 };
}  // namespace tupletvalues

// `Self` is the class itself, as for __FCFixedSizeRecord.
template <typename Self, typename Family>
class __FCTupletRecord : public __FCFixedSizeRecord<Self, Family, sizeof(EDTTuplet2005)> {
 public:
  using PLACEMENTMODE = tupletvalues::PLACEMENTMODE;
  using NUMBERSTYLE = tupletvalues::NUMBERSTYLE;
  using SHAPESTYLE = tupletvalues::SHAPESTYLE;
  using APPEARANCEMODE = tupletvalues::APPEARANCEMODE;
  using enum tupletvalues::PLACEMENTMODE;
  using enum tupletvalues::NUMBERSTYLE;
  using enum tupletvalues::SHAPESTYLE;
  using enum tupletvalues::APPEARANCEMODE;

  __FCTupletRecord() { this->template PlaceLayout<EDTTuplet2005>(); }
  __FCTupletRecord(const __FCTupletRecord&) = delete;
  __FCTupletRecord& operator=(const __FCTupletRecord&) = delete;

  // The record as it stands in the array. Const, so that assigning to it does not compile as if
  // it changed the record: EditRecord and SetRecord do.
  const EDTTuplet2005& Record() const { return this->template PlacedLayout<EDTTuplet2005>(); }
  EDTTuplet2005& EditRecord() { return this->template PlacedLayout<EDTTuplet2005>(); }
  void SetRecord(const EDTTuplet2005& record) { EditRecord() = record; }

  // The settings decoded from the array; they never call the host.
  PLACEMENTMODE GetPlacementMode() const {
    return static_cast<PLACEMENTMODE>(tupletfields::Placement(Record()));
  }
  NUMBERSTYLE GetNumberStyle() const {
    return static_cast<NUMBERSTYLE>(tupletfields::NumberStyle(Record()));
  }
  SHAPESTYLE GetShapeStyle() const {
    return static_cast<SHAPESTYLE>(tupletfields::ShapeStyle(Record()));
  }
  APPEARANCEMODE GetAppearanceMode() const {
    return static_cast<APPEARANCEMODE>(tupletfields::AppearanceMode(Record()));
  }

  // Encoded into the array; nothing reaches the document before Save().
  void SetPlacementMode(PLACEMENTMODE mode) {
    Change([mode](EDTTuplet2005& record) { tupletfields::SetPlacement(record, mode); });
  }
  void SetNumberStyle(NUMBERSTYLE style) {
    Change([style](EDTTuplet2005& record) { tupletfields::SetNumberStyle(record, style); });
  }
  void SetShapeStyle(SHAPESTYLE style) {
    Change([style](EDTTuplet2005& record) { tupletfields::SetShapeStyle(record, style); });
  }
  void SetAppearanceMode(APPEARANCEMODE mode) {
    Change([mode](EDTTuplet2005& record) { tupletfields::SetAppearanceMode(record, mode); });
  }

 protected:
  // Applies `edit` to the record in place.
  template <typename Edit>
  void Change(Edit edit) {
    edit(EditRecord());
  }
};
