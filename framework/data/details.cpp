/*
 * Steps through the records of one entry or one cell by raising the incidence in the key until a
 * load fails, and writes or deletes such records. Where records belong to single notes, saving and
 * erasing first scan the entry's incidences for the note's ID, and the result decides which record
 * is addressed. Creates, saves and deletes work on a local copy of the key, which reaches the
 * object only after the host call succeeds. The entry's flag is changed after that, so it follows
 * what the document holds.
 */
#include "framework/data/details.h"

#include <vector>

#include "framework/data/cell.h"
#include "framework/entries/note.h"
#include "framework/entries/noteentry.h"
#include "hostcall/finalepdk.h"

namespace {

using recordkey::RecordKey;

constexpr int kIncidenceWord = 2;  // bytes 4-5 in both key forms

// A block that a record of `size` bytes is loaded into and thrown away: on the stack for the
// small records of the system, on the heap beyond that.
class ScratchBlock {
 public:
  // A size of 256 still fits the local array; 257 goes to the heap. A zero or negative size also
  // stays local.
  explicit ScratchBlock(int32_t size) {
    if (size > static_cast<int32_t>(sizeof local_)) heap_.resize(static_cast<size_t>(size));
  }
  void* Data() { return heap_.empty() ? static_cast<void*>(local_) : heap_.data(); }

 private:
  alignas(8) uint8_t local_[256];
  std::vector<uint8_t> heap_;
};

// The next incidence under the same owner; a record that does not load leaves the key on the
// one before it.
bool LoadNextIncidence(__FCBaseData& record) {
  RecordKey& key = record.GetDataKey();
  const int16_t incidence = recordkey::Incidence(key, kIncidenceWord);
  // The load reads its incidence from the record's own key, so the key must move first. From
  // incidence 2 it tries 3; if that fails, 2 is put back and the key still names the record whose
  // data was last loaded.
  recordkey::SetIncidence(key, kIncidenceWord, static_cast<int16_t>(incidence + 1));
  if (record.LoadDataBlock()) return true;
  recordkey::SetIncidence(key, kIncidenceWord, incidence);
  return false;
}

int32_t EntryNumberOf(FCNote* note) { return static_cast<int32_t>(note->_GetEntryNumber()); }

}  // namespace

// ---- __FCEntryDetail ----------------------------------------------------------------------

void __FCEntryDetail::SetEntryKey(int32_t entryNumber, int16_t incidence) {
  recordkey::SetEntryNumber(dataKey_, static_cast<uint32_t>(entryNumber));
  recordkey::SetIncidence(dataKey_, kIncidenceWord, incidence);
}

bool __FCEntryDetail::Load(int32_t entryNumber, int16_t incidence) {
  SetEntryKey(entryNumber, incidence);
  return LoadDataBlock();
}

bool __FCEntryDetail::SaveAs(int32_t entryNumber, int16_t incidence) {
  SetEntryKey(entryNumber, incidence);
  return Save();
}

bool __FCEntryDetail::LoadFirst() {
  if (connectedEntry_ == nullptr) return false;
  return Load(static_cast<int32_t>(connectedEntry_->GetEntryNumber()), 0);
}

bool __FCEntryDetail::LoadNext() { return LoadNextIncidence(*this); }

void __FCEntryDetail::_SetEntryFlag(FCNoteEntry* entry, bool on) {
  // An entry without a record has no flags to keep.
  if (entry == nullptr || entry->GetEntryRecord() == nullptr) return;
  SetEntryFlags(*this, entry->GetEntryRecord(), kEntryNoteDetail, on);
}

bool __FCEntryDetail::SaveNew() {
  if (connectedEntry_ == nullptr) return false;
  // A copy, so that a refused create leaves the object's key on its former record.
  RecordKey key = dataKey_;
  recordkey::SetWord(key, kIncidenceWord, recordkey::kAskForNew);
  if (FX_CreateEData(Tag(), key.data(), dataBlock_, DataSizeSave(), FINALE_FRAMEWORK_VERSION) ==
      0) {
    return false;
  }
  dataKey_ = key;
  _SetEntryFlag(connectedEntry_, true);
  return true;
}

bool __FCEntryDetail::_HasAnyMod(FCNote* note) {
  // Deleting a record renumbers those above it, so incidence 0 is enough to tell whether one is
  // left. Key and block are local, which keeps the object's own data intact.
  RecordKey key = recordkey::EntryKey(EntryNumberOf(note), 0);
  int32_t size = DataSizeLoad();
  ScratchBlock scratch(size);
  return FX_LoadEData(Tag(), key.data(), scratch.Data(), &size, FINALE_FRAMEWORK_VERSION) != 0;
}

// ---- __FCEntryDetailNoteID ----------------------------------------------------------------

int16_t __FCEntryDetailNoteID::_ScanForNoteID(FCNote* note) {
  const int16_t noteID = note->GetNoteID();
  RecordKey key = recordkey::EntryKey(EntryNumberOf(note), 0);
  const int32_t capacity = DataSizeLoad();
  ScratchBlock scratch(capacity);
  // If incidences 0, 1 and 2 carry note IDs 3, 5 and 7, ID 5 answers 1, while ID 9 runs on to the
  // failed load of incidence 3 and answers -1.
  for (;;) {
    // The host reports the delivered size back; every incidence asks for the full capacity.
    int32_t size = capacity;
    if (FX_LoadEData(Tag(), key.data(), scratch.Data(), &size, FINALE_FRAMEWORK_VERSION) == 0) {
      return -1;
    }
    const int16_t incidence = recordkey::Incidence(key, kIncidenceWord);
    if (_MatchesNoteID(scratch.Data(), noteID)) return incidence;
    // One step further would wrap to a negative incidence.
    if (incidence == INT16_MAX) return -1;
    recordkey::SetIncidence(key, kIncidenceWord, static_cast<int16_t>(incidence + 1));
  }
}

bool __FCEntryDetailNoteID::SaveAt(FCNote* note) {
  RecordKey key = recordkey::EntryKey(EntryNumberOf(note), _ScanForNoteID(note));
  // The ID must be in the block before it is written, since later scans find the record only by
  // it. It stays there even when the host call fails.
  _SetNoteID(note->GetNoteID());
  const int32_t size = DataSizeSave();
  // The scan's -1 means that the note has no record yet, so one is created; any other incidence is
  // overwritten in place.
  const bool created = recordkey::Incidence(key, kIncidenceWord) == -1;
  const int16_t result =
      created ? FX_CreateEData(Tag(), key.data(), dataBlock_, size, FINALE_FRAMEWORK_VERSION)
              : FX_SaveEData(Tag(), key.data(), dataBlock_, size, FINALE_FRAMEWORK_VERSION);
  if (result == 0) return false;
  dataKey_ = key;
  _SetNoteFlag(note, true);
  return true;
}

bool __FCEntryDetailNoteID::EraseAt(FCNote* note) {
  RecordKey key = recordkey::EntryKey(EntryNumberOf(note), _ScanForNoteID(note));
  if (FX_DeleteEData(Tag(), key.data(), FINALE_FRAMEWORK_VERSION) == 0) return false;
  // Asked only after the delete, so that the erased record no longer counts. Records of the
  // entry's other notes keep the flag set.
  if (!_HasAnyMod(note)) _SetNoteFlag(note, false);
  dataKey_ = key;
  // The erased record's incidence may now belong to its successor, so the object must not keep
  // pointing at it.
  recordkey::SetIncidence(dataKey_, kIncidenceWord, -1);
  return true;
}

// ---- __FCCellDetail -----------------------------------------------------------------------

bool __FCCellDetail::LoadFirst() {
  if (connectedCell_ == nullptr) return false;
  // Staff comes before measure: staff 3, measure 12 gives the key words 3, 12, 0.
  SetKeyWord(0, static_cast<uint16_t>(connectedCell_->GetStaff()));
  SetKeyWord(1, static_cast<uint16_t>(connectedCell_->GetMeasure()));
  SetKeyWord(kIncidenceWord, 0);
  return LoadDataBlock();
}

bool __FCCellDetail::LoadNext() { return LoadNextIncidence(*this); }
