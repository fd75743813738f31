// Expressions and text expression definitions: visibility through staff lists by mode, the
// expressions of a cell, storing an expression in a cell, descriptions of dynamic size,
// categories, texts and rehearsal marks in every style.
#include "framework/regions/expressions.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boundary/littleendian.h"
#include "boundary/tags.h"
#include "framework/data/cell.h"
#include "framework/data/string.h"
#include "framework/regions/textexpressiondef.h"
#include "tests/framework/regions/expressionrecords.h"
#include "tests/framework/scorefixture.h"

namespace {

using finalehost::ItemKey;
using Mode = FCStaffListElement::STAFFLIST_MODES;
using scoretests::ExpressionBytes;

// The tests share one expression object. Loaded fills it anew from a stored record, so a test puts
// its records first and then loads by measure and incidence.
class ExpressionTest : public scoretests::ScoreFixture {
 protected:
  // Staff list `list` of the kind `tag` with the given staves.
  void PutStaffList(uint32_t tag, uint16_t list, std::initializer_list<uint16_t> staves) {
    // The place in the list is the record's incidence, counted from 0: list 7 with staves {1, 5}
    // becomes record (7, 0) holding 1 and record (7, 1) holding 5.
    int16_t place = 0;
    for (uint16_t staff : staves) PutRecord(tag, ItemKey(list, place++), staff);
  }

  // Returns the fixture's own object, so a later call changes what an earlier reference shows. A
  // failed load is reported, but the test goes on with whatever the object then holds.
  FCExpression& Loaded(uint16_t measure, int16_t incidence) {
    EXPECT_TRUE(expression_.Load(measure, incidence));
    return expression_;
  }

  FCExpression expression_;
};

// The four kinds of list share the number 7 but hold different staves, so the answer shows which
// kind was read.
TEST_F(ExpressionTest, VisibilityThroughStaffListsByMode) {
  PutStaffList(tags::kStaffListMode1, 7, {1, 5});  // mode 1
  PutStaffList(tags::kStaffListMode2, 7, {2});     // mode 2
  PutStaffList(tags::kStaffListMode3, 7, {4});     // mode 3
  PutStaffList(tags::kStaffListMode4, 7, {6});     // mode 4
  // Staff 3 is in none of the lists; when it is visible, that comes from the expression's own
  // staff field.
  PutRecord(tags::kExpression, ItemKey(1, 0), ExpressionBytes(1, 3, 7));
  PutRecord(tags::kExpression, ItemKey(1, 1), ExpressionBytes(1, 3, 0));

  struct Case {
    int16_t incidence;
    int16_t staff;
    int mode;
    bool visible;
  };
  // Staff 5 is only in the list of mode 1, so it is visible in mode 1 and not in mode 2. Mode 0
  // looks at no list, which leaves the expression's own staff. Mode 9 shows staff 5, so its
  // default is the list that mode 1 reads.
  const Case cases[] = {
      {0, 3, 0, true}, {0, 3, 1, true}, {0, 3, 4, true},  // its own staff in every mode
      {0, 5, 1, true}, {0, 2, 1, false}, {0, 5, 0, false},
      {0, 2, 2, true}, {0, 5, 2, false}, {0, 4, 3, true}, {0, 6, 4, true}, {0, 6, 3, false},
      {0, 5, 9, true},   // a mode that names no kind reads the default kind
      {1, 5, 1, false},  // no staff list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "staff " << c.staff << " mode " << c.mode);
    EXPECT_EQ(Loaded(1, c.incidence).IsVisibleOnStaff(c.staff, Mode{c.mode}), c.visible);
  }
}

// An expression belongs to the cell if it stands on the cell's staff or if its staff list, read by
// the mode, names that staff.
TEST_F(ExpressionTest, LoadAllInCellKeepsThoseShownOnTheCellsStaff) {
  PutStaffList(tags::kStaffListMode1, 2, {1});
  PutRecord(tags::kExpression, ItemKey(4, 0), ExpressionBytes(11, 1));
  PutRecord(tags::kExpression, ItemKey(4, 1), ExpressionBytes(12, 2));
  // Definition 13 stands on staff 3, and staff list 2 brings it to staff 1. It is therefore found
  // in mode 1 and left out in mode 0, which separates the first two cases below.
  PutRecord(tags::kExpression, ItemKey(4, 2), ExpressionBytes(13, 3, 2));
  PutRecord(tags::kExpression, ItemKey(5, 0), ExpressionBytes(14, 1));

  struct Case {
    int32_t measure;
    int mode;
    std::vector<uint16_t> definitions;
  };
  const Case cases[] = {{4, 1, {11, 13}}, {4, 0, {11}}, {6, 1, {}}};
  // One collection serves the three cases, so a load has to replace what the last one left. The
  // empty result for measure 6 would fail if the items of measure 4 stayed.
  FCExpressions expressions;
  for (const Case& c : cases) {
    FCCell cell(c.measure, 1);
    expressions.LoadAllInCell(&cell, Mode{c.mode});
    std::vector<uint16_t> definitions;
    for (int i = 0; i < expressions.GetCount(); ++i) {
      definitions.push_back(expressions.GetItemAt(i)->GetTextExpressionID());
    }
    EXPECT_EQ(definitions, c.definitions);
  }
  FCCell cell(4, 1);
  expressions.LoadAllInCell(&cell, Mode{1});
  ASSERT_EQ(expressions.GetCount(), 2);
  // Items must own separate blocks. If they shared one load buffer, both would show the record
  // read last.
  EXPECT_NE(expressions.GetItemAt(0)->GetDataBlock(), expressions.GetItemAt(1)->GetDataBlock());
  // Item 1 of the collection has incidence 2, because incidence 1 was passed over. An index in the
  // collection is therefore no substitute for the incidence in the key.
  EXPECT_EQ(expressions.GetItemAt(1)->GetDataKey()[2], 2);  // the clone keeps its incidence
}

TEST_F(ExpressionTest, DefinitionOfTextAndShapeExpressions) {
  // In the flags 0x2001 the bit 0x2000 makes this a shape expression. The bit 0x0001 is there to
  // show that clearing the shape bit leaves its neighbours alone.
  PutRecord(tags::kExpression, ItemKey(1, 0), ExpressionBytes(0, 1, 0, 0x2001));
  PutRecord(tags::kExpression, ItemKey(1, 1), ExpressionBytes(9, 1));
  std::vector<uint8_t> definition(40, 0);
  littleendian::WriteU16(definition.data(), 2, 5);
  PutRecord(tags::kTextExpressionDef, ItemKey(7), definition);

  EXPECT_EQ(Loaded(1, 0).CreateTextExpressionDef(), nullptr);
  // Definition 9 has no record, yet the result is an object with size 0 and a null block, not a
  // null pointer. Null is the answer for a shape expression. The caller owns the object.
  std::unique_ptr<FCTextExpressionDef> missing(Loaded(1, 1).CreateTextExpressionDef());
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetDataSize(), 0);
  EXPECT_EQ(missing->GetDataBlock(), nullptr);

  // Loaded again, since the call for incidence 1 put another record into the shared object.
  FCExpression& shape = Loaded(1, 0);
  EXPECT_FALSE(shape.AssignTextExpressionDef(nullptr));
  FCTextExpressionDef fresh;  // never stored: item number 0
  EXPECT_FALSE(shape.AssignTextExpressionDef(&fresh));
  // Neither refused assignment may have cleared the shape bit on its way out.
  EXPECT_TRUE(shape.IsShape());
  FCTextExpressionDef seven;
  ASSERT_TRUE(seven.Load(7));
  EXPECT_EQ(seven.GetDataSize(), 40);
  ASSERT_TRUE(shape.AssignTextExpressionDef(&seven));
  EXPECT_EQ(shape.GetTextExpressionID(), 7);
  EXPECT_FALSE(shape.IsShape());
  uint16_t flags = 0;
  std::memcpy(&flags, static_cast<uint8_t*>(shape.GetDataBlock()) + 10, sizeof flags);
  EXPECT_EQ(flags, 0x0001);  // the other flag bits stay
  // The definition is looked up by the number just assigned, although the expression itself was
  // not saved. Style 5 is the word at byte 2 of record 7.
  std::unique_ptr<FCTextExpressionDef> loaded(shape.CreateTextExpressionDef());
  EXPECT_EQ(loaded->GetRehearsalMarkStyle(), 5);
}

TEST_F(ExpressionTest, SaveNewToCellStoresOnTheCellsStaffAndMarksTheMeasure) {
  // A zeroed measure record makes the mark show as exactly 0x4000 in the word at byte 10.
  PutRecord(tags::kMeasure, ItemKey(3), std::vector<uint8_t>(26, 0));
  // The position 0x00010200 fills both halves of the split field, 0x0200 at byte 2 and 0x0001 at
  // byte 16, so a lost high word would be noticed.
  PutRecord(tags::kExpression, ItemKey(3, 0), ExpressionBytes(5, 2, 9, 0, 0x00010200));

  FCExpression& expression = Loaded(3, 0);
  FCCell cell(3, 4);
  ASSERT_TRUE(expression.SaveNewToCell(&cell));
  // Incidence 0 of measure 3 is taken, so the new record goes to incidence 1 and the old one is
  // not overwritten.
  const auto* stored = FindRecord(tags::kExpression, ItemKey(3, 1));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, ExpressionBytes(5, 4, 0, 0, 0x00010200));  // its staff list is dropped
  EXPECT_EQ(littleendian::ReadU16(*FindRecord(tags::kMeasure, ItemKey(3)), 10), 0x4000);
  EXPECT_EQ(expression.GetMeasurePos(), 0x00010200);

  // Measure 8 has no record to mark. The refused save must leave no expression record behind
  // either.
  FCExpression fresh;
  FCCell nowhere(8, 1);
  EXPECT_FALSE(fresh.SaveNewToCell(&nowhere));
  EXPECT_EQ(FindRecord(tags::kExpression, ItemKey(8, 0)), nullptr);
}

class TextExpressionDefTest : public scoretests::ScoreFixture {};

// The size is 34 fixed bytes, the text, its terminating zero and one byte more: "Allegro" gives
// 43, the empty text 36.
TEST_F(TextExpressionDefTest, DescriptionMakesTheRecordItsLengthPlus36) {
  // The stored description fills bytes 34 to 48 and ends with the zero at 49. Replacing it with
  // "Largo" has to shrink the record from 50 bytes to 41.
  std::vector<uint8_t> stored(50, 0xAB);
  stored[49] = 0;
  PutRecord(tags::kTextExpressionDef, ItemKey(3), stored);
  struct Case {
    const char* text;
    bool loaded;
  };
  const Case cases[] = {{"Allegro", false}, {"", false}, {"Largo", true}};
  for (const Case& c : cases) {
    FCTextExpressionDef definition;
    if (c.loaded) {
      ASSERT_TRUE(definition.Load(3));
    }
    // The fixed part is copied out before the description is set, because the change of size may
    // move the block. The pointer is fetched again afterwards for the same reason.
    const std::vector<uint8_t> before(static_cast<uint8_t*>(definition.GetDataBlock()),
                                      static_cast<uint8_t*>(definition.GetDataBlock()) + 34);
    FCString text;
    text.SetCString(c.text);
    definition.SetDescription(&text);
    const size_t length = std::strlen(c.text);
    ASSERT_EQ(definition.GetDataSize(), static_cast<int32_t>(length + 36));
    const auto* block = static_cast<const uint8_t*>(definition.GetDataBlock());
    EXPECT_EQ(std::vector<uint8_t>(block, block + 34), before);
    // One byte more than the text is compared, so the terminator counts too. For the empty text it
    // is the one byte checked.
    EXPECT_EQ(std::memcmp(block + 34, c.text, length + 1), 0);
    FCString out;
    definition.GetDescription(&out);
    EXPECT_STREQ(out.GetCString(), c.text);
  }
}

TEST_F(TextExpressionDefTest, DescriptionOfAShortOrUnterminatedRecord) {
  // The record ends right after the fourth letter, 34 + 4 = 38 bytes, so the reader has to stop at
  // the record's size and not look for a zero.
  std::vector<uint8_t> unterminated(38, 0);
  std::memcpy(unterminated.data() + 34, "Vivo", 4);
  PutRecord(tags::kTextExpressionDef, ItemKey(1), unterminated);
  PutRecord(tags::kTextExpressionDef, ItemKey(2), std::vector<uint8_t>(10, 0));
  FCTextExpressionDef definition;
  FCString out;
  ASSERT_TRUE(definition.Load(1));
  definition.GetDescription(&out);
  EXPECT_STREQ(out.GetCString(), "Vivo");
  // The string still holds "Vivo" from the first record. The empty result shows that a record too
  // short for a description clears the output.
  ASSERT_TRUE(definition.Load(2));
  EXPECT_EQ(definition.GetDataSize(), 10);
  definition.GetDescription(&out);
  EXPECT_STREQ(out.GetCString(), "");
  // The category word at byte 26 lies beyond these 10 bytes and reads as 0.
  EXPECT_EQ(definition.GetCategoryID(), 0);
}

TEST_F(TextExpressionDefTest, AssignToCategoryKeepsTheHighBitsOfTheCategoryWord) {
  FCTextExpressionDef definition;
  auto* block = static_cast<uint8_t*>(definition.GetDataBlock());
  const uint16_t highBits = 0xC000;
  std::memcpy(block + 26, &highBits, 2);
  FCCategoryDef category;
  EXPECT_FALSE(definition.AssignToCategory(&category));  // number 0
  // The number is the low part of the word: 0x4005 counts as category 5. Stored beside the high
  // bits already there, it gives 0xC005.
  category.SetID(0x4005);
  for (int i = 0; i < FCCategoryDef::kSettings; ++i) category.SetSetting(i, static_cast<uint16_t>(100 + i));
  ASSERT_TRUE(definition.AssignToCategory(&category));
  EXPECT_EQ(definition.GetWord(26), 0xC005);
  EXPECT_EQ(definition.GetCategoryID(), 5);
  // Setting i goes to the word at offsets[i], which is not in ascending order: setting 0 (100)
  // lands at byte 14, setting 1 (101) at byte 12 and setting 5 (105) at byte 30.
  const int offsets[] = {14, 12, 16, 24, 32, 30};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(definition.GetWord(offsets[i]), 100 + i);
}

TEST_F(TextExpressionDefTest, TextStoredAsANewTextBlockReadsBack) {
  FCTextExpressionDef definition;
  // Without a text block the result is an empty string object, not null, and the caller owns it.
  std::unique_ptr<FCString> none(definition.CreateTextString());
  EXPECT_STREQ(none->GetCString(), "");

  FCString text;
  text.SetCString("Presto");
  ASSERT_TRUE(definition.SaveNewTextBlock(&text));
  const int16_t block = definition.GetTextBlockID();
  ASSERT_NE(block, 0);
  const auto* blockRecord = FindRecord(tags::kTextBlock, ItemKey(static_cast<uint16_t>(block)));
  ASSERT_NE(blockRecord, nullptr);
  EXPECT_EQ(littleendian::ReadU16(*blockRecord, 24), 0x7870);
  // The text is reached in two steps: the definition names a text block, and the word at byte 0 of
  // that block's record is the item number of the raw text.
  const auto* raw =
      FindRecord(tags::kExpressionText, ItemKey(littleendian::ReadU16(*blockRecord, 0)));
  ASSERT_NE(raw, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(raw->data()), "Presto");
  std::unique_ptr<FCString> read(definition.CreateTextString());
  EXPECT_STREQ(read->GetCString(), "Presto");
  EXPECT_EQ(FindRecord(tags::kTextExpressionDef, ItemKey(1)),
            nullptr);  // the definition is not saved

  // The clone carries the link to the text block although the definition has no record of its own,
  // so it must be copied from memory.
  std::unique_ptr<__FCBaseData> clone(definition.CreateClone());
  EXPECT_EQ(static_cast<FCTextExpressionDef*>(clone.get())->GetTextBlockID(), block);
}

TEST_F(TextExpressionDefTest, RehearsalMarksInEveryStyle) {
  // Measures 1 to 30 numbered from 101 on.
  std::vector<uint8_t> region(196, 0);
  // The limit 31 is one past the last measure, and the number 100 at byte 140 is one below the
  // first displayed number. With the flag 0x80, measure 1 shows 100 + 1 = 101.
  littleendian::WriteU16(region.data(), 132, 1);
  littleendian::WriteU16(region.data(), 134, 31);
  littleendian::WriteU16(region.data(), 136, '0');
  littleendian::WriteU16(region.data(), 138, 10);
  littleendian::WriteU16(region.data(), 140, 100);
  region[190] = 0x80;
  PutRecord(tags::kMeasureNumberRegion, ItemKey(1), region);

  struct Case {
    int16_t style;
    const char* marks[4];  // marks 1, 26, 27, 53; null: refused
  };
  // Styles 1 and 3 repeat the letter: mark 53 is 52 steps after A, two full rounds of 26, so it
  // has three letters. Styles 2 and 4 write the rounds as a digit, A2. Style 6 takes the measure's
  // displayed number, and 53, outside the region, stays 53. The empty lists of styles 0 and 7
  // leave four null pointers, so those marks are refused.
  const Case cases[] = {
      {1, {"A", "Z", "AA", "AAA"}}, {2, {"A", "Z", "A1", "A2"}}, {3, {"a", "z", "aa", "aaa"}},
      {4, {"a", "z", "a1", "a2"}},  {5, {"1", "26", "27", "53"}}, {6, {"101", "126", "127", "53"}},
      {0, {}},                      {7, {}},
  };
  const int numbers[] = {1, 26, 27, 53};
  for (const Case& c : cases) {
    FCTextExpressionDef definition;
    std::memcpy(static_cast<uint8_t*>(definition.GetDataBlock()) + 2, &c.style, 2);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(testing::Message() << "style " << c.style << " mark " << numbers[i]);
      FCString out;
      // A refused mark has to leave the caller's string as it was, and this text makes any write
      // visible.
      out.SetCString("unchanged");
      EXPECT_EQ(definition.MakeRehearsalMark(numbers[i], &out), c.marks[i] != nullptr);
      EXPECT_STREQ(out.GetCString(), c.marks[i] != nullptr ? c.marks[i] : "unchanged");
    }
    FCString out;
    out.SetCString("unchanged");
    // Marks count from 1, so mark 0 is refused in the valid styles as well.
    EXPECT_FALSE(definition.MakeRehearsalMark(0, &out));
    EXPECT_STREQ(out.GetCString(), "unchanged");
  }
}

}  // namespace
