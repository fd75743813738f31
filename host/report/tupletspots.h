// Every tuplet of a document where it is, as a frame hands it to the plug-in, and the tuplets a
// report lists: those a command changed, and those that differ from the Default Tuplet
// Definition.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boundary/records.h"
#include "host/document/document.h"

namespace finalehost::report {

// Where a tuplet is: its entry's staff, slot, measure, layer and position in the measure, and
// the tuplet's incidence on the entry. `layer` is 0 for an entry that no cell holds.
struct TupletSpot {
  int16_t staff = 0;
  int16_t slot = 0;  // in the global instrument list; 0 for a staff that is in none
  int16_t measure = 0;
  int layer = 0;  // 1 to 4
  uint32_t entry = 0;
  int32_t position = 0;
  int16_t incidence = 0;
};

// Every tuplet of the document: on each numbered entry, cell by cell (staff, then measure),
// layer by layer in entry order, the incidences from 0 up to the first missing.
void ForEachTupletSpot(const Document& document,
                       const std::function<void(const TupletSpot&, const EDTTuplet2005&)>& visit);

// One tuplet a report lists, with what it says of it.
struct ListedTuplet {
  enum class Kind { Changed, Added, Removed, Differs };
  TupletSpot spot;
  Kind kind = Kind::Changed;
  // Changed: "placement above -> stem side, shape slur -> bracket"; added and removed: the
  // tuplet's settings; differs: each item that differs with its value and the definition's
  // ("placement above (definition: stem side)").
  std::string what;
};

// The tuplet records that differ between the two states of a document, where each entry is
// (after, else before), in score order: staff, measure, layer, position, incidence.
std::vector<ListedTuplet> ChangedTuplets(const Document& before, const Document& after);

// The tuplets that differ from the document's Default Tuplet Definition, in the order of
// ForEachTupletSpot; none when the document holds no definition.
std::vector<ListedTuplet> DifferingTuplets(const Document& document);

// Each item in which `tuplet` differs from `definition`, with its value and the definition's:
// "placement above (definition: stem side), shape slur (definition: bracket)"; empty when the
// tuplet carries the definition.
std::string DescribeDifferences(const EDTTuplet2005& tuplet, const EDTTuplet2005& definition);

}  // namespace finalehost::report
