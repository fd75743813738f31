#include "host/file/scorefile.h"

#include <new>

#include "host/file/jsonfields.h"
#include "host/file/jsonwriter.h"
#include "host/file/scorereader.h"
#include "host/file/scorewriter.h"
#include "host/file/textfile.h"

namespace finalehost {

void WriteScoreText(const Document& document, const std::function<void(std::string_view)>& sink) {
  JsonWriter out(sink);
  WriteScoreDocument(out, document);
  out.Flush();
  sink("\n");
}

std::string FormatScore(const Document& document) {
  // The text is made twice, first only to count it: a string that grows as it is written would
  // for a moment hold its old and its new buffer, up to three times the text.
  size_t size = 0;
  WriteScoreText(document, [&size](std::string_view piece) { size += piece.size(); });
  std::string text;
  text.reserve(size);
  WriteScoreText(document, [&text](std::string_view piece) { text += piece; });
  return text;
}

bool ParseScore(const std::string& text, const std::string& source, Document& document,
                std::string& error) {
  try {
    Document parsed = ReadScoreDocument(text);
    parsed.number = document.number;
    parsed.path = document.path;
    document = std::move(parsed);
    return true;
  } catch (const ScoreFormatError& failure) {
    error = source + ": " + failure.where + ": " + failure.what();
    return false;
  } catch (const std::bad_alloc&) {
    error = source + ": " + kNoMemoryToRead;
    return false;
  }
}

bool ReadScoreFile(const std::string& path, Document& document, std::string& error) {
  std::string text;
  try {
    if (!ReadTextFile(path, text, error)) return false;
  } catch (const std::bad_alloc&) {
    error = path + ": " + kNoMemoryToRead;
    return false;
  }
  if (!ParseScore(text, path, document, error)) return false;
  document.path = path;
  return true;
}

bool WriteScoreFile(const std::string& path, const Document& document, std::string& error) {
  try {
    // Straight into the file, piece by piece: the text is never held whole.
    return WriteTextFileAtomically(
        path,
        [&document](const std::function<void(std::string_view)>& append) {
          WriteScoreText(document, append);
        },
        error);
  } catch (const std::bad_alloc&) {
    // The writer has removed its temporary file: the file is as it was.
    error = path + ": " + kNoMemoryToWrite;
    return false;
  }
}

}  // namespace finalehost
