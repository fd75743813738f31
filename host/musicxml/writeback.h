// A MusicXML file written back after commands ran on the document imported from it: the
// file's own text, with only the tuplet notations changed to what the tuplet records now say.
#pragma once

#include <string>
#include <vector>

#include "host/document/document.h"

namespace pugi {
class xml_document;
}

namespace finalehost {

struct ImportTrace;
struct NoteElements;

// Why a write-back gives no text to write.
enum class WriteBackFailure {
  kNone,
  // The original does not import, or the import did not find where its tuplets are.
  kOriginalUnread,
  // The original is in UTF-16 or UTF-32, which the edits are not made in.
  kNotUtf8,
  // Two edits meet on the same bytes.
  kEditsMeet,
  // The text's proof refuses it: it would read back otherwise than the records say, or leave a
  // part's tuplet notations less balanced. A safe refusal: the user is told, nothing written.
  kReadsBackOtherwise,
  // The text made does not parse or import at all: a fault of the write-back itself, though
  // nothing is written either.
  kWrittenUnreadable,
};

// Writes into `text` the MusicXML text `original` (named `source` in messages), which
// `document` was imported from, with each tuplet whose display MusicXML reads otherwise than
// its record now says restated: the attributes of its <tuplet type="start"> changed (and of
// the same start repeated on its chord's notes), or <tuplet> start and stop notations added on
// its first and last notes where the file has none. A tuplet the command saved
// (Document::savedTuplets) is restated too where its start says what its record cannot hold.
// A Default Tuplet Definition other than the file's goes into the file's field for it
// (definitionfield.h). Nothing else changes: a document whose tuplets and definition say what
// the file says gives `original` itself. What the document changed that a MusicXML file cannot
// take back (the music, tuplets added or removed) is said in `notes`, one line each. The text
// proves itself before it is answered: it must import again to the document `original`
// gave, with the restated tuplets showing their new display as the display table reads it
// back (MusicXmlReadsBackAs). False, with the reason in `error`, when `original` does not
// import or the text would read back otherwise; then `text` is not to be written, and
// `failure` (where given) says which of these it is.
bool WriteBackMusicXml(const std::string& original, const std::string& source,
                       const Document& document, std::string& text,
                       std::vector<std::string>& notes, std::string& error,
                       WriteBackFailure* failure = nullptr);

// The same without parsing `original` again: `imported` is the document its import gave and
// `trace` where that import found the tuplets (ImportMusicXmlTextTraced, importtrace.h). A
// definition or selection set in `imported` since makes no difference: the trace keeps the
// file's definition, and the write-back compares records and music alone. `text` is filled
// only where the file changes: `changed` false says that `original` is the text to write.
bool WriteBackMusicXml(const std::string& original, const std::string& source,
                       const Document& imported, const ImportTrace& trace,
                       const Document& document, std::string& text, bool& changed,
                       std::vector<std::string>& notes, std::string& error,
                       WriteBackFailure* failure = nullptr);

// Whether `text`, about to be written as a MusicXML file named `source`, parses and imports to
// `expected`: the same music and every record the same; and, given what the file written back
// had unbalanced in each part (UnbalancedTupletNotations), that no part of `text` has more.
// False otherwise, with the first thing that reads back otherwise in `error` (which names
// `source` and says that nothing is written).
bool MusicXmlReadsBackAs(const std::string& text, const std::string& source,
                         const Document& expected, std::string& error,
                         const std::vector<size_t>* unbalancedBefore = nullptr);

// By part, in file order, how many tuplet notations a reader that pairs each stop with the
// latest start of its number open in its voice finds unbalanced: a stop with no start of its
// number open, a start of a number already open, a start never stopped. The notes of a chord
// are one: a number they repeat is one notation. The write-back leaves no part with more.
std::vector<size_t> UnbalancedTupletNotations(const pugi::xml_document& xml);
// The same for the notes of one part (noteelements.h).
size_t UnbalancedTupletNotations(const std::vector<NoteElements>& notes);

}  // namespace finalehost
