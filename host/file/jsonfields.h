// Reading and writing the values of score files: numbers (decimal, or hexadecimal in a string),
// hexadecimal byte strings, and the one error that names the place in the file.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace finalehost {

using ScoreJson = nlohmann::ordered_json;

// A value that cannot be read: `where` is its path in the file ("/cells/3/entries/0").
struct ScoreFormatError : std::runtime_error {
  ScoreFormatError(std::string place, const std::string& what)
      : std::runtime_error(what), where(std::move(place)) {}
  std::string where;
};

// A whole number within [low, high].
int64_t JsonInteger(const ScoreJson& value, const std::string& where, int64_t low, int64_t high);
// Bytes written as hexadecimal digits; exactly `exactSize` of them unless it is 0.
std::vector<uint8_t> JsonHexBytes(const ScoreJson& value, const std::string& where,
                                  size_t exactSize = 0);
std::string HexText(const uint8_t* bytes, size_t size);

}  // namespace finalehost
