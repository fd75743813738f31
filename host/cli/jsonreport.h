// The pieces of the --json reports of show and run, and how one is printed: a tuplet under the
// score file's field names with the style settings named, a place, a document's format.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "boundary/records.h"

namespace finalehost {
struct DocumentFile;
}  // namespace finalehost

namespace finalehost::cli {

struct TupletPlace;

// The format of a document file as --json names it: "score", "musicxml", "compressed musicxml".
const char* DocumentFormatName(const DocumentFile& file);

// A place, and a tuplet's settings as this host interprets them; `withRatio` adds the ratio
// the tuplet shows (bytes 0-3, else the triplet assumed), and the one it plays where that is
// another (the Default Tuplet Definition has none).
nlohmann::ordered_json PlaceJson(const TupletPlace& place);
nlohmann::ordered_json TupletJson(const EDTTuplet2005& tuplet, bool withRatio);

// Writes one --json object on one line of standard output; text that is not UTF-8 is replaced,
// not refused.
void PrintJson(const nlohmann::ordered_json& object);

}  // namespace finalehost::cli
