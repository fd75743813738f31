// JSON text written value by value, on one line as the --json reports print it (`{"a":1,"b":[]}`,
// no spaces), so that a report is printed without a tree of its values. Strings keep their
// UTF-8 as it is and escape `"`, `\` and the control characters (the short forms \b \t \n \f \r,
// else \u00xx in lower case); what is not UTF-8 becomes U+FFFD, once for each byte that cannot
// start a character and once for each started character cut short. This is how the JSON library
// prints text with its invalid bytes replaced, so the reports read as they always have.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "host/file/jsonwriter.h"

namespace finalehost::cli {

namespace compactjson {

// The bytes a string cannot hold as they are: those JSON escapes, and those past ASCII
// (checked as UTF-8).
inline constexpr auto kLooked = [] {
  std::array<bool, 256> looked{};
  for (size_t byte = 0; byte < looked.size(); ++byte) {
    looked[byte] = JsonEscapes(static_cast<unsigned char>(byte)) || byte >= 0x80;
  }
  return looked;
}();

}  // namespace compactjson

// A field name written in the code, seen as the program is compiled to need no escape: it is
// written as it is.
class FieldName {
 public:
  // Not explicit: a literal is a field name.
  consteval FieldName(const char* name) : name_(name) {
    for (const char c : name_) {
      if (compactjson::kLooked[static_cast<uint8_t>(c)]) throw "a field name to be escaped";
    }
  }
  std::string_view Text() const { return name_; }

 private:
  std::string_view name_;
};

class CompactJson {
 public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The name of the object's next field; its value follows. A name from the data (not the
  // code) is escaped as strings are.
  void Key(FieldName name) {
    Separate();
    text_ += '"';
    text_ += name.Text();
    text_ += "\":";
    afterValue_ = false;
  }
  void KeyFromData(std::string_view name) {
    Separate();
    Quote(name);
    text_ += ':';
    afterValue_ = false;
  }
  void String(std::string_view text) {
    Separate();
    Quote(text);
    afterValue_ = true;
  }
  template <std::integral Number>
    requires(!std::same_as<Number, bool>)
  void Integer(Number value) {
    Separate();
    char digits[24];
    const std::to_chars_result written =
        std::signed_integral<Number>
            ? std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value))
            : std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(value));
    text_.append(digits, written.ptr);
    afterValue_ = true;
  }
  void Bool(bool value) { Literal(value ? "true" : "false"); }
  void Null() { Literal("null"); }
  // A value written whole elsewhere (another CompactJson's text).
  void Written(std::string_view json) { Literal(json); }

  // A list of strings or of integers, as one value.
  template <typename Items>
  void StringArray(const Items& items) {
    BeginArray();
    for (const auto& item : items) String(item);
    EndArray();
  }
  template <typename Items>
  void IntegerArray(const Items& items) {
    BeginArray();
    for (const auto& item : items) Integer(item);
    EndArray();
  }

  const std::string& Text() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  void Separate() {
    if (afterValue_) text_ += ',';
  }
  void Open(char bracket) {
    Separate();
    text_ += bracket;
    afterValue_ = false;
  }
  void Close(char bracket) {
    text_ += bracket;
    afterValue_ = true;
  }
  void Literal(std::string_view text) {
    Separate();
    text_ += text;
    afterValue_ = true;
  }
  void Quote(std::string_view text);

  std::string text_;
  bool afterValue_ = false;  // a value ended: the next one is after a comma
};

namespace compactjson {

// How many bytes of `text` from `at` make one UTF-8 character (`whole`), or else how many are
// replaced by one U+FFFD: a byte that starts none, or the start of a character up to the first
// byte that cannot continue it (that byte is read again as a start) or to the end of the text.
// Overlong forms, surrogates and code points past U+10FFFF are no characters.
inline size_t Utf8Character(std::string_view text, size_t at, bool& whole) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  size_t continuations = 0;
  uint8_t low = 0x80;  // the range of the first continuation byte
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    if (lead == 0xE0) low = 0xA0;   // else overlong
    if (lead == 0xED) high = 0x9F;  // else a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    if (lead == 0xF0) low = 0x90;   // else overlong
    if (lead == 0xF4) high = 0x8F;  // else past U+10FFFF
  } else {
    whole = false;
    return 1;
  }
  for (size_t k = 1; k <= continuations; ++k) {
    if (at + k >= text.size() || byte(at + k) < low || byte(at + k) > high) {
      whole = false;
      return k;
    }
    low = 0x80;
    high = 0xBF;
  }
  whole = true;
  return continuations + 1;
}

}  // namespace compactjson

inline void CompactJson::Quote(std::string_view text) {
  text_ += '"';
  size_t plain = 0;  // the start of the bytes not yet appended, which go as they are
  size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<uint8_t>(text[at]);
    if (!compactjson::kLooked[c]) {
      ++at;
      continue;
    }
    if (c >= 0x80) {
      bool whole = false;
      const size_t length = compactjson::Utf8Character(text, at, whole);
      if (whole) {
        at += length;
        continue;
      }
      text_.append(text, plain, at - plain);
      text_ += "\xEF\xBF\xBD";
      at += length;
      plain = at;
      continue;
    }
    text_.append(text, plain, at - plain);
    text_ += JsonEscapeOf(c).View();
    ++at;
    plain = at;
  }
  text_.append(text, plain, text.size() - plain);
  text_ += '"';
}

}  // namespace finalehost::cli
