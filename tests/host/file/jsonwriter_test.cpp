// Score files' JSON writer: strings escaped as the JSON library escapes them, and the layout of
// a score file (one space of indent a level).
#include "host/file/jsonwriter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using finalehost::JsonWriter;

// What the writer makes of one string value.
std::string Written(const std::string& text) {
  std::string out;
  JsonWriter writer([&out](std::string_view piece) { out += piece; });
  writer.String(text);
  writer.Flush();
  return out;
}

TEST(JsonWriter, WritesEveryCharacterAsTheLibraryDumpsIt) {
  for (int c = 0; c < 0x80; ++c) {
    const std::string text = std::string("a") + static_cast<char>(c) + "b";
    SCOPED_TRACE(c);
    EXPECT_EQ(Written(text), nlohmann::json(text).dump());
  }
  for (const std::string text : {"caf\xC3\xA9", "\xE2\x99\xAD \"x\"\t", "\xF0\x9D\x85\x98"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Written(text), nlohmann::json(text).dump());
  }
  // A score file holds only UTF-8.
  EXPECT_ANY_THROW(Written("\xC3"));
}

TEST(JsonWriter, LaysOutAScoreFile) {
  std::string out;
  JsonWriter writer([&](std::string_view piece) { out += piece; });
  writer.BeginObject();
  writer.Key("name");
  writer.String("x");
  writer.Key("list");
  writer.BeginArray();
  writer.Integer(-1);
  writer.Unsigned(18446744073709551615u);
  writer.Bool(true);
  writer.EndArray();
  writer.Key("empty");
  writer.BeginArray();
  writer.EndArray();
  writer.EndObject();
  writer.Flush();
  EXPECT_EQ(out,
            "{\n \"name\": \"x\",\n \"list\": [\n  -1,\n  18446744073709551615,\n  true\n ],\n"
            " \"empty\": []\n}");
}

}  // namespace
