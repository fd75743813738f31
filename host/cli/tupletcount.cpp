#include "host/cli/tupletcount.h"

#include "boundary/tags.h"
#include "host/document/document.h"
#include "host/document/tupletrecords.h"
#include "host/notation/tuplettext.h"

namespace finalehost::cli {

TupletCount CountTuplets(const Document& document, const EDTTuplet2005* definition) {
  TupletCount count;
  const auto tally = [&count, definition](int16_t incidence, const RecordBytes& bytes) {
    // A frame takes the incidences a key word holds, up to 32767.
    if (incidence < 0) return;
    ++count.tuplets;
    if (definition != nullptr && !TupletMatches(TupletFromBytes(bytes), *definition, true)) {
      ++count.different;
    }
  };
  for (const auto& [cell, music] : document.score.Cells()) {
    for (const std::vector<EXENTRY>& layer : music.layers) {
      for (const EXENTRY& entry : layer) {
        // Fields of packed records are read as values, never bound to references.
        const uint32_t number = entry.entryNumber;
        if (number != 0) document.records.ForEachIncidence(tags::kTuplet, EntryKey(number), tally);
      }
    }
  }
  return count;
}

}  // namespace finalehost::cli
