// The tuplet display table both ways: every record value and every MusicXML statement has one
// row that reads back as it says, and the styles and ratios in the record's bits.
#include "host/notation/tupletdisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace finalehost;

// Returns a reference so that the same helper sets one style before writing and picks out the same
// style after reading. Appearance leaves the switch and is returned below it, so the function has
// a result on every path.
int& SettingOf(TupletStyles& styles, TupletSetting setting) {
  switch (setting) {
    case TupletSetting::Placement:
      return styles.placement;
    case TupletSetting::NumberStyle:
      return styles.numberStyle;
    case TupletSetting::Shape:
      return styles.shapeStyle;
    case TupletSetting::Appearance:
      break;
  }
  return styles.appearance;
}

// Looks an attribute up by its MusicXML name, as the table rows give it. An unknown name records a
// failure and yields an empty view, so a misspelled name in a row cannot pass unnoticed as an
// attribute left out.
std::string_view AttributeOf(const TupletAttributes& attributes, std::string_view name) {
  if (name == "placement") return attributes.placement;
  if (name == "bracket") return attributes.bracket;
  if (name == "show-number") return attributes.showNumber;
  if (name == "show-type") return attributes.showType;
  if (name == "line-shape") return attributes.lineShape;
  ADD_FAILURE() << "no attribute " << name;
  return {};
}

// The attributes each setting speaks through.
std::vector<std::string_view> AttributesOfSetting(TupletSetting setting) {
  // Number style and shape each speak through two attributes, so a row that states just one of
  // them must leave the other empty. Appearance has no attribute, and its empty list means nothing
  // is checked for it there.
  switch (setting) {
    case TupletSetting::Placement:
      return {"placement"};
    case TupletSetting::NumberStyle:
      return {"show-number", "show-type"};
    case TupletSetting::Shape:
      return {"bracket", "line-shape"};
    case TupletSetting::Appearance:
      break;
  }
  return {};
}

// Checks the write table in two passes: first that each value in range has exactly one row, then
// that each row agrees with what WriteTupletDisplay and ReadTupletDisplay do.
TEST(TupletDisplayTable, EveryRecordValueHasOneRowThatWritesAndReadsBackAsItSays) {
  const std::pair<TupletSetting, int> ranges[] = {{TupletSetting::Placement, 4},
                                                  {TupletSetting::NumberStyle, 4},
                                                  {TupletSetting::Shape, 2},
                                                  {TupletSetting::Appearance, 2}};
  for (const auto& [setting, highest] : ranges) {
    for (int value = 0; value <= highest; ++value) {
      size_t rows = 0;
      // The comparison adds 1 for a matching row and 0 otherwise, so both a missing row and a
      // duplicate show up as a count other than one.
      for (const TupletValueRow& row : TupletValueRows())
        rows += row.setting == setting && row.value == value;
      EXPECT_EQ(rows, 1u) << "setting " << static_cast<int>(setting) << " value " << value;
    }
  }
  for (const TupletValueRow& row : TupletValueRows()) {
    SCOPED_TRACE(row.name);
    TupletStyles styles{};
    // Just the setting under test is changed; the others stay 0. Their attributes may still be
    // written, which is why the checks below look only at attributes belonging to this setting.
    SettingOf(styles, row.setting) = row.value;
    const TupletAttributes written = WriteTupletDisplay(styles);
    // The row's attributes, and no other attribute of its setting.
    std::vector<std::string_view> stated;
    for (const auto& [name, value] : {std::pair{row.attribute, row.attributeValue},
                                      std::pair{row.secondAttribute, row.secondAttributeValue}}) {
      // A null name means the row states no attribute in that place, so a row may state none, one
      // or two.
      if (name == nullptr) continue;
      EXPECT_EQ(AttributeOf(written, name), value) << name;
      stated.emplace_back(name);
    }
    for (std::string_view attribute : AttributesOfSetting(row.setting)) {
      if (std::find(stated.begin(), stated.end(), attribute) == stated.end()) {
        // An attribute the row does not mention must not be written, or the table would say less
        // than the writer does.
        EXPECT_TRUE(AttributeOf(written, attribute).empty()) << attribute;
      }
    }
    TupletDisplayReading read = ReadTupletDisplay(written, false);
    // The value read back is compared with readBack and not with value, because several record
    // values may share one MusicXML statement.
    EXPECT_EQ(SettingOf(read.styles, row.setting), row.readBack);
    EXPECT_EQ(row.lost != nullptr, row.readBack != row.value)
        << "a loss is said exactly when there is one";
    // What the writer produces must be readable without a remark. The streamed message is
    // evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(read.notes.empty()) << read.notes.front();
    EXPECT_STRNE(TupletValueName(row.setting, row.value), "?");
  }
  EXPECT_STREQ(TupletValueName(TupletSetting::Placement, 3), "above");
  EXPECT_STREQ(TupletValueName(TupletSetting::Shape, 5), "?");
}

// Walks the read tables by going through every combination of statements and demanding exactly one
// row for each, so gaps and overlaps are both caught.
TEST(TupletDisplayTable, EveryMusicXmlStatementHasOneRowAndReadsAsItSays) {
  for (std::string_view placement : {"", "above", "below"}) {
    size_t rows = 0;
    for (const PlacementReadRow& row : PlacementReadRows()) {
      if (row.placement != placement) continue;
      ++rows;
      const TupletDisplayReading read = ReadTupletDisplay({.placement = placement}, false);
      EXPECT_EQ(read.styles.placement, row.value) << placement;
      // A row with a nearest text is one the record cannot hold exactly: the reader takes the
      // row's value and leaves one note. Without it there must be no note.
      EXPECT_EQ(read.notes.size(), row.nearest != nullptr ? 1u : 0u) << placement;
    }
    EXPECT_EQ(rows, 1u) << placement;
  }
  for (std::string_view number : {"actual", "both", "none"}) {
    for (std::string_view type : {"actual", "both", "none"}) {
      SCOPED_TRACE(std::string(number) + "/" + std::string(type));
      size_t rows = 0;
      for (const NumberReadRow& row : NumberReadRows()) {
        if (row.showNumber != number || row.showType != type) continue;
        ++rows;
        const TupletDisplayReading read =
            ReadTupletDisplay({.showNumber = number, .showType = type}, false);
        EXPECT_EQ(read.styles.numberStyle, row.value);
        EXPECT_EQ(read.notes.size(), row.nearest != nullptr ? 1u : 0u);
        // A statement the record holds is what the record writes again.
        if (row.nearest == nullptr) {
          // The round trip is asked only of exact rows, since a nearest value writes back a
          // different statement from the one read.
          const TupletAttributes again = WriteTupletDisplay(read.styles);
          EXPECT_EQ(again.showNumber, number);
          EXPECT_EQ(again.showType, type);
        }
      }
      EXPECT_EQ(rows, 1u);
    }
  }
  for (std::string_view bracket : {"", "yes", "no"}) {
    for (std::string_view shape : {"straight", "curved"}) {
      // Whether the notes are beamed is part of the lookup, giving 3 * 2 * 2 = 12 combinations
      // with one row each.
      for (bool beamed : {false, true}) {
        SCOPED_TRACE(std::string(bracket) + "/" + std::string(shape) + (beamed ? " beamed" : ""));
        size_t rows = 0;
        for (const ShapeReadRow& row : ShapeReadRows()) {
          if (row.bracket != bracket || row.lineShape != shape || row.beamed != beamed) continue;
          ++rows;
          const TupletDisplayReading read =
              ReadTupletDisplay({.bracket = bracket, .lineShape = shape}, beamed);
          EXPECT_EQ(read.styles.shapeStyle, row.value);
          EXPECT_EQ(read.notes.size(), row.nearest != nullptr ? 1u : 0u);
          // Shape is held to a weaker rule than number style: the attributes may change when
          // written again, but reading them under the same beaming must give the same shape. This
          // holds for nearest values too.
          const TupletDisplayReading again =
              ReadTupletDisplay(WriteTupletDisplay(read.styles), beamed);
          EXPECT_EQ(again.styles.shapeStyle, row.value);
        }
        EXPECT_EQ(rows, 1u);
      }
    }
  }
  // Attributes not written read as MusicXML's defaults.
  EXPECT_EQ(ReadTupletDisplay({}, false).styles.numberStyle, 1);
  EXPECT_EQ(ReadTupletDisplay({.showNumber = "both"}, false).styles.numberStyle, 2);
  EXPECT_EQ(ReadTupletDisplay({.bracket = "yes"}, false).styles.shapeStyle, 1);
  // With no bracket attribute the beaming decides: a beamed tuplet reads as shape 0, and the
  // unbeamed one below as shape 1.
  EXPECT_EQ(ReadTupletDisplay({}, true).styles.shapeStyle, 0);
  EXPECT_EQ(ReadTupletDisplay({}, false).styles.shapeStyle, 1);
}

// Each unknown value is replaced by its default on its own and adds one note, so five bad
// attributes give five notes. The expected styles equal those of an unbeamed tuplet with nothing
// written.
TEST(TupletDisplayTable, ValuesThatAreNoMusicXmlValuesReadAsTheDefaultAndSaySo) {
  const TupletAttributes nonsense{.placement = "sideways",
                                  .bracket = "maybe",
                                  .showNumber = "all",
                                  .showType = "some",
                                  .lineShape = "wavy"};
  const TupletDisplayReading read = ReadTupletDisplay(nonsense, false);
  EXPECT_EQ(read.styles.placement, 0);
  EXPECT_EQ(read.styles.numberStyle, 1);
  EXPECT_EQ(read.styles.shapeStyle, 1);
  EXPECT_EQ(read.styles.appearance, 0);
  // Asserted, so that a wrong count stops the test before the notes are searched one by one.
  ASSERT_EQ(read.notes.size(), 5u);
  for (const char* said : {"placement=\"sideways\"", "bracket=\"maybe\"", "show-number=\"all\"",
                           "show-type=\"some\"", "line-shape=\"wavy\""}) {
    // A note has to begin with the attribute and value it is about. The wording after that and the
    // order of the notes are left free.
    EXPECT_NE(std::find_if(read.notes.begin(), read.notes.end(),
                           [&](const std::string& note) { return note.find(said) == 0; }),
              read.notes.end())
        << said;
  }
}

// Runs through all 5 * 5 * 3 * 3 = 225 combinations, so two settings sharing a bit would show as
// one decoding wrongly.
TEST(TupletDisplayTable, StylesEncodeIntoTheirOwnBitsAndDecodeBack) {
  for (int placement = 0; placement <= 4; ++placement) {
    for (int number = 0; number <= 4; ++number) {
      for (int shape = 0; shape <= 2; ++shape) {
        for (int appearance = 0; appearance <= 2; ++appearance) {
          EDTTuplet2005 tuplet{};
          // Flags outside the styles start set so that an encoder overwriting the whole word,
          // instead of just its own bits, is caught by the masks below.
          tuplet.styleFlags = 0x4F80;   // the single flags, all set
          tuplet.optionFlags = 0xFFEF;  // everything but the appearance bit
          const TupletStyles styles{placement, number, shape, appearance};
          EncodeTupletStyles(styles, tuplet);
          const TupletStyles decoded = DecodeTupletStyles(tuplet);
          EXPECT_EQ(decoded.placement, placement);
          EXPECT_EQ(decoded.numberStyle, number);
          EXPECT_EQ(decoded.shapeStyle, shape);
          EXPECT_EQ(decoded.appearance, appearance);
          EXPECT_EQ(tuplet.styleFlags & 0x4F80, 0x4F80);
          EXPECT_EQ(tuplet.optionFlags & 0xFFEF, 0xFFEF);
        }
      }
    }
  }
  EDTTuplet2005 tuplet{};
  // Starting from all ones shows that old style bits are cleared before new ones go in. With every
  // style encoded as 0, only the unrelated flags 0x4F80 and 0xFFEF may remain.
  tuplet.styleFlags = 0xFFFF;
  tuplet.optionFlags = 0xFFFF;
  EncodeTupletStyles({9, -1, 7, 5}, tuplet);  // out of range: 0 each
  EXPECT_EQ(tuplet.styleFlags, 0x4F80);
  EXPECT_EQ(tuplet.optionFlags, 0xFFEF);
}

// The steps build on one record, so their order matters: the shown ratio alone, then a played one
// beside it, then each made void in turn.
TEST(TupletDisplayTable, TheRatiosLiveInTheFirstEightBytes) {
  EDTTuplet2005 tuplet{};
  tuplet.optionFlags = 0xEEEE;
  StoreTupletRatio({0x0105, 4}, tuplet);
  // Each number takes two bytes, low byte first: 0x0105 is stored as 05 01. The shown ratio fills
  // bytes 0 to 3 and leaves the played ratio's bytes 4 to 7 at zero.
  const uint8_t shownOnly[8] = {0x05, 0x01, 0x04, 0x00, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(tuplet.reserved, shownOnly, sizeof shownOnly), 0);
  EXPECT_EQ(StoredTupletRatio(tuplet), (TupletRatio{0x0105, 4}));
  EXPECT_EQ(PlayedTupletRatio(tuplet), (TupletRatio{0x0105, 4})) << "plays what it shows";
  StorePlayedRatio({3, 0x0102}, tuplet);
  // Storing the played ratio must change the last four bytes only; the shown ratio before them
  // stays as it was.
  const uint8_t both[8] = {0x05, 0x01, 0x04, 0x00, 0x03, 0x00, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(tuplet.reserved, both, sizeof both), 0);
  EXPECT_EQ(StoredPlayedRatio(tuplet), (TupletRatio{3, 0x0102}));
  EXPECT_EQ(PlayedTupletRatio(tuplet), (TupletRatio{3, 0x0102}));
  EXPECT_EQ(StoredTupletRatio(tuplet), (TupletRatio{0x0105, 4}));
  // The flags were set before any ratio was stored, so an unchanged value shows that the stores
  // keep to their own bytes.
  EXPECT_EQ(tuplet.optionFlags, 0xEEEE);
  // A ratio with a zero in it is none: the one shown plays, and without it a triplet.
  StorePlayedRatio({0, 2}, tuplet);
  EXPECT_FALSE(StoredPlayedRatio(tuplet).Held());
  EXPECT_EQ(PlayedTupletRatio(tuplet), (TupletRatio{0x0105, 4}));
  // The played ratio is still void from the step above, so voiding the shown one as well leaves
  // nothing stored to use, and the result is 3 in the time of 2.
  StoreTupletRatio({5, 0}, tuplet);
  EXPECT_FALSE(StoredTupletRatio(tuplet).Held());
  EXPECT_EQ(PlayedTupletRatio(tuplet), (TupletRatio{3, 2}));
  EXPECT_EQ(PlayedTupletRatio(EDTTuplet2005{}), (TupletRatio{3, 2}));
}

}  // namespace
