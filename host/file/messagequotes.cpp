#include "host/file/messagequotes.h"

#include <cctype>

namespace finalehost {

namespace {

bool IsWordCharacter(char c) {
  // Bytes of UTF-8 characters beyond ASCII count as letters.
  return std::isalnum(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80);
}

// The bytes of `text` from `start` that hold at most `longest` bytes of whole UTF-8 characters.
size_t WholeCharacters(const std::string& text, size_t start, size_t longest) {
  size_t end = start + longest;
  // A continuation byte (10xxxxxx) belongs to the character before it.
  while (end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end - start;
}

}  // namespace

std::string ShortenQuotes(const std::string& message, size_t longest) {
  std::string shortened;
  shortened.reserve(message.size() < 4096 ? message.size() : 4096);
  size_t at = 0;
  while (at < message.size()) {
    const char c = message[at];
    const bool opens = (c == '\'' || c == '"') && (at == 0 || !IsWordCharacter(message[at - 1]));
    if (!opens) {
      shortened += c;
      ++at;
      continue;
    }
    // The closing quote: the same mark, not followed by a word character.
    size_t close = message.find(c, at + 1);
    while (close != std::string::npos && close + 1 < message.size() &&
           IsWordCharacter(message[close + 1])) {
      close = message.find(c, close + 1);
    }
    const size_t end = close == std::string::npos ? message.size() : close;
    const size_t length = end - at - 1;
    shortened += c;
    if (length > longest) {
      shortened.append(message, at + 1, WholeCharacters(message, at + 1, longest));
      shortened += "...";
    } else {
      shortened.append(message, at + 1, length);
    }
    if (close != std::string::npos) shortened += c;
    at = end == message.size() ? end : end + 1;
  }
  return shortened;
}

}  // namespace finalehost
