/*
 * Reads a user's document into a DocumentFile and writes a changed document back in the format it
 * was read in. Reading loads the whole text, settles the format, then parses a score file or
 * imports MusicXML, first unpacking a compressed one. Writing needs that same DocumentFile: a
 * MusicXML score is rebuilt from its kept text, trace and archive bytes, so these must reach the
 * writer as they were read. ReadDocumentFile and WriteDocumentFile wrap inner functions to turn
 * running out of memory into an error message. On Windows only score files are handled.
 */
#include "host/documentfile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "host/file/messagequotes.h"
#include "host/file/scorefile.h"
#include "host/file/textfile.h"
#ifndef _WIN32
#include "host/file/mxlcontainer.h"
#include "host/musicxml/importer.h"
#include "host/musicxml/importtrace.h"
#include "host/musicxml/writeback.h"
#endif

namespace finalehost {

namespace {

constexpr const char* kStandardStream = "-";

bool IsStandardStream(const std::string& path) { return path == kStandardStream; }

bool ReadAll(const std::string& path, std::string& text, std::string& error) {
  if (!IsStandardStream(path)) return ReadTextFile(path, text, error);
  return ReadStandardInput(text, error);
}

#ifndef _WIN32
// Whether `path` is, or leads through links to, the entry of this process's descriptor
// `descriptor` (/dev/stdin, /dev/fd/0, /proc/self/fd/0): that names the stream, not a file.
bool NamesDescriptor(const std::string& path, int descriptor) {
  namespace fs = std::filesystem;
  const std::string suffix = "/fd/" + std::to_string(descriptor);
  const fs::path ours =
      fs::path("/proc") / std::to_string(getpid()) / "fd" / std::to_string(descriptor);
  fs::path current(path);
  constexpr int kLinksFollowed = 40;  // as many as the system follows before it gives up
  // The first pass looks at the path itself and the next 40 at link targets, so links that form a
  // circle end in false instead of looping forever.
  for (int followed = 0; followed <= kLinksFollowed; ++followed) {
    std::error_code failure;
    const fs::path parent = current.parent_path().empty() ? fs::path(".") : current.parent_path();
    // Only the folder is resolved and the last name is kept, because resolving it too would land
    // on the file the shell redirected and hide the descriptor. For /dev/stdin on Linux, the first
    // pass finds a link to /proc/self/fd/0; the second resolves /proc/self to the process's own
    // folder and matches `ours`.
    const fs::path at = fs::weakly_canonical(parent, failure) / current.filename();
    if (failure) return false;
    if (at == ours || at == fs::path("/proc/self" + suffix)) return true;
    if (!fs::is_symlink(fs::symlink_status(at, failure))) return false;
    const fs::path target = fs::read_symlink(at, failure);
    if (failure) return false;
    current = target.is_absolute() ? target : at.parent_path() / target;
  }
  return false;
}
#endif

}  // namespace

std::string StandardStreamPath(const std::string& path, StandardStream stream) {
  if (IsStandardStream(path)) return path;
#ifndef _WIN32
  if (!path.empty() && NamesDescriptor(path, stream == StandardStream::Input ? 0 : 1)) {
    return kStandardStream;
  }
#else
  (void)stream;
#endif
  return path;
}

bool WriteFileOrStandardOutput(const std::string& path, const std::string& text,
                               std::string& error) {
  if (!IsStandardStream(path)) return WriteTextFileAtomically(path, text, error);
  const size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
  // Small texts may sit in the stream's buffer, so a full disk can show only at the flush; without
  // it the call would report success too early.
  if (written != text.size() || std::fflush(stdout) != 0) {
    error = std::string("standard output: cannot be written: ") + std::strerror(errno);
    return false;
  }
  return true;
}

namespace {

// The format the content shows; false when it shows none.
bool FormatByContent(const std::string& text, DocumentFormat& format) {
  if (text.rfind("PK\x03\x04", 0) == 0) {
    format = DocumentFormat::CompressedMusicXml;
    return true;
  }
  // UTF-16 and UTF-32 byte order marks, and '<' in UTF-16.
  for (const std::string_view mark :
       {std::string_view("\xFE\xFF"), std::string_view("\xFF\xFE"), std::string_view("\0<", 2),
        std::string_view("\0\0\xFE\xFF", 4)}) {
    // The marks with zero bytes carry an explicit length, since a plain literal would end at the
    // zero. Little-endian UTF-16 without a mark starts with the byte '<' and is caught further
    // down.
    if (std::string_view(text).substr(0, mark.size()) == mark) {
      format = DocumentFormat::MusicXml;
      return true;
    }
  }
  size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  // The search starts after a UTF-8 mark, if there is one: for the mark, a line break and '{',
  // `at` goes from 3 to 4 and the text is a score file.
  at = text.find_first_not_of(" \t\r\n", at);
  if (at == std::string::npos) return false;
  if (text[at] == '<')
    format = DocumentFormat::MusicXml;
  else if (text[at] == '{')
    format = DocumentFormat::Score;
  else
    return false;
  return true;
}

// Compares the last extension in lower case, so Song.MXL is compressed MusicXML. Standard input,
// "-", has no extension and falls to Score.
DocumentFormat FormatByName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".mxl") return DocumentFormat::CompressedMusicXml;
  if (extension == ".musicxml" || extension == ".xml") return DocumentFormat::MusicXml;
  return DocumentFormat::Score;
}

}  // namespace

std::string DocumentFileName(const std::string& path) {
  return IsStandardStream(path) ? "standard input" : path;
}

namespace {

// Fills a local DocumentFile and moves it into `file` as the last step, so a false answer leaves
// the caller's `file` untouched.
bool ReadDocument(const std::string& path, DocumentFile& file, std::string& error,
                  const DocumentReadOptions& options) {
  const std::string name = DocumentFileName(path);
  DocumentFile read;
  read.path = path;
  if (!ReadAll(path, read.original, error)) return false;
  if (!FormatByContent(read.original, read.format)) read.format = FormatByName(path);
  if (read.format == DocumentFormat::Score) {
    if (!ParseScore(read.original, name, read.document, error)) return false;
    // A score file is written from its document alone: its text need not stay in memory.
    std::string().swap(read.original);
  } else {
#ifdef _WIN32
    (void)options;
    error = name + ": a MusicXML file; this build of the host reads score files only";
    return false;
#else
    std::string source = name;
    if (read.format == DocumentFormat::CompressedMusicXml) {
      // The archive's bytes move to `container` first, because `original` is then refilled with
      // the XML of the score inside; from there on both forms of MusicXML are read alike.
      read.container = std::move(read.original);
      if (!ReadMxlScore(read.container, name, read.containerScore, read.original, error,
                        &read.containerOthers)) {
        return false;
      }
      source = name + ": " + read.containerScore;
    }
    MusicXmlImport imported;
    auto trace = std::make_shared<ImportTrace>();
    if (!ImportMusicXmlTextTraced(read.original, source, {options.strict}, imported, error,
                                  *trace)) {
      return false;
    }
    read.musicXmlTrace = std::move(trace);
    read.document = std::move(imported.document);
    read.warnings = std::move(imported.warnings);
#endif
  }
  if (!IsStandardStream(path)) read.document.path = path;
  file = std::move(read);
  return true;
}

bool WriteDocument(const std::string& path, const DocumentFile& file, const Document& document,
                   std::string& error, std::vector<std::string>* unwritten) {
  if (file.format == DocumentFormat::Score) {
    if (!IsStandardStream(path)) return WriteScoreFile(path, document, error);
    return WriteFileOrStandardOutput(path, FormatScore(document), error);
  }
#ifdef _WIN32
  (void)document;
  (void)unwritten;
  error = DocumentFileName(file.path) +
          ": a MusicXML file; this build of the host writes score files only";
  return false;
#else
  const std::string name = DocumentFileName(file.path);
  const bool compressed = file.format == DocumentFormat::CompressedMusicXml;
  std::string text;
  std::vector<std::string> notes;
  bool changed = true;
  if (!MusicXmlWrittenBack(file, document, text, changed, notes, error)) return false;
  // Handed over before anything is written, so the notes are there even when the write below
  // fails.
  if (unwritten != nullptr) *unwritten = std::move(notes);
  // An unchanged file is written from the text read, not a copy of it.
  const std::string& written = changed ? text : file.original;
  if (!compressed) return WriteFileOrStandardOutput(path, written, error);
  // With the score's text the same, the archive goes out byte for byte instead of being packed
  // again. This comparison also catches a rewrite that reports a change but yields equal text.
  if (written == file.original) return WriteFileOrStandardOutput(path, file.container, error);
  if (!file.containerOthers.empty() && unwritten != nullptr) {
    std::string others;
    for (const std::string& other : file.containerOthers)
      others += (others.empty() ? "" : ", ") + other;
    unwritten->push_back("the archive holds other MusicXML files besides its score (" + others +
                         "): they are copied unchanged, and the changes are in " +
                         file.containerScore + " only");
  }
  std::string archive;
  // Reached only when the text differs from the original, so `changed` was true and `text` holds
  // the new XML, not the empty string of an unchanged file.
  if (!ReplaceMxlScore(file.container, name, file.containerScore, text, archive, error))
    return false;
  return WriteFileOrStandardOutput(path, archive, error);
#endif
}

}  // namespace

// A document larger than the memory is refused with an error naming it, whichever part of the
// reading or writing runs out (the writer leaves the file as it was).
bool ReadDocumentFile(const std::string& path, DocumentFile& file, std::string& error,
                      const DocumentReadOptions& options) {
  try {
    // What the readers quote of the file is cut short, whichever reader it is.
    if (!ReadDocument(path, file, error, options)) {
      error = ShortenQuotes(error);
      return false;
    }
    for (std::string& warning : file.warnings) warning = ShortenQuotes(warning);
    return true;
  } catch (const std::bad_alloc&) {
    error = DocumentFileName(path) + ": " + kNoMemoryToRead;
    return false;
  }
}

#ifndef _WIN32
bool MusicXmlWrittenBack(const DocumentFile& file, const Document& document, std::string& text,
                         bool& changed, std::vector<std::string>& notes, std::string& error) {
  const std::string name = DocumentFileName(file.path);
  const std::string source =
      file.format == DocumentFormat::CompressedMusicXml ? name + ": " + file.containerScore : name;
  // Set beforehand because the call without a trace has no way to report an unchanged text; its
  // result then counts as changed, and the caller uses `text`.
  changed = true;
  if (file.musicXmlTrace != nullptr) {
    return WriteBackMusicXml(file.original, source, file.document, *file.musicXmlTrace, document,
                             text, changed, notes, error);
  }
  return WriteBackMusicXml(file.original, source, document, text, notes, error);
}
#endif

bool WriteDocumentFile(const std::string& path, const DocumentFile& file, const Document& document,
                       std::string& error, std::vector<std::string>* unwritten) {
  // Lines from an earlier call must not mix with this one's, and a score file adds none of its
  // own.
  if (unwritten != nullptr) unwritten->clear();
  try {
    return WriteDocument(path, file, document, error, unwritten);
  } catch (const std::bad_alloc&) {
    error =
        (IsStandardStream(path) ? std::string("standard output") : path) + ": " + kNoMemoryToWrite;
    return false;
  }
}

}  // namespace finalehost
