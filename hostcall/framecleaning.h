// Frame cleaning: what every frame is made to satisfy before it goes back to the host. Every note
// of an entry gets a non-zero note ID that no other note of the entry has, its note flags carry
// a copy of the ID, the note slots beyond the note count are zero, and a rest is given one note
// record.
#pragma once

#include "boundary/records.h"

// While true, cleaning gives every rest (an entry without notes) one note record, marked with
// kNoteCreated, and sets kEntryRestRecord on the entry. Nothing in the system changes it.
extern bool CanAddNoteRecordToRests;

// Cleans every entry of `frame` in place; the frame's own fields are not changed. Cleaning
// twice changes nothing more, except that the note record given to a rest gets its ID (1) the
// second time. A null frame is left alone.
void CleanTGF(const EXTGF2005a* frame);
