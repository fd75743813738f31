#include "host/musicxml/definitionfield.h"

#include <cstring>

#include "host/file/jsonfields.h"
#include "host/file/recordfields.h"
#include "host/file/scorerecords.h"

namespace finalehost {

namespace {

// A tuplet object nests one level of lists.
constexpr int kFieldNesting = 2;

// A value on one line, with a space after each comma and colon, as a person writes it.
std::string OneLine(const ScoreJson& value) {
  if (value.is_array()) {
    std::string text = "[";
    for (size_t i = 0; i < value.size(); ++i) text += (i == 0 ? "" : ", ") + OneLine(value[i]);
    return text + "]";
  }
  if (value.is_object()) {
    std::string text = "{";
    bool first = true;
    for (const auto& [name, item] : value.items()) {
      text += (first ? "" : ", ") + ScoreJson(name).dump() + ": " + OneLine(item);
      first = false;
    }
    return text + "}";
  }
  return value.dump();
}

}  // namespace

std::string DefinitionFieldText(const EDTTuplet2005& definition) {
  uint8_t bytes[sizeof definition];
  std::memcpy(bytes, &definition, sizeof bytes);
  return OneLine(RecordJson(kTupletFields, bytes));
}

bool ReadDefinitionFieldText(const std::string& text, EDTTuplet2005& definition,
                             std::string& error) {
  try {
    const ScoreJson value = ParseJsonText(text, kFieldNesting);
    uint8_t bytes[sizeof definition] = {};
    ReadRecord(value, "", kTupletFields, bytes);
    std::memcpy(&definition, bytes, sizeof bytes);
    return true;
  } catch (const ScoreFormatError& failure) {
    error = (failure.where.empty() ? std::string("/") : failure.where) + ": " + failure.what();
    return false;
  } catch (const nlohmann::json::exception& failure) {
    error = failure.what();
    return false;
  }
}

}  // namespace finalehost
