#include "host/file/jsonfields.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

namespace finalehost {

namespace {

// Where the first bracket opens a level deeper than `maxNesting`, or npos. Brackets inside
// strings do not count; for text that is not JSON the parser reports the fault afterwards.
size_t TooDeepAt(const std::string& text, int maxNesting) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxNesting) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string::npos;
}

// Reads the parser's events into the reader's fields: the pieces the reader takes are built as
// trees, the rest is read past. Unlike the library's own builder it refuses a field given twice
// (the library keeps the last and drops the first), and it keeps the place of every fault the
// parser meets, a number too large for a double included.
class FieldEvents final : public nlohmann::json::json_sax_t {
 public:
  explicit FieldEvents(JsonFieldReader& reader) : reader_(reader) {}

  bool null() override { return Scalar(JsonValue()); }
  bool boolean(bool value) override { return Scalar(JsonValue(value)); }
  bool number_integer(number_integer_t value) override { return Scalar(JsonValue(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Scalar(JsonValue(value)); }
  bool number_float(number_float_t value, const string_t&) override {
    return Scalar(JsonValue(value));
  }
  bool string(string_t& value) override { return Scalar(JsonValue(std::move(value))); }
  // Text holds no binary values.
  bool binary(binary_t&) override { return Scalar(JsonValue()); }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override;
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::json::exception& failure) override {
    // The parser counts the byte after the bad one. A number too large is named where it
    // starts (its token is plain text); any other fault where the parser stopped.
    constexpr int kNumberOverflow = 406;
    const size_t back = failure.id == kNumberOverflow ? lastToken.size() : 1;
    errorOffset = position >= back ? position - back : 0;
    errorText = failure.what();
    return false;
  }

  bool stopped = false;    // by the reader
  size_t errorOffset = 0;  // of the bad byte
  std::string errorText;

 private:
  enum class Role : uint8_t {
    Document,  // the document object, whose fields go to the reader
    Items,     // a list the reader takes item by item
    Built,     // a value of a piece the reader takes whole, built in `container`
    Skipped,   // read past
  };
  struct Level {
    Role role;
    bool isList;
    JsonValue* container = nullptr;  // of a built value
    size_t items = 0;                // of a list: the items begun
    // Of an object, the field whose value comes or came last; of a list taken by item, the
    // document's field that holds it.
    std::string name;
    std::set<std::string> names;  // of an object not built, or a large built one: its fields
  };
  // Where a piece that the reader takes whole goes once read.
  struct Piece {
    bool isItem = false;
    std::string field;
    size_t index = 0;
  };

  bool IsNewName(Level& level, const std::string& name) const;
  // A value begins: what becomes of it. Answers where a container of it is built (null when it
  // is not), and whether the reading goes on.
  bool Begin(JsonValue&& value, bool isContainer, JsonValue** built, Role& role);
  bool Scalar(JsonValue value) {
    JsonValue* built = nullptr;
    Role role = Role::Skipped;
    return Begin(std::move(value), false, &built, role);
  }
  bool Open(bool isList);
  bool Close();
  // Hands the finished piece to the reader.
  void Deliver();
  // The path of the innermost open value ("" for the document).
  std::string PathOfOpen() const;

  JsonFieldReader& reader_;
  std::vector<Level> open_;
  JsonFieldReader::Take take_ = JsonFieldReader::Take::Skip;  // of the document's field
  JsonValue piece_;
  Piece pieceTarget_;
  size_t pieceDepth_ = 0;  // of the piece's own level, while it is open; 0 for none
};

bool FieldEvents::IsNewName(Level& level, const std::string& name) const {
  // The objects of the format are small, and a search of their few fields is quicker than a
  // set; a large one (only a hostile file has one) gets a set, so that reading stays n log n.
  constexpr size_t kSmallObject = 16;
  if (level.role != Role::Built) return level.names.insert(name).second;
  const JsonValue::Fields& fields = level.container->FieldsInOrder();
  if (fields.size() < kSmallObject) {
    return std::none_of(fields.begin(), fields.end(),
                        [&](const JsonValue::Field& field) { return field.name == name; });
  }
  if (level.names.empty()) {
    for (const JsonValue::Field& field : fields) level.names.insert(field.name);
  }
  return level.names.insert(name).second;
}

bool FieldEvents::key(string_t& name) {
  Level& level = open_.back();
  if (!IsNewName(level, name)) {
    throw ScoreFormatError(JsonFieldPath(PathOfOpen(), name), "the field is given twice");
  }
  if (level.role == Role::Document) {
    take_ = reader_.Field(name);
    if (take_ == JsonFieldReader::Take::Stop) {
      stopped = true;
      return false;
    }
  }
  level.name = std::move(name);
  return true;
}

bool FieldEvents::Begin(JsonValue&& value, bool isContainer, JsonValue** built, Role& role) {
  using Take = JsonFieldReader::Take;
  auto startPiece = [&](Piece target) {
    pieceTarget_ = std::move(target);
    piece_ = std::move(value);
    if (!isContainer) {
      Deliver();
      return;
    }
    role = Role::Built;
    *built = &piece_;
    pieceDepth_ = open_.size() + 1;
  };
  role = Role::Skipped;
  if (open_.empty()) {
    if (isContainer && value.IsObject()) {
      role = Role::Document;
    } else {
      reader_.NotAnObject();
    }
    return true;
  }
  Level& parent = open_.back();
  if (parent.isList) ++parent.items;
  switch (parent.role) {
    case Role::Document:
      if (take_ == Take::Whole || (take_ == Take::ByItem && !value.IsList())) {
        startPiece({false, parent.name, 0});
      } else if (take_ == Take::ByItem) {
        role = Role::Items;
      }
      return true;
    case Role::Items: {
      const Take take = reader_.Item(parent.name, parent.items - 1);
      if (take == Take::Stop) {
        stopped = true;
        return false;
      }
      if (take == Take::Whole) startPiece({true, parent.name, parent.items - 1});
      return true;
    }
    case Role::Built: {
      JsonValue* placed = nullptr;
      if (parent.isList) {
        JsonValue::List& list = parent.container->Items();
        list.push_back(std::move(value));
        placed = &list.back();
      } else {
        // key() has checked that the name is new.
        JsonValue::Fields& fields = parent.container->FieldsInOrder();
        fields.push_back({parent.name, std::move(value)});
        placed = &fields.back().value;
      }
      role = Role::Built;
      *built = placed;
      return true;
    }
    case Role::Skipped:
      return true;
  }
  return true;
}

bool FieldEvents::Open(bool isList) {
  JsonValue* built = nullptr;
  Role role = Role::Skipped;
  if (!Begin(isList ? JsonValue::EmptyList() : JsonValue::EmptyObject(), true, &built, role)) {
    return false;
  }
  Level level{role, isList, built, 0, {}, {}};
  if (role == Role::Items) level.name = open_.back().name;
  open_.push_back(std::move(level));
  return true;
}

bool FieldEvents::Close() {
  const Level& level = open_.back();
  const Role role = level.role;
  const std::string list = role == Role::Items ? level.name : std::string();
  const bool endsPiece = open_.size() == pieceDepth_;
  open_.pop_back();
  if (endsPiece) {
    pieceDepth_ = 0;
    Deliver();
  } else if (role == Role::Items) {
    reader_.ListEnd(list);
  } else if (role == Role::Document) {
    reader_.DocumentEnd();
  }
  return true;
}

void FieldEvents::Deliver() {
  if (pieceTarget_.isItem) {
    reader_.ItemValue(pieceTarget_.field, pieceTarget_.index, std::move(piece_));
  } else {
    reader_.Value(pieceTarget_.field, std::move(piece_));
  }
  piece_ = JsonValue();
}

std::string FieldEvents::PathOfOpen() const {
  std::string path;
  for (size_t i = 1; i < open_.size(); ++i) {
    const Level& parent = open_[i - 1];
    path = parent.isList ? path + "/" + std::to_string(parent.items - 1)
                         : JsonFieldPath(path, parent.name);
  }
  return path;  // "" for the document itself
}

// Whole numbers as read: a sign and a magnitude, so that every 64-bit value, signed or not, is
// compared with a field's range without wrapping.
struct WholeNumber {
  bool negative = false;
  uint64_t magnitude = 0;
  bool InRange(int64_t low, int64_t high) const {
    if (negative && magnitude != 0) {
      // low <= -magnitude <= high, computed without overflow for low = INT64_MIN.
      return low < 0 && magnitude - 1 <= static_cast<uint64_t>(-(low + 1)) &&
             (high >= 0 || magnitude - 1 >= static_cast<uint64_t>(-(high + 1)));
    }
    return high >= 0 && magnitude <= static_cast<uint64_t>(high) &&
           (low <= 0 || magnitude >= static_cast<uint64_t>(low));
  }
  std::string Text() const {
    return (negative && magnitude != 0 ? "-" : "") + std::to_string(magnitude);
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class TextNumber { Read, NotANumber, TooLarge };

// A number in a string: "0x" and hexadecimal digits, or decimal digits without leading zeros
// (a leading zero once made "010" octal, 8).
TextNumber ReadTextNumber(const std::string& text, WholeNumber& number) {
  number = {};
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (size_t i = 2; i < text.size(); ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return TextNumber::NotANumber;
      if (number.magnitude > (UINT64_MAX >> 4)) return TextNumber::TooLarge;
      number.magnitude = number.magnitude << 4 | static_cast<uint64_t>(digit);
    }
    return TextNumber::Read;
  }
  size_t at = 0;
  if (at < text.size() && text[at] == '-') {
    number.negative = true;
    ++at;
  }
  const size_t first = at;
  if (first == text.size() || (text[first] == '0' && text.size() > first + 1)) {
    return TextNumber::NotANumber;
  }
  bool tooLarge = false;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return TextNumber::NotANumber;
    const auto digit = static_cast<uint64_t>(text[at] - '0');
    if (number.magnitude > (UINT64_MAX - digit) / 10) tooLarge = true;
    number.magnitude = number.magnitude * 10 + digit;
  }
  return tooLarge ? TextNumber::TooLarge : TextNumber::Read;
}

std::string TextOfParseError(std::string text) {
  // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ...": the
  // place is given by the caller, and the kind of exception says nothing to a user.
  if (auto at = text.find("syntax error"); at != std::string::npos) return text.substr(at);
  if (text.rfind("[json.exception.", 0) == 0) {
    if (auto end = text.find("] "); end != std::string::npos) return text.substr(end + 2);
  }
  return text;
}

}  // namespace

bool ReadJsonFields(const std::string& text, int maxNesting, JsonFieldReader& reader) {
  if (const size_t deep = TooDeepAt(text, maxNesting); deep != std::string::npos) {
    throw ScoreFormatError(LineAndColumn(text, deep), "nested deeper than a score document is (" +
                                                          std::to_string(maxNesting) + " levels)");
  }
  FieldEvents events(reader);
  if (nlohmann::json::sax_parse(text, &events)) return true;
  if (events.stopped) return false;
  throw ScoreFormatError(LineAndColumn(text, events.errorOffset),
                         "not a score document: " + TextOfParseError(events.errorText));
}

std::string JsonFieldPath(const std::string& where, std::string_view name) {
  std::string step(name);
  std::replace_if(
      step.begin(), step.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
  return where + "/" + step;
}

int64_t JsonInteger(const ScoreJson& value, const std::string& where, int64_t low, int64_t high) {
  WholeNumber number;
  if (value.IsUnsigned()) {
    number.magnitude = value.Unsigned();
  } else if (value.IsInteger()) {
    const auto read = value.Integer();
    number.negative = read < 0;
    number.magnitude = read < 0 ? 0 - static_cast<uint64_t>(read) : static_cast<uint64_t>(read);
  } else if (value.IsFloat()) {
    throw ScoreFormatError(where, nlohmann::json(value.Float()).dump() + " is not a whole number");
  } else if (value.IsString()) {
    const std::string& text = value.String();
    switch (ReadTextNumber(text, number)) {
      case TextNumber::Read:
        break;
      case TextNumber::TooLarge:
        throw ScoreFormatError(where, text + " is out of range " + std::to_string(low) + " to " +
                                          std::to_string(high));
      case TextNumber::NotANumber:
        throw ScoreFormatError(where, nlohmann::json(text).dump() +
                                          " is not a number (in text: decimal without leading "
                                          "zeros, or 0x and hexadecimal digits)");
    }
  } else {
    throw ScoreFormatError(where, "expected a number");
  }
  if (!number.InRange(low, high)) {
    throw ScoreFormatError(where, number.Text() + " is out of range " + std::to_string(low) +
                                      " to " + std::to_string(high));
  }
  return number.negative ? -static_cast<int64_t>(number.magnitude - 1) - 1
                         : static_cast<int64_t>(number.magnitude);
}

std::vector<uint8_t> JsonHexBytes(const ScoreJson& value, const std::string& where) {
  if (!value.IsString()) throw ScoreFormatError(where, "expected hexadecimal bytes");
  const std::string& text = value.String();
  if (text.size() % 2 != 0) throw ScoreFormatError(where, "odd number of hexadecimal digits");
  auto digit = [&](char c) -> uint8_t {
    const int read = HexDigit(c);
    if (read < 0) throw ScoreFormatError(where, "not a hexadecimal digit");
    return static_cast<uint8_t>(read);
  };
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(digit(text[i]) << 4 | digit(text[i + 1])));
  }
  return bytes;
}

std::vector<uint8_t> JsonHexBytes(const ScoreJson& value, const std::string& where,
                                  size_t exactSize) {
  std::vector<uint8_t> bytes = JsonHexBytes(value, where);
  if (bytes.size() != exactSize) {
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

std::string HexWordText(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*" PRIX32, digits, value);
  return text;
}

bool JsonSwitch(const ScoreJson& value, const std::string& where) {
  if (!value.IsBoolean()) throw ScoreFormatError(where, "expected true or false");
  return value.Boolean();
}

const ScoreJson& JsonList(const ScoreJson& value, const std::string& where) {
  if (!value.IsList()) throw ScoreFormatError(where, "expected a list");
  return value;
}

const ScoreJson& JsonObject(const ScoreJson& value, const std::string& where, const char* kind,
                            std::initializer_list<std::string_view> known) {
  return JsonObject(value, where, kind, [&](std::string_view name) {
    return std::find(known.begin(), known.end(), name) != known.end();
  });
}

const ScoreJson& JsonObject(const ScoreJson& value, const std::string& where, const char* kind,
                            const std::function<bool(std::string_view)>& isKnown) {
  if (!value.IsObject()) throw ScoreFormatError(where, "expected an object");
  for (const JsonValue::Field& field : value.FieldsInOrder()) {
    if (!isKnown(field.name)) {
      throw ScoreFormatError(JsonFieldPath(where == "/" ? "" : where, field.name),
                             std::string("not a field of ") + kind);
    }
  }
  return value;
}

const ScoreJson& JsonField(const ScoreJson& object, const std::string& where, const char* key) {
  if (!object.IsObject()) throw ScoreFormatError(where, "expected an object");
  const JsonValue* found = object.Find(key);
  if (found == nullptr) throw ScoreFormatError(where, std::string("missing \"") + key + "\"");
  return *found;
}

const ScoreJson* JsonOptionalField(const ScoreJson& object, const char* key) {
  return object.Find(key);
}

std::string LineAndColumn(const std::string& text, size_t offset) {
  const size_t end = std::min(offset, text.size());
  size_t line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

}  // namespace finalehost
