/*
 * Builds single-note entries and slot regions, answers staff, slot and measure lookups, and keeps
 * the music by cell. Slots and measures count from 1, and a lookup that finds nothing answers 0.
 * The cell table owns its cells in a map and keeps beside it, for each measure from 0 up, a row of
 * pointers into that map sorted by staff. Both must change together: At adds to the two at once,
 * and a copy rebuilds the rows to point at its own cells. Layer creates the cell it is asked for,
 * FindLayer only looks.
 */
#include "host/document/score.h"

#include <algorithm>
#include <cstring>

namespace finalehost {

EXENTRY SingleNoteEntry(uint32_t entryNumber, int32_t position, int16_t duration,
                        uint32_t extraFlags) {
  // Value-initialized, so that fields not set below hold no leftover bytes, which the bytewise
  // comparison of cells would see as a difference.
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

// Both ends name the same instrument list, so the two slots count along one order of staves.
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
    // The sizes are equal here, so one length serves both arrays. An empty vector may give a null
    // pointer, which memcmp must not get even for length 0.
    if (!mine.empty() && std::memcmp(mine.data(), theirs.data(), mine.size() * sizeof(EXENTRY)))
      return false;
  }
  return true;
}

const std::vector<int16_t>& Score::GlobalStaves() const {
  // Static, so that the reference returned for a missing list outlives the call.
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
  // Slot 0 must be refused here: it would pass the size check below and index before the first
  // staff.
  if (found == instrumentLists_.end() || slot < 1) return 0;
  const auto& staves = found->second;
  return static_cast<size_t>(slot) <= staves.size() ? staves[slot - 1] : 0;
}

int16_t Score::SlotOfStaff(int16_t staff, uint16_t list) const {
  auto found = instrumentLists_.find(list);
  if (found == instrumentLists_.end()) return 0;
  const auto& staves = found->second;
  auto at = std::find(staves.begin(), staves.end(), staff);
  // Index to slot: in a list of staves 5, 2, 7, staff 7 is at index 2 and so in slot 3. A staff
  // listed twice gives its first slot.
  return at == staves.end() ? 0 : static_cast<int16_t>(at - staves.begin() + 1);
}

int32_t Score::MeasureDuration(int16_t measure) const {
  if (measure < 1 || measure > MeasureCount()) return 0;
  return measureDurations_[measure - 1];
}

// ---- The cell table --------------------------------------------------------------------------

Score::CellTable::CellTable(const CellTable& other) { CopyFrom(other); }

Score::CellTable& Score::CellTable::operator=(const CellTable& other) {
  // Without this, assigning a table to itself would clear the cells it is about to copy.
  if (this == &other) return *this;
  cells_.clear();
  byMeasure_.clear();
  CopyFrom(other);
  return *this;
}

Score::CellTable::CellTable(CellTable&& other) noexcept
    : cells_(std::move(other.cells_)), byMeasure_(std::move(other.byMeasure_)) {
  // A moved-from container may hold anything valid, so both are emptied: a row left behind would
  // point at cells this table now owns.
  other.cells_.clear();
  other.byMeasure_.clear();
}

Score::CellTable& Score::CellTable::operator=(CellTable&& other) noexcept {
  if (this == &other) return *this;
  cells_ = std::move(other.cells_);
  byMeasure_ = std::move(other.byMeasure_);
  other.cells_.clear();
  other.byMeasure_.clear();
  return *this;
}

void Score::CellTable::CopyFrom(const CellTable& other) {
  // Measure by measure, staff by staff, as a walk reads them: each cell's node and entry arrays
  // are allocated right after those of the cell a walk reads before it, so that a walk of a
  // large score reads memory in order rather than a staff's length apart.
  byMeasure_.resize(other.byMeasure_.size());
  for (size_t measure = 0; measure < byMeasure_.size(); ++measure) {
    byMeasure_[measure].reserve(other.byMeasure_[measure].size());
    for (const auto& [staff, cell] : other.byMeasure_[measure]) {
      const auto at = cells_.emplace(std::pair{staff, static_cast<int16_t>(measure)}, *cell).first;
      // The address is that of the new cell, not the source's; map nodes stay put as later cells
      // are added.
      byMeasure_[measure].emplace_back(staff, &at->second);
    }
  }
  // Equal counts mean the rows covered every cell. With 10 cells in the source and 8 copied so
  // far, the other 2 have negative measures and are copied below.
  if (cells_.size() == other.cells_.size()) return;
  for (const auto& [at, cell] : other.cells_) {  // the measures the index leaves out
    if (at.second < 0) cells_.emplace(at, cell);
  }
}

std::vector<Score::CellTable::StaffCell>::const_iterator Score::CellTable::PlaceOf(
    const std::vector<StaffCell>& cells, int16_t staff) {
  // The binary search needs the row sorted by staff. In a row of staves 1, 3, 5, staff 4 gives the
  // place of 5, so callers must still compare the staff found.
  return std::lower_bound(
      cells.begin(), cells.end(), staff,
      [](const StaffCell& cell, int16_t wanted) { return cell.first < wanted; });
}

CellMusic& Score::CellTable::At(int16_t staff, int16_t measure) {
  if (measure < 0) return cells_[{staff, measure}];
  // Measure 7 needs 8 rows, 0 to 7. Growing moves the rows but not the cells they point to.
  if (static_cast<size_t>(measure) >= byMeasure_.size()) byMeasure_.resize(measure + 1u);
  std::vector<StaffCell>& cells = byMeasure_[static_cast<size_t>(measure)];
  const auto place = PlaceOf(cells, staff);
  if (place != cells.end() && place->first == staff) return *place->second;
  CellMusic& cell = cells_.try_emplace({staff, measure}).first->second;
  // Inserting at the place found keeps the row sorted; adding to the map has not disturbed that
  // place.
  cells.emplace(place, staff, &cell);
  return cell;
}

const CellMusic* Score::CellTable::Find(int16_t staff, int16_t measure) const {
  if (measure < 0) {
    const auto found = cells_.find({staff, measure});
    return found == cells_.end() ? nullptr : &found->second;
  }
  if (static_cast<size_t>(measure) >= byMeasure_.size()) return nullptr;
  const std::vector<StaffCell>& cells = byMeasure_[static_cast<size_t>(measure)];
  const auto place = PlaceOf(cells, staff);
  return place != cells.end() && place->first == staff ? place->second : nullptr;
}

// ---- Layers ----------------------------------------------------------------------------------

std::vector<EXENTRY>& Score::Layer(int16_t staff, int16_t measure, int layerIndex) {
  // An index outside the layers throws std::out_of_range.
  return cells_.At(staff, measure).layers.at(layerIndex);
}

// Null means a bad index or a cell never created; an unused layer of an existing cell is an empty
// vector instead.
const std::vector<EXENTRY>* Score::FindLayer(int16_t staff, int16_t measure,
                                             int layerIndex) const {
  if (layerIndex < 0 || layerIndex >= kHostLayers) return nullptr;
  const CellMusic* cell = cells_.Find(staff, measure);
  return cell == nullptr ? nullptr : &cell->layers[layerIndex];
}

}  // namespace finalehost
