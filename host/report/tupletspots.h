// Every tuplet of a document where it is, as a frame hands it to the plug-in, and the tuplets a
// report lists: those a command changed, and those that differ from the Default Tuplet
// Definition.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "boundary/records.h"
#include "host/document/changes.h"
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

// The places of the entries numbered in `entries` (sorted, each once) that a cell of the
// document holds, by entry number (incidence 0): where an entry number is found twice, its
// first cell in staff and measure order, its first layer. The walk ends once all are found.
std::map<uint32_t, TupletSpot> SpotsOfEntries(const Document& document,
                                              const std::vector<uint32_t>& entries);

// A tuplet record a command added, changed or removed, where its entry is: after the command,
// else before it (`placedBefore`: the command took the entry out), else in no cell (layer 0).
struct ChangedTupletRecord {
  TupletSpot spot;
  bool placedBefore = false;
  RecordChange::Kind kind = RecordChange::Kind::Changed;
  EDTTuplet2005 before{};  // zeros for one added
  EDTTuplet2005 after{};   // zeros for one removed
};

// The tuplet records among `changes` between the two states, in score order: staff, measure,
// layer, position, entry, incidence, those of entries in no cell last. Only the entries of
// changed tuplets are looked up.
std::vector<ChangedTupletRecord> ChangedTupletRecords(const DocumentChanges& changes,
                                                      const Document& before,
                                                      const Document& after);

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
