// FCTuplet: one tuplet of a note entry, the host's 30-byte tuplet record, loaded by entry
// number and incidence. Its record and style settings are those of __FCTupletRecord.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/details.h"
#include "framework/entries/tupletrecord.h"

class FCTuplet : public __FCTupletRecord<FCTuplet, __FCEntryDetail> {
 public:
  static constexpr uint32_t kTag = tags::kTuplet;

  // Not loaded and connected to no entry, all 30 record bytes zero, the block on its array.
  FCTuplet() { dataBlock_ = record_; }
  FCTuplet(const FCTuplet&) = delete;
  FCTuplet& operator=(const FCTuplet&) = delete;

  const char* ClassName() override { return "FCTuplet"; }
  uint32_t Tag() override { return kTag; }
  __FCBaseData* CreateObject() override { return new FCTuplet; }
  ~FCTuplet() override = default;
  // Sets or clears the tuplet flag of the entry, which tells that it carries tuplets.
  void _SetEntryFlag(FCNoteEntry* entry, bool state) override;
};
