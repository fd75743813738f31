/*
 * Keeps one host frame per measure of a staff's layer and a single chain of entry objects whose
 * records live inside those frames. Slot i of the table stands for measure firstMeasure_ + i, and
 * stays null where the layer was not taken. Because entries point into frame memory, they are
 * released before the frames, and replacing or growing a frame rebinds its entries by record
 * index. Edits stay in the frames until Save, which also gives new entries their numbers. Copying
 * with tuplets therefore runs in this order: CreateCloneEntries, Save on the clone, CloneTuplets,
 * Save again.
 */
#include "framework/entries/noteentrylayer.h"

#include <utility>

#include "framework/data/iteratorhandler.h"
#include "framework/data/recordbrowsers.h"
#include "framework/entries/tuplet.h"
#include "framework/regions/musicregion.h"
#include "hostcall/finalepdk.h"

namespace {

constexpr uint32_t kVersion = FINALE_FRAMEWORK_VERSION;
// The load option of the layer's own frames; fresh copies, copy destinations and copy sources
// are loaded plain.
constexpr int16_t kLoadOption = 1;
constexpr int16_t kPlainLoad = 0;
constexpr int32_t kTupletRecordSize = sizeof(EDTTuplet2005);

int16_t SlotOfStaff(int16_t staff) { return FX_InstToSlot(staff, 0, kVersion); }

// The entry key of a tuplet record: entry number in bytes 0-3, incidence in bytes 4-5.
void TupletKey(uint8_t (&key)[8], uint32_t entryNumber, int16_t incidence) {
  // Low byte first, whatever the machine's own byte order: entry number 0x0102 with incidence 1
  // gives 02 01 00 00 01 00 00 00.
  for (int i = 0; i < 4; ++i) key[i] = static_cast<uint8_t>(entryNumber >> (8 * i));
  key[4] = static_cast<uint8_t>(incidence);
  key[5] = static_cast<uint8_t>(static_cast<uint16_t>(incidence) >> 8);
  key[6] = key[7] = 0;
}

}  // namespace

FCNoteEntryLayer::FCNoteEntryLayer(int16_t layer, int16_t staff, int16_t firstMeasure,
                                   int16_t lastMeasure)
    : layer_(layer), staff_(staff), firstMeasure_(firstMeasure), lastMeasure_(lastMeasure) {
  // The measure count is taken once, here; measures added to the document later do not extend the
  // range.
  if (lastMeasure_ == -1) lastMeasure_ = static_cast<int16_t>(FCBrowserMeasures().GetCount());
}

FCNoteEntryLayer::~FCNoteEntryLayer() { ReleaseAll(); }

void FCNoteEntryLayer::ReleaseEntries() {
  _FreeElements();
  count_ = 0;
}

void FCNoteEntryLayer::ReleaseFrames() {
  for (EXTGF2005a* frame : frames_) {
    if (frame != nullptr) FX_FreeTGF(frame, kVersion);
  }
  frames_.clear();
}

// Entries go first because they point into the frames' memory.
void FCNoteEntryLayer::ReleaseAll() {
  ReleaseEntries();
  ReleaseFrames();
}

EXTGF2005a* FCNoteEntryLayer::GetFrameAt(int slot) const {
  return slot >= 0 && slot < GetFrameCount() ? frames_[static_cast<size_t>(slot)] : nullptr;
}

bool FCNoteEntryLayer::TakesLayer(int16_t layer) const {
  return !shownLayerOnly_ || FX_GetShowLayer(layer, kVersion) != 0;
}

bool FCNoteEntryLayer::Load() {
  ReleaseAll();
  // Both ends are inclusive: measures 5 to 8 need 4 slots, while 5 to 4 gives 0 and fails.
  const int count = lastMeasure_ - firstMeasure_ + 1;
  if (count <= 0) return false;
  frames_.assign(static_cast<size_t>(count), nullptr);
  for (int i = 0; i < count; ++i) {
    // The slot stays null instead of being dropped, so later slots still match their measures.
    // With the layer hidden throughout, the load succeeds and holds no entries.
    if (!TakesLayer(layer_)) continue;
    const auto measure = static_cast<int16_t>(firstMeasure_ + i);
    frames_[static_cast<size_t>(i)] =
        FX_LoadTGF(0, SlotOfStaff(staff_), measure, layer_, kLoadOption, kVersion);
    if (frames_[static_cast<size_t>(i)] == nullptr) {
      ReleaseAll();
      return false;
    }
  }
  _SetupEntries();
  return true;
}

void FCNoteEntryLayer::_SetupEntries() {
  // The chain runs on from the last entry of one loaded frame into the first of the next.
  FCNoteEntry* previous = GetCount() > 0 ? GetItemAt(GetCount() - 1) : nullptr;
  // Null slots are passed over without breaking the chain: the last entry before such a gap links
  // straight to the first one after it.
  for (EXTGF2005a* frame : frames_) {
    if (frame == nullptr || frame->entries == nullptr) continue;
    for (int j = 0; j < frame->entryCount; ++j) {
      FCNoteEntry* entry = FCNoteEntry::CreateForFrame(&frame->entries[j], frame);
      entry->SetPrevious(previous);
      if (previous != nullptr) previous->SetNext(entry);
      Add(entry);
      previous = entry;
    }
  }
}

bool FCNoteEntryLayer::Save() {
  bool saved = true;
  for (EXTGF2005a*& frame : frames_) {
    if (frame == nullptr) continue;
    bool hasNew = false;
    for (int j = 0; j < frame->entryCount && frame->entries != nullptr; ++j) {
      // Number 0 marks a record the host has not numbered yet.
      if (frame->entries[j].entryNumber == 0) hasNew = true;
    }
    if (FX_SaveTGF(frame, kVersion) == 0) saved = false;
    // Also after a refused save: the frame is then reloaded as the document holds it.
    if (hasNew) frame = _SilentTGFUpdate(frame);
  }
  return saved;
}

EXTGF2005a* FCNoteEntryLayer::_SilentTGFUpdate(EXTGF2005a* old) {
  EXTGF2005a* fresh = FX_LoadTGF(old->instrumentList, old->slot, old->measure, old->layer,
                                 kPlainLoad, kVersion);
  if (fresh == nullptr) return old;
  // Every entry on the old frame needs a record in the fresh one; otherwise it would be left
  // pointing into freed memory, and the old frame is kept instead.
  std::vector<std::pair<FCNoteEntry*, int>> bound;
  for (int i = 0; i < GetCount(); ++i) {
    FCNoteEntry* entry = GetItemAt(i);
    if (entry == nullptr || entry->GetFrame() != old) continue;
    // Old and fresh records are matched by position alone, so the fresh frame must hold the
    // entries in the same order. Nothing is rebound until all of them have been checked, which
    // lets the early return leave the old frame fully usable.
    const int index = entry->_CalcTGFIndex();
    if (index < 0 || index >= fresh->entryCount || fresh->entries == nullptr) {
      FX_FreeTGF(fresh, kVersion);
      return old;
    }
    bound.emplace_back(entry, index);
  }
  for (auto [entry, index] : bound) entry->_RebindRecord(&fresh->entries[index], fresh);
  // Only now does no entry point into the old frame any more.
  FX_FreeTGF(old, kVersion);
  return fresh;
}

bool FCNoteEntryLayer::_LoadRedir(int16_t layer, int16_t staff, int16_t firstMeasure) {
  ReleaseAll();
  if (lastMeasure_ < firstMeasure_) return false;
  const int count = lastMeasure_ - firstMeasure_ + 1;
  frames_.assign(static_cast<size_t>(count), nullptr);
  for (int i = 0; i < count; ++i) {
    if (!TakesLayer(layer_)) continue;
    EXTGF2005a* destination = FX_LoadTGF(0, SlotOfStaff(staff), static_cast<int16_t>(firstMeasure + i),
                                         layer, kPlainLoad, kVersion);
    // Stored before the source is even loaded, so that ReleaseAll also gives this frame back when
    // the copy fails. The source frame never enters the table and is freed in each round.
    frames_[static_cast<size_t>(i)] = destination;
    EXTGF2005a* source =
        destination != nullptr
            ? FX_LoadTGF(0, SlotOfStaff(staff_), static_cast<int16_t>(firstMeasure_ + i), layer_,
                         kPlainLoad, kVersion)
            : nullptr;
    // A measure that cannot be copied fails the whole copy: no half-copied layer is left.
    if (source == nullptr) {
      ReleaseAll();
      return false;
    }
    _CopyEntries(source, destination);
    FX_FreeTGF(source, kVersion);
  }
  // The object moves to its new place only after every measure was copied; a failure leaves the
  // old place in the members. The last measure must be computed before firstMeasure_ is
  // overwritten: moving 5 to 8 to measure 20 gives 20 + (8 - 5) = 23.
  staff_ = staff;
  lastMeasure_ = static_cast<int16_t>(firstMeasure + (lastMeasure_ - firstMeasure_));
  firstMeasure_ = firstMeasure;
  layer_ = layer;
  _SetupEntries();
  return true;
}

FCNoteEntryLayer* FCNoteEntryLayer::CreateCloneEntries(int16_t layer, int16_t staff,
                                                        int16_t firstMeasure) {
  // The result of the copy is not passed on: after a failure the caller still gets an object,
  // without entries and still naming this layer's place.
  auto* clone = new FCNoteEntryLayer(layer_, staff_, firstMeasure_, lastMeasure_);
  clone->_LoadRedir(layer, staff, firstMeasure);
  return clone;
}

bool FCNoteEntryLayer::CloneTuplets(FCNoteEntryLayer* source) {
  if (source->GetCount() != GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i) {
    FCNoteEntry* from = source->GetItemAt(i);
    FCNoteEntry* to = GetItemAt(i);
    if (from == nullptr || to == nullptr || to->GetEntryRecord() == nullptr ||
        (from->GetFlags() & kEntryTuplet) == 0) {
      continue;
    }
    // Serves both as the incidence to read and write next and as the number of tuplets found; the
    // first missing incidence ends the loop.
    int16_t stored = 0;
    EDTTuplet2005 tuplet{};
    while (from->_GetTupletDef(stored, &tuplet)) {
      uint8_t key[8];
      // The records are filed under the destination's own entry number, so its new entries need
      // their numbers from a Save first.
      TupletKey(key, to->GetEntryNumber(), stored);
      FX_SaveEData(FCTuplet::kTag, key, &tuplet, kTupletRecordSize, kVersion);
      ++stored;
    }
    // In frame memory: it reaches the document with the next save of this layer.
    SetEntryFlags(*to, to->GetEntryRecord(), kEntryTuplet, stored > 0);
  }
  return true;
}

int FCNoteEntryLayer::CalcFrameDuration(int measure) {
  if (measure < firstMeasure_ || measure > lastMeasure_) return 0;
  // Measure 7 of a range that starts at 5 is in slot 2.
  EXTGF2005a* frame = GetFrameAt(measure - firstMeasure_);
  return frame != nullptr ? FX_GetTGFDuration(frame, kVersion) : 0;
}

int FCNoteEntryLayer::CalcRegionCount(FCMusicRegion* region) {
  int included = 0;
  for (int i = 0; i < GetCount(); ++i) {
    FCNoteEntry* entry = GetItemAt(i);
    if (entry != nullptr && region->IsEntryPosWithin(entry)) ++included;
  }
  return included;
}

FCNoteEntry* FCNoteEntryLayer::GetRegionItemAt(int n, FCMusicRegion* region) {
  int included = 0;
  for (int i = 0; i < GetCount(); ++i) {
    FCNoteEntry* entry = GetItemAt(i);
    if (entry == nullptr || !region->IsEntryPosWithin(entry)) continue;
    // Counts by the same test as CalcRegionCount, so n from 0 to that count minus 1 finds an
    // entry; a negative n never matches and gives null.
    if (included == n) return entry;
    ++included;
  }
  return nullptr;
}

int FCNoteEntryLayer::ForEachInRegion(FCIteratorHandler* handler, FCMusicRegion* region) {
  int iterated = 0;
  // The count is read again after every call: the handler may change the collection.
  for (int i = 0; i < GetCount(); ++i) {
    FCNoteEntry* entry = GetItemAt(i);
    if (entry == nullptr || !region->IsEntryPosWithin(entry)) continue;
    // The entry at which the handler stops is not counted: a stop at the third included entry
    // answers 2.
    if (!handler->Iterate(entry)) break;
    ++iterated;
  }
  return iterated;
}

FCNoteEntries* FCNoteEntryLayer::CreateRegionEntries(FCMusicRegion* region) {
  auto* entries = new FCNoteEntries;
  FCNoteEntry* previous = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    FCNoteEntry* entry = GetItemAt(i);
    if (entry == nullptr || !region->IsEntryPosWithin(entry)) continue;
    FCNoteEntry* clone = entry->CreateShallowClone();
    // Clones are linked to each other, not to the layer's entries, so the new chain skips what the
    // region leaves out.
    clone->SetPrevious(previous);
    if (previous != nullptr) previous->SetNext(clone);
    entries->Add(clone);
    previous = clone;
  }
  return entries;
}

FCNoteEntry* FCNoteEntryLayer::InsertEntriesAfter(FCNoteEntry* anchor, int count) {
  const int index = GetIndexOf(anchor);
  // The host call takes the count as a 16-bit value, hence the upper limit of 32767.
  if (index < 0 || count < 1 || count > 0x7FFF) return nullptr;
  EXTGF2005a* frame = anchor->GetFrame();
  const int at = anchor->_CalcTGFIndex() + 1;
  if (frame == nullptr || at <= 0) return nullptr;
  // The host may move the entry array: every entry on the frame is rebound afterwards by the
  // index its record has now.
  std::vector<std::pair<FCNoteEntry*, int>> onFrame;
  for (int i = 0; i < GetCount(); ++i) {
    FCNoteEntry* entry = GetItemAt(i);
    if (entry != nullptr && entry->GetFrame() == frame) {
      onFrame.emplace_back(entry, entry->_CalcTGFIndex());
    }
  }
  if (FX_InsertEXENTRY(frame, static_cast<int16_t>(at), static_cast<int16_t>(count), kVersion) == 0) {
    return nullptr;
  }
  for (auto [entry, recordIndex] : onFrame) {
    if (recordIndex < 0) continue;
    // With the anchor at record 2 and count 3, at is 3: records 0 to 2 stay, old record 3 moves to
    // 6, and the new ones fill 3 to 5.
    const int moved = recordIndex < at ? recordIndex : recordIndex + count;
    entry->_RebindRecord(&frame->entries[moved], frame);
  }
  // Read before the loop overwrites the anchor's link. This entry may belong to the next measure's
  // frame, since the chain crosses frames.
  FCNoteEntry* oldNext = anchor->GetNext();
  FCNoteEntry* previous = anchor;
  FCNoteEntry* first = nullptr;
  for (int k = 0; k < count; ++k) {
    FCNoteEntry* entry = FCNoteEntry::CreateForFrame(&frame->entries[at + k], frame);
    entry->SetPrevious(previous);
    // Keeps the collection in the same order as the chain and the frame's records.
    InsertItemAt(entry, index + k + 1);
    previous->SetNext(entry);
    previous = entry;
    if (first == nullptr) first = entry;
  }
  previous->SetNext(oldNext);
  if (oldNext != nullptr) oldNext->SetPrevious(previous);
  return first;
}
