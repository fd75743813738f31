/*
 * Sorts a document's changes by whether they fall outside a selection. Cells are judged by slot
 * and measure alone; a record of an entry is traced by its entry number to where that entry stood
 * before the changes, and there its position counts too.
 */
#include "host/document/selectionscope.h"

#include <map>

namespace finalehost {

namespace {

struct Place {
  int16_t staff;
  int16_t measure;
  int32_t position;
};

bool CellInside(const Document& document, const EREGION& region, int16_t staff,
                int16_t measure) {
  // A staff missing from the list gets slot 0, which lies before any region that starts at slot 1
  // or later.
  const int16_t slot = document.score.SlotOfStaff(staff, region.startInstList);
  return slot >= region.startSlot && slot <= region.endSlot && measure >= region.startMeasure &&
         measure <= region.endMeasure;
}

bool PlaceInside(const Document& document, const EREGION& region, const Place& place) {
  if (!CellInside(document, region, place.staff, place.measure)) return false;
  // Positions matter only in the outer measures: in a region from measure 2, position 100 to
  // measure 4, position 50 is outside in measure 2 but inside in measure 3.
  if (place.measure == region.startMeasure && place.position < region.startPos) return false;
  return !(place.measure == region.endMeasure && place.position > region.endPos);
}

}  // namespace

ChangesOutsideSelection ChangesOutside(const Document& before, const DocumentChanges& changes,
                                       const EREGION& selection) {
  ChangesOutsideSelection outside;
  for (const auto& [staff, measure] : changes.cells) {
    if (!CellInside(before, selection, staff, measure)) outside.cells.emplace_back(staff, measure);
  }
  std::map<uint32_t, Place> places;
  for (const auto& [cell, music] : before.score.Cells()) {
    for (const auto& layer : music.layers) {
      for (const EXENTRY& entry : layer) {
        // Packed fields are read as values, never bound to references.
        places.emplace(+entry.entryNumber, Place{cell.first, cell.second, +entry.position});
      }
    }
  }
  for (const RecordChange& change : changes.records) {
    if (KeyFormOf(change.tag) != KeyForm::EntryIncidence) {
      outside.documentRecords.push_back(change);
      continue;
    }
    auto place = places.find(recordkey::EntryNumber(change.key));
    // An entry absent from the earlier document has no place to test, so its record is reported as
    // outside.
    if (place == places.end() || !PlaceInside(before, selection, place->second)) {
      outside.entryRecords.push_back(change);
    }
  }
  return outside;
}

}  // namespace finalehost
