/*
 * Compares two document states in two passes: a side-by-side walk of both record stores, then a
 * check of the music at each cell that either score holds.
 */
#include "host/document/changes.h"

#include <algorithm>
#include <vector>

namespace finalehost {

size_t DocumentChanges::CountOfTag(uint32_t tag) const {
  return static_cast<size_t>(std::count_if(records.begin(), records.end(),
                                           [tag](const RecordChange& c) { return c.tag == tag; }));
}

DocumentChanges ChangesBetween(const Document& before, const Document& after) {
  DocumentChanges changes;
  using Place = std::pair<uint32_t, RecordKey>;
  // The records taken out come last, by tag and key.
  std::vector<Place> removed;
  RecordStore::ForEachOfBoth(before.records, after.records,
                             [&](uint32_t tag, const RecordKey& key, const RecordBytes* was,
                                 const RecordBytes* now) {
                               // At least one store holds the record at each step, so a null `now`
                               // means a removal, and both pointers are set once the bytes are
                               // compared.
                               if (now == nullptr) {
                                 removed.push_back({tag, key});
                               } else if (was == nullptr) {
                                 changes.records.push_back({tag, key, RecordChange::Kind::Added});
                               } else if (*was != *now) {
                                 changes.records.push_back({tag, key, RecordChange::Kind::Changed});
                               }
                             });
  std::sort(removed.begin(), removed.end());
  for (const auto& [tag, key] : removed) {
    changes.records.push_back({tag, key, RecordChange::Kind::Removed});
  }

  const auto& oldCells = before.score.Cells();
  const auto& newCells = after.score.Cells();
  // Stands for a cell that one score lacks, so a cell equal to a default CellMusic on one side and
  // absent on the other is no change. It is static because musicOf returns a reference.
  static const CellMusic empty;
  auto musicOf = [](const auto& cells, const std::pair<int16_t, int16_t>& at) -> const CellMusic& {
    auto found = cells.find(at);
    return found == cells.end() ? empty : found->second;
  };
  std::vector<std::pair<int16_t, int16_t>> places;
  for (const auto& [at, music] : oldCells) places.push_back(at);
  for (const auto& [at, music] : newCells) places.push_back(at);
  // unique drops only adjacent duplicates, so the sort must come first: (1,1), (1,2) and (1,2),
  // (1,3) leave three places, each compared once.
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  for (const auto& at : places) {
    if (!(musicOf(oldCells, at) == musicOf(newCells, at))) changes.cells.push_back(at);
  }
  return changes;
}

}  // namespace finalehost
