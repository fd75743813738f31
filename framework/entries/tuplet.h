// FCTuplet: one tuplet of a note entry, the host's 30-byte tuplet record, loaded by entry
// number and incidence.
#pragma once

#include <cstdint>

#include "framework/data/details.h"
#include "hostcall/records.h"

class FCTuplet : public __FCEntryDetail {
 public:
  // Style values are plain numbers, as the host numbers them.
  enum PLACEMENTMODE : int32_t {
    PLACEMENTMODE_0 = 0, PLACEMENTMODE_1, PLACEMENTMODE_2, PLACEMENTMODE_3, PLACEMENTMODE_4
  };
  enum NUMBERSTYLE : int32_t {
    NUMBERSTYLE_0 = 0, NUMBERSTYLE_1, NUMBERSTYLE_2, NUMBERSTYLE_3, NUMBERSTYLE_4
  };
  enum SHAPESTYLE : int32_t { SHAPESTYLE_0 = 0, SHAPESTYLE_1, SHAPESTYLE_2 };
  enum APPEARANCEMODE : int32_t { APPEARANCEMODE_0 = 0, APPEARANCEMODE_1, APPEARANCEMODE_2 };

  static constexpr uint32_t kTag = 0x45035450;
  static constexpr int32_t kRecordSize = sizeof(EDTTuplet2005);

  // Not loaded and connected to no entry, all 30 record bytes zero, the block on its buffer.
  FCTuplet() { dataBlock_ = reinterpret_cast<uint8_t*>(&record_); }
  FCTuplet(const FCTuplet&) = delete;
  FCTuplet& operator=(const FCTuplet&) = delete;

  const char* ClassName() override { return "FCTuplet"; }
  uint32_t Tag() override { return kTag; }
  int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return &record_; }
  __FCBaseData* CreateObject() override { return new FCTuplet; }
  void CloneMemoryFrom(__FCBaseData* source) override;
  ~FCTuplet() override = default;
  // Sets or clears the tuplet flag of the entry, which tells that it carries tuplets.
  void _SetEntryFlag(FCNoteEntry* entry, bool state) override;

  PLACEMENTMODE GetPlacementMode() const;
  NUMBERSTYLE GetNumberStyle() const;
  SHAPESTYLE GetShapeStyle() const;
  APPEARANCEMODE GetAppearanceMode() const;
  void SetPlacementMode(PLACEMENTMODE mode);
  void SetNumberStyle(NUMBERSTYLE style);
  void SetShapeStyle(SHAPESTYLE style);
  void SetAppearanceMode(APPEARANCEMODE mode);

  // The record as it stands in the buffer.
  EDTTuplet2005& Record() { return record_; }
  const EDTTuplet2005& Record() const { return record_; }

 private:
  EDTTuplet2005 record_{};
};
