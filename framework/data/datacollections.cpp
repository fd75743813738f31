#include "framework/data/datacollections.h"

#include <memory>

#include "framework/data/details.h"
#include "framework/data/inciother.h"
#include "framework/data/noincidetail.h"
#include "framework/entries/noteentry.h"

namespace {

constexpr int kEntryIncidenceWord = 2;  // bytes 4-5 of an entry-detail key

// The scratch record of one load, of the family the collection's loads need. A collection whose
// element class is of another family gets none, and loads nothing rather than misreading keys.
template <typename Family>
std::unique_ptr<Family> ScratchOf(__FCBaseData* element) {
  auto* family = dynamic_cast<Family*>(element);
  if (family == nullptr) delete element;
  return std::unique_ptr<Family>(family);
}

void SetEntryIncidence(__FCBaseData* record, int16_t incidence) {
  recordkey::SetIncidence(record->GetDataKey(), kEntryIncidenceWord, incidence);
}

}  // namespace

int16_t EntryDetailIncidence(const __FCBaseData* record) {
  return recordkey::Incidence(record->GetDataKey(), kEntryIncidenceWord);
}

// ---- __FCCollectionData -------------------------------------------------------------------

void __FCCollectionData::ClearForLoad() {
  _FreeElements();
  count_ = 0;
}

__FCBaseData* __FCCollectionData::CreateTaggedElement() {
  __FCBaseData* element = CreateElement();
  if (element != nullptr) element->SetCustomTag(customTag_);
  return element;
}

void __FCCollectionData::AddCloneOf(__FCBaseData* scratch) { Add(scratch->CreateClone()); }

void __FCCollectionData::LoadAll() {
  ClearForLoad();
  std::unique_ptr<__FCBaseData> scratch(CreateTaggedElement());
  if (scratch == nullptr || !scratch->LoadFirst()) return;
  do {
    AddCloneOf(scratch.get());
  } while (scratch->LoadNext());
}

// ---- __FCCollectionInciOther --------------------------------------------------------------

void __FCCollectionInciOther::LoadAllForItem(uint16_t item) {
  ClearForLoad();
  auto scratch = ScratchOf<__FCInciOther>(CreateTaggedElement());
  if (scratch == nullptr) return;
  // Incidences are 16-bit signed: the walk ends at the highest one at the latest.
  for (int32_t incidence = 0; incidence <= INT16_MAX; ++incidence) {
    if (!scratch->Load(item, static_cast<int16_t>(incidence))) break;
    AddCloneOf(scratch.get());
  }
}

bool __FCCollectionInciOther::DeleteDataForItem(uint16_t item) {
  auto scratch = ScratchOf<__FCInciOther>(CreateTaggedElement());
  if (scratch == nullptr) return false;
  int32_t count = 0;
  while (count <= INT16_MAX && scratch->Load(item, static_cast<int16_t>(count))) ++count;
  for (int32_t incidence = count - 1; incidence >= 0; --incidence) {
    if (!scratch->Load(item, static_cast<int16_t>(incidence))) return false;
    if (!scratch->DeleteData()) return false;
  }
  return true;
}

bool __FCCollectionInciOther::SaveAllForItem(uint16_t item) {
  if (!DeleteDataForItem(item)) return false;
  for (int index = 0; index < GetCount(); ++index) {
    __FCBase* slot = __FCCollection::GetItemAt(index);
    if (slot == nullptr) continue;  // walks skip empty slots; so does the save
    auto* element = dynamic_cast<__FCInciOther*>(slot);
    if (element == nullptr) return false;
    element->SetCustomTag(customTag_);
    if (!element->SaveNew(item)) return false;
  }
  return true;
}

// ---- __FCCollectionEntryDetail ------------------------------------------------------------

void __FCCollectionEntryDetail::LoadAll() {
  if (connectedEntry_ == nullptr || connectedEntry_->GetEntryRecord() == nullptr ||
      connectedEntry_->GetEntryNumber() == 0) {
    return;
  }
  ClearForLoad();
  auto scratch = ScratchOf<__FCEntryDetail>(CreateTaggedElement());
  if (scratch == nullptr) return;
  scratch->SetConnectedEntry(connectedEntry_);
  // LoadFirst keys the scratch record by the entry's number; LoadNext steps its incidence.
  if (!scratch->LoadFirst()) return;
  do {
    AddCloneOf(scratch.get());
  } while (scratch->LoadNext());
}

bool __FCCollectionEntryDetail::DestroyItemAt(int index) {
  auto* target = GetItemAt(index);
  if (target == nullptr) return false;
  const int16_t deleted = EntryDetailIncidence(target);
  for (int i = 0; i < GetCount(); ++i) {
    __FCBaseData* element = GetItemAt(i);
    if (element == nullptr) continue;
    const int16_t incidence = EntryDetailIncidence(element);
    if (incidence > deleted) SetEntryIncidence(element, static_cast<int16_t>(incidence - 1));
  }
  target->DeleteData();  // the element leaves the collection whatever the host answers
  // Taken out, the element belongs to the caller, as any element taken out of a collection.
  DeleteItemAt(index);
  return GetCount() > 0;
}

// ---- __FCCollectionNoInciDetail -----------------------------------------------------------

void __FCCollectionNoInciDetail::LoadAllForItem(uint16_t first, uint16_t second) {
  ClearForLoad();
  auto scratch = ScratchOf<__FCNoInciDetail>(CreateTaggedElement());
  if (scratch == nullptr) return;
  // Second item numbers are 16-bit: the walk ends at 0xFFFF at the latest, never wrapping round
  // to the numbers below `second`.
  for (uint32_t number = second; number <= UINT16_MAX; ++number) {
    if (!scratch->Load(first, static_cast<uint16_t>(number))) break;
    AddCloneOf(scratch.get());
  }
}
