// The reader of score files: the text of a score file as a document, read field by field in
// the order of the format's checks, so that what the file holds goes into the document as it is
// read and no tree of the whole text is built.
#pragma once

#include <string>

#include "host/document/document.h"

namespace finalehost {

// The document the text gives. Throws ScoreFormatError for the first fault, as the format's
// checks meet it (scorefile.h lists them): a fault of the JSON text before any other, then the
// format and version, a field the document does not have, and the document's fields in their
// order (docs/score-format.md).
Document ReadScoreDocument(const std::string& text);

}  // namespace finalehost
