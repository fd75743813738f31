// Where the import found each tuplet in the file's XML tree: what writing the file back needs
// to restate a tuplet's display on the notes it was read from. For the MusicXML modules only.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "host/document/document.h"
#include "host/musicxml/importer.h"
#include "host/musicxml/tupletdisplay.h"

namespace finalehost {

struct ImportedTuplet {
  RecordKey key;  // the record's entry number and incidence
  int part = 0;   // index of its <part>
  // The <note> elements of its first and last entries (the first note of each chord), and
  // the order of those notes in the part, which is the order readers match starts to stops.
  pugi::xml_node startNote;
  pugi::xml_node stopNote;
  size_t startOrder = 0;
  size_t stopOrder = 0;
  // Its <tuplet type="start"> and <tuplet type="stop">; null where the file has none (a
  // tuplet implied by <time-modification> alone, or one never stopped).
  pugi::xml_node startElement;
  pugi::xml_node stopElement;
  // Whether its first note is beamed, which decides an unstated bracket.
  bool firstNoteBeamed = false;
  // The ratio it shows and the one it plays, and the <time-modification> of its first note,
  // from which a reader takes a ratio the <tuplet> does not state.
  TupletRatio shown;
  TupletRatio played;
  TupletRatio firstNoteModification;
};

struct ImportTrace {
  std::vector<ImportedTuplet> tuplets;
};

// The import of a parsed file: `text` is the buffer `xml` was parsed from (for the lines of
// messages), `source` the name messages give. With `trace`, says where each tuplet was found.
bool ImportMusicXmlTree(const pugi::xml_document& xml, const std::string& text,
                        const std::string& source, const MusicXmlImportOptions& options,
                        MusicXmlImport& result, std::string& error, ImportTrace* trace);

// How the import parses a file's text, so that offsets into the tree are offsets into the
// text: without encoding conversion unless the text announces UTF-16 or UTF-32 by its first
// bytes. False when the text is no XML, with the place in `error`.
bool ParseMusicXmlText(const std::string& text, const std::string& source,
                       pugi::xml_document& xml, std::string& error);
// Whether the text announces UTF-16 or UTF-32, which the tree's offsets then do not count in.
bool MusicXmlTextIsWide(const std::string& text);

}  // namespace finalehost
