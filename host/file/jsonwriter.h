// JSON text written value by value, laid out as score files are (one space of indent a level,
// `"name": value`, an empty list `[]`), so that a document is written without a tree of its
// values: the text goes out in pieces to a sink as it is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace finalehost {

// Whether JSON escapes the byte `c` inside a string: '"', '\\' and the control characters.
constexpr bool JsonEscapes(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// The escape of such a byte as the JSON library writes it: the short forms \" \\ \b \t \n \f \r,
// else \u00xx in lower case. Both of the host's writers (this one, and the command line's
// one-line writer) escape through it.
struct JsonEscape {
  char text[6];
  size_t size;
  std::string_view View() const { return {text, size}; }
};
constexpr JsonEscape JsonEscapeOf(unsigned char c) {
  switch (c) {
    case '"': return {{'\\', '"'}, 2};
    case '\\': return {{'\\', '\\'}, 2};
    case '\b': return {{'\\', 'b'}, 2};
    case '\t': return {{'\\', 't'}, 2};
    case '\n': return {{'\\', 'n'}, 2};
    case '\f': return {{'\\', 'f'}, 2};
    case '\r': return {{'\\', 'r'}, 2};
    default: {
      constexpr char kDigits[] = "0123456789abcdef";
      return {{'\\', 'u', '0', '0', kDigits[c >> 4], kDigits[c & 0xF]}, 6};
    }
  }
}

class JsonWriter {
 public:
  // Takes each piece of the text in order; the pieces together are the text.
  using Sink = std::function<void(std::string_view)>;
  explicit JsonWriter(Sink sink);
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the object's next field; its value follows.
  void Key(std::string_view name);
  void Integer(int64_t value);
  void Unsigned(uint64_t value);
  void Bool(bool value);
  // Escaped as JSON escapes it. Text that is not UTF-8 throws, as the JSON library's writer
  // does (a score file holds only UTF-8).
  void String(std::string_view text);
  // Hands the rest of the text to the sink.
  void Flush();

 private:
  // Starts a value: after a key nothing, as a list's item its separator and indent.
  void StartValue();
  void Indent(size_t depth);
  // The text in quotes, escaped.
  void Quoted(std::string_view text);
  void Append(std::string_view piece);

  Sink sink_;
  std::string buffer_;
  // Of each open object or list, how many values it holds so far.
  std::vector<size_t> open_;
  bool afterKey_ = false;
};

}  // namespace finalehost
