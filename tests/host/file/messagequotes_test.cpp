// What messages quote is cut to a few dozen characters; the rest of a message stays as it is.
#include <gtest/gtest.h>

#include <string>

#include "host/file/messagequotes.h"

namespace {

using finalehost::ShortenQuotes;

TEST(MessageQuotes, AQuoteIsCutToAFewDozenCharacters) {
  const std::string digits(1000, '7');
  const std::string cut = std::string(40, '7') + "...";
  struct Case {
    const char* what;
    std::string message;
    std::string shortened;
  };
  const Case cases[] = {
      {"a short quote", "score.json: not a number: '12x'", "score.json: not a number: '12x'"},
      {"a long one", "a.json: number overflow parsing '" + digits + "' here",
       "a.json: number overflow parsing '" + cut + "' here"},
      {"in double quotes", "a.xml: <duration>: found \"" + digits + "\"",
       "a.xml: <duration>: found \"" + cut + "\""},
      {"left open", "a.json: last read: '" + digits, "a.json: last read: '" + cut},
      {"at exactly the limit", "'" + std::string(40, 'x') + "'", "'" + std::string(40, 'x') + "'"},
      // An apostrophe inside a word opens no quote, nor does one close it.
      {"apostrophes", "the plug-in's menu: 'don't " + digits + "'",
       "the plug-in's menu: 'don't " + std::string(34, '7') + "...'"},
      {"two quotes", "'" + digits + "' and '" + digits + "'", "'" + cut + "' and '" + cut + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShortenQuotes(c.message), c.shortened);
  }
  // A character of two bytes is never split: 20 of them fill the 40 bytes, and after one byte
  // more 19 do.
  std::string accents;
  for (int i = 0; i < 21; ++i) accents += "\xC3\xA9";  // é
  EXPECT_EQ(ShortenQuotes("'" + accents + "'"), "'" + accents.substr(0, 40) + "...'");
  EXPECT_EQ(ShortenQuotes("'x" + accents + "'"), "'x" + accents.substr(0, 38) + "...'");
}

}  // namespace
