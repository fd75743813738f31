/*
 * Switches the tuplet flag in an entry's record; without a record nothing happens.
 */
#include "framework/entries/tuplet.h"

#include "framework/entries/noteentry.h"

void FCTuplet::_SetEntryFlag(FCNoteEntry* entry, bool state) {
  if (entry == nullptr || entry->GetEntryRecord() == nullptr) return;
  SetEntryFlags(*this, entry->GetEntryRecord(), kEntryTuplet, state);
}
