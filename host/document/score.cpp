#include "host/document/score.h"

#include <algorithm>
#include <cstring>

namespace finalehost {

EXENTRY SingleNoteEntry(uint32_t entryNumber, int32_t position, int16_t duration,
                        uint32_t extraFlags) {
  EXENTRY entry{};
  entry.entryNumber = entryNumber;
  entry.duration = duration;
  entry.position = position;
  entry.flags = kEntryNote | extraFlags;
  entry.noteCount = 1;
  entry.notes[0].noteID = 1;
  entry.notes[0].noteFlags = kNoteCreated | (1u << 16);  // the ID's copy in bits 16-20
  return entry;
}

EREGION SlotRegion(int16_t startSlot, int16_t endSlot, int16_t startMeasure, int16_t endMeasure,
                   int32_t startPos, int32_t endPos) {
  EREGION region{};
  region.startInstList = kGlobalInstrumentList;
  region.startSlot = startSlot;
  region.startMeasure = startMeasure;
  region.startPos = startPos;
  region.endInstList = kGlobalInstrumentList;
  region.endSlot = endSlot;
  region.endMeasure = endMeasure;
  region.endPos = endPos;
  return region;
}

bool CellMusic::operator==(const CellMusic& other) const {
  for (int layer = 0; layer < kHostLayers; ++layer) {
    const auto& mine = layers[layer];
    const auto& theirs = other.layers[layer];
    if (mine.size() != theirs.size()) return false;
    if (!mine.empty() && std::memcmp(mine.data(), theirs.data(), mine.size() * sizeof(EXENTRY)))
      return false;
  }
  return true;
}

const std::vector<int16_t>& Score::GlobalStaves() const {
  static const std::vector<int16_t> none;
  auto found = instrumentLists_.find(kGlobalInstrumentList);
  return found == instrumentLists_.end() ? none : found->second;
}

bool Score::HasStaff(int16_t staff) const {
  const auto& staves = GlobalStaves();
  return std::find(staves.begin(), staves.end(), staff) != staves.end();
}

int16_t Score::StaffAtSlot(int16_t slot, uint16_t list) const {
  auto found = instrumentLists_.find(list);
  if (found == instrumentLists_.end() || slot < 1) return 0;
  const auto& staves = found->second;
  return static_cast<size_t>(slot) <= staves.size() ? staves[slot - 1] : 0;
}

int16_t Score::SlotOfStaff(int16_t staff, uint16_t list) const {
  auto found = instrumentLists_.find(list);
  if (found == instrumentLists_.end()) return 0;
  const auto& staves = found->second;
  auto at = std::find(staves.begin(), staves.end(), staff);
  return at == staves.end() ? 0 : static_cast<int16_t>(at - staves.begin() + 1);
}

int32_t Score::MeasureDuration(int16_t measure) const {
  if (measure < 1 || measure > MeasureCount()) return 0;
  return measureDurations_[measure - 1];
}

std::vector<EXENTRY>& Score::Layer(int16_t staff, int16_t measure, int layerIndex) {
  return cells_[{staff, measure}].layers.at(layerIndex);
}

const std::vector<EXENTRY>* Score::FindLayer(int16_t staff, int16_t measure,
                                             int layerIndex) const {
  if (layerIndex < 0 || layerIndex >= kHostLayers) return nullptr;
  const std::pair<int16_t, int16_t> at{staff, measure};
  if (found_.cell == nullptr || found_.at != at) {
    auto found = cells_.find(at);
    if (found == cells_.end()) return nullptr;
    found_.at = at;
    found_.cell = &found->second;
  }
  return &found_.cell->layers[layerIndex];
}

}  // namespace finalehost
