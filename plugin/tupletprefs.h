// FCTupletPrefs: the document's Default Tuplet Definition, the settings a new tuplet takes,
// kept by the host as preferences record number 0 with the layout of a tuplet record. Its
// record and style settings are those of __FCTupletRecord, as for the tuplet.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/prefsbase.h"
#include "framework/entries/tuplet.h"
#include "framework/entries/tupletrecord.h"
#include "framework/entries/tupletstyles.h"

class FCTupletPrefs : public __FCTupletRecord<FCTupletPrefs, __FCPrefsBase> {
 public:
  static constexpr uint32_t kTag = tags::kTupletPrefs;

  // Not loaded, all 30 record bytes zero; the first load points the block at its array.
  FCTupletPrefs() = default;
  FCTupletPrefs(const FCTupletPrefs&) = delete;
  FCTupletPrefs& operator=(const FCTupletPrefs&) = delete;

  const char* ClassName() override { return "FCTupletPrefs"; }
  uint32_t Tag() override { return kTag; }
  __FCBaseData* CreateObject() override { return new FCTupletPrefs; }
  ~FCTupletPrefs() override = default;
  using __FCPrefsBase::Load;
  // The definition is always record number 0.
  virtual bool Load() { return Load(0); }

  // The four option switches, each its own bit of optionFlags.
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

 private:
  // The flags ChangeTuplet carried last, and the definition's flag words they came from.
  tupletstyles::CarriedFlags carried_;
  tupletstyles::CarriedFlags carriedFrom_;
  bool carriedKnown_ = false;
};
