#include "host/cli/tupletplaces.h"

#include "host/cli/printedlabels.h"
#include "host/document/document.h"
#include "host/report/placenames.h"

namespace finalehost::cli {

std::string DescribePlace(const report::PlaceNames& names, const TupletPlace& place) {
  return names.Full(place);
}

std::map<uint32_t, TupletPlace> PlacesOfEntries(const Document& document,
                                                const std::vector<uint32_t>& entries) {
  std::map<uint32_t, TupletPlace> places;
  if (entries.empty()) return places;
  const Score& score = document.score;
  const std::vector<std::string> printed = PrintedMeasureLabels(document);
  for (const auto& [cell, music] : score.Cells()) {
    for (int layer = 0; layer < kHostLayers; ++layer) {
      for (const EXENTRY& entry : music.layers[layer]) {
        // Fields of packed records are read as values, never bound to references.
        const uint32_t number = entry.entryNumber;
        if (number == 0 || !std::binary_search(entries.begin(), entries.end(), number)) continue;
        const report::TupletSpot spot{cell.first,
                                      score.SlotOfStaff(cell.first, kGlobalInstrumentList),
                                      cell.second, layer + 1, number, entry.position, 0};
        places.emplace(number, TupletPlace{spot, LabelOfMeasure(printed, cell.second)});
      }
    }
  }
  return places;
}

void ForEachTuplet(const Document& document,
                   const std::function<void(const TupletPlace&, const EDTTuplet2005&)>& visit) {
  const std::vector<std::string> printed = PrintedMeasureLabels(document);
  report::ForEachTupletSpot(document, [&](const report::TupletSpot& spot,
                                          const EDTTuplet2005& tuplet) {
    visit(TupletPlace{spot, LabelOfMeasure(printed, spot.measure)}, tuplet);
  });
}

}  // namespace finalehost::cli
