// The note-entry collections: __FCNoteEntryCollection, the base of every collection of
// FCNoteEntry objects, with the frame copy they share; FCNoteEntries, the plain collection
// whose entries point into frames held by another object.
#pragma once

#include "framework/data/collection.h"
#include "framework/entries/noteentry.h"
#include "boundary/records.h"

// Answers its parent's class name.
class __FCNoteEntryCollection : public __FCCollection {
 public:
  FCNoteEntry* GetItemAt(int index) const {
    return static_cast<FCNoteEntry*>(__FCCollection::GetItemAt(index));
  }

  // Replaces every entry record of `destination` by a copy of those of `source`. The copies
  // keep the entry numbers the host gave the new records and lose the flags of detail records
  // (tuplets, articulations, note details, special alterations): those records belong to the
  // source entries. Frame tuplets are not copied.
  void _CopyEntries(EXTGF2005a* source, EXTGF2005a* destination);
};

// Entries cloned from frames that another object holds; it never loads, saves or releases
// frames.
class FCNoteEntries : public __FCNoteEntryCollection {
 public:
  const char* ClassName() override { return "FCNoteEntries"; }
};
