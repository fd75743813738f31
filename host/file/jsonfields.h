// Reading and writing the values of score files: the text as a tree of values, numbers (decimal,
// or hexadecimal in a string), hexadecimal byte strings, and the one error that names the place
// in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/file/jsonvalue.h"

namespace finalehost {

using ScoreJson = JsonValue;

// A value that cannot be read: `where` is its path in the file ("/cells/3/entries/0"), or its
// line and column when the text itself is bad.
struct ScoreFormatError : std::runtime_error {
  ScoreFormatError(std::string place, const std::string& what)
      : std::runtime_error(what), where(std::move(place)) {}
  std::string where;
};

// What is done with the fields of a JSON document read by ReadJsonFields: each field of the
// document object is taken whole (as a tree of values), item by item when it holds a list, or
// skipped, so that no tree of the whole document need be built.
class JsonFieldReader {
 public:
  enum class Take : uint8_t {
    Whole,   // the value as one tree
    ByItem,  // a list item by item, each as a tree; a value that is no list whole
    Skip,    // read past, checked as JSON all the same
    Stop,    // the reading ends here
  };
  virtual ~JsonFieldReader() = default;

  // The document is no object: all of it is skipped.
  virtual void NotAnObject() = 0;
  // A field of the document begins: how its value is taken.
  virtual Take Field(const std::string& name) = 0;
  // The value of a field taken whole, or of one taken by item that holds no list.
  virtual void Value(const std::string& name, ScoreJson value) = 0;
  // An item of the list of field `list` begins: Whole, Skip or Stop.
  virtual Take Item(const std::string& list, size_t index) = 0;
  virtual void ItemValue(const std::string& list, size_t index, ScoreJson item) = 0;
  virtual void ListEnd(const std::string& list) = 0;
  virtual void DocumentEnd() = 0;
};

// Reads `text` into `reader`, field by field. Refuses with ScoreFormatError: nesting deeper
// than `maxNesting` (before anything is read), a field given twice in any object (with its
// path, as soon as it is read), and text that is not JSON or a number no double holds (with the
// line and column). What the reader made of the fields holds only once the whole text is read
// without such an error. False when the reader stopped the reading.
bool ReadJsonFields(const std::string& text, int maxNesting, JsonFieldReader& reader);

// The path of field `name` of the object at `where` ("" for the document), with control
// characters of a hostile file shown as '?'.
std::string JsonFieldPath(const std::string& where, std::string_view name);

// A whole number within [low, high]: a JSON integer, or a string of decimal digits without
// leading zeros, or "0x" and hexadecimal digits (as flag words are written).
int64_t JsonInteger(const ScoreJson& value, const std::string& where, int64_t low, int64_t high);
// Bytes written as hexadecimal digits, any number of them or exactly `exactSize`.
std::vector<uint8_t> JsonHexBytes(const ScoreJson& value, const std::string& where);
std::vector<uint8_t> JsonHexBytes(const ScoreJson& value, const std::string& where,
                                  size_t exactSize);
std::string HexText(const uint8_t* bytes, size_t size);
// A flag word as the file writes it: "0x" and `digits` upper-case hexadecimal digits.
std::string HexWordText(uint32_t value, int digits);

bool JsonSwitch(const ScoreJson& value, const std::string& where);            // true or false
const ScoreJson& JsonList(const ScoreJson& value, const std::string& where);  // a JSON array

// Refuses a value that is not an object, and a field of it that is not in `known`: the host
// would drop it on the next write. `kind` names the object in the error ("an entry").
const ScoreJson& JsonObject(const ScoreJson& value, const std::string& where, const char* kind,
                            std::initializer_list<std::string_view> known);
const ScoreJson& JsonObject(const ScoreJson& value, const std::string& where, const char* kind,
                            const std::function<bool(std::string_view)>& isKnown);
// The field `key` of the object at `where`, refused when missing; or null when it may be.
const ScoreJson& JsonField(const ScoreJson& object, const std::string& where, const char* key);
const ScoreJson* JsonOptionalField(const ScoreJson& object, const char* key);

// The path of a field or an item below `where` ("/cells/3" and "entries").
inline std::string JsonAt(const std::string& where, std::string_view key) {
  return where + "/" + std::string(key);
}
inline std::string JsonAt(const std::string& where, size_t index) {
  return where + "/" + std::to_string(index);
}

// "line 3, column 7" of a byte offset in the text.
std::string LineAndColumn(const std::string& text, size_t offset);

}  // namespace finalehost
