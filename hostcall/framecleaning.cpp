#include "hostcall/framecleaning.h"

#include <algorithm>
#include <cstdint>

bool CanAddNoteRecordToRests = true;

namespace {

constexpr uint32_t kNoteIdCopyShift = 16;

bool SharesIdWithAnother(const EXENTRY& entry, int n, int note) {
  for (int other = 0; other < n; ++other) {
    if (other != note && entry.notes[other].noteID == entry.notes[note].noteID) return true;
  }
  return false;
}

void CleanEntry(EXENTRY& entry) {
  // The host never hands out a note count outside 0 to 12; should one come anyway, every step
  // works on the count clamped to that range, so that cleaning stays inside the entry's note
  // slots. The count itself is left as it is.
  const int n = std::clamp<int>(entry.noteCount, 0, kEntryNoteSlots);

  int16_t highestId = 0;  // negative IDs do not count
  for (int i = 0; i < n; ++i) {
    const int16_t id = entry.notes[i].noteID;
    if (id > highestId) highestId = id;
  }

  // Of several notes with one ID all but the last are renumbered, each after the highest ID.
  for (int i = 0; i < n; ++i) {
    if (entry.notes[i].noteID == 0 || SharesIdWithAnother(entry, n, i)) {
      highestId = static_cast<int16_t>(highestId + 1);
      entry.notes[i].noteID = highestId;
    }
  }

  for (int i = 0; i < n; ++i) {
    const uint32_t idCopy =
        (static_cast<uint32_t>(entry.notes[i].noteID) << kNoteIdCopyShift) & kNoteIdCopyMask;
    entry.notes[i].noteFlags = (entry.notes[i].noteFlags & ~kNoteIdCopyMask) | idCopy;
  }

  for (int i = n; i < kEntryNoteSlots; ++i) entry.notes[i] = EXNOTE{};

  if (entry.noteCount == 0 && CanAddNoteRecordToRests) {
    entry.flags |= kEntryRestRecord;
    entry.noteCount = 1;
    entry.notes[0].noteFlags = kNoteCreated;
  }
}

}  // namespace

void CleanTGF(const EXTGF2005a* frame) {
  if (frame == nullptr) return;
  for (int16_t index = 0; index < frame->entryCount; ++index) {
    if (frame->entries == nullptr) return;
    CleanEntry(frame->entries[index]);
  }
}
