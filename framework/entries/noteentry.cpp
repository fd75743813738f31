/*
 * Edits and queries one note entry directly in the host's frame memory, with a list of FCNote
 * objects held parallel to the record's note slots. Edits that replace or drop slots write the
 * record and its noteCount first, then call _UpdateNoteCollection to match the objects to the
 * slots; those that append a note raise both counts themselves. Entries a collection has finished
 * with can wait as one whole array on a recycling shelf until another collection takes them and
 * runs _BindAsNew on each. Pitch and stem questions read the notes, the record and the links to
 * neighbouring entries.
 */
#include "framework/entries/noteentry.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "hostcall/finalepdk.h"

namespace {

constexpr int16_t kMovableRestNoteID = 31;
// Lies between the two search bounds below, so a search that does not test IsRest can still find a
// movable rest's note.
constexpr int16_t kMovableRestDisplacement = 1500;
// Start values of the pitch searches, beyond any displacement the host uses.
constexpr int16_t kBelowAnyNote = -10000;
constexpr int16_t kAboveAnyNote = 10000;
// An entry longer than this after a shorter or longer one takes its own stem direction.
constexpr int16_t kFlippableAfterDuration = 1023;

}  // namespace

FCNoteEntry::FCNoteEntry(EXENTRY* record, EXTGF2005a* frame, int16_t measure, int16_t staff,
                         FCNoteEntry* previous) {
  _BindAsNew(record, frame, measure, staff, previous);
}

// The frame knows only its slot, so the staff number is looked up through the frame's instrument
// list. The caller owns the new entry.
FCNoteEntry* FCNoteEntry::CreateForFrame(EXENTRY* record, EXTGF2005a* frame) {
  const int16_t staff = FX_SlotToInst(frame->slot, frame->instrumentList, FINALE_FRAMEWORK_VERSION);
  return new FCNoteEntry(record, frame, frame->measure, staff);
}

FCNoteEntry::~FCNoteEntry() { delete articulationCache_; }

void FCNoteEntry::_BindAsNew(EXENTRY* record, EXTGF2005a* frame, int16_t measure,
                             int16_t staff, FCNoteEntry* previous) {
  entryRecord_ = record;
  frame_ = frame;
  measure_ = measure;
  staff_ = staff;
  // Only the backward link is made here; whoever builds the chain must call SetNext on the
  // previous entry.
  previous_ = previous;
  next_ = nullptr;
  userData = nullptr;
  // An entry taken from the shelf may still own the cache of its earlier use, which is destroyed
  // here.
  _SetArticulationCache(nullptr);
  // Needs entryRecord_ in place, as the notes are built from its slots.
  _UpdateNoteCollection();
}

void FCNoteEntry::_ReleaseElements(__FCBase** elements, int32_t count, int32_t capacity) {
  if (elements == nullptr) return;
  recycling::Shelf* shelf = recycling::ShelfFor(recycling::ShelfOf::kNoteEntries);
  // The shelf holds one array at a time; storing a second over it would lose the first and its
  // entries.
  bool kept = shelf != nullptr && shelf->elements == nullptr && count > 0;
  // Only entries of this very class are bound anew as one.
  for (int32_t index = 0; kept && index < count; ++index) {
    // The null test must come first, since typeid on a dereferenced null pointer throws. An object
    // of a derived class would pass a cast but keep its own behaviour after rebinding, hence the
    // exact comparison.
    kept = elements[index] != nullptr && typeid(*elements[index]) == typeid(FCNoteEntry);
  }
  if (!kept) {
    DestroyElements(elements, count, capacity);
    return;
  }
  shelf->elements = elements;
  shelf->elementCount = count;
  shelf->elementCapacity = capacity;
  shelf->destroyAll = &DestroyShelved;
}

// On a null answer count and capacity are left untouched, so the caller must have given them
// values beforehand.
__FCBase** FCNoteEntry::_TakeShelvedElements(int32_t& count, int32_t& capacity) {
  recycling::Shelf* shelf = recycling::ShelfFor(recycling::ShelfOf::kNoteEntries);
  if (shelf == nullptr || shelf->elements == nullptr) return nullptr;
  auto* elements = static_cast<__FCBase**>(shelf->elements);
  count = shelf->elementCount;
  capacity = shelf->elementCapacity;
  // With the shelf emptied, the entries have one owner again, and a later DestroyShelved finds a
  // null array and a zero count and does nothing.
  shelf->elements = nullptr;
  shelf->elementCount = 0;
  shelf->elementCapacity = 0;
  return elements;
}

void FCNoteEntry::DestroyElements(__FCBase** elements, int32_t count, int32_t capacity) {
  for (int32_t index = 0; index < count; ++index) delete elements[index];
  // The array is given back by its capacity, not by the number of entries in it.
  if (elements != nullptr) _ReleaseElementArray(elements, capacity);
}

void FCNoteEntry::DestroyShelved(recycling::Shelf& shelf) {
  DestroyElements(static_cast<__FCBase**>(shelf.elements), shelf.elementCount,
                  shelf.elementCapacity);
}

void FCNoteEntry::_SetArticulationCache(__FCBase* cache) {
  // Setting the cache already held must not delete it and then keep the dangling pointer.
  if (cache == articulationCache_) return;
  delete articulationCache_;
  articulationCache_ = cache;
}

int FCNoteEntry::NoteSlotsInUse() const {
  if (entryRecord_ == nullptr) return 0;
  // The count comes from host memory and serves as loop bound and copy size, so a negative one
  // becomes 0 and one above the table becomes 12.
  return std::clamp<int>(entryRecord_->noteCount, 0, kEntryNoteSlots);
}

// ---- The notes ------------------------------------------------------------------------------

void FCNoteEntry::_UpdateNoteCollection() {
  // Reuses objects where it can. With 3 notes held, 2 in the record and a fitting capacity, the
  // first two are bound anew, the third is deleted and count_ becomes 2.
  const int notes = NoteSlotsInUse();
  // The slots are those a new entry's Adds grow: other slots go, and the notes are built anew.
  if (capacity_ != CapacityAfterAdds(notes)) _FreeAll();
  for (int i = 0; i < notes; ++i) {
    EXNOTE* record = &entryRecord_->notes[i];
    __FCBase* held = i < count_ ? items_[i] : nullptr;
    if (held != nullptr && typeid(*held) == typeid(FCNote)) {
      static_cast<FCNote*>(held)->_Rebind(i, record, this);
    } else if (i < count_) {
      delete held;
      items_[i] = new FCNote(i, record, this);
    } else {
      // Reached only when i equals count_; Add raises count_, so the list grows without gaps.
      Add(new FCNote(i, record, this));
    }
  }
  for (int i = notes; i < count_; ++i) {
    delete items_[i];
    items_[i] = nullptr;
  }
  count_ = notes;
}

void FCNoteEntry::_RebindRecord(EXENTRY* record, EXTGF2005a* frame) {
  entryRecord_ = record;
  frame_ = frame;
  _UpdateNoteCollection();
}

// Prepares the slot and the object only. The caller must have a record and an index below 12, and
// must add the note and raise noteCount.
FCNote* FCNoteEntry::AppendCreatedNote(int index) {
  // Wipes whatever an earlier, since dropped note left in the slot.
  std::memset(&entryRecord_->notes[index], 0, sizeof(EXNOTE));
  auto* note = new FCNote(index, &entryRecord_->notes[index], this);
  note->SetNoteFlag(kNoteCreated, true);
  return note;
}

FCNote* FCNoteEntry::AddNewNote() {
  // An entry without a record has no flags and so counts as a rest, which keeps the code below
  // from touching a null record.
  if (GetCount() >= kEntryNoteSlots || IsRest()) return nullptr;
  FCNote* note = AppendCreatedNote(GetCount());
  // The ID is chosen among the notes already there, before the new one joins them.
  note->SetNoteID(_FindUniqueNoteID());
  Add(note);
  // Raised together with the list, so the next _UpdateNoteCollection keeps the new note.
  entryRecord_->noteCount = static_cast<int16_t>(entryRecord_->noteCount + 1);
  return note;
}

int16_t FCNoteEntry::_FindUniqueNoteID() {
  int16_t candidate = 1;
  for (int i = 0; i < GetCount(); ++i) {
    FCNote* note = GetItemAt(i);
    if (note != nullptr && note->GetNoteID() == candidate) {
      // A note already passed may carry the raised number, hence the new scan. With IDs 1, 3, 2
      // the candidate goes 1, 2, 3, 4 and 4 is returned.
      ++candidate;
      i = -1;  // scan again from the first note
    }
  }
  return candidate;
}

// A note that belongs to another entry is refused. After success the pointer must not be used: its
// object may be destroyed or stand for another note.
bool FCNoteEntry::DeleteNote(FCNote* note) {
  if (note == nullptr || !ElementExists(note)) return false;
  note->_SetDeleted(true);
  bool anyLeft = false;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i) != nullptr && !GetItemAt(i)->IsDeleted()) anyLeft = true;
  }
  if (anyLeft) {
    _PackEXENTRYNotes();
  } else {
    // MakeRest also clears the detail, alteration and articulation flags, which packing down to
    // nothing would leave set.
    MakeRest();
  }
  return true;
}

void FCNoteEntry::_PackEXENTRYNotes() {
  // Survivors are gathered aside because their records lie in the same slots that are then
  // overwritten. With A, B, C and B deleted, kept holds A, C and noteCount becomes 2.
  EXNOTE kept[kEntryNoteSlots] = {};
  int k = 0;
  for (int i = 0; i < GetCount() && k < kEntryNoteSlots; ++i) {
    FCNote* note = GetItemAt(i);
    if (note != nullptr && !note->IsDeleted()) kept[k++] = *note->GetNoteRecord();
  }
  // Nothing was dropped, so the record and the existing FCNote objects stay as they are.
  if (k == GetCount()) return;
  if (k == 0) {
    SetEntryFlags(*this, entryRecord_, kEntryNote, false);
    entryRecord_->noteCount = 0;
  } else {
    // The slots from k upward keep their old bytes; frame cleaning zeroes them on save.
    std::memcpy(entryRecord_->notes, kept, sizeof(EXNOTE) * static_cast<size_t>(k));
    entryRecord_->noteCount = static_cast<int16_t>(k);
  }
  _UpdateNoteCollection();
}

// ---- Whole-entry edits ----------------------------------------------------------------------

void FCNoteEntry::MakeRest() {
  if (entryRecord_ == nullptr) return;
  // The zero count makes the rebuild destroy every FCNote, so pointers to them end here.
  entryRecord_->noteCount = 0;
  _UpdateNoteCollection();
  // The entry's detail records stay in the document; only its flags forget them.
  for (uint32_t flag : {kEntryNote, kEntryNoteDetail, kEntrySpecialAlterations, kEntryArticulation}) {
    SetEntryFlags(*this, entryRecord_, flag, false);
  }
}

void FCNoteEntry::MakeMovableRest() {
  if (entryRecord_ == nullptr) return;
  // An entry that already has notes gets no new one; its first note is the one given the fixed ID
  // and place. kEntryNote is not set here.
  if (GetCount() == 0) {
    Add(AppendCreatedNote(0));
    entryRecord_->noteCount = 1;
  }
  FCNote* first = GetItemAt(0);
  first->SetNoteID(kMovableRestNoteID);
  SetEntryFlags(*this, entryRecord_, kEntryRestRecord, false);
  first->SetDisplacement(kMovableRestDisplacement);
}

void FCNoteEntry::CopyNotes(FCNoteEntry* source) {
  if (entryRecord_ == nullptr || source == nullptr || source->entryRecord_ == nullptr) return;
  // Never more than the 12 slots, whatever count the source record claims.
  const int count = source->NoteSlotsInUse();
  entryRecord_->noteCount = static_cast<int16_t>(count);
  // The source may be this very entry, so the ranges may overlap. Only the note table and its
  // count change; the entry's flags and duration stay.
  std::memmove(entryRecord_->notes, source->entryRecord_->notes,
               sizeof(EXNOTE) * static_cast<size_t>(count));
  _UpdateNoteCollection();
}

void FCNoteEntry::CopyNote(FCNote* note) {
  if (entryRecord_ == nullptr || note == nullptr) return;
  // The note may belong to this entry and sit in the slot about to be written, so its record is
  // copied first.
  const EXNOTE copy = *note->GetNoteRecord();
  entryRecord_->noteCount = 1;
  entryRecord_->notes[0] = copy;
  entryRecord_->notes[0].noteID = 1;
  _UpdateNoteCollection();
}

bool FCNoteEntry::AddPitch(FCNote* note) {
  if (IsRest()) return false;
  FCNote* added = AddNewNote();
  if (added == nullptr) return false;
  // Only the pitch is taken over; the new note keeps its own ID and gets no tie or accidental
  // setting from the source.
  added->SetDisplacement(note->GetDisplacement());
  added->SetRaiseLower(note->GetRaiseLower());
  return true;
}

int FCNoteEntry::AddPitches(FCNoteEntry* source) {
  if (IsRest() || source->IsRest()) return 0;
  int added = 0;
  // The count is taken first: adding from an entry to itself must not chase its own notes.
  const int sourceCount = source->GetCount();
  for (int i = 0; i < sourceCount; ++i) {
    FCNote* from = source->GetItemAt(i);
    if (from == nullptr) continue;
    FCNote* note = AddNewNote();
    // Null here means all 12 slots are full. An entry with 10 notes given 4 more takes 2 and
    // answers 2.
    if (note == nullptr) break;
    note->SetDisplacement(from->GetDisplacement());
    note->SetRaiseLower(from->GetRaiseLower());
    ++added;
  }
  return added;
}

void FCNoteEntry::TieAll(bool on) {
  if (IsRest()) return;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i) != nullptr) GetItemAt(i)->SetNoteFlag(kNoteTie, on);
  }
}

void FCNoteEntry::SetAccidentals(bool on) {
  if (IsRest()) return;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i) != nullptr) GetItemAt(i)->SetNoteFlag(kNoteAccidental, on);
  }
}

// ---- Questions ------------------------------------------------------------------------------

bool FCNoteEntry::IsTied() {
  if (IsRest()) return false;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i) != nullptr && (GetItemAt(i)->GetNoteFlags() & kNoteTie) != 0) return true;
  }
  return false;
}

FCNote* FCNoteEntry::FindPitch(FCNote* note) {
  if (IsRest()) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i) != nullptr && GetItemAt(i)->IsIdenticalPitch(note)) return GetItemAt(i);
  }
  return nullptr;
}

FCNote* FCNoteEntry::FindHighestNote(FCNote* limit) {
  int16_t best = kBelowAnyNote;
  FCNote* result = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    FCNote* note = GetItemAt(i);
    // The limit itself is passed over, so feeding each result back in as the next limit steps down
    // through the chord.
    if (note == nullptr || (limit != nullptr && !note->IsLowerPitchThan(limit))) continue;
    if (note->GetDisplacement() > best) {
      result = note;
      // Equal displacements are settled by the raise/lower value: of two notes at 4 with values 0
      // and 1, the second is the higher.
      best = note->GetDisplacement();
    } else if (result != nullptr && note->GetDisplacement() == best &&
               note->GetRaiseLower() > result->GetRaiseLower()) {
      result = note;
    }
  }
  return result;
}

// The mirror of FindHighestNote without a limit; null when the entry holds no notes.
FCNote* FCNoteEntry::FindLowestNote() {
  int16_t best = kAboveAnyNote;
  FCNote* result = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    FCNote* note = GetItemAt(i);
    if (note == nullptr) continue;
    if (note->GetDisplacement() < best) {
      result = note;
      best = note->GetDisplacement();
    } else if (result != nullptr && note->GetDisplacement() == best &&
               note->GetRaiseLower() < result->GetRaiseLower()) {
      result = note;
    }
  }
  return result;
}

int16_t FCNoteEntry::CalcHighestDisplacement() {
  int16_t highest = kBelowAnyNote;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i) != nullptr) highest = std::max(highest, GetItemAt(i)->GetDisplacement());
  }
  // A start value still in place means no note was seen. The answer 0 can therefore also be a real
  // displacement.
  return highest == kBelowAnyNote ? 0 : highest;
}

int16_t FCNoteEntry::CalcDisplacementRange() {
  int16_t highest = kBelowAnyNote;
  int16_t lowest = kAboveAnyNote;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i) == nullptr) continue;
    highest = std::max(highest, GetItemAt(i)->GetDisplacement());
    lowest = std::min(lowest, GetItemAt(i)->GetDisplacement());
  }
  // Displacements 2, 4 and 6 give 4; a single note gives 0.
  return highest == kBelowAnyNote ? 0 : static_cast<int16_t>(highest - lowest);
}

bool FCNoteEntry::CalcFlippable() {
  if (IsRest()) return false;
  // An entry with this flag is the one CalcStemUp looks back for, so its direction is its own.
  if ((GetFlags() & kEntryStemGroup) != 0) return true;
  if (previous_ == nullptr) return true;
  if (next_ != nullptr && next_->GetMeasure() == measure_) return false;
  if (GetDuration() == previous_->GetDuration()) return false;
  // Only the last entry of its measure gets this far, and the length tested is the previous
  // entry's: 512 after 2048 gives true, 2048 after 512 gives false.
  return previous_->GetDuration() > kFlippableAfterDuration;
}

bool FCNoteEntry::CalcStemUp() {
  if (!CalcFlippable()) {
    // The nearest earlier entry with the stem group flag decides. If the chain ends without one,
    // the entry's own flag is used below.
    for (FCNoteEntry* earlier = previous_; earlier != nullptr; earlier = earlier->previous_) {
      if ((earlier->GetFlags() & kEntryStemGroup) != 0) return (earlier->GetFlags() & kEntryStemUp) != 0;
    }
  }
  return (GetFlags() & kEntryStemUp) != 0;
}

int FCNoteEntry::_CalcTGFIndex() {
  if (frame_ == nullptr || frame_->entries == nullptr) return -1;
  for (int i = 0; i < frame_->entryCount; ++i) {
    // Compared by address, so a record the frame has since moved or reloaded is not found until
    // the entry is bound anew.
    if (&frame_->entries[i] == entryRecord_) return i;
  }
  return -1;
}

bool FCNoteEntry::_GetTupletDef(int16_t number, EDTTuplet2005* definition) {
  if (frame_ == nullptr || frame_->tuplets == nullptr || frame_->entries == nullptr) return false;
  for (int t = 0; t < frame_->tupletCount; ++t) {
    const EXTGFTUPLET& tuplet = frame_->tuplets[t];
    // A tuplet naming an entry outside the frame matches nothing.
    if (tuplet.entryIndex < 0 || tuplet.entryIndex >= frame_->entryCount) continue;
    // Matched by entry number rather than by address; the first match wins, and without one
    // definition is left untouched.
    if (frame_->entries[tuplet.entryIndex].entryNumber == GetEntryNumber() &&
        tuplet.tupletNumber == number) {
      std::memcpy(definition, &tuplet.definition, sizeof(EDTTuplet2005));
      return true;
    }
  }
  return false;
}

// ---- Copies ---------------------------------------------------------------------------------

FCNoteEntry* FCNoteEntry::CreateShallowClone() { return CreateForFrame(entryRecord_, frame_); }

// Never null, and owned by the caller; a movable rest without the note flag also gives an empty
// collection.
FCNotePitches* FCNoteEntry::CreateNotePitches() {
  auto* pitches = new FCNotePitches;
  if (IsRest()) return pitches;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i) != nullptr) pitches->Add(new FCNotePitch(*GetItemAt(i)->GetNoteRecord()));
  }
  return pitches;
}
