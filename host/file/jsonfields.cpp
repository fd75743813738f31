#include "host/file/jsonfields.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <set>
#include <utility>

namespace finalehost {

namespace {

// A field name as a step of a path in an error: control characters of a hostile file are not
// passed on to the terminal.
std::string FieldPath(const std::string& path, std::string_view name) {
  std::string step(name);
  std::replace_if(step.begin(), step.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
  return path + "/" + step;
}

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

// Builds the tree from the parser's events. Unlike the library's own builder it refuses a field
// given twice (the library keeps the last and drops the first), and it keeps the place of every
// fault the parser meets, a number too large for a double included.
class TreeBuilder final : public ScoreJson::json_sax_t {
 public:
  explicit TreeBuilder(ScoreJson& root) : root_(root) {}

  bool null() override { return Placed(nullptr); }
  bool boolean(bool value) override { return Placed(value); }
  bool number_integer(number_integer_t value) override { return Placed(value); }
  bool number_unsigned(number_unsigned_t value) override { return Placed(value); }
  bool number_float(number_float_t value, const string_t&) override { return Placed(value); }
  bool string(string_t& value) override { return Placed(std::move(value)); }
  bool binary(binary_t& value) override { return Placed(ScoreJson::binary(std::move(value))); }
  bool start_object(std::size_t) override {
    open_.push_back({Place(ScoreJson::object()), {}, {}});
    return true;
  }
  bool key(string_t& name) override {
    Level& level = open_.back();
    if (!IsNewName(level, name)) {
      throw ScoreFormatError(FieldPath(PathOfOpen(), name), "the field is given twice");
    }
    level.pendingName = std::move(name);
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    open_.push_back({Place(ScoreJson::array()), {}, {}});
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const ScoreJson::exception& failure) override {
    // The parser counts the byte after the bad one. A number too large is named where it
    // starts (its token is plain text); any other fault where the parser stopped.
    constexpr int kNumberOverflow = 406;
    const size_t back = failure.id == kNumberOverflow ? lastToken.size() : 1;
    errorOffset = position >= back ? position - back : 0;
    errorText = failure.what();
    return false;
  }

  size_t errorOffset = 0;  // of the bad byte
  std::string errorText;

 private:
  struct Level {
    ScoreJson* container;
    std::set<std::string> names;  // of a large object, the fields so far
    std::string pendingName;      // of an object, the field whose value comes next
  };

  using Fields = ScoreJson::object_t::Container;
  static Fields& FieldsOf(const Level& level) {
    return level.container->get_ref<ScoreJson::object_t&>();
  }

  // The objects of the format are small, and a search of their few fields is quicker than a
  // set; a large one (only a hostile file has one) gets a set, so that reading stays n log n.
  static bool IsNewName(Level& level, const std::string& name) {
    constexpr size_t kSmallObject = 16;
    const Fields& fields = FieldsOf(level);
    if (fields.size() < kSmallObject) {
      return std::none_of(fields.begin(), fields.end(),
                          [&](const auto& field) { return field.first == name; });
    }
    if (level.names.empty()) {
      for (const auto& field : fields) level.names.insert(field.first);
    }
    return level.names.insert(name).second;
  }

  bool Placed(ScoreJson value) {
    Place(std::move(value));
    return true;  // parsing goes on
  }

  ScoreJson* Place(ScoreJson value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Level& level = open_.back();
    if (level.container->is_array()) {
      auto& array = level.container->get_ref<ScoreJson::array_t&>();
      array.push_back(std::move(value));
      return &array.back();
    }
    // key() has checked that the name is new: append it without the search of every field
    // that the ordered map's own insert makes, which would take quadratic time.
    Fields& fields = FieldsOf(level);
    fields.emplace_back(std::move(level.pendingName), std::move(value));
    return &fields.back().second;
  }

  // The path of the innermost open value ("" for the document): every open value is the last
  // one of its container.
  std::string PathOfOpen() const {
    std::string path;
    for (size_t i = 1; i < open_.size(); ++i) {
      const ScoreJson& parent = *open_[i - 1].container;
      if (parent.is_array()) {
        path += "/" + std::to_string(parent.size() - 1);
      } else {
        path = FieldPath(path, parent.get_ref<const ScoreJson::object_t&>().back().first);
      }
    }
    return path;  // "" for the document itself
  }

  ScoreJson& root_;
  std::vector<Level> open_;
};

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

ScoreJson ParseJsonText(const std::string& text, int maxNesting) {
  if (const size_t deep = TooDeepAt(text, maxNesting); deep != std::string::npos) {
    throw ScoreFormatError(LineAndColumn(text, deep),
                           "nested deeper than a score document is (" +
                               std::to_string(maxNesting) + " levels)");
  }
  ScoreJson root;
  TreeBuilder builder(root);
  if (!ScoreJson::sax_parse(text, &builder)) {
    throw ScoreFormatError(LineAndColumn(text, builder.errorOffset),
                           "not a score document: " + TextOfParseError(builder.errorText));
  }
  return root;
}

int64_t JsonInteger(const ScoreJson& value, const std::string& where, int64_t low, int64_t high) {
  WholeNumber number;
  if (value.is_number_unsigned()) {
    number.magnitude = value.get<uint64_t>();
  } else if (value.is_number_integer()) {
    const auto read = value.get<int64_t>();
    number.negative = read < 0;
    number.magnitude = read < 0 ? 0 - static_cast<uint64_t>(read) : static_cast<uint64_t>(read);
  } else if (value.is_number_float()) {
    throw ScoreFormatError(where, value.dump() + " is not a whole number");
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    switch (ReadTextNumber(text, number)) {
      case TextNumber::Read: break;
      case TextNumber::TooLarge:
        throw ScoreFormatError(where, text + " is out of range " + std::to_string(low) + " to " +
                                          std::to_string(high));
      case TextNumber::NotANumber:
        throw ScoreFormatError(where, value.dump() + " is not a number (in text: decimal without "
                                                     "leading zeros, or 0x and hexadecimal digits)");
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
  if (!value.is_string()) throw ScoreFormatError(where, "expected hexadecimal bytes");
  const std::string& text = value.get_ref<const std::string&>();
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
  if (!value.is_boolean()) throw ScoreFormatError(where, "expected true or false");
  return value.get<bool>();
}

const ScoreJson& JsonList(const ScoreJson& value, const std::string& where) {
  if (!value.is_array()) throw ScoreFormatError(where, "expected a list");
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
  if (!value.is_object()) throw ScoreFormatError(where, "expected an object");
  for (auto field = value.begin(); field != value.end(); ++field) {
    if (!isKnown(field.key())) {
      throw ScoreFormatError(FieldPath(where == "/" ? "" : where, field.key()),
                             std::string("not a field of ") + kind);
    }
  }
  return value;
}

const ScoreJson& JsonField(const ScoreJson& object, const std::string& where, const char* key) {
  if (!object.is_object()) throw ScoreFormatError(where, "expected an object");
  auto found = object.find(key);
  if (found == object.end()) throw ScoreFormatError(where, std::string("missing \"") + key + "\"");
  return *found;
}

const ScoreJson* JsonOptionalField(const ScoreJson& object, const char* key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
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
