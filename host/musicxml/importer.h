// MusicXML scores (score-partwise, uncompressed) read into score documents of the substitute host.
#pragma once

#include <string>

#include "host/document/document.h"

namespace finalehost {

// Reads the MusicXML file at `path` into `document`, which it replaces as a whole (its number
// kept): staves, measures, entries and notes, the tuplets and a Default Tuplet Definition. On
// failure answers false with one message that names `path` and the line or element in `error`;
// `document` is then unchanged. A timewise or compressed (.mxl) file is refused.
bool ImportMusicXml(const std::string& path, Document& document, std::string& error);

}  // namespace finalehost
