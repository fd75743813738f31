#include "host/file/jsonwriter.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace finalehost {

namespace {

// Pieces are gathered up to this size before they go to the sink.
constexpr size_t kBufferSize = size_t{1} << 16;

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

JsonWriter::JsonWriter(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kBufferSize); }

void JsonWriter::Append(std::string_view piece) {
  if (buffer_.size() + piece.size() > kBufferSize) Flush();
  if (piece.size() > kBufferSize) {
    sink_(piece);
    return;
  }
  buffer_ += piece;
}

void JsonWriter::Flush() {
  if (buffer_.empty()) return;
  sink_(buffer_);
  buffer_.clear();
}

void JsonWriter::Indent(size_t depth) {
  static constexpr std::string_view kSpaces = "                                ";
  while (depth > 0) {
    const size_t step = std::min(depth, kSpaces.size());
    Append(kSpaces.substr(0, step));
    depth -= step;
  }
}

void JsonWriter::StartValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (open_.empty()) return;  // the document itself
  Append(open_.back()++ == 0 ? "\n" : ",\n");
  Indent(open_.size());
}

void JsonWriter::Key(std::string_view name) {
  Append(open_.back()++ == 0 ? "\n" : ",\n");
  Indent(open_.size());
  Quoted(name);
  Append(": ");
  afterKey_ = true;
}

void JsonWriter::BeginObject() {
  StartValue();
  Append("{");
  open_.push_back(0);
}

void JsonWriter::BeginArray() {
  StartValue();
  Append("[");
  open_.push_back(0);
}

void JsonWriter::EndObject() {
  const size_t values = open_.back();
  open_.pop_back();
  if (values > 0) {
    Append("\n");
    Indent(open_.size());
  }
  Append("}");
}

void JsonWriter::EndArray() {
  const size_t values = open_.back();
  open_.pop_back();
  if (values > 0) {
    Append("\n");
    Indent(open_.size());
  }
  Append("]");
}

void JsonWriter::Integer(int64_t value) {
  StartValue();
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  Append(std::string_view(text, static_cast<size_t>(end - text)));
}

void JsonWriter::Unsigned(uint64_t value) {
  StartValue();
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  Append(std::string_view(text, static_cast<size_t>(end - text)));
}

void JsonWriter::Bool(bool value) {
  StartValue();
  Append(value ? "true" : "false");
}

void JsonWriter::String(std::string_view text) {
  StartValue();
  Quoted(text);
}

void JsonWriter::Quoted(std::string_view text) {
  if (!IsAscii(text)) {
    // The JSON library checks the UTF-8 and escapes what it must.
    Append(nlohmann::json(std::string(text)).dump());
    return;
  }
  Append("\"");
  size_t plain = 0;  // the start of the characters not yet appended
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!JsonEscapes(c)) continue;
    Append(text.substr(plain, i - plain));
    plain = i + 1;
    Append(JsonEscapeOf(c).View());
  }
  Append(text.substr(plain));
  Append("\"");
}

}  // namespace finalehost
