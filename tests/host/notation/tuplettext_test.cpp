// A tuplet's settings as the host shows them: named values, the ratio, what changed, and in
// what a tuplet differs from the definition.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boundary/tupletfields.h"
#include "host/notation/tupletdisplay.h"
#include "host/notation/tuplettext.h"

namespace {

using finalehost::DescribeTuplet;
using finalehost::DescribeTupletChange;
using finalehost::DescribeTupletRatio;
using finalehost::TupletDifferences;
using finalehost::TupletMatches;

// The example score's Default Tuplet Definition: placement 1 (stem side), number style 1,
// shape 1 (bit 13), bracket full duration and avoid staff, style bit 8, setting1 96.
EDTTuplet2005 Definition() {
  EDTTuplet2005 tuplet{};
  tuplet.styleFlags = 0x0010 | 0x0001 | 0x2000 | 0x0100;
  tuplet.optionFlags = 0x0002 | 0x0008;
  tuplet.setting1 = 96;
  return tuplet;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(TupletText, NamesEachSettingAsTheMusicXmlTableDoes) {
  struct Case {
    uint16_t styleFlags;
    uint16_t optionFlags;
    std::string shown;
  };
  const Case cases[] = {
      {0x0000, 0, "placement manual, number style nothing, shape none, appearance plain"},
      {0x0010, 0, "placement stem side"},
      {0x0020, 0, "placement note side"},
      {0x0030, 0, "placement above"},
      {0x0040, 0, "placement below"},
      // Patterns no value stands for read as 0, and say how they are stored.
      {0x0050, 0, "placement manual (stored as 5)"},
      {0x0070, 0, "placement manual (stored as 7)"},
      {0x0001, 0, "number style number"},
      {0x0002, 0, "number style ratio"},
      {0x0003, 0, "number style ratio and note"},
      {0x0004, 0, "number style ratio and notes"},
      {0x000F, 0, "number style nothing (stored as 15)"},
      {0x2000, 0, "shape bracket"},
      {0x1000, 0, "shape slur"},
      {0x3000, 0, "shape none (stored as 3)"},
      {0x8000, 0, "appearance mode 1"},
      {0x8000, 0x0010, "appearance mode 2"},
      {0x0000, 0x0010, "appearance plain (stored as 3)"},
      {0x4080, 0, "style bits 7, 14"},
      {0x0E00, 0, "style bits 9, 10, 11"},
      {0x0000, 0x0001, "appearance plain, always flat, position"},
      {0x0000, 0x000E, "bracket full duration, center using duration, avoid staff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EDTTuplet2005 tuplet{};
    tuplet.styleFlags = c.styleFlags;
    tuplet.optionFlags = c.optionFlags;
    EXPECT_TRUE(Contains(DescribeTuplet(tuplet), c.shown)) << DescribeTuplet(tuplet);
  }
  // Switches that are off and style flags that are clear are not listed.
  EXPECT_EQ(DescribeTuplet(EDTTuplet2005{}),
            "placement manual, number style nothing, shape none, appearance plain, "
            "position (0, 0), settings 0 0 0 0 0 0 0");
}

// The host decodes on its own, as a check of the plug-in's codec: the two agree on every
// pattern of the style word, with the appearance's option bit clear and set.
TEST(TupletText, TheHostReadsEveryPatternAsThePluginDoes) {
  int differences = 0;
  for (uint32_t word = 0; word <= 0x1FFFF; ++word) {
    EDTTuplet2005 tuplet{};
    tuplet.styleFlags = static_cast<uint16_t>(word);
    tuplet.optionFlags = (word & 0x10000) ? 0x0010 : 0x0000;
    const finalehost::TupletStyles host = finalehost::DecodeTupletStyles(tuplet);
    const bool same = host.placement == tupletfields::Placement(tuplet) &&
                      host.numberStyle == tupletfields::NumberStyle(tuplet) &&
                      host.shapeStyle == tupletfields::ShapeStyle(tuplet) &&
                      host.appearance == tupletfields::AppearanceMode(tuplet);
    if (!same && ++differences <= 3) {
      ADD_FAILURE() << "style word 0x" << std::hex << (word & 0xFFFF) << ", option flags 0x"
                    << tuplet.optionFlags;
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(TupletText, TheNamesAreTheDisplayTablesOwn) {
  using finalehost::TupletSetting;
  for (int placement = 0; placement <= 4; ++placement) {
    EDTTuplet2005 tuplet{};
    tuplet.styleFlags = static_cast<uint16_t>(placement << 4);
    EXPECT_TRUE(Contains(DescribeTuplet(tuplet),
                         std::string("placement ") +
                             finalehost::TupletValueName(TupletSetting::Placement, placement) + ","))
        << DescribeTuplet(tuplet);
  }
  for (int style = 0; style <= 4; ++style) {
    EDTTuplet2005 tuplet{};
    tuplet.styleFlags = static_cast<uint16_t>(style);
    EXPECT_TRUE(Contains(DescribeTuplet(tuplet),
                         std::string("number style ") +
                             finalehost::TupletValueName(TupletSetting::NumberStyle, style) + ","))
        << DescribeTuplet(tuplet);
  }
}

TEST(TupletText, ShowsTheRatioTheRecordHoldsOrTheTripletItPlaysAs) {
  struct Case {
    uint8_t bytes[8];
    std::string shown;
  };
  const Case cases[] = {
      {{5, 0, 4, 0}, "5:4"},
      {{3, 0, 2, 0}, "3:2"},
      {{0x2C, 0x01, 0x07, 0x00}, "300:7"},  // little-endian words
      {{0, 0, 0, 0}, "3:2 (assumed)"},
      {{5, 0, 0, 0}, "3:2 (assumed)"},  // half a ratio is none
      {{0, 0, 4, 0}, "3:2 (assumed)"},
      // Bytes 4-7 hold the ratio played where it is another: the one shown is bytes 0-3.
      {{7, 0, 5, 0, 7, 0, 4, 0}, "7:5"},
      {{0, 0, 0, 0, 5, 0, 4, 0}, "3:2 (assumed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EDTTuplet2005 tuplet{};
    std::memcpy(tuplet.reserved, c.bytes, 8);
    EXPECT_EQ(DescribeTupletRatio(tuplet), c.shown);
  }
}

TEST(TupletText, AChangeNamesWhatWasAndWhatIsNow) {
  struct Case {
    const char* name;
    void (*change)(EDTTuplet2005&);
    std::string shown;
  };
  const Case cases[] = {
      {"number style", [](EDTTuplet2005& t) { t.styleFlags = (t.styleFlags & ~0x000F) | 2; },
       "number style number -> ratio"},
      {"placement and shape",
       [](EDTTuplet2005& t) { t.styleFlags = (t.styleFlags & ~0x3070) | 0x0030 | 0x1000; },
       "placement stem side -> above, shape bracket -> slur"},
      {"position", [](EDTTuplet2005& t) { t.position2 = 24; }, "position (0, 0) -> (0, 24)"},
      {"a switch", [](EDTTuplet2005& t) { t.optionFlags &= ~0x0008; }, "avoid staff on -> off"},
      {"a style flag", [](EDTTuplet2005& t) { t.styleFlags |= 0x4000; },
       "style bits 8 -> 8, 14"},
      {"settings", [](EDTTuplet2005& t) { t.setting7 = -3; },
       "settings 96 0 0 0 0 0 0 -> 96 0 0 0 0 0 -3"},
      {"ratio", [](EDTTuplet2005& t) { t.reserved[0] = 5; t.reserved[2] = 4; },
       "ratio 3:2 (assumed) -> 5:4"},
      {"unnamed bytes", [](EDTTuplet2005& t) { t.reserved[7] = 0xAB; },
       "bytes 4-7 00000000 -> 000000ab"},
      {"unnamed option bits", [](EDTTuplet2005& t) { t.optionFlags |= 0x8000; },
       "other option bits 0x0000 -> 0x8000"},
      {"a stored pattern",
       [](EDTTuplet2005& t) { t.styleFlags = (t.styleFlags & ~0x0070) | 0x0050; },
       "placement stem side -> manual (stored as 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EDTTuplet2005 after = Definition();
    c.change(after);
    EXPECT_EQ(DescribeTupletChange(Definition(), after), c.shown);
  }
  EXPECT_EQ(DescribeTupletChange(Definition(), Definition()), "");
}

// Calls `check` with the definition with one bit of its record flipped, for each of its bits
// in turn, under a trace that names the bit.
template <typename Check>
void ForEachBitFlipped(Check check) {
  for (size_t byte = 0; byte < sizeof(EDTTuplet2005); ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      SCOPED_TRACE("byte " + std::to_string(byte) + ", bit " + std::to_string(bit));
      const EDTTuplet2005 definition = Definition();
      uint8_t bytes[sizeof definition];
      std::memcpy(bytes, &definition, sizeof bytes);
      bytes[byte] ^= static_cast<uint8_t>(1 << bit);
      EDTTuplet2005 flipped{};
      std::memcpy(&flipped, bytes, sizeof flipped);
      check(flipped);
    }
  }
}

// No byte of the record can change unseen.
TEST(TupletText, EveryBitOfTheRecordShowsInAChange) {
  ForEachBitFlipped([](const EDTTuplet2005& after) {
    EXPECT_NE(DescribeTupletChange(Definition(), after), "");
  });
}

// The items a tuplet differs in agree with what the commands compare: none exactly when it
// matches, "position" alone exactly when it matches apart from its position.
TEST(TupletText, DifferencesAgreeWithTheComparison) {
  ForEachBitFlipped([](const EDTTuplet2005& tuplet) {
    const std::vector<const char*> differences = TupletDifferences(tuplet, Definition());
    EXPECT_EQ(differences.empty(), TupletMatches(tuplet, Definition(), true));
    const bool positionOnly = differences.size() == 1 && std::string(differences[0]) == "position";
    EXPECT_EQ(positionOnly, !TupletMatches(tuplet, Definition(), true) &&
                                TupletMatches(tuplet, Definition(), false));
  });
  // Patterns that decode alike compare alike: placement 5 is placement 0.
  EDTTuplet2005 manual = Definition();
  manual.styleFlags &= ~0x0070;
  EDTTuplet2005 pattern = manual;
  pattern.styleFlags |= 0x0050;
  EXPECT_TRUE(TupletDifferences(pattern, manual).empty());
  EDTTuplet2005 moved = Definition();
  moved.styleFlags = (moved.styleFlags & ~0x000F) | 3;
  moved.position1 = 7;
  const std::vector<const char*> both = TupletDifferences(moved, Definition());
  ASSERT_EQ(both.size(), 2u);
  EXPECT_STREQ(both[0], "number style");
  EXPECT_STREQ(both[1], "position");
}

}  // namespace

namespace {

// Settings by name, as show prints them, read back into a record: what --definition takes.
TEST(TupletText, SettingsByNameReadBackAsTheyAreShown) {
  using finalehost::ReadTupletSettings;
  EDTTuplet2005 shown{};
  finalehost::EncodeTupletStyles({3, 4, 2, 1}, shown);
  shown.optionFlags = tupletbits::kBracketFullDuration | tupletbits::kAvoidStaff;
  shown.styleFlags = static_cast<uint16_t>(shown.styleFlags | tupletbits::kStyleFlag14 | 0x0100);
  shown.position1 = -12;
  shown.position2 = 58;
  shown.setting1 = 96;
  shown.setting3 = 65535;
  shown.setting7 = -7;
  EDTTuplet2005 read{};
  std::string error;
  ASSERT_TRUE(ReadTupletSettings(DescribeTuplet(shown), read, error)) << error;
  EXPECT_EQ(DescribeTuplet(read), DescribeTuplet(shown));
  EXPECT_EQ(std::memcmp(&read, &shown, sizeof read), 0);

  // What is not named stays; a switch is turned off by name.
  EDTTuplet2005 changed = shown;
  ASSERT_TRUE(ReadTupletSettings("number style number, avoid staff off, style bits none", changed, error)) << error;
  EXPECT_EQ(DescribeTuplet(changed),
            "placement above, number style number, shape slur, appearance mode 1, bracket full "
            "duration, position (-12, 58), settings 96 0 65535 0 0 0 -7");

  const struct {
    const char* text;
    const char* said;
  } refused[] = {
      {"placement sideways", "'placement sideways': a placement is one of manual, stem side, note side, above, below"},
      {"shape bracket, colour red", "'colour red': not a setting of a tuplet"},
      {"avoid staff maybe", "'avoid staff maybe': a switch is on or off"},
      {"style bits 3", "'style bits 3': a style bit is one of 7, 8, 9, 10, 11 and 14"},
      {"position (0, 40000)", "'position (0, 40000)': a position is two numbers from -32768 to 32767"},
      {"settings 1 2 3", "'settings 1 2 3': the settings are seven numbers"},
      {"settings 0 0 -1 0 0 0 0", "'settings 0 0 -1 0 0 0 0': setting 3 is from 0 to 65535"},
      {"placement above,", "'': names no setting"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    EDTTuplet2005 kept = shown;
    EXPECT_FALSE(ReadTupletSettings(c.text, kept, error));
    EXPECT_EQ(error.rfind(c.said, 0), 0u) << error;
    EXPECT_EQ(std::memcmp(&kept, &shown, sizeof kept), 0) << "left as it was";
  }
}

}  // namespace
