// The articulations of note entries (accents, staccato dots and the like): FCArticulation, one
// 10-byte record of an entry that names the articulation definition it shows, and
// FCArticulations, all articulations of one entry.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/datacollections.h"
#include "framework/data/details.h"
#include "framework/data/fixedrecord.h"

class FCArticulationDef;
class FCNoteEntry;

class FCArticulation : public __FCFixedSizeRecord<FCArticulation, __FCEntryDetail, 10> {
 public:
  // Its own bytes, zeroed, are the data block from the start.
  FCArticulation() { dataBlock_ = record_; }

  const char* ClassName() override { return "FCArticulation"; }
  uint32_t Tag() override { return tags::kArticulation; }
  __FCBaseData* CreateObject() override { return new FCArticulation; }
  // Articulations mark their entry with the articulation flag.
  void _SetEntryFlag(FCNoteEntry* entry, bool on) override;

  // The number of the definition shown (signed when compared, unsigned as an item number).
  int16_t GetID() const { return ReadS16(0); }
  void SetID(int16_t id) { WriteU16(0, static_cast<uint16_t>(id)); }
  // A new definition object loaded by the ID, owned by the caller; answered even when the
  // definition does not load.
  FCArticulationDef* CreateArticulationDef();
};

// The articulations of the connected entry.
class FCArticulations : public __FCCollectionEntryDetail {
 public:
  const char* ClassName() override { return "FCArticulations"; }
  FCArticulation* CreateElement() override { return new FCArticulation; }
  FCArticulation* GetItemAt(int index) const {
    return static_cast<FCArticulation*>(__FCCollection::GetItemAt(index));
  }
  // Whether an element shows that definition.
  bool ContainsID(int16_t id) const;
};
