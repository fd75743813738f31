// Where the import found each tuplet in the file's text: what writing the file back needs to
// restate a tuplet's display on the notes it was read from. Every place is an offset into the
// text the import read, as the parser told it (xmlspans.h), so a trace outlives the parsed
// tree. For the MusicXML modules only.
#pragma once

#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "host/document/document.h"
#include "host/musicxml/importer.h"
#include "host/musicxml/xmlspans.h"
#include "host/notation/tupletdisplay.h"

namespace finalehost {

// Where tuplet notations go into one <note>: the start of each element that says where, as the
// parser placed it. The tags themselves are read from the text where the write-back edits them
// (XmlSpans::StartTagAt), which for most notes is never.
struct NoteSpans {
  static constexpr size_t kNone = SIZE_MAX;
  size_t begin = 0;  // the '<' of the note's own start tag
  // Its first <notations>, and the start of that one's first child element.
  size_t notations = kNone;
  size_t firstNotation = kNone;
  // The first child element that MusicXML orders after <notations> (<lyric>, <play>,
  // <listen>), and the note's last child element, start and end: placed only for a note with
  // neither <notations> nor such a child, the one note whose notations go after it.
  size_t afterNotations = kNone;
  size_t lastChild = kNone;
  size_t lastChildEnd = kNone;
};

// A <tuplet> element the file gives.
struct TupletNotation {
  size_t begin = 0;    // the '<' of its start tag
  size_t note = 0;     // the note that holds it, in ImportTrace::notes
  std::string number;  // as the file writes it; "1" when it gives none
};

struct ImportedTuplet {
  RecordKey key;  // the record's entry number and incidence
  int part = 0;   // index of its <part>
  // The notes of its first and last entries (the first note of each chord), in
  // ImportTrace::notes, and their order in the part, which is the order readers match
  // starts to stops.
  size_t startNote = 0;
  size_t stopNote = 0;
  size_t startOrder = 0;
  size_t stopOrder = 0;
  // Its <tuplet type="start"> and <tuplet type="stop">; none where the file has none (a
  // tuplet implied by <time-modification> alone, or one never stopped).
  std::optional<TupletNotation> start;
  std::optional<TupletNotation> stop;
  // The same start repeated on the other notes of its chord, as many editors write it: one
  // tuplet, whose display the write-back restates on every repetition.
  std::vector<TupletNotation> startRepeats;
  // Whether the start states a display the record cannot hold: the import read the nearest.
  bool startReadNearest = false;
  // Whether its first note is beamed, which decides an unstated bracket.
  bool firstNoteBeamed = false;
  // The ratio it shows and the one it plays, and the <time-modification> of its first note,
  // from which a reader takes a ratio the <tuplet> does not state.
  TupletRatio shown;
  TupletRatio played;
  TupletRatio firstNoteModification;
};

// Tuplet notations the import reads no tuplet record from: a <tuplet type="stop"> that stops
// no tuplet, and the tuplets of grace and cue notes, which the file keeps as written. A tuplet
// added with the same number over any of their notes would meet them.
struct UnreadNotation {
  int part = 0;
  // The orders in the part of the notes it lies on or between (a grace note's is the order of
  // the note after it); `last` is SIZE_MAX for a tuplet of grace notes never stopped.
  size_t first = 0;
  size_t last = 0;
  std::string number;  // as the import compares it (white space trimmed)
};

// An element: its start tag, where its content ends (the start of its end tag, or its tag's
// end for one that closes itself), where it ends, and its last child element.
struct ElementSpan {
  StartTagSpan tag;
  size_t contentEnd = 0;
  size_t end = 0;
  size_t lastChild = NoteSpans::kNone;  // start and end
  size_t lastChildEnd = NoteSpans::kNone;
};

// Where the file keeps the Default Tuplet Definition (definitionfield.h), and where one is added.
struct DefinitionPlace {
  std::optional<ElementSpan> field;
  // The score's <identification> and the first <miscellaneous> in it.
  std::optional<ElementSpan> identification;
  std::optional<ElementSpan> miscellaneous;
  // What an <identification> added goes before: the first of the root's <defaults>, <credit>,
  // <part-list> and <part>, as MusicXML orders them; with none, the end of the root.
  std::optional<StartTagSpan> header;
  ElementSpan root;
};

struct ImportTrace {
  std::vector<ImportedTuplet> tuplets;  // in the order their records were made
  std::vector<UnreadNotation> unread;   // in file order
  std::vector<NoteSpans> notes;         // each note a tuplet names, once
  DefinitionPlace definition;
  // False for a text in UTF-16 or UTF-32, in which the parser's offsets do not count: then
  // every place in the trace is 0 (and `notes` one empty note).
  bool placed = true;
  // Where a place the parser told does not show in the text: the error the write-back gives
  // (the import itself holds); empty when every place was found.
  std::string placeError;
  // What the file had unbalanced in each part (UnbalancedTupletNotations, writeback.h), which
  // the text written back must not exceed.
  std::vector<size_t> unbalanced;
  // The record of the Default Tuplet Definition the file gave, whatever the document holds
  // since.
  RecordBytes fileDefinition;
};

// The import of a parsed file: `text` is the buffer `xml` was parsed from (for the lines of
// messages and the offsets of the trace), `source` the name messages give. With `trace`, says
// where each tuplet was found; a place the parser's offsets do not show in the text fails the
// import then, with an error naming it.
// With `unbalanced`, says there by part what UnbalancedTupletNotations (writeback.h) says of
// the tree, counted from the notes as the import reads them.
bool ImportMusicXmlTree(const pugi::xml_document& xml, const std::string& text,
                        const std::string& source, const MusicXmlImportOptions& options,
                        MusicXmlImport& result, std::string& error, ImportTrace* trace,
                        std::vector<size_t>* unbalanced = nullptr);

// Parses and imports `text` as ImportMusicXmlText does (importer.h), and says in `trace` what
// writing the file back needs: the one parse of the file that the write-back takes its places
// from. An import that holds but whose places do not show in the text keeps the reason in
// the trace's `placeError`.
bool ImportMusicXmlTextTraced(const std::string& text, const std::string& source,
                              const MusicXmlImportOptions& options, MusicXmlImport& result,
                              std::string& error, ImportTrace& trace);

// How the import parses a file's text, so that offsets into the tree are offsets into the
// text: without encoding conversion unless the text announces UTF-16 or UTF-32 by its first
// bytes. False when the text is no XML, with the place in `error`.
bool ParseMusicXmlText(const std::string& text, const std::string& source, pugi::xml_document& xml,
                       std::string& error);

}  // namespace finalehost
