/*
 * Compares two documents in two separate passes, records by tag and key and then the music of the
 * cells, and gathers both results in one DocumentChanges.
 */
#include "host/document/changes.h"

#include <algorithm>
#include <map>

namespace finalehost {

size_t DocumentChanges::CountOfTag(uint32_t tag) const {
  return static_cast<size_t>(std::count_if(records.begin(), records.end(),
                                           [tag](const RecordChange& c) { return c.tag == tag; }));
}

DocumentChanges ChangesBetween(const Document& before, const Document& after) {
  DocumentChanges changes;
  using Place = std::pair<uint32_t, RecordKey>;
  // Points at the bytes inside `before` instead of copying them, so `before` must not change
  // during the comparison.
  std::map<Place, const RecordBytes*> old;
  before.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    old.emplace(Place{tag, key}, &bytes);
  });
  after.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    auto found = old.find({tag, key});
    if (found == old.end()) {
      changes.records.push_back({tag, key, RecordChange::Kind::Added});
      return;
    }
    if (*found->second != bytes) changes.records.push_back({tag, key, RecordChange::Kind::Changed});
    // A matched record leaves the map, so that only those missing from `after` remain for the loop
    // below.
    old.erase(found);
  });
  for (const auto& [place, bytes] : old) {
    changes.records.push_back({place.first, place.second, RecordChange::Kind::Removed});
  }

  const auto& oldCells = before.score.Cells();
  const auto& newCells = after.score.Cells();
  // A cell absent from one document counts as default music, so gaining or losing such a cell is
  // no change.
  static const CellMusic empty;
  auto musicOf = [](const auto& cells, const std::pair<int16_t, int16_t>& at) -> const CellMusic& {
    auto found = cells.find(at);
    return found == cells.end() ? empty : found->second;
  };
  std::vector<std::pair<int16_t, int16_t>> places;
  for (const auto& [at, music] : oldCells) places.push_back(at);
  for (const auto& [at, music] : newCells) places.push_back(at);
  // A cell in both documents was pushed twice; unique drops only adjacent duplicates, so the sort
  // comes first.
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  for (const auto& at : places) {
    if (!(musicOf(oldCells, at) == musicOf(newCells, at))) changes.cells.push_back(at);
  }
  return changes;
}

}  // namespace finalehost
