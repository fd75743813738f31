// What the MusicXML import fuzz target checks of a file the import took, beyond the import
// itself: the file written back with its tuplets restyled, and the document exported.
#pragma once

#include <optional>
#include <string>

#include "host/document/document.h"

namespace fuzzharness {

// The file `text` (named `source`), which imported to `imported`, written back after every
// tuplet took display settings drawn from the text: the write-back must succeed, import
// again to `imported` with each tuplet showing its new display as MusicXML reads it back, leave
// no part's tuplet notations less balanced, and write that text back unchanged. A file in
// UTF-16 or UTF-32 is not written back. A refusal by the write-back's own proof (the text would
// read back otherwise; nothing is written, the user is told) is safe unless `proofMayRefuse`
// is false.
std::optional<std::string> CheckMusicXmlWriteBack(const std::string& text,
                                                  const std::string& source,
                                                  const finalehost::Document& imported,
                                                  bool proofMayRefuse = true);

// `imported` exported as MusicXML and imported again: the export must succeed and write what
// the import reads, with the same staves, measures, entries, notes and tuplet records.
std::optional<std::string> CheckMusicXmlExport(const finalehost::Document& imported);

}  // namespace fuzzharness
