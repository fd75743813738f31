// MusicXML scores (score-partwise) read into score documents of the substitute host.
#pragma once

#include <string>
#include <vector>

#include "host/document/document.h"

namespace finalehost {

struct MusicXmlImportOptions {
  // Any warning is an error: the first one, as the error.
  bool strict = false;
};

// A document as imported, with what the import could not keep: each warning names the file,
// the line and the element, as errors do.
struct MusicXmlImport {
  Document document;
  std::vector<std::string> warnings;
};

// Reads the text of a MusicXML file (`source` names it in messages) as a new document: staves,
// measures, entries and notes, the tuplets, a Default Tuplet Definition, the printed measure
// numbers and the part names (scorelabels.h). On failure answers false with one message that
// names `source`, the line and the element in `error`. A timewise score is refused.
bool ImportMusicXmlText(const std::string& text, const std::string& source,
                        const MusicXmlImportOptions& options, MusicXmlImport& result,
                        std::string& error);

// Whether the text announces UTF-16 or UTF-32 by its first bytes: a file the import reads
// (converted) but the write-back cannot edit in place.
bool MusicXmlTextIsWide(const std::string& text);

// Reads the MusicXML file at `path` into `document`, which it replaces as a whole (its number
// kept); the warnings are dropped. On failure `document` is unchanged. A compressed (.mxl)
// file is refused: ReadDocumentFile (host/documentfile.h) opens those.
bool ImportMusicXml(const std::string& path, Document& document, std::string& error);

}  // namespace finalehost
