// An entry record with its note objects, kept outside any host frame: for the tests of what a
// note entry and its notes do to their own record.
#pragma once

#include <initializer_list>

#include "framework/entries/noteentry.h"
#include "tests/support/hostfixture.h"

namespace entrytests {

struct LooseEntry {
  EXENTRY record{};
  EXTGF2005a frame{};
  FCNoteEntry entry;

  // A note entry (a rest without notes) numbered `number`, with the notes given.
  explicit LooseEntry(uint32_t number, std::initializer_list<testsupport::NoteSpec> notes = {})
      : entry(&record, &frame, 1, 1) {
    record.entryNumber = number;
    record.flags = notes.size() > 0 ? kEntryNote : 0;
    for (const testsupport::NoteSpec& spec : notes) {
      EXNOTE& note = record.notes[record.noteCount++];
      note.displacement = spec.displacement;
      note.raiseLower = spec.raiseLower;
      note.noteID = spec.noteID;
    }
    entry._UpdateNoteCollection();
  }
};

}  // namespace entrytests
