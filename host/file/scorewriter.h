// The writer of score files: the document as JSON text, value by value, in the order of the
// format (docs/score-format.md), every record written with its entry, by name or as bytes.
#pragma once

#include "host/document/document.h"
#include "host/file/jsonwriter.h"

namespace finalehost {

void WriteScoreDocument(JsonWriter& out, const Document& document);

}  // namespace finalehost
