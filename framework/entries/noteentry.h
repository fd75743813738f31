// FCNoteEntry: one note entry (a note, a chord or a rest) as a view on its EXENTRY record
// inside a frame that a note-entry collection holds, with the entry's notes as FCNote
// elements. Every change goes straight into the frame's memory and reaches the document when
// the owner of the frame saves it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/data/collection.h"
#include "framework/data/recycling.h"
#include "framework/entries/note.h"
#include "boundary/records.h"

class FCNotePitches;

// Sets (state true) or clears the mask bits of an entry record's flags word, through `by`'s
// Set32BitFlag on a copy of the word: the record is packed, so no pointer is taken into it.
inline void SetEntryFlags(__FCBase& by, EXENTRY* record, uint32_t mask, bool state) {
  uint32_t flags = record->flags;
  by.Set32BitFlag(&flags, mask, state);
  record->flags = flags;
}

class FCNoteEntry : public __FCCollection {
 public:
  // Bound to `record` inside `frame` as _BindAsNew binds an entry; the collection that builds
  // it links the entry before it to it.
  FCNoteEntry(EXENTRY* record, EXTGF2005a* frame, int16_t measure, int16_t staff,
              FCNoteEntry* previous = nullptr);
  // Bound to `record` inside `frame`, with the frame's measure and the staff at the frame's
  // slot, unlinked.
  static FCNoteEntry* CreateForFrame(EXENTRY* record, EXTGF2005a* frame);
  // Binds the entry to `record` inside `frame` as every entry starts: after `previous`, with no
  // entry after it, no user data, no articulation cache, and the record's notes
  // (_UpdateNoteCollection). The constructor binds through it, and so does a collection that
  // took entries over from the pool's shelf (_TakeShelvedElements), for each of them.
  void _BindAsNew(EXENTRY* record, EXTGF2005a* frame, int16_t measure, int16_t staff,
                  FCNoteEntry* previous);
  // Ends the entries of a collection that is done with all of them at once, given in their
  // element array (a block from recycling::Allocate): while a pool is in use whose shelf of
  // entries holds none yet, and when there are entries and every element is an entry of this
  // very class, the shelf keeps them as they stand, in that array; otherwise they are destroyed
  // and the array is given back. Either way the array is no longer the caller's.
  static void _ReleaseElements(__FCBase** elements, int32_t count, int32_t capacity);
  // The element array the shelf of entries holds, taken off it: null when it holds none. The
  // entries in its first `count` slots are the caller's, to be bound anew or destroyed.
  static __FCBase** _TakeShelvedElements(int32_t& count, int32_t& capacity);

  const char* ClassName() override { return "FCNoteEntry"; }
  // Destroys the articulation cache, then the notes.
  ~FCNoteEntry() override;
  // Entries are made for every entry record of every cell walked: their blocks are recycled
  // while a command runs (recycling.h).
  static void* operator new(std::size_t size) { return recycling::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept {
    recycling::Release(block, size);
  }

  // ---- The notes, in step with the record's note table -------------------------------------
  FCNote* GetItemAt(int index) const { return static_cast<FCNote*>(__FCCollection::GetItemAt(index)); }
  // Builds the notes from the record, one FCNote per note record in use, in the slots and on
  // the note objects the entry holds where they are plain FCNotes, each bound anew; its slots
  // are those a new entry's Adds give it. Every FCNote pointer obtained before is invalid.
  void _UpdateNoteCollection();
  // Moves the entry onto the place its record has now (the host moved or reloaded the frame):
  // the record, the frame and the notes change; the links, the measure and staff, userData and
  // the articulation cache stay, so every pointer to the entry stays good.
  void _RebindRecord(EXENTRY* record, EXTGF2005a* frame);
  // Drops the notes marked deleted from the record.
  void _PackEXENTRYNotes();
  // A new empty note with an unused ID; null for a rest or a full entry (12 notes).
  FCNote* AddNewNote();
  // The smallest note ID from 1 upward that no note of the entry uses.
  int16_t _FindUniqueNoteID();
  // Deletes one of the entry's notes; deleting the last one makes the entry a rest. The notes
  // are rebuilt either way.
  bool DeleteNote(FCNote* note);

  // ---- Whole-entry edits -------------------------------------------------------------------
  void MakeRest();
  // Gives a rest one note record with a fixed place.
  void MakeMovableRest();
  // Copies all note records of `source`, IDs and flags included.
  void CopyNotes(FCNoteEntry* source);
  // Makes the entry hold exactly a copy of `note`.
  void CopyNote(FCNote* note);
  // A new note with the pitch of `note`.
  bool AddPitch(FCNote* note);
  // New notes with the pitches of `source`'s notes; answers how many were added.
  int AddPitches(FCNoteEntry* source);
  void TieAll(bool on);
  void SetAccidentals(bool on);

  // ---- Questions ---------------------------------------------------------------------------
  bool IsTied();
  FCNote* FindPitch(FCNote* note);
  // The highest note, or with a limit the highest note below it.
  FCNote* FindHighestNote(FCNote* limit = nullptr);
  FCNote* FindLowestNote();
  int16_t CalcHighestDisplacement();
  int16_t CalcDisplacementRange();
  // Whether the entry's stem direction is its own rather than its stem group's.
  bool CalcFlippable();
  bool CalcStemUp();
  // Index of the record in its frame; -1 if the frame no longer holds it.
  int _CalcTGFIndex();
  // Copies tuplet `number` of the entry out of the frame's tuplet records.
  bool _GetTupletDef(int16_t number, EDTTuplet2005* definition);

  // ---- Copies ------------------------------------------------------------------------------
  // A new entry on the same record and frame, unlinked; valid while the frame is held.
  FCNoteEntry* CreateShallowClone();
  // Detached copies of the notes; empty for a rest.
  FCNotePitches* CreateNotePitches();

  // ---- Articulations (articulations.cpp) ----------------------------------------------------
  // Loads the entry's articulations into its cache; finding none leaves the cache as it was.
  void CacheArticulations();
  // Copies the source's articulations (its cache when it has one) onto this entry, after its
  // own; with `skipExisting` those whose definition the entry already carries are left out.
  // Answers how many were written.
  int AddArticulations(FCNoteEntry* source, bool skipExisting);

  // ---- The record --------------------------------------------------------------------------
  EXENTRY* GetEntryRecord() const { return entryRecord_; }
  EXTGF2005a* GetFrame() const { return frame_; }
  // The record's entry number; 0 without a record.
  uint32_t GetEntryNumber() const { return entryRecord_ != nullptr ? entryRecord_->entryNumber : 0; }
  int16_t GetMeasure() const { return measure_; }
  int16_t GetStaff() const { return staff_; }
  int32_t GetPosition() const { return entryRecord_ != nullptr ? entryRecord_->position : 0; }
  int16_t GetDuration() const { return entryRecord_ != nullptr ? entryRecord_->duration : 0; }
  uint32_t GetFlags() const { return entryRecord_ != nullptr ? entryRecord_->flags : 0; }
  // A note or chord (the note flag is set); otherwise a rest.
  bool IsNote() const { return (GetFlags() & kEntryNote) != 0; }
  bool IsRest() const { return !IsNote(); }

  FCNoteEntry* GetPrevious() const { return previous_; }
  FCNoteEntry* GetNext() const { return next_; }
  void SetPrevious(FCNoteEntry* entry) { previous_ = entry; }
  void SetNext(FCNoteEntry* entry) { next_ = entry; }

  // The entry's articulations as last cached (an FCArticulations, owned), or null.
  __FCBase* _GetArticulationCache() const { return articulationCache_; }
  // Takes ownership of `cache`, destroying the one held before.
  void _SetArticulationCache(__FCBase* cache);

 private:
  // Destroys the entries in the first `count` slots of an element array, then gives it back.
  static void DestroyElements(__FCBase** elements, int32_t count, int32_t capacity);
  // Destroys what the shelf of entries holds.
  static void DestroyShelved(recycling::Shelf& shelf);
  // Appends a note on note slot `index`, marked as created by the system.
  FCNote* AppendCreatedNote(int index);
  // Note records in use, within the record's 12 slots.
  int NoteSlotsInUse() const;

  EXENTRY* entryRecord_ = nullptr;
  EXTGF2005a* frame_ = nullptr;
  int16_t measure_ = 0;
  int16_t staff_ = 0;
  FCNoteEntry* previous_ = nullptr;
  FCNoteEntry* next_ = nullptr;
  // Held by its base so that this header needs no articulation classes.
  __FCBase* articulationCache_ = nullptr;
};
