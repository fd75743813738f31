// The music of a document as the host keeps it: staves in instrument lists, measures, and per
// staff, measure and layer the entry records.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "boundary/records.h"

namespace finalehost {

inline constexpr int kHostLayers = 4;
inline constexpr uint16_t kGlobalInstrumentList = 0;

// The entries of one cell, layer by layer.
struct CellMusic {
  std::array<std::vector<EXENTRY>, kHostLayers> layers;
  bool operator==(const CellMusic& other) const;
};

// A note entry of one note, numbered by the score, at `position` in its measure; `extraFlags`
// adds to the note flag (the tuplet flag, for instance).
EXENTRY SingleNoteEntry(uint32_t entryNumber, int32_t position, int16_t duration,
                        uint32_t extraFlags = 0);

// A region of the global instrument list over slots and measures, from `startPos` in the
// first measure to `endPos` in the last (by default whole measures).
EREGION SlotRegion(int16_t startSlot, int16_t endSlot, int16_t startMeasure, int16_t endMeasure,
                   int32_t startPos = 0, int32_t endPos = kRegionEndOfMeasure);

class Score {
 public:
  // Staff numbers in slot order (slot 1 first) of an instrument list; list 0 is global.
  std::vector<int16_t>& InstrumentList(uint16_t list) { return instrumentLists_[list]; }
  const std::map<uint16_t, std::vector<int16_t>>& InstrumentLists() const {
    return instrumentLists_;
  }
  const std::vector<int16_t>& GlobalStaves() const;
  bool HasStaff(int16_t staff) const;
  // 0 when the slot holds no staff / the staff is not in the list.
  int16_t StaffAtSlot(int16_t slot, uint16_t list) const;
  int16_t SlotOfStaff(int16_t staff, uint16_t list) const;

  // Measures 1 to MeasureCount(), each with its length in duration units.
  int16_t MeasureCount() const { return static_cast<int16_t>(measureDurations_.size()); }
  void AddMeasure(int32_t duration) { measureDurations_.push_back(duration); }
  int32_t MeasureDuration(int16_t measure) const;
  const std::vector<int32_t>& MeasureDurations() const { return measureDurations_; }

  // The entries of a cell's layer; created empty on first use.
  std::vector<EXENTRY>& Layer(int16_t staff, int16_t measure, int layerIndex);
  const std::vector<EXENTRY>* FindLayer(int16_t staff, int16_t measure, int layerIndex) const;
  const std::map<std::pair<int16_t, int16_t>, CellMusic>& Cells() const { return cells_.Map(); }

  // Layers shown in the document window, bit i for layer index i.
  uint8_t ShownLayers() const { return shownLayers_; }
  void SetShownLayers(uint8_t mask) { shownLayers_ = mask; }

  // The layer count FX_GetMaxLayers answers: the layers the host keeps, unless a test has the
  // host claim another count (frames exist only for the layers it keeps).
  int16_t ReportedLayers() const { return reportedLayers_; }
  void SetReportedLayers(int16_t layers) { reportedLayers_ = layers; }

  // The entry number the host gives the next entry it numbers.
  uint32_t TakeEntryNumber() { return nextEntryNumber_++; }
  uint32_t NextEntryNumber() const { return nextEntryNumber_; }
  void SetNextEntryNumber(uint32_t number) { nextEntryNumber_ = number; }

  bool operator==(const Score&) const = default;

 private:
  std::map<uint16_t, std::vector<int16_t>> instrumentLists_;
  std::vector<int32_t> measureDurations_;
  // The cells by staff, then measure, with an index beside them by measure, then staff: a walk
  // of a region goes measure by measure, staff by staff, which in the map's order jumps over a
  // whole staff's measures at every step, and each step down a large map's tree waits for
  // memory. Cells are never removed, so the index's pointers stay good while the map holds
  // them; a map that moves takes its nodes along.
  class CellTable {
   public:
    using CellMap = std::map<std::pair<int16_t, int16_t>, CellMusic>;
    CellTable() = default;
    // A copy lays its cells out in memory in the order of a walk, measure by measure.
    CellTable(const CellTable& other);
    CellTable& operator=(const CellTable& other);
    CellTable(CellTable&& other) noexcept;
    CellTable& operator=(CellTable&& other) noexcept;
    ~CellTable() = default;

    const CellMap& Map() const { return cells_; }
    CellMusic& At(int16_t staff, int16_t measure);  // created on first use
    const CellMusic* Find(int16_t staff, int16_t measure) const;
    // The index is no part of the value.
    bool operator==(const CellTable& other) const { return cells_ == other.cells_; }

   private:
    using StaffCell = std::pair<int16_t, CellMusic*>;
    // Where `staff` is or would go among one measure's cells.
    static std::vector<StaffCell>::const_iterator PlaceOf(const std::vector<StaffCell>& cells,
                                                          int16_t staff);
    void CopyFrom(const CellTable& other);

    CellMap cells_;
    // Index m holds measure m's cells in staff order. Negative measures, which no frame has,
    // are found in the map.
    std::vector<std::vector<StaffCell>> byMeasure_;
  };
  CellTable cells_;
  uint8_t shownLayers_ = 0x0F;
  int16_t reportedLayers_ = kHostLayers;
  uint32_t nextEntryNumber_ = 1;
};

}  // namespace finalehost
