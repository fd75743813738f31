// How many tuplets a document holds and how many of them differ from a Default Tuplet
// Definition, counted from the tuplet records without naming their places: the counts of the
// summary of a run over many files.
#pragma once

#include "boundary/records.h"

namespace finalehost {
class Document;
}  // namespace finalehost

namespace finalehost::cli {

struct TupletCount {
  int tuplets = 0;
  int different = 0;  // 0 without a definition: nothing is compared
};

// The tuplets show counts in the whole document (those a frame hands the plug-in: on each
// numbered entry that a cell holds, the incidences from 0 up to the first missing), and those
// of them that differ from `definition` (null for none).
TupletCount CountTuplets(const Document& document, const EDTTuplet2005* definition);

}  // namespace finalehost::cli
