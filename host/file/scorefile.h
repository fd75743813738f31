// Score documents as files: a versioned JSON format that names the fields of the music and of
// the tuplets, keeps every byte the host stores, and reads back to the same document. A file
// the host wrote and read again without change is written back byte for byte the same.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/document/document.h"

namespace finalehost {

inline constexpr const char* kScoreFormatName = "mivo-score";
inline constexpr int kScoreFormatVersion = 1;

// The errors of a read or a write that the memory does not suffice for, after the file's name.
inline constexpr const char* kNoMemoryToRead = "not enough memory to read it";
inline constexpr const char* kNoMemoryToWrite = "not enough memory to write it";

// The document as the text of a score file.
std::string FormatScore(const Document& document);
// The same text in pieces, each handed to `sink` as it is made: no more of it is held at once
// than a small buffer.
void WriteScoreText(const Document& document, const std::function<void(std::string_view)>& sink);
// Reads a score file's text. On failure answers false with one message that names `source`
// and the place (line and column, or the field) in `error`, or says that the memory did not
// suffice; `document` is then unchanged.
// Refused: text that is not JSON or nests deeper than the format, a field the format does not
// have or one given twice, a number that is not whole or does not fit its field, a record of a
// known layout at another size, an entry number given twice or not below the next one, an
// entry with tuplets but not the tuplet flag, more entries or tuplets in a layer than a frame
// counts (32767) or on an entry than its key numbers (32768), and a stored selection that
// does not lie in the document.
bool ParseScore(const std::string& text, const std::string& source, Document& document,
                std::string& error);

bool ReadScoreFile(const std::string& path, Document& document, std::string& error);
// Writes atomically: a temporary file beside `path`, then renamed over it, so that a failure
// (the memory not sufficing included) leaves the original untouched.
bool WriteScoreFile(const std::string& path, const Document& document, std::string& error);

}  // namespace finalehost
