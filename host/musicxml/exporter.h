// Score documents of the substitute host written as MusicXML scores (score-partwise 4.0).
#pragma once

#include <string>

#include "host/document/document.h"

namespace finalehost {

// Writes `document` as the text of a MusicXML file (the mapping is described at the top of
// exporter.cpp). The pitches come from the framework's pitch calculations, which ask the host
// of this process for each measure's key and for the octave base: `document` must be the
// host's current document. It writes only what the import reads back. On failure answers
// false with the reason in `error`: a document that is not the current one, one without staves
// or measures, which MusicXML cannot hold, or a layer that MusicXML cannot hold as the import
// reads it (named by staff, measure and layer, with the tuplet or entry): tuplets that play
// together more than 65535 notes a side, or an entry that sounds longer than a note holds.
bool ExportMusicXml(const Document& document, std::string& text, std::string& error);

}  // namespace finalehost
