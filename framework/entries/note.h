// FCNote: one note of a note entry, a view on one 10-byte note record inside the entry's
// record. FCNotePitch is a detached copy of a note record that lives without an entry, and
// FCNotePitches the collection that holds such copies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/data/base.h"
#include "framework/data/collection.h"
#include "framework/data/recycling.h"
#include "boundary/records.h"

class FCKeySignature;
class FCNoteEntry;
class FCString;

class FCNote : public __FCBase {
 public:
  // A note on `record`, the note record `index` of `entry` (null for a detached pitch).
  FCNote(int32_t index, EXNOTE* record, FCNoteEntry* entry)
      : index_(index), noteRecord_(record), entry_(entry) {}
  // A copy would be a second view on the same record under the same entry.
  FCNote(const FCNote&) = delete;
  FCNote& operator=(const FCNote&) = delete;

  const char* ClassName() override { return "FCNote"; }
  // Notes are made for every note of every entry walked: their blocks are recycled while a
  // command runs (recycling.h), a detached pitch's too.
  static void* operator new(std::size_t size) { return recycling::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept {
    recycling::Release(block, size);
  }

  // Entry number of the note's entry; 0 when the entry has no record.
  uint32_t _GetEntryNumber() const;
  // Mark the note's entry as carrying detail records of a kind (bits of the entry's flags).
  void _SetNoteDetailEntryFlag(bool on) { SetEntryFlag(kEntryNoteDetail, on); }
  void _SetSpecialAltsEntryFlag(bool on) { SetEntryFlag(kEntrySpecialAlterations, on); }
  void _SetArticulationEntryFlag(bool on) { SetEntryFlag(kEntryArticulation, on); }

  // Same displacement and raise/lower, whatever the IDs and flags.
  bool IsIdenticalPitch(FCNote* other) const;
  // Lower displacement, or the same displacement and a lower raise/lower.
  bool IsLowerPitchThan(FCNote* other) const;

  // ---- Pitch in musical terms (pitch.cpp) ----------------------------------------------------
  // The letter, 'A' to 'G', under the key of the entry's measure; 0 for a rest.
  char CalcPitchChar();
  // The alteration in semitones, the key signature's included; 0 for a rest or an unusual key.
  int16_t CalcPitchRaiseLower();
  // The place on the staff in steps, with clef, transposition and key applied.
  int16_t CalcActualDisplacement();
  // These three need no entry, and serve detached pitches too.
  int16_t GetOctave(FCKeySignature* key);
  // The note's name, as F#4; `doubleSharpX` writes a double sharp as "x".
  void GetString(FCString* string, FCKeySignature* key, bool doubleSharpX);
  // Sets displacement and raise/lower from a name; false, with nothing changed, for a name that
  // is not one.
  bool SetString(FCString* string, FCKeySignature* key);

  // Makes this note what FCNote(index, record, entry) makes: a note reused for another record
  // (FCNoteEntry's recycling) starts as a new one, with no user data and not deleted.
  void _Rebind(int32_t index, EXNOTE* record, FCNoteEntry* entry) {
    userData = nullptr;
    deleted_ = false;
    index_ = index;
    noteRecord_ = record;
    entry_ = entry;
  }

  bool IsDeleted() const { return deleted_; }
  void _SetDeleted(bool state) { deleted_ = state; }
  int32_t GetIndex() const { return index_; }
  EXNOTE* GetNoteRecord() const { return noteRecord_; }
  FCNoteEntry* GetEntry() const { return entry_; }

  int16_t GetDisplacement() const { return noteRecord_->displacement; }
  void SetDisplacement(int16_t value) { noteRecord_->displacement = value; }
  int16_t GetRaiseLower() const { return noteRecord_->raiseLower; }
  void SetRaiseLower(int16_t value) { noteRecord_->raiseLower = value; }
  int16_t GetNoteID() const { return noteRecord_->noteID; }
  void SetNoteID(int16_t value) { noteRecord_->noteID = value; }
  uint32_t GetNoteFlags() const { return noteRecord_->noteFlags; }
  // Sets or clears mask bits of the note's flags.
  void SetNoteFlag(uint32_t mask, bool on);

 protected:
  void SetEntryFlag(uint32_t mask, bool on);

  bool deleted_ = false;
  int32_t index_ = 0;
  EXNOTE* noteRecord_ = nullptr;
  FCNoteEntry* entry_ = nullptr;
};

// A note record of its own, copied from a note; it belongs to no entry.
class FCNotePitch : public FCNote {
 public:
  explicit FCNotePitch(const EXNOTE& record) : FCNote(0, &record_, nullptr), record_(record) {}

  const char* ClassName() override { return "FCNotePitch"; }

 private:
  EXNOTE record_;
};

// Detached note pitches, owned by the collection.
class FCNotePitches : public __FCCollection {
 public:
  const char* ClassName() override { return "FCNotePitches"; }
  FCNotePitch* GetItemAt(int index) const {
    return static_cast<FCNotePitch*>(__FCCollection::GetItemAt(index));
  }
};
