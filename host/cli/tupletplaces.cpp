/*
 * Joins the tuplet spots found by the report code with the measure numbers the score prints.
 */
#include "host/cli/tupletplaces.h"

#include "host/cli/printedlabels.h"
#include "host/document/document.h"
#include "host/report/placenames.h"

namespace finalehost::cli {

std::string DescribePlace(const report::PlaceNames& names, const TupletPlace& place) {
  return names.Full(place);
}

void ForEachTuplet(const Document& document,
                   const std::function<void(const TupletPlace&, const EDTTuplet2005&)>& visit) {
  const std::vector<std::string> printed = PrintedMeasureLabels(document);
  report::ForEachTupletSpot(document, [&](const report::TupletSpot& spot,
                                          const EDTTuplet2005& tuplet) {
    // The place is a temporary: a visitor that keeps it beyond the call must copy it.
    visit(TupletPlace{spot, LabelOfMeasure(printed, spot.measure)}, tuplet);
  });
}

}  // namespace finalehost::cli
