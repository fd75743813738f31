#include "framework/data/details.h"

#include <cstring>
#include <vector>

#include "framework/data/cell.h"
#include "framework/entries/note.h"
#include "framework/entries/noteentry.h"
#include "hostcall/finalepdk.h"

namespace {

constexpr uint16_t kNewIncidence = 0xFFFF;
constexpr int kIncidenceWord = 2;  // bytes 4-5 in both key forms

// A block that a record of `size` bytes is loaded into and thrown away: on the stack for the
// small records of the system, on the heap beyond that.
class ScratchBlock {
 public:
  explicit ScratchBlock(int32_t size) {
    if (size > static_cast<int32_t>(sizeof local_)) heap_.resize(static_cast<size_t>(size));
  }
  void* Data() { return heap_.empty() ? static_cast<void*>(local_) : heap_.data(); }

 private:
  alignas(8) uint8_t local_[256];
  std::vector<uint8_t> heap_;
};

// A key of the entry-detail form, built apart from the object's own key.
struct DetailKey {
  uint8_t bytes[8] = {};

  DetailKey(int32_t entryNumber, int16_t incidence) {
    std::memcpy(bytes, &entryNumber, 4);
    SetIncidence(incidence);
  }
  int16_t Incidence() const {
    int16_t incidence;
    std::memcpy(&incidence, bytes + 4, 2);
    return incidence;
  }
  void SetIncidence(int16_t incidence) { std::memcpy(bytes + 4, &incidence, 2); }
};

int16_t KeyIncidence(const uint8_t* key) {
  int16_t incidence;
  std::memcpy(&incidence, key + 2 * kIncidenceWord, 2);
  return incidence;
}

void SetKeyIncidence(uint8_t* key, int16_t incidence) {
  std::memcpy(key + 2 * kIncidenceWord, &incidence, 2);
}

// The next incidence under the same owner; a record that does not load leaves the key on the
// one before it.
bool LoadNextIncidence(__FCBaseData& record) {
  uint8_t* key = record.GetDataKey();
  const int16_t incidence = KeyIncidence(key);
  SetKeyIncidence(key, static_cast<int16_t>(incidence + 1));
  if (record.LoadDataBlock()) return true;
  SetKeyIncidence(key, incidence);
  return false;
}

int32_t EntryNumberOf(FCNote* note) { return static_cast<int32_t>(note->_GetEntryNumber()); }

}  // namespace

// ---- __FCEntryDetail ----------------------------------------------------------------------

void __FCEntryDetail::SetEntryKey(int32_t entryNumber, int16_t incidence) {
  const auto number = static_cast<uint32_t>(entryNumber);
  SetKeyWord(0, static_cast<uint16_t>(number));
  SetKeyWord(1, static_cast<uint16_t>(number >> 16));
  SetKeyWord(kIncidenceWord, static_cast<uint16_t>(incidence));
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
  uint8_t key[8];
  std::memcpy(key, dataKey_, sizeof key);
  SetKeyIncidence(key, static_cast<int16_t>(kNewIncidence));
  if (FX_CreateEData(Tag(), key, dataBlock_, DataSizeSave(), FINALE_FRAMEWORK_VERSION) == 0) {
    return false;
  }
  std::memcpy(dataKey_, key, sizeof key);
  _SetEntryFlag(connectedEntry_, true);
  return true;
}

bool __FCEntryDetail::_HasAnyMod(FCNote* note) {
  DetailKey key(EntryNumberOf(note), 0);
  int32_t size = DataSizeLoad();
  ScratchBlock scratch(size);
  return FX_LoadEData(Tag(), key.bytes, scratch.Data(), &size, FINALE_FRAMEWORK_VERSION) != 0;
}

// ---- __FCEntryDetailNoteID ----------------------------------------------------------------

int16_t __FCEntryDetailNoteID::_ScanForNoteID(FCNote* note) {
  const int16_t noteID = note->GetNoteID();
  DetailKey key(EntryNumberOf(note), 0);
  const int32_t capacity = DataSizeLoad();
  ScratchBlock scratch(capacity);
  for (;;) {
    // The host reports the delivered size back; every incidence asks for the full capacity.
    int32_t size = capacity;
    if (FX_LoadEData(Tag(), key.bytes, scratch.Data(), &size, FINALE_FRAMEWORK_VERSION) == 0) {
      return -1;
    }
    if (_MatchesNoteID(scratch.Data(), noteID)) return key.Incidence();
    if (key.Incidence() == INT16_MAX) return -1;
    key.SetIncidence(static_cast<int16_t>(key.Incidence() + 1));
  }
}

bool __FCEntryDetailNoteID::SaveAt(FCNote* note) {
  DetailKey key(EntryNumberOf(note), _ScanForNoteID(note));
  _SetNoteID(note->GetNoteID());
  const int32_t size = DataSizeSave();
  const bool created = key.Incidence() == -1;
  const int16_t result =
      created ? FX_CreateEData(Tag(), key.bytes, dataBlock_, size, FINALE_FRAMEWORK_VERSION)
              : FX_SaveEData(Tag(), key.bytes, dataBlock_, size, FINALE_FRAMEWORK_VERSION);
  if (result == 0) return false;
  std::memcpy(dataKey_, key.bytes, sizeof key.bytes);
  _SetNoteFlag(note, true);
  return true;
}

bool __FCEntryDetailNoteID::EraseAt(FCNote* note) {
  DetailKey key(EntryNumberOf(note), _ScanForNoteID(note));
  if (FX_DeleteEData(Tag(), key.bytes, FINALE_FRAMEWORK_VERSION) == 0) return false;
  if (!_HasAnyMod(note)) _SetNoteFlag(note, false);
  std::memcpy(dataKey_, key.bytes, sizeof key.bytes);
  SetKeyIncidence(dataKey_, -1);
  return true;
}

// ---- __FCCellDetail -----------------------------------------------------------------------

bool __FCCellDetail::LoadFirst() {
  if (connectedCell_ == nullptr) return false;
  SetKeyWord(0, static_cast<uint16_t>(connectedCell_->GetStaff()));
  SetKeyWord(1, static_cast<uint16_t>(connectedCell_->GetMeasure()));
  SetKeyWord(kIncidenceWord, 0);
  return LoadDataBlock();
}

bool __FCCellDetail::LoadNext() { return LoadNextIncidence(*this); }
