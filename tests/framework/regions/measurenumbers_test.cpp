// Measure number regions: the displayed number of a measure in digits or letters, with
// double-up numbering and counting from one, and the record layout that follows the host's
// version.
#include "framework/regions/measurenumbers.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/string.h"
#include "host/host.h"
#include "tests/framework/scorefixture.h"

namespace {

using finalehost::ItemKey;

// The fields of a region as a test writes them.
struct RegionFields {
  // With these defaults the region covers measures 1 to 10 and shows plain decimal numbers, so a
  // test sets just the fields it is about.
  int16_t start = 1;
  // The last measure of the region, itself included; the record holds the measure after it.
  int16_t end = 10;
  int16_t startNumber = 1;
  char startChar = '0';
  int16_t base = 10;
  bool doubleUp = false;
  bool countFromOne = true;
  const char* prefix = "";
  const char* suffix = "";
};

// Byte offsets of the fields in one of the two layouts.
struct LayoutOffsets {
  // The whole record's length in bytes; the members below are offsets from its start.
  size_t size;
  int regionStart, measureLimit, startChar, base, numberBefore, prefix, suffix, flags;
};
// In both layouts the suffix starts 24 bytes after the prefix, which RegionBytes relies on when it
// clears the two together.
constexpr LayoutOffsets kNewLayout{196, 132, 134, 136, 138, 140, 142, 166, 190};
constexpr LayoutOffsets kOldLayout{88, 6, 8, 12, 14, 16, 22, 46, 82};

// Negative values keep their low 16 bits, so -3 is stored as 0xFFFD. The copy goes through memcpy
// because the address within the byte vector need not be aligned for a word.
void PutWord(std::vector<uint8_t>& bytes, int offset, int value) {
  const auto word = static_cast<uint16_t>(value);
  std::memcpy(bytes.data() + offset, &word, sizeof word);
}

// Builds the whole record a test expects to load or to find after a save. The fields are given as
// a user sees them and stored as the record holds them: measures 1 to 10 numbered from 1 become
// start 1, limit 11 and number before 0.
std::vector<uint8_t> RegionBytes(const RegionFields& fields, const LayoutOffsets& layout) {
  // The filler shows up in the whole-record comparison after a save: a byte lost or cleared on the
  // way would no longer be 0xEE.
  std::vector<uint8_t> bytes(layout.size, 0xEE);  // bytes the region does not name stay odd
  PutWord(bytes, layout.regionStart, fields.start);
  PutWord(bytes, layout.measureLimit, fields.end + 1);
  PutWord(bytes, layout.startChar, fields.startChar);
  PutWord(bytes, layout.base, fields.base);
  PutWord(bytes, layout.numberBefore, fields.startNumber - 1);
  // Clears prefix and suffix at once, 24 bytes each. A text may have at most 23 characters, or its
  // terminating zero falls outside its own space.
  std::memset(bytes.data() + layout.prefix, 0, 48);
  std::strcpy(reinterpret_cast<char*>(bytes.data() + layout.prefix), fields.prefix);
  std::strcpy(reinterpret_cast<char*>(bytes.data() + layout.suffix), fields.suffix);
  // Just the low byte of the flags is written. Bit 0x01 stands for no field here and is set in
  // every record, so a save has to keep it.
  bytes[static_cast<size_t>(layout.flags)] =
      static_cast<uint8_t>((fields.doubleUp ? 0x20 : 0) | (fields.countFromOne ? 0x80 : 0) | 0x01);
  return bytes;
}

class MeasureNumberTest : public scoretests::ScoreFixture {
 protected:
  // Region 1 of the document, loaded.
  FCMeasureNumberRegion& Loaded(const RegionFields& fields, const LayoutOffsets& layout = kNewLayout) {
    PutRecord(tags::kMeasureNumberRegion, ItemKey(1), RegionBytes(fields, layout));
    EXPECT_TRUE(region_.Load(1));
    return region_;
  }

  // The text put in beforehand tells a number that was written from a string left alone, as is
  // expected for a measure outside the region.
  static std::string Displayed(FCMeasureNumberRegion& region, int16_t measure) {
    FCString out;
    out.SetCString("unchanged");
    region.GetDisplayedNumber(measure, &out);
    return out.GetCString();
  }

  FCMeasureNumberRegion region_;
};

TEST_F(MeasureNumberTest, DisplayedNumbersInDigitsAndLetters) {
  RegionFields letters;
  letters.end = 100;
  letters.startChar = 'a';
  letters.base = 26;
  letters.doubleUp = true;
  letters.countFromOne = false;
  RegionFields fromFive;
  fromFive.startNumber = 5;
  RegionFields fromZero;
  fromZero.countFromOne = false;
  // Copied once letters is complete, so the two differ in double-up alone.
  RegionFields positionalLetters = letters;
  positionalLetters.doubleUp = false;
  RegionFields later;
  later.start = 20;
  later.end = 40;
  later.startNumber = 1;

  struct Case {
    RegionFields fields;
    int16_t measure;
    const char* expected;
  };
  // The number is the measure's distance from the start plus the start number: measure 3 from five
  // gives 3 - 1 + 5 = 7, and measure 40 of the later region 40 - 20 + 1 = 21. Without counting
  // from one the first measure takes the start character itself. With double-up the letter is
  // repeated: measure 53 is 52 steps on, 52 / 26 = 2 full rounds with remainder 0, hence "a" three
  // times.
  const Case cases[] = {
      {RegionFields{}, 1, "1"},
      {RegionFields{}, 10, "10"},
      {fromZero, 1, "0"},
      {fromZero, 10, "9"},
      {fromFive, 3, "7"},
      {letters, 1, "a"},
      {letters, 26, "z"},
      {letters, 27, "aa"},
      {letters, 53, "aaa"},
      {positionalLetters, 27, "ba"},  // 26 in base 26: digits 1 and 0
      {later, 20, "1"},
      {later, 40, "21"},
      {RegionFields{}, 11, "unchanged"},  // outside the region
      {later, 19, "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Displayed(Loaded(c.fields), c.measure), c.expected);
  }
}

TEST_F(MeasureNumberTest, DisplayedStringAddsPrefixAndSuffix) {
  RegionFields fields;
  fields.prefix = "m. ";
  fields.suffix = "*";
  FCMeasureNumberRegion& region = Loaded(fields);
  std::unique_ptr<FCString> text(region.CreateDisplayedString(4));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetCString(), "m. 4*");
  EXPECT_TRUE(region.ContainsMeasure(10));
  EXPECT_FALSE(region.ContainsMeasure(11));
  // Outside the region there is no string at all, not even one of prefix and suffix.
  EXPECT_EQ(region.CreateDisplayedString(11), nullptr);
}

TEST_F(MeasureNumberTest, AnUnusableBaseNeverDividesByZero) {
  RegionFields fields;
  // Repeated division fails on 0 and never shrinks the number with 1; for each of these bases the
  // ordinary decimal number is expected.
  for (int16_t base : {0, 1, -3}) {
    fields.base = base;
    EXPECT_EQ(Displayed(Loaded(fields), 4), "4");
  }
}

TEST_F(MeasureNumberTest, LayoutFollowsTheHostVersion) {
  struct Case {
    uint32_t hostVersion;
    const LayoutOffsets& layout;
    uint32_t version;
  };
  // The two host versions are neighbours, one on each side of the change of layout.
  const Case cases[] = {
      {0x0EFFFFFF, kOldLayout, 0x0A000000},
      {0x0F000000, kNewLayout, 0x0F000200},
  };
  RegionFields fields;
  fields.start = 3;
  fields.end = 7;
  fields.startNumber = 12;
  for (const Case& c : cases) {
    // GoogleTest runs SetUp just once before the body, so each further case has to call it itself.
    SetUp();
    // Comes before the load, since the version decides which layout the region uses.
    AnnounceVersion(c.hostVersion);
    Host().LogCalls(true);
    FCMeasureNumberRegion& region = Loaded(fields, c.layout);
    EXPECT_EQ(region.GetDataSize(), static_cast<int32_t>(c.layout.size));
    // Measure 4 is the second of a region that starts at measure 3 with number 12.
    EXPECT_EQ(Displayed(region, 4), "13");

    region.SetStartMeasure(2);
    region.SetEndMeasure(8);
    region.SetStartNumber(20);
    ASSERT_TRUE(region.Save());
    RegionFields saved = fields;
    saved.start = 2;
    saved.end = 8;
    saved.startNumber = 20;
    // Compares every byte: the three edits must be stored, the limit as 9 and the number before as
    // 19, with the filler and the other fields untouched.
    EXPECT_EQ(*FindRecord(tags::kMeasureNumberRegion, ItemKey(1)), RegionBytes(saved, c.layout));
    for (const auto& call : Host().DataRecordCalls()) EXPECT_EQ(call.version, c.version);

    // The clone is taken after the edits and must carry them, along with the record size of its
    // layout.
    std::unique_ptr<__FCBaseData> clone(region.CreateClone());
    auto* copy = static_cast<FCMeasureNumberRegion*>(clone.get());
    EXPECT_EQ(copy->GetDataSize(), static_cast<int32_t>(c.layout.size));
    EXPECT_EQ(copy->GetStartMeasure(), 2);
    EXPECT_EQ(copy->GetEndMeasure(), 8);
  }
}

TEST_F(MeasureNumberTest, CalcMeasureNumberAsksTheFirstRegionThatContainsTheMeasure) {
  RegionFields first;
  first.end = 8;
  RegionFields overlapping;
  overlapping.start = 5;
  overlapping.end = 20;
  overlapping.startChar = 'A';
  overlapping.base = 26;
  PutRecord(tags::kMeasureNumberRegion, ItemKey(1), RegionBytes(first, kNewLayout));
  PutRecord(tags::kMeasureNumberRegion, ItemKey(2), RegionBytes(overlapping, kNewLayout));
  FCMeasureNumberRegions regions;
  regions.LoadAll();
  ASSERT_EQ(regions.GetCount(), 2);

  struct Case {
    int measure;
    int index;
    const char* expected;
  };
  // Measure 6 lies in both regions and the first wins. Measure 9 is in the second alone: its
  // number is 9 - 5 + 1 = 5, and counting on from 'A' gives "F". No region holds measure 200, so
  // the index is -1 and the text the plain measure number.
  const Case cases[] = {{6, 0, "6"}, {9, 1, "F"}, {200, -1, "200"}};
  for (const Case& c : cases) {
    FCString out;
    EXPECT_EQ(regions.CalcMeasureNumber(c.measure, &out), c.index);
    EXPECT_STREQ(out.GetCString(), c.expected);
  }
}

}  // namespace
