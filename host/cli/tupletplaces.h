// Where a document's tuplets are, as show and run find and name them: the staff, the measure
// (with the number the score prints for it), the layer, the entry and its position, and the
// incidence.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boundary/records.h"
#include "host/report/tupletspots.h"

namespace finalehost::report {
class PlaceNames;
}  // namespace finalehost::report

namespace finalehost::cli {

// Where a tuplet is (the report's spot: its entry's staff, slot, measure, layer and position,
// and the tuplet's incidence on the entry), with the number the score prints for the measure
// where it prints another (a pickup's "0"), which --json gives.
struct TupletPlace : report::TupletSpot {
  std::string printedMeasure;
};
// Where the tuplet is as musicians name it, then as the plug-in does: "m. 12, beat 2.5, Violin
// I, layer 1 (entry 18 at 2048, tuplet 0)" (host/report/placenames.h: the number the score
// prints, the staff in the slot by its name).
std::string DescribePlace(const report::PlaceNames& names, const TupletPlace& place);

// Every tuplet of the document as a frame gives it to the plug-in (report::ForEachTupletSpot),
// each place with its printed measure number.
void ForEachTuplet(const Document& document,
                   const std::function<void(const TupletPlace&, const EDTTuplet2005&)>& visit);

}  // namespace finalehost::cli
