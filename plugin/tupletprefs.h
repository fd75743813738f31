// FCTupletPrefs: the document's Default Tuplet Definition, the settings a new tuplet takes,
// kept by the host as preferences record number 0 with the layout of a tuplet record.
#pragma once

#include <cstdint>

#include "framework/data/families.h"
#include "hostcall/records.h"
#include "framework/entries/tuplet.h"

class FCTupletPrefs : public __FCPrefsBase {
 public:
  static constexpr uint32_t kTag = 0x70665450;
  static constexpr int32_t kRecordSize = sizeof(EDTTuplet2005);

  FCTupletPrefs() = default;
  FCTupletPrefs(const FCTupletPrefs&) = delete;
  FCTupletPrefs& operator=(const FCTupletPrefs&) = delete;

  const char* ClassName() override { return "FCTupletPrefs"; }
  uint32_t Tag() override { return kTag; }
  int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return &record_; }
  __FCBaseData* CreateObject() override { return new FCTupletPrefs; }
  void CloneMemoryFrom(__FCBaseData* source) override;
  ~FCTupletPrefs() override = default;
  using __FCPrefsBase::Load;
  // The definition is always record number 0.
  virtual bool Load() { return Load(0); }

  FCTuplet::PLACEMENTMODE GetPlacementMode() const;
  FCTuplet::NUMBERSTYLE GetNumberStyle() const;
  FCTuplet::SHAPESTYLE GetShapeStyle() const;
  FCTuplet::APPEARANCEMODE GetAppearanceMode() const;
  void SetPlacementMode(FCTuplet::PLACEMENTMODE mode);
  void SetNumberStyle(FCTuplet::NUMBERSTYLE style);
  void SetShapeStyle(FCTuplet::SHAPESTYLE style);
  void SetAppearanceMode(FCTuplet::APPEARANCEMODE mode);

  void SetAlwaysFlat(bool state);
  void SetBracketFullDuration(bool state);
  void SetCenterUsingDuration(bool state);
  void SetAvoidStaff(bool state);

  // The definition takes every item of the tuplet; the position only when asked. The caller
  // saves.
  void CopyFromTuplet(FCTuplet* tuplet, bool copyPosition);
  // The tuplet takes every item of the definition; the position only when asked. The caller
  // saves the tuplet.
  void ChangeTuplet(FCTuplet* tuplet, bool copyPosition);

  EDTTuplet2005& Record() { return record_; }
  const EDTTuplet2005& Record() const { return record_; }

 private:
  EDTTuplet2005 record_{};
};
