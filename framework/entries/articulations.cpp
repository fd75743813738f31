/*
 * Ties articulation records to note entries: it loads an entry's articulations into its cache,
 * copies them from one entry to another and sets the entry's articulation flag. Copying uses the
 * source's cache when there is one and loads the list otherwise. The copies go out through SaveAs,
 * while the flag changes in the entry's record.
 */
#include "framework/entries/articulations.h"

#include "framework/data/articulationdef.h"
#include "framework/entries/noteentry.h"

void FCArticulation::_SetEntryFlag(FCNoteEntry* entry, bool on) {
  // An entry without a record has no flags to keep.
  if (entry == nullptr || entry->GetEntryRecord() == nullptr) return;
  SetEntryFlags(*this, entry->GetEntryRecord(), kEntryArticulation, on);
}

FCArticulationDef* FCArticulation::CreateArticulationDef() {
  auto* definition = new FCArticulationDef;
  definition->Load(static_cast<uint16_t>(GetID()));
  return definition;
}

bool FCArticulations::ContainsID(int16_t id) const {
  for (int i = 0; i < GetCount(); ++i) {
    const FCArticulation* element = GetItemAt(i);
    if (element != nullptr && element->GetID() == id) return true;
  }
  return false;
}

// ---- FCNoteEntry's articulation operations ------------------------------------------------

void FCNoteEntry::CacheArticulations() {
  auto* loaded = new FCArticulations;
  loaded->SetConnectedEntry(this);
  loaded->LoadAll();
  if (loaded->GetCount() == 0) {
    delete loaded;
    return;
  }
  // The entry owns the list from here on and destroys the one cached before, so pointers into the
  // old list are dead.
  _SetArticulationCache(loaded);
}

int FCNoteEntry::AddArticulations(FCNoteEntry* source, bool skipExisting) {
  if (entryRecord_ == nullptr || GetEntryNumber() == 0 || source == nullptr) return 0;
  const auto number = static_cast<int32_t>(GetEntryNumber());
  FCArticulations own;
  own.SetConnectedEntry(this);
  own.LoadAll();
  // Taken once: with two articulations here, source incidences 0 and 1 are saved as 2 and 3. The
  // loop does not extend this list, so two source articulations with the same new ID both pass
  // skipExisting.
  const int existing = own.GetCount();

  FCArticulations loaded;
  // A null cache gives null here too, and the source is then loaded into the local list.
  FCArticulations* list = dynamic_cast<FCArticulations*>(source->_GetArticulationCache());
  if (list == nullptr) {
    loaded.SetConnectedEntry(source);
    loaded.LoadAll();
    list = &loaded;
  }

  int added = 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    FCArticulation* articulation = list->GetItemAt(i);
    if (articulation == nullptr) continue;
    if (skipExisting && own.ContainsID(articulation->GetID())) continue;
    // After this entry's own, keeping the source's spacing; what the host makes of the save is
    // not looked at.
    const auto incidence = static_cast<int16_t>(existing + EntryDetailIncidence(articulation));
    articulation->SetConnectedEntry(this);
    articulation->SaveAs(number, incidence);
    ++added;
  }
  if (added > 0) SetEntryFlags(*this, entryRecord_, kEntryArticulation, true);
  return added;
}
