// Which tuplet of a drawing is which tuplet record: the engraver names a tuplet by where the
// MusicXML file has it (measure, staff, voice, and its order among the tuplets that start
// there), the host by its entry and incidence.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/document/document.h"
#include "host/report/engraver.h"

namespace finalehost::report {

// A tuplet record by its entry number and incidence.
using TupletKey = std::pair<uint32_t, int16_t>;

// The drawn id of each tuplet record of `document` that the engraver drew from a MusicXML file
// of it: the file the document was imported from, the file written back from it, or its export.
// Those files keep the document's measures as theirs, its slots as their staves (counted
// through the parts), and each layer L as the voices whose number gives L ((voice - 1) mod 4
// + 1: voice n of an export, voices 1 and 5 of the import). Within a measure, staff and layer
// the tuplets follow one another in the same order on both sides; where the engraver has
// fewer (a tuplet the file states by <time-modification> alone, which it does not take for
// one) or more, each record takes the next drawn tuplet of its ratio, and those without one
// are not in the answer.
std::map<TupletKey, std::string> DrawnTupletIds(const Document& document,
                                                const std::vector<EngravedTuplet>& engraved);

}  // namespace finalehost::report
