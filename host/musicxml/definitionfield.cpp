#include "host/musicxml/definitionfield.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "host/file/jsonfields.h"
#include "host/file/jsonwriter.h"
#include "host/file/recordfields.h"
#include "host/file/scorerecords.h"

namespace finalehost {

namespace {

// The field's text is read as the one field of a document, so that it goes through the
// score reader's own checks; a tuplet object nests one level of lists below that field.
constexpr int kDocumentNesting = 3;
constexpr const char* kWrappingField = "defaultTuplet";

// Takes the wrapping document's one field whole.
class DefinitionValue final : public JsonFieldReader {
 public:
  void NotAnObject() override {}
  Take Field(const std::string&) override { return Take::Whole; }
  void Value(const std::string& name, ScoreJson value) override {
    if (name == kWrappingField) value_ = std::move(value);
  }
  Take Item(const std::string&, size_t) override { return Take::Whole; }
  void ItemValue(const std::string&, size_t, ScoreJson) override {}
  void ListEnd(const std::string&) override {}
  void DocumentEnd() override {}
  const ScoreJson& Read() const { return value_; }

 private:
  ScoreJson value_;
};

// A value on one line, with a space after each comma and colon, as a person writes it.
std::string OneLine(const nlohmann::ordered_json& value) {
  if (value.is_array()) {
    std::string text = "[";
    for (size_t i = 0; i < value.size(); ++i) text += (i == 0 ? "" : ", ") + OneLine(value[i]);
    return text + "]";
  }
  if (value.is_object()) {
    std::string text = "{";
    bool first = true;
    for (const auto& [name, item] : value.items()) {
      text += (first ? "" : ", ") + nlohmann::ordered_json(name).dump() + ": " + OneLine(item);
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
  // Written as a score file writes the record, then laid out on one line.
  std::string written;
  JsonWriter out([&written](std::string_view piece) { written.append(piece); });
  WriteRecord(out, kTupletFields, bytes);
  out.Flush();
  return OneLine(nlohmann::ordered_json::parse(written));
}

bool ReadDefinitionFieldText(const std::string& text, EDTTuplet2005& definition,
                             std::string& error) {
  try {
    DefinitionValue reader;
    ReadJsonFields("{\"" + std::string(kWrappingField) + "\":" + text + "}", kDocumentNesting,
                   reader);
    uint8_t bytes[sizeof definition] = {};
    ReadRecord(reader.Read(), "", kTupletFields, bytes);
    std::memcpy(&definition, bytes, sizeof bytes);
    return true;
  } catch (const ScoreFormatError& failure) {
    error = (failure.where.empty() ? std::string("/") : failure.where) + ": " + failure.what();
    return false;
  }
}

}  // namespace finalehost
