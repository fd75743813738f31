// FCString, FCStrings and FCFontInfo: growth, the 8-bit conversions, building, comparing, the
// host's text tags, font descriptions and string resources.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/fontinfo.h"
#include "framework/data/string.h"
#include "framework/data/strings.h"
#include "tests/support/hostfixture.h"

namespace {

std::unique_ptr<FCString> Make(const char* text) {
  auto string = std::make_unique<FCString>();
  string->SetCString(text);
  return string;
}

// The whole 8-bit form, zero characters included.
std::string Text(FCString& string) {
  // The explicit length keeps text after a zero character; building from the pointer alone would
  // cut "abc\0\0xy" down to "abc".
  return std::string(string.GetCString(), static_cast<size_t>(string.GetLength()));
}

// Copies the texts out in list order, so the result stays usable after the list is gone. The items
// remain the property of the list.
std::vector<std::string> Texts(FCStrings* strings) {
  std::vector<std::string> texts;
  for (int i = 0; i < strings->GetCount(); ++i) {
    texts.push_back(Text(*static_cast<FCString*>(strings->GetItemAt(i))));
  }
  return texts;
}

class StringTest : public testsupport::HostFixture {};

TEST_F(StringTest, ClassNames) {
  FCString string;
  FCStrings strings;
  FCFontInfo font;
  EXPECT_STREQ(string.ClassName(), "FCString");
  EXPECT_STREQ(strings.ClassName(), "FCStrings");
  // The font description answers with the name of the base class, so ClassName cannot be used to
  // recognise one.
  EXPECT_STREQ(font.ClassName(), "__FCBase");
}

// The capacity of a filled string is (length / 10 + 1) * 10, which leaves at least one free place:
// 9 characters fit in 10, but 10 characters already take 20. An empty string has no capacity at
// all.
TEST_F(StringTest, GrowsInStepsOfTenAboveTheLength) {
  struct Case {
    int characters;
    int capacity;
  };
  const Case cases[] = {{0, 0}, {1, 10}, {9, 10}, {10, 20}, {19, 20}, {20, 30}};
  for (const Case& c : cases) {
    FCString string;
    for (int i = 0; i < c.characters; ++i) string.Append(static_cast<int16_t>('a' + i % 26));
    EXPECT_EQ(string.GetCapacity(), c.capacity) << c.characters << " characters";
    EXPECT_EQ(string.GetLength(), c.characters);
  }
  auto string = Make("abcdefghijk");
  EXPECT_EQ(string->GetCapacity(), 20);
  // Setting an empty text gives up the storage and does not just reset the length.
  string->SetCString("");
  EXPECT_EQ(string->GetCapacity(), 0);
  EXPECT_EQ(string->GetLength(), 0);
}

// Every way in from 8-bit text takes a byte as a signed char; GetCString gives the byte back.
TEST_F(StringTest, HighBytesBecomeNegativeCharactersAndComeBackUnchanged) {
  for (int value = 0x80; value <= 0xFF; ++value) {
    SCOPED_TRACE(value);
    const char text[] = {static_cast<char>(value), '\0'};
    // The signed reading of the byte: 0xE9 is 233, and 233 - 256 = -23.
    const auto expected = static_cast<int16_t>(value - 256);

    FCString set;
    set.SetCString(text);
    FCString appended;
    appended.Append(text);
    FCString inserted;
    inserted.SetCString("ab");
    inserted.Insert(text, 1);
    EXPECT_EQ(set.GetItemAt(0), expected);
    EXPECT_EQ(appended.GetItemAt(0), expected);
    EXPECT_EQ(inserted.GetItemAt(1), expected);
    // The text passed for comparison goes through the same signed conversion. Were it taken as
    // unsigned, 233 would be compared with -23 and high bytes would never match.
    EXPECT_TRUE(set.IsCharacter(0, text));
    EXPECT_TRUE(set.IsCharacter(0, expected));
    EXPECT_TRUE(set.IsEqual(text));
    // The cast makes the comparison independent of whether char is signed on the platform.
    EXPECT_EQ(static_cast<uint8_t>(set.GetCString()[0]), value);
  }
}

TEST_F(StringTest, UnicodeTextIsStoredUnchangedAndNarrowedToItsLowByte) {
  const int16_t text[] = {0x1234, -23, 'a', 0};
  FCString string;
  string.SetUnicodeString(text);
  EXPECT_EQ(string.GetLength(), 3);
  // Filled with ones so that the closing zero in the last place is seen to be written by
  // GetUnicodeString.
  int16_t back[4] = {1, 1, 1, 1};
  string.GetUnicodeString(back);
  EXPECT_EQ(std::vector<int16_t>(back, back + 4), std::vector<int16_t>(text, text + 4));
  // Narrowing keeps the low byte: 0x1234 becomes 0x34, and -23, which is 0xFFE9, becomes 0xE9. The
  // literal is split because "a" is a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(std::string(string.GetCString()), "\x34\xE9" "a");
  const int16_t empty[] = {0};
  string.SetUnicodeString(empty);
  EXPECT_EQ(string.GetLength(), 0);
}

TEST_F(StringTest, OutOfRangeIndexesReadAsNothing) {
  auto string = Make("ab");
  EXPECT_EQ(string->GetItemAt(-1), 0);
  EXPECT_EQ(string->GetItemAt(2), 0);
  // GetItemAt gives 0 for this index, yet asking for the character 0 is false: an index outside
  // the string matches nothing, and so the two answers differ.
  EXPECT_FALSE(string->IsCharacter(2, static_cast<int16_t>(0)));
  EXPECT_FALSE(string->IsCharacter(-1, "ab"));
  EXPECT_FALSE(string->IsCharacter(0, ""));
  EXPECT_FALSE(string->IsCharacter(0, nullptr));
  // A match need not be the first character of the text: "b" is found in second place of "xb".
  EXPECT_TRUE(string->IsCharacter(1, "xb"));
}

TEST_F(StringTest, Building) {
  auto string = Make("ab");
  string->Append(static_cast<int16_t>('c'));
  string->Append("de");
  auto other = Make("fg");
  string->Append(other.get());
  EXPECT_EQ(Text(*string), "abcdefg");
  // Source and target are the same object here. The append has to take the seven characters
  // present at the start, although the string grows from 7 to 14 and its capacity from 10 to 20
  // meanwhile.
  string->Append(string.get());
  EXPECT_EQ(Text(*string), "abcdefgabcdefg");
  string->SetString(other.get());
  EXPECT_EQ(Text(*string), "fg");
}

TEST_F(StringTest, InsertPadsWithZeroCharactersBeyondTheEnd) {
  struct Case {
    int position;
    std::string result;
  };
  // At position 5 the text "abc" first gets two zero characters in places 3 and 4, then "xy",
  // which makes 7 characters. A negative position counts as 0. The expected value needs its
  // explicit length because of the zeros inside it.
  const Case cases[] = {
      {0, "xyabc"}, {1, "axybc"}, {3, "abcxy"}, {5, std::string("abc\0\0xy", 7)}, {-1, "xyabc"},
  };
  for (const Case& c : cases) {
    auto string = Make("abc");
    string->Insert("xy", c.position);
    EXPECT_EQ(Text(*string), c.result) << "at " << c.position;
  }
}

TEST_F(StringTest, IntegersInDecimal) {
  struct Case {
    int value;
    const char* text;
  };
  // INT_MIN has no positive counterpart in an int, so a conversion that simply negates the value
  // first would overflow; the case keeps that from creeping in.
  const Case cases[] = {
      {0, "0"}, {7, "7"}, {-42, "-42"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
  };
  for (const Case& c : cases) {
    auto string = Make("old");
    string->SetInteger(c.value);
    EXPECT_EQ(Text(*string), c.text);
    auto appended = Make("n=");
    appended->AppendInteger(c.value);
    EXPECT_EQ(Text(*appended), std::string("n=") + c.text);
  }
}

TEST_F(StringTest, GetIntegerReadsAsAtoi) {
  struct Case {
    const char* text;
    int position;
    int value;
  };
  // Reading starts at the position, skips blanks, takes a sign and stops at the first non-digit,
  // so "  -42x" gives -42. A position at the end ("Font" at 4) or beyond it ("Fo" at 4) gives 0.
  const Case cases[] = {
      {"Font12", 4, 12}, {"Font", 4, 0},   {"Fo", 4, 0},  {"  -42x", 0, -42},
      {"+7", 0, 7},      {"abc", 0, 0},    {"12", -1, 0},  // a negative position reads nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Make(c.text)->GetInteger(c.position), c.value) << c.text << " at " << c.position;
  }
}

TEST_F(StringTest, Comparisons) {
  auto abc = Make("abc");
  auto empty = Make("");
  EXPECT_TRUE(abc->IsEqual("abc"));
  EXPECT_FALSE(abc->IsEqual("ab"));
  // IsEqual takes either an 8-bit text or an FCString, so a bare nullptr would be ambiguous; the
  // casts pick the overload. Null equals nothing in both.
  EXPECT_FALSE(abc->IsEqual(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(abc->IsEqual(static_cast<FCString*>(nullptr)));
  EXPECT_TRUE(abc->IsEqual(Make("abc").get()));
  EXPECT_TRUE(empty->IsEqual(""));
  EXPECT_TRUE(abc->StartsWith(""));
  EXPECT_TRUE(empty->StartsWith(""));
  EXPECT_TRUE(abc->StartsWith("ab"));
  EXPECT_FALSE(abc->StartsWith("abcd"));
  EXPECT_FALSE(abc->StartsWith("b"));
  // An empty text is contained in, and is a prefix of, any string, the empty one included.
  // Otherwise the characters must be adjacent, which is why "ac" is not found in "abc".
  EXPECT_TRUE(abc->Contains(empty.get()));
  EXPECT_TRUE(abc->Contains(Make("bc").get()));
  EXPECT_FALSE(abc->Contains(Make("ac").get()));
  EXPECT_FALSE(empty->Contains(abc.get()));
}

// The pointer from GetCString belongs to the string. The comparisons and GetInteger must not
// rebuild that buffer, or a caller that still holds the pointer would read released or changed
// text.
TEST_F(StringTest, ComparingKeepsTheHandedOutCString) {
  auto string = Make("Font12");
  const char* handedOut = string->GetCString();
  EXPECT_TRUE(string->IsEqual("Font12"));
  EXPECT_TRUE(string->StartsWith("Font"));
  EXPECT_EQ(string->GetInteger(4), 12);
  EXPECT_STREQ(handedOut, "Font12");
}

TEST_F(StringTest, TrimEnigmaTags) {
  struct Case {
    const char* text;
    const char* result;
    bool found;
  };
  // A tag starts at a caret and is removed with its closing parenthesis; without one it runs to
  // the end of the text, so "end^" loses its caret and counts as a tag. A doubled caret stands for
  // one literal caret: it is shortened, but it does not count as found.
  const Case cases[] = {
      {"a^font(Times,4096)b^^c", "ab^c", true},
      {"abc", "abc", false},
      {"x^size(12", "x", true},
      {"", "", false},
      {"^^", "^", false},
      {"end^", "end", true},
      {"^a(^b)c)d", "c)d", true},  // a tag runs to the first closing parenthesis
  };
  for (const Case& c : cases) {
    auto string = Make(c.text);
    EXPECT_EQ(string->TrimEnigmaTags(), c.found) << c.text;
    EXPECT_EQ(Text(*string), c.result) << c.text;
  }
}

TEST_F(StringTest, TrimEnigmaFontTags) {
  struct Case {
    const char* text;
    const char* result;
    bool removed;
  };
  // Only the font, size and nfx tags go, whatever the case of their letters; "^other(1)" stays. A
  // doubled caret is shortened here too without making the result true. An unclosed tag gives
  // false, unlike in TrimEnigmaTags, which returns true for it.
  const Case cases[] = {
      {"^fontTxt(Arial,4096)^size(10)^nfx(2)Title^other(1)", "Title^other(1)", true},
      {"1^^2", "1^2", false},
      {"^Font(x)a^fontMus(y)b^fontNum(z)", "ab", true},
      {"a^size(1", "a", false},  // an open tag is dropped without counting
      {"^nfx(0)", "", true},
  };
  for (const Case& c : cases) {
    auto string = Make(c.text);
    EXPECT_EQ(string->TrimEnigmaFontTags(), c.removed) << c.text;
    EXPECT_EQ(Text(*string), c.result) << c.text;
  }
}

TEST_F(StringTest, CreateEnigmaStrings) {
  struct Case {
    const char* text;
    std::vector<std::string> tags;
  };
  // The tags come back whole, caret and parentheses included, in the order of the text, while the
  // plain text between them is left out. A doubled caret is no tag, whereas a single caret at the
  // end is one.
  const Case cases[] = {
      {"a^font(Times,4096)b^^c^size(1", {"^font(Times,4096)", "^size(1"}},
      {"^^x", {}},
      {"^nfx(1)^size(2)", {"^nfx(1)", "^size(2)"}},
      {"x^", {"^"}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<FCStrings> tags(Make(c.text)->CreateEnigmaStrings());
    // Text without tags gives an empty list, not null, so callers can walk the result without a
    // check.
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(Texts(tags.get()), c.tags) << c.text;
  }
}

TEST_F(StringTest, CreateEnigmaComponents) {
  struct Case {
    const char* text;
    bool isTag;
    std::vector<std::string> parts;
  };
  // Caret, comma and parentheses separate the parts, while blanks do not: "Times New Roman" stays
  // one part. The first part is the name of the tag.
  const Case cases[] = {
      {"^font(Times New Roman,4096)", true, {"font", "Times New Roman", "4096"}},
      {"^a,,(b))", true, {"a", "b"}},  // separators in a row give no empty parts
      {"^()", true, {}},
      {"abc", false, {}},
      {"^", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<FCStrings> parts(Make(c.text)->CreateEnigmaComponents());
    // Null means that the text is no tag; "^()" is one with no parts and gives an empty list. A
    // caller has to check for null before counting.
    ASSERT_EQ(parts != nullptr, c.isTag) << c.text;
    if (parts != nullptr) {
      EXPECT_EQ(Texts(parts.get()), c.parts) << c.text;
    }
  }
}

TEST_F(StringTest, CreateLastFontInfoTakesTheLastOfEachTag) {
  struct Case {
    const char* text;
    bool hostKnowsFont3;
    const char* name;
    int16_t size;
    uint16_t effects;
  };
  // Each tag overrides only its own property, so "^size(9)" at the end replaces the 14 and keeps
  // the font and effects before it. What no tag sets stays at Times New Roman, 12 and 0. "Font3"
  // is a number to be looked up at the host, and it falls back to Times New Roman when the host
  // does not know it.
  const Case cases[] = {
      {"^fontTxt(Font3,4096)^size(14)^nfx(1)text^size(9)", true, "Finale Maestro", 9, 1},
      {"^fontTxt(Font3,4096)^size(14)^nfx(1)text^size(9)", false, "Times New Roman", 9, 1},
      {"plain text", true, "Times New Roman", 12, 0},
      {"^font(Arial,4096)^fontMus(Maestro,4096)", true, "Maestro", 12, 0},
      {"^size^nfx()^font(Arial", true, "Arial", 12, 0},  // tags without a value change nothing
      {"^nfx(65535)^size(-3)^other(Font3)", true, "Times New Roman", -3, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The reset brings font 3 back after a case has erased it; without it the order of the cases
    // would matter.
    Host().Reset();
    if (!c.hostKnowsFont3) Host().Fonts().erase(3);
    std::unique_ptr<FCFontInfo> info(Make(c.text)->CreateLastFontInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetName(), c.name);
    EXPECT_EQ(info->GetSize(), c.size);
    EXPECT_EQ(info->GetEffects(), c.effects);
  }
}

TEST_F(StringTest, ANewFontInfoIsTimesNewRomanTwelvePointsWithoutEffects) {
  FCFontInfo font;
  EXPECT_STREQ(font.GetName(), "Times New Roman");
  EXPECT_EQ(font.GetSize(), 12);
  EXPECT_EQ(font.GetEffects(), 0u);
  // Made with plain new, so the defaults have to come from the class itself and not from cleared
  // memory.
  std::unique_ptr<FCFontInfo> made(new FCFontInfo);
  FCString out;
  made->MakeEnigmaString(&out);
  EXPECT_EQ(Text(out), "^font(Times New Roman,4096)^size(12)^nfx(0)");
}

TEST_F(StringTest, FontInfoWritesItsTags) {
  FCFontInfo font;
  font.SetName("Arial");
  font.SetSize(10);
  FCString out;
  font.MakeEnigmaString(&out);
  EXPECT_EQ(Text(out), "^font(Arial,4096)^size(10)^nfx(0)");
  font.SetSize(-1);
  // The effects are written as an unsigned number, so 0x8001 appears as 32769, while the size
  // keeps its sign. The reused string holds only the new tags afterwards.
  font.SetEffects(0x8001);
  font.MakeEnigmaString(&out);
  EXPECT_EQ(Text(out), "^font(Arial,4096)^size(-1)^nfx(32769)");
}

TEST_F(StringTest, FontNameFromTheHost) {
  Host().Fonts()[7] = "Petrucci";
  FCFontInfo font;
  font.SetNameByID(7);
  EXPECT_STREQ(font.GetName(), "Petrucci");
  // An unknown number does not keep the earlier name: Petrucci gives way to the default. The
  // failed lookup still costs one host call, which makes two in all.
  font.SetNameByID(8);
  EXPECT_STREQ(font.GetName(), "Times New Roman");
  EXPECT_EQ(Host().CallCount("FX_FontNumToName"), 2u);

  FCFontInfo longName;
  // The name is cut to 255 characters; a longer one is shortened without an error.
  longName.SetName(std::string(300, 'x').c_str());
  EXPECT_EQ(std::string(longName.GetName()), std::string(255, 'x'));
}

TEST_F(StringTest, FontInfoIdentity) {
  struct Case {
    const char* name;
    int16_t size;
    uint16_t effects;
    bool identical;
  };
  // Against the base value 0x0003, the extra bits 0x0008, 0x0010 and 0x0100 are ignored, while a
  // missing 0x0002 or an added 0x0080 makes the fonts differ. Names are compared with their case.
  const Case cases[] = {
      {"Arial", 10, 0x0003, true},
      {"Arial", 10, 0x0003 | 0x0008 | 0x0010 | 0x0100, true},  // bits outside the compared ones
      {"Arial", 10, 0x0001, false},
      {"Arial", 10, 0x0083, false},
      {"Arial", 11, 0x0003, false},
      {"arial", 10, 0x0003, false},
  };
  FCFontInfo base;
  base.SetName("Arial");
  base.SetSize(10);
  base.SetEffects(0x0003);
  for (const Case& c : cases) {
    FCFontInfo other;
    other.SetName(c.name);
    other.SetSize(c.size);
    other.SetEffects(c.effects);
    EXPECT_EQ(base.IsIdenticalTo(&other), c.identical)
        << c.name << " " << c.size << " " << c.effects;
  }
  EXPECT_FALSE(base.IsIdenticalTo(nullptr));
}

TEST_F(StringTest, LoadResource) {
  Host().SetStringResource(5, "Caf\xE9");
  Host().SetStringResource(6, std::string(600, 'r'));
  FCString string;
  EXPECT_TRUE(string.LoadResource(5, "TestExtension.dll"));
  EXPECT_EQ(string.GetItemAt(3), -23);
  // A null module name is accepted. Of the 600 characters 499 arrive, as one place of the buffer
  // goes to the closing zero.
  EXPECT_TRUE(string.LoadResource(6, nullptr));
  EXPECT_EQ(string.GetLength(), 499);  // the resource buffer holds 500 characters
  // A missing resource returns false but still overwrites the string with an error text, so a
  // caller who ignores the result ends up showing that text.
  EXPECT_FALSE(string.LoadResource(7, nullptr));
  EXPECT_EQ(Text(string), "Resource String Error");
}

}  // namespace
