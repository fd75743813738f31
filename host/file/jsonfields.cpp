#include "host/file/jsonfields.h"

#include <cerrno>
#include <cstdlib>

namespace finalehost {

int64_t JsonInteger(const ScoreJson& value, const std::string& where, int64_t low, int64_t high) {
  int64_t number = 0;
  if (value.is_number_integer()) {
    number = value.get<int64_t>();
  } else if (value.is_string()) {
    // Flag words are written in hexadecimal.
    const std::string& text = value.get_ref<const std::string&>();
    char* end = nullptr;
    errno = 0;
    number = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno != 0) {
      throw ScoreFormatError(where, "expected a number");
    }
  } else {
    throw ScoreFormatError(where, "expected a number");
  }
  if (number < low || number > high) {
    throw ScoreFormatError(where, std::to_string(number) + " is out of range " +
                                      std::to_string(low) + " to " + std::to_string(high));
  }
  return number;
}

std::vector<uint8_t> JsonHexBytes(const ScoreJson& value, const std::string& where,
                                  size_t exactSize) {
  if (!value.is_string()) throw ScoreFormatError(where, "expected hexadecimal bytes");
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() % 2 != 0) throw ScoreFormatError(where, "odd number of hexadecimal digits");
  auto digit = [&](char c) -> uint8_t {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    throw ScoreFormatError(where, "not a hexadecimal digit");
  };
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(digit(text[i]) << 4 | digit(text[i + 1])));
  }
  if (exactSize != 0 && bytes.size() != exactSize) {
    throw ScoreFormatError(where, "expected " + std::to_string(exactSize) + " bytes");
  }
  return bytes;
}

std::string HexText(const uint8_t* bytes, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0xF];
  }
  return text;
}

}  // namespace finalehost
