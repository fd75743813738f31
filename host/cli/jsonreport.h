// The pieces of the --json reports of show and run, and how one is printed: a tuplet under the
// score file's field names with the style settings named, a place, a document's format.
#pragma once

#include <optional>
#include <string_view>

#include "boundary/records.h"
#include "host/cli/compactjson.h"

namespace finalehost {
struct DocumentFile;
}  // namespace finalehost

namespace finalehost::cli {

struct TupletPlace;

// The format of a document file as --json names it: "score", "musicxml", "compressed musicxml".
const char* DocumentFormatName(const DocumentFile& file);

// A place, and a tuplet's settings as this host interprets them, each as one object; `withRatio`
// adds the ratio the tuplet shows (bytes 0-3, else the triplet assumed), and the one it plays
// where that is another (the Default Tuplet Definition has none).
void WritePlace(CompactJson& json, const TupletPlace& place);
void WriteTuplet(CompactJson& json, const EDTTuplet2005& tuplet, bool withRatio);

// The object of a command that failed: {"command", "document" (where one is named), "error",
// "exitCode"}.
CompactJson ErrorJson(std::string_view command, std::optional<std::string_view> document,
                      std::string_view error, int exitCode);

// Prints one --json object on one line of standard output.
void PrintJson(const CompactJson& object);

}  // namespace finalehost::cli
