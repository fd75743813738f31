// The documents a user hands the host: score files, or MusicXML scores that the host reads as
// score documents and writes back in their own format. One place decides which a file is.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/document/document.h"

namespace finalehost {

struct ImportTrace;

enum class DocumentFormat {
  Score,               // the host's own score file (JSON)
  MusicXml,            // an uncompressed MusicXML score (.musicxml, .xml)
  CompressedMusicXml,  // a compressed MusicXML score (.mxl)
};

// A document as read, with what writing it back in its own format needs.
struct DocumentFile {
  std::string path;  // "-" for standard input
  DocumentFormat format = DocumentFormat::Score;
  Document document;
  // The file's own text (for MusicXML, the score's XML), kept so that writing back changes
  // only what the commands changed.
  std::string original;
  // What the reading could not keep, each with its place in the file.
  std::vector<std::string> warnings;
  // A compressed MusicXML score: the archive's bytes as read and the name of the score in it.
  std::string container;
  std::string containerScore;
  // Its other MusicXML files, which a file written back copies unchanged.
  std::vector<std::string> containerOthers;
  // For MusicXML, where the import found the tuplets (host/musicxml/importtrace.h): the write-
  // back edits the text there without parsing it again. It describes `document` as read, which
  // a run may give another definition or selection but otherwise leaves as it is (the host
  // runs the command on its own copy).
  std::shared_ptr<const ImportTrace> musicXmlTrace;
};

struct DocumentReadOptions {
  // Any warning is an error.
  bool strict = false;
};

// Reads the file at `path` ("-": standard input), deciding its format by its name and its
// content: the content when it tells (a zip archive is compressed MusicXML, text that starts
// with '<' MusicXML, with '{' a score file), else the name (.mxl, .musicxml or .xml, anything
// else a score file). On failure answers false with one message that names the file and the
// place; what it quotes of the file is cut to a few dozen characters (in warnings too). A file
// larger than kLargestReadFile (host/file/textfile.h) is refused. Printed measure numbers and
// part names of a MusicXML score are in the document's records (host/musicxml/scorelabels.h).
bool ReadDocumentFile(const std::string& path, DocumentFile& file, std::string& error,
                      const DocumentReadOptions& options = {});

// Writes `document` to `path` ("-": standard output) in the format of `file`, the document as
// read: a score file as a whole, a MusicXML score as its original text with only what the
// document changed. Files are written atomically. With `unwritten`, says there what the
// document changed that the file's format cannot take (host/musicxml/writeback.h), one line
// each; the rest is written all the same.
bool WriteDocumentFile(const std::string& path, const DocumentFile& file, const Document& document,
                       std::string& error, std::vector<std::string>* unwritten = nullptr);

#ifndef _WIN32
// The text of a MusicXML `file` written back with what `document` changed
// (host/musicxml/writeback.h), from the trace of the file's import when it has one, else by
// reading `original` again; `changed` false says the file's own text (`file.original`) is the
// text, and `text` is left empty. What the file cannot take is said in `notes`.
bool MusicXmlWrittenBack(const DocumentFile& file, const Document& document, std::string& text,
                         bool& changed, std::vector<std::string>& notes, std::string& error);
#endif

// "-" for a path that names the standard stream itself rather than a file: /dev/stdin,
// /dev/fd/0 or /proc/self/fd/0 (or a link to one of them) for standard input, /dev/stdout and
// the like for standard output; else `path`. Reading /dev/stdin as a file would write back
// in place into whatever file the shell redirected.
enum class StandardStream { Input, Output };
std::string StandardStreamPath(const std::string& path, StandardStream stream);

// Writes `text` to the file at `path` atomically, or to standard output for "-" (an error when
// standard output does not take all of it).
bool WriteFileOrStandardOutput(const std::string& path, const std::string& text,
                               std::string& error);

// The name messages give the file at `path`: the path, or "standard input" for "-".
std::string DocumentFileName(const std::string& path);

}  // namespace finalehost
