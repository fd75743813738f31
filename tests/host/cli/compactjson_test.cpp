// The --json reports' writer against the JSON library it stands in for: each string, number and
// nesting written as the library's dump writes it (one line, invalid UTF-8 replaced).
#include "host/cli/compactjson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using finalehost::cli::CompactJson;
using Json = nlohmann::ordered_json;

// With an indent of -1 the library prints everything on one line, and with ASCII-only output off
// it leaves valid UTF-8 as it is. The replace handler matters for the broken strings below: under
// the default handler, dump throws on invalid UTF-8.
std::string Dumped(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Uses a fresh writer for each call, so a string stands alone as the whole text, with no comma or
// bracket left over from an earlier one.
std::string Written(const std::string& text) {
  CompactJson json;
  json.String(text);
  return json.Take();
}

// Turns each byte into two hex digits and a space, "\xC3\xA9" into "c3 a9 ", so that a failure
// message shows control characters and broken UTF-8 readably.
std::string Hex(const std::string& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : text) {
    // char may be signed, and a negative value would index kDigits out of bounds. As an unsigned
    // byte, 0xE2 gives the digits 14 and 2, "e2".
    const auto byte = static_cast<uint8_t>(c);
    hex += {kDigits[byte >> 4], kDigits[byte & 0xF], ' '};
  }
  return hex;
}

struct StringCase {
  const char* what;
  std::string text;
  std::string json;  // as the reports print it
};

// U+FFFD, the replacement character, in UTF-8.
const std::string kReplaced = "\xEF\xBF\xBD";

TEST(CompactJson, WritesStringsAsTheLibraryDumpsThem) {
  // The string of control characters passes its length because its first byte is NUL, which would
  // end a plain literal. "\xE2\x99" is kept apart from "A", or the hex escape would take the
  // letter in. A start with its valid continuation bytes is replaced once, so E2 99 before A gives
  // one mark; in E0 80 80 the first 80 may not follow E0, so each byte gets its own, three in all.
  const std::vector<StringCase> cases = {
      {"plain", "Violin I", "\"Violin I\""},
      {"empty", "", "\"\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"short escapes", "\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {"other controls in lower-case hex", std::string("\x00\x01\x1b\x1f", 4),
       "\"\\u0000\\u0001\\u001b\\u001f\""},
      {"DEL and slash as they are", "\x7f/", "\"\x7f/\""},
      {"two, three and four bytes", "\xC3\xA9\xE2\x99\xAD\xF0\x9D\x85\x98",
       "\"\xC3\xA9\xE2\x99\xAD\xF0\x9D\x85\x98\""},
      {"the highest code point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
      {"a lone continuation byte", "a\x80z", "\"a" + kReplaced + "z\""},
      {"two continuation bytes, two replacements", "\x80\xBF", "\"" + kReplaced + kReplaced + "\""},
      {"an overlong two-byte form", "\xC0\x80", "\"" + kReplaced + kReplaced + "\""},
      {"an overlong three-byte form", "\xE0\x80\x80",
       "\"" + kReplaced + kReplaced + kReplaced + "\""},
      {"a surrogate", "\xED\xA0\x80", "\"" + kReplaced + kReplaced + kReplaced + "\""},
      {"past U+10FFFF", "\xF4\x90\x80\x80",
       "\"" + kReplaced + kReplaced + kReplaced + kReplaced + "\""},
      {"a byte that starts nothing", "\xF5\xFF", "\"" + kReplaced + kReplaced + "\""},
      {"a character cut short by a letter, which stays", "\xE2\x99" "A",
       "\"" + kReplaced + "A\""},
      {"a character cut short by a quote, which is escaped", "\xF0\x9D\x85\"",
       "\"" + kReplaced + "\\\"\""},
      {"a character cut short by the end", "ok\xE2\x99", "\"ok" + kReplaced + "\""},
      {"a character cut short by another", "\xC3\xC3\xA9", "\"" + kReplaced + "\xC3\xA9\""},
  };
  for (const StringCase& c : cases) {
    // The table pins the exact bytes and the next check pins the library's, so a library that
    // changes its output shows up apart from a writer that does.
    EXPECT_EQ(Hex(Written(c.text)), Hex(c.json)) << c.what;
    EXPECT_EQ(Hex(Written(c.text)), Hex(Dumped(Json(c.text)))) << c.what;
  }
}

// Every string of one and two bytes, and three and four bytes from each kind of start, each
// continuation range's bounds and bytes just outside them.
TEST(CompactJson, WritesEveryShortByteStringAsTheLibraryDumpsIt) {
  std::vector<std::string> texts;
  for (int first = 0; first < 256; ++first) {
    texts.push_back(std::string(1, static_cast<char>(first)));
    for (int second = 0; second < 256; ++second) {
      texts.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  // E0, ED, F0 and F4 each narrow the range of the second byte: E0 takes A0 to BF, ED 80 to 9F, F0
  // 90 to BF and F4 80 to 8F. F5 starts no character.
  const uint8_t starts[] = {0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF,
                            0xF0, 0xF1, 0xF3, 0xF4, 0xF5};
  const uint8_t bounds[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                            0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xFF};
  for (const uint8_t start : starts) {
    // Covers all continuation bytes, 80 to BF, and sixteen values on either side.
    for (int second = 0x70; second < 0xD0; ++second) {
      for (const uint8_t third : bounds) {
        const std::string three = {static_cast<char>(start), static_cast<char>(second),
                                   static_cast<char>(third)};
        texts.push_back(three);
        // The three-byte text also stands on its own above, which leaves the four-byte starts cut
        // short by the end.
        for (const uint8_t fourth : bounds) texts.push_back(three + static_cast<char>(fourth));
      }
    }
  }
  size_t differing = 0;
  for (const std::string& text : texts) {
    const std::string written = Written(text);
    const std::string dumped = Dumped(Json(text));
    // The count goes up only on a mismatch, because && skips it otherwise. Just the first five are
    // printed, as one mistake could fail thousands of the 327,872 texts; the check after the loop
    // still gives the total.
    if (written != dumped && ++differing <= 5) {
      ADD_FAILURE() << Hex(text) << "written " << Hex(written) << "dumped " << Hex(dumped);
    }
  }
  EXPECT_EQ(differing, 0u);
}

TEST(CompactJson, WritesIntegersAtTheirLimitsAsTheLibraryDumpsThem) {
  CompactJson json;
  json.BeginArray();
  json.Integer(std::numeric_limits<int64_t>::min());
  json.Integer(std::numeric_limits<int64_t>::max());
  // This value does not fit a signed 64-bit integer, so a writer that went through int64_t would
  // print -1.
  json.Integer(std::numeric_limits<uint64_t>::max());
  json.Integer(std::numeric_limits<int16_t>::min());
  json.Integer(std::numeric_limits<uint16_t>::max());
  json.Integer(std::numeric_limits<uint32_t>::max());
  // The 8-bit types are character types in C++, yet they have to come out as numbers, 255 and
  // -128, not as single characters.
  json.Integer(uint8_t{255});
  json.Integer(int8_t{-128});
  json.Integer(0);
  json.Integer(-1);
  json.EndArray();
  const Json dumped = {std::numeric_limits<int64_t>::min(),
                       std::numeric_limits<int64_t>::max(),
                       std::numeric_limits<uint64_t>::max(),
                       std::numeric_limits<int16_t>::min(),
                       std::numeric_limits<uint16_t>::max(),
                       std::numeric_limits<uint32_t>::max(),
                       uint8_t{255},
                       int8_t{-128},
                       0,
                       -1};
  EXPECT_EQ(json.Text(),
            "[-9223372036854775808,9223372036854775807,18446744073709551615,-32768,65535,"
            "4294967295,255,-128,0,-1]");
  EXPECT_EQ(json.Text(), Dumped(dumped));
}

// Objects and lists in each other, empty ones, and every kind of value after a comma.
TEST(CompactJson, NestsAsTheLibraryDumps) {
  // A writer of its own, whose finished text "[1,null]" goes into the other one below as a value.
  CompactJson inner;
  inner.BeginArray();
  inner.Integer(1);
  inner.Null();
  inner.EndArray();

  CompactJson json;
  json.BeginObject();
  json.Key("empty object");
  json.BeginObject();
  json.EndObject();
  json.Key("empty list");
  json.BeginArray();
  json.EndArray();
  json.Key("list");
  json.BeginArray();
  json.BeginObject();
  json.Key("a");
  json.Bool(true);
  json.Key("b");
  json.Bool(false);
  json.EndObject();
  json.BeginArray();
  json.EndArray();
  json.String("s");
  json.Integer(-7);
  json.Null();
  // The text goes in unquoted and unescaped, with the comma before it that any list item after the
  // first needs.
  json.Written(inner.Text());
  json.EndArray();
  json.Key("strings");
  json.StringArray(std::vector<std::string>{"x", "y\n"});
  json.Key("numbers");
  json.IntegerArray(std::vector<int32_t>{3, -4});
  // This name holds a quote and a line break, so it must be escaped as a string value is.
  json.KeyFromData("a name from the data: \"quoted\"\n");
  json.String("z");
  json.EndObject();

  // The ordered library type keeps keys in the order they are added, so they must be set here in
  // the order the writer wrote them.
  Json expected = Json::object();
  expected["empty object"] = Json::object();
  expected["empty list"] = Json::array();
  expected["list"] = Json::array({Json{{"a", true}, {"b", false}}, Json::array(), "s", -7, nullptr,
                                  Json::array({1, nullptr})});
  expected["strings"] = {"x", "y\n"};
  expected["numbers"] = {3, -4};
  expected["a name from the data: \"quoted\"\n"] = "z";
  EXPECT_EQ(json.Text(), Dumped(expected));
}

}  // namespace
