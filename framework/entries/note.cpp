/*
 * Reads and changes one note through the record it points to; entry flags go to the owning entry's
 * record, so a detached pitch ignores them. Comparison takes displacement first and raise/lower
 * only on a tie.
 */
#include "framework/entries/note.h"

#include "framework/entries/noteentry.h"

uint32_t FCNote::_GetEntryNumber() const { return entry_ != nullptr ? entry_->GetEntryNumber() : 0; }

void FCNote::SetEntryFlag(uint32_t mask, bool on) {
  // A detached pitch, or an entry without a record, has no flags to keep.
  if (entry_ == nullptr || entry_->GetEntryRecord() == nullptr) return;
  SetEntryFlags(*this, entry_->GetEntryRecord(), mask, on);
}

void FCNote::SetNoteFlag(uint32_t mask, bool on) {
  const uint32_t flags = noteRecord_->noteFlags;
  noteRecord_->noteFlags = on ? (flags | mask) : (flags & ~mask);
}

bool FCNote::IsIdenticalPitch(FCNote* other) const {
  return GetDisplacement() == other->GetDisplacement() &&
         GetRaiseLower() == other->GetRaiseLower();
}

bool FCNote::IsLowerPitchThan(FCNote* other) const {
  if (GetDisplacement() != other->GetDisplacement()) {
    // Displacement 3 raised by 2 is thus lower than displacement 4 lowered by 2.
    return GetDisplacement() < other->GetDisplacement();
  }
  return GetRaiseLower() < other->GetRaiseLower();
}
