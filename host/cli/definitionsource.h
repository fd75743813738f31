// --definition SOURCE of show and run: a Default Tuplet Definition chosen for the document, the
// one of another score document or MusicXML file, or settings by name as show prints them.
#pragma once

#include <string>

#include "boundary/records.h"

namespace finalehost {
class Document;
}

namespace finalehost::cli {

// The definition `source` chooses for `document`: the file at that path's own definition, or
// else settings by name ("placement above, number style ratio, shape bracket"), which change
// the document's definition in what they name (ReadTupletSettings). False with the reason,
// which names --definition, in `error`.
bool ChosenDefinition(const std::string& source, const Document& document,
                      EDTTuplet2005& definition, std::string& error);

// Puts `definition` into `document` as its Default Tuplet Definition.
void UseDefinition(Document& document, const EDTTuplet2005& definition);

}  // namespace finalehost::cli
