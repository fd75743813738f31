// The tag table, the record key's builders and the little-endian accessors, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "boundary/littleendian.h"
#include "boundary/recordkey.h"
#include "boundary/tags.h"

namespace {

using recordkey::KeyForm;
using recordkey::RecordKey;

// ---- Tags ------------------------------------------------------------------------------------

// Each tag against an independent literal of its value (the host's records, the score files and
// the recorded call traces depend on these numbers), and the characters it spells where it is
// a four-character code.
struct TagRow {
  uint32_t tag;
  uint32_t value;    // written out, deliberately not derived from the table
  const char* code;  // nullptr: not four printable characters
  // The layout `KeyFormOf` must pick for the tag.
  KeyForm form;
};

// The first test walks only this array, so a new tag stays unchecked until it has a row here. The
// rows without a code have a control byte in second place, such as 0x03 in 0x45035450, so no four
// printable characters can spell them.
constexpr TagRow kTags[] = {
    {tags::kTuplet, 0x45035450, nullptr, KeyForm::EntryIncidence},
    {tags::kArticulation, 0x6564494D, "edIM", KeyForm::EntryIncidence},
    {tags::kMidiExpression, 0x64744D45, "dtME", KeyForm::ItemPairIncidence},
    {tags::kStaffSpec, 0x534F5343, "SOSC", KeyForm::ItemPairPosition},
    {tags::kClefDef, 0x67626366, "gbcf", KeyForm::Numbered},
    {tags::kRawText, 0x7478626C, "txbl", KeyForm::Numbered},
    {tags::kExpressionText, 0x74787870, "txxp", KeyForm::Numbered},
    {tags::kTupletPrefs, 0x70665450, "pfTP", KeyForm::Numbered},
    {tags::kGeneralPrefs, 0x70666770, "pfgp", KeyForm::Numbered},
    {tags::kMeasure, 0x534F4D53, "SOMS", KeyForm::ItemIncidence},
    {tags::kStaff, 0x534F4953, "SOIS", KeyForm::ItemIncidence},
    {tags::kStaffSystemSpec, 0x534F5353, "SOSS", KeyForm::ItemIncidence},
    {tags::kStaffSystemSpecAlt, 0x4F025353, nullptr, KeyForm::ItemIncidence},
    {tags::kTextBlock, 0x534F5458, "SOTX", KeyForm::ItemIncidence},
    {tags::kMeasureNumberRegion, 0x534F4D4E, "SOMN", KeyForm::ItemIncidence},
    {tags::kExpression, 0x534F4459, "SODY", KeyForm::ItemIncidence},
    {tags::kTextExpressionDef, 0x534F4454, "SODT", KeyForm::ItemIncidence},
    {tags::kArticulationDef, 0x4F044958, nullptr, KeyForm::ItemIncidence},
    {tags::kRecord4F096649, 0x4F096649, nullptr, KeyForm::ItemIncidence},
    {tags::kGraphicsHold, 0x53444746, "SDGF", KeyForm::ItemIncidence},
    {tags::kShapeExpression, 0x6F74444F, "otDO", KeyForm::ItemIncidence},
    {tags::kRecordSOSD, 0x534F5344, "SOSD", KeyForm::ItemIncidence},
    {tags::kRecordOtSD, 0x6F745344, "otSD", KeyForm::ItemIncidence},
    {tags::kStaffListMode1, 0x6F744443, "otDC", KeyForm::ItemIncidence},
    {tags::kStaffListMode2, 0x6F746463, "otdc", KeyForm::ItemIncidence},
    {tags::kStaffListMode3, 0x6F74494F, "otIO", KeyForm::ItemIncidence},
    {tags::kStaffListMode4, 0x6F74696F, "otio", KeyForm::ItemIncidence},
};

TEST(TagTableTest, EveryTagHasItsValueSpellsItsCodeAndHasItsKeyForm) {
  // Collects the tags met so far; `insert` reports false in `.second` when a value comes up again
  // under another name.
  std::set<uint32_t> seen;
  for (const TagRow& row : kTags) {
    SCOPED_TRACE(testing::Message() << std::hex << row.value);
    EXPECT_EQ(row.tag, row.value);
    EXPECT_TRUE(seen.insert(row.tag).second) << "two names for one tag";
    EXPECT_EQ(tags::KeyFormOf(row.tag), row.form);
    // A row without a code ends here, with its value, uniqueness and key form already checked.
    if (row.code == nullptr) continue;
    for (int i = 0; i < 4; ++i) {
      // The shift goes 24, 16, 8, 0 and the cast keeps the low byte: 0x534F5343 gives 0x53 'S',
      // 0x4F 'O', 0x53 'S', 0x43 'C'.
      EXPECT_EQ(static_cast<char>(row.tag >> (24 - 8 * i)), row.code[i]) << "character " << i;
    }
  }
}

TEST(TagTableTest, FourCharTagReadsFromTheMostSignificantByteDown) {
  // As a static_assert this also requires `FourCharTag` to work at compile time; a wrong value
  // stops the build instead of failing the run.
  static_assert(tags::FourCharTag("pfPL") == 0x7066504C);
  // The last byte, 0xFF, is negative where char is signed; sign-extended into the result, it would
  // set the upper bytes too and lose 0x010203.
  EXPECT_EQ(tags::FourCharTag("\x01\x02\x03\xFF"), 0x010203FFu);
}

TEST(TagTableTest, EveryPreferenceTagIsNumberedAndAnUnknownTagIsByItemAndIncidence) {
  // No row of `kTags` holds this tag, so the answer has to come from its "pf" beginning.
  EXPECT_EQ(tags::KeyFormOf(tags::FourCharTag("pfZZ")), KeyForm::Numbered);
  EXPECT_EQ(tags::KeyFormOf(tags::FourCharTag("test")), KeyForm::ItemIncidence);
  EXPECT_EQ(tags::KeyFormOf(0), KeyForm::ItemIncidence);
}

// ---- Keys ------------------------------------------------------------------------------------

struct KeyRow {
  const char* form;
  RecordKey built;
  RecordKey bytes;
};

// Incidence and position differ in width. An incidence fills the third word alone, so -1 ends in
// FF FF 00 00, while a position takes the last four bytes: -1 sets all of them and 0x00012345 is
// stored as 45 23 01 00.
const KeyRow kKeys[] = {
    {"item", recordkey::ItemKey(0x1234, 2), {0x34, 0x12, 2, 0, 0, 0, 0, 0}},
    {"item, new", recordkey::ItemKey(0xFFFF, -1), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    {"cell", recordkey::ItemPairKey(3, 0x0107, 5), {3, 0, 7, 1, 5, 0, 0, 0}},
    {"entry", recordkey::EntryKey(0x01020304, 1), {4, 3, 2, 1, 1, 0, 0, 0}},
    {"entry, incidence -1", recordkey::EntryKey(7, -1), {7, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
    {"position",
     recordkey::ItemPairPositionKey(3, 7, 0x00012345),
     {3, 0, 7, 0, 0x45, 0x23, 0x01, 0x00}},
    {"position -1", recordkey::ItemPairPositionKey(1, 2, -1), {1, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
};

TEST(RecordKeyTest, EachFormLaysOutItsKeyByteForByte) {
  for (const KeyRow& row : kKeys) EXPECT_EQ(row.built, row.bytes) << row.form;
}

TEST(RecordKeyTest, WordsAreLittleEndianAndTheEntryNumberSpansTheFirstTwo) {
  RecordKey key{};
  // The index counts two-byte words, so word 3 is bytes 6 and 7, low byte first.
  recordkey::SetWord(key, 3, 0xA1B2);
  EXPECT_EQ(key, (RecordKey{0, 0, 0, 0, 0, 0, 0xB2, 0xA1}));
  EXPECT_EQ(recordkey::Word(key, 3), 0xA1B2);
  EXPECT_EQ(recordkey::Word(key, 2), 0);
  // The top bit of this entry number is set, so it must come back unsigned, and the incidence 4 in
  // the next word must not leak into it.
  EXPECT_EQ(recordkey::EntryNumber(recordkey::EntryKey(0x89ABCDEF, 4)), 0x89ABCDEFu);
  static_assert(recordkey::Word(recordkey::ItemKey(9, 4), 1) == 4);
}

// ---- Little-endian fields ----------------------------------------------------------------------

TEST(LittleEndianTest, ReadsEachWidthAndSignAtAnUnalignedOffset) {
  // The leading 0xEE puts the fields at offset 1 and shows up in the result if a read starts a
  // byte early.
  const uint8_t bytes[] = {0xEE, 0xFE, 0xFF, 0x80, 0x7F, 0x01};
  EXPECT_EQ(littleendian::ReadU8(bytes, 1), 0xFE);
  EXPECT_EQ(littleendian::ReadS8(bytes, 1), -2);
  EXPECT_EQ(littleendian::ReadU16(bytes, 1), 0xFFFE);
  EXPECT_EQ(littleendian::ReadS16(bytes, 1), -2);
  EXPECT_EQ(littleendian::ReadU32(bytes, 1), 0x7F80FFFEu);
  // Bytes 2 to 5 are FF 80 7F 01; the read ends on the last byte of the array.
  EXPECT_EQ(littleendian::ReadS32(bytes, 2), 0x017F80FF);
  // Here the highest byte is 0x80, so the signed result is negative.
  EXPECT_EQ(littleendian::ReadS32(bytes, 0), static_cast<int32_t>(0x80FFFEEEu));
}

TEST(LittleEndianTest, WritesEachWidthAndTouchesNothingElse) {
  uint8_t bytes[8] = {};
  // The three writes fill bytes 1-2, 3-6 and 7 without a gap; byte 0 must stay zero.
  littleendian::WriteS16(bytes, 1, -2);
  littleendian::WriteU32(bytes, 3, 0x01020304);
  littleendian::WriteS8(bytes, 7, -1);
  const uint8_t expected[8] = {0, 0xFE, 0xFF, 4, 3, 2, 1, 0xFF};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
  littleendian::WriteS32(bytes, 0, -1);
  EXPECT_EQ(littleendian::ReadU32(bytes, 0), 0xFFFFFFFFu);
  // Byte 4 still holds the 3 of the earlier 0x01020304, so the four-byte write at 0 stopped after
  // byte 3.
  EXPECT_EQ(bytes[4], 3);
}

TEST(LittleEndianTest, TheCheckedFormsReadZeroAndWriteNothingOutside) {
  std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
  // Offset 3 plus two bytes ends exactly at the size of 5, the last place where this width fits.
  EXPECT_EQ(littleendian::ReadU16(bytes, 3), 0x0504);
  EXPECT_EQ(littleendian::ReadU16(bytes, 4), 0);  // one byte short
  EXPECT_EQ(littleendian::ReadU32(bytes, 1), 0x05040302u);
  // Three of the four bytes exist, yet the result is zero, not a value pieced together from them.
  EXPECT_EQ(littleendian::ReadU32(bytes, 2), 0u);
  EXPECT_EQ(littleendian::ReadU8(bytes, 5), 0);
  // SIZE_MAX plus the width 2 wraps to 1, which would pass a plain comparison of the sum with the
  // size.
  EXPECT_EQ(littleendian::ReadS16(bytes, SIZE_MAX), 0);  // no wrap-around
  // Byte 4 itself exists, but a write that does not fit whole must leave it alone too; the
  // comparison of the whole vector below proves that for both refused writes.
  EXPECT_FALSE(littleendian::WriteU16(bytes, 4, 0xFFFF));
  EXPECT_FALSE(littleendian::WriteU32(bytes, 2, 0xFFFFFFFF));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(littleendian::WriteS16(bytes, 3, -1));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 0xFF, 0xFF}));
}

}  // namespace
