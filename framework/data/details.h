// The detail families: records that belong to one note entry, to one note of an entry, or to
// one cell. They take their key from their owner and step through that owner's records by
// incidence, never moving on to another owner.
//
//   entry detail   bytes 0-3 entry number, bytes 4-5 incidence
//   cell detail    bytes 0-1 staff, bytes 2-3 measure, bytes 4-5 incidence
#pragma once

#include <cstdint>

#include "framework/data/basedata.h"

class FCCell;
class FCNote;
class FCNoteEntry;

// Records of one note entry (tuplets, articulations). Answers its parent's class name.
class __FCEntryDetail : public __FCBaseData {
 public:
  // Incidence 0 of the connected entry; false without a host call when none is connected.
  bool LoadFirst() override;
  // The next incidence of the same entry; on failure the key stays on the last one loaded.
  bool LoadNext() override;
  // Marks the entry as carrying records of this kind. This family uses the note-detail flag;
  // a member class with a flag of its own replaces it.
  virtual void _SetEntryFlag(FCNoteEntry* entry, bool on);

  bool Load(int32_t entryNumber, int16_t incidence);
  bool SaveAs(int32_t entryNumber, int16_t incidence);
  // Creates a further incidence for the entry number in the key and flags the connected entry.
  bool SaveNew();
  // Whether a record of this tag exists at incidence 0 of the note's entry. Leaves the object
  // untouched, so it can be asked in the middle of a walk.
  bool _HasAnyMod(FCNote* note);

  // The entry the record belongs to; not owned, and not carried over by cloning.
  FCNoteEntry* GetConnectedEntry() const { return connectedEntry_; }
  void SetConnectedEntry(FCNoteEntry* entry) { connectedEntry_ = entry; }

 protected:
  void SetEntryKey(int32_t entryNumber, int16_t incidence);

  FCNoteEntry* connectedEntry_ = nullptr;
};

// Records of an entry that each belong to one note, found among the entry's incidences by the
// note ID they carry in their block.
class __FCEntryDetailNoteID : public __FCEntryDetail {
 public:
  // Writes the note ID into the object's own block.
  virtual void _SetNoteID(int16_t noteID) = 0;
  // Whether the record block at `block` carries the note ID.
  virtual bool _MatchesNoteID(void* block, int16_t noteID) = 0;
  // Marks (or unmarks) the note's entry as carrying records of this kind.
  virtual void _SetNoteFlag(FCNote* note, bool on) = 0;

  // The lowest incidence of the note's entry whose record carries the note's ID; -1 if none.
  int16_t _ScanForNoteID(FCNote* note);
  // Replaces the note's record, or creates one when it has none.
  bool SaveAt(FCNote* note);
  // Deletes the note's record; the entry is unmarked when no record of the kind is left.
  bool EraseAt(FCNote* note);
};

// Records of one cell (MIDI expressions).
class __FCCellDetail : public __FCBaseData {
 public:
  const char* ClassName() override { return "__FCCellDetail"; }
  // Incidence 0 of the connected cell; false without a host call when none is connected.
  bool LoadFirst() override;
  // The next incidence of the same cell; on failure the key stays on the last one loaded.
  bool LoadNext() override;

  // The cell the record belongs to; not owned, and not carried over by cloning.
  FCCell* GetConnectedCell() const { return connectedCell_; }
  void SetConnectedCell(FCCell* cell) { connectedCell_ = cell; }

 protected:
  FCCell* connectedCell_ = nullptr;
};
