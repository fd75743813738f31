// Records written by name in score files: every named kind reads back byte for byte, names
// its fields, and a bad field gets an error that names its place.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "boundary/tags.h"
#include "host/document/document.h"
#include "host/file/scorefile.h"

namespace {

using namespace finalehost;
using Json = nlohmann::ordered_json;

// One named record type as the tests use it. The size must be the exact byte count, since the size
// test writes records one byte shorter and one longer and expects both to be refused.
struct Kind {
  uint32_t tag;
  size_t size;
  const char* field;  // one field the file names
};

// The round trip test and the size test both loop over this table, so a kind added here gets both.
// The field has to be one that is written for every seed the round trip uses.
constexpr Kind kKinds[] = {
    {tags::kClefDef, 18, "staffOffset"},       {tags::kGeneralPrefs, 66, "octaveReference"},
    {tags::kStaffListMode1, 2, "staff"},       {tags::kStaffListMode2, 2, "staff"},
    {tags::kStaffListMode3, 2, "staff"},       {tags::kStaffListMode4, 2, "staff"},
    {tags::kMidiExpression, 10, "measurePos"}, {tags::kArticulation, 10, "articulationID"},
    {tags::kStaffSpec, 114, "transposition"},  {tags::kArticulationDef, 48, "definitionFlags"},
};

// Test bytes in steps of 37, wrapping at 256. Because 37 is odd, no value repeats within 256
// bytes, so a swapped, dropped or shifted byte shows in a comparison. Seed 3 gives 03 28 4d 72 97
// bc e1 06 and so on.
RecordBytes Pattern(size_t size, uint8_t seed) {
  RecordBytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + 37 * i);
  return bytes;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failed
// parse the caller still gets a document, and its own comparison runs on that.
Document Reread(const std::string& text) {
  Document document;
  std::string error;
  EXPECT_TRUE(ParseScore(text, "named.json", document, error)) << error;
  return document;
}

// The file's entry for the only record of the document.
Json OnlyRecord(const std::string& text) {
  const Json records = Json::parse(text)["records"];
  EXPECT_EQ(records.size(), 1u);
  // Indexing a const empty array is undefined in the JSON library, so an empty list gives a null
  // value instead, in which contains() finds nothing.
  return records.empty() ? Json() : records[0];
}

TEST(NamedRecords, EveryKindReadsBackByteForByteAndNamesItsFields) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.field + std::string(" of ") + std::to_string(kind.tag));
    // The seeds vary the sign bits: the first two bytes, low byte first, make 0x2500, 0xA681 and
    // 0x24FF.
    for (uint8_t seed : {0x00, 0x81, 0xFF}) {
      Document document;
      document.records.Put(kind.tag, ItemKey(3, 1), Pattern(kind.size, seed));
      const std::string text = FormatScore(document);
      const Json record = OnlyRecord(text);
      EXPECT_FALSE(record.contains("bytes"));
      // Has to stop the test here, as operator[] on a const object without the key is undefined.
      ASSERT_TRUE(record.contains("fields"));
      EXPECT_TRUE(record["fields"].contains(kind.field));
      const Document read = Reread(text);
      EXPECT_TRUE(read.records == document.records);
      // Formatting what was read must give the same text, so loading and saving a score again
      // leaves the file unchanged.
      EXPECT_EQ(FormatScore(read), text);
    }
  }
}

TEST(NamedRecords, FieldsReadAsTheFrameworkReadsThem) {
  Document document;
  RecordBytes definition(48);
  definition[0] = 'Q';
  definition[10] = 0x09;  // automatic placement, side code 1
  // Bytes 36 and 37, low byte first, make 0xFFFE, which is -2 as a signed 16-bit number. Taken
  // high byte first they would give -257, so this also pins the byte order.
  definition[36] = 0xFE;
  definition[37] = 0xFF;
  document.records.Put(tags::kArticulationDef, ItemKey(4), definition);
  const Json fields = OnlyRecord(FormatScore(document))["fields"];
  EXPECT_EQ(fields["mainSymbolChar"], 'Q');
  EXPECT_EQ(fields["positionFlags"], "0x0009");
  EXPECT_EQ(fields["values"][5], -2);
  EXPECT_FALSE(fields.contains("reserved"));  // all zero
}

// A record of a named kind has the kind's size: a shorter one would be read as a whole one,
// zeros for the rest. Given in hexadecimal at the right size, it reads as by name.
TEST(NamedRecords, AnotherSizeIsRefusedAndHexBytesOfTheSizeRead) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.field + std::string(" of ") + std::to_string(kind.tag));
    // The smallest kind has 2 bytes, so the shorter size is never zero.
    for (size_t size : {kind.size - 1, kind.size + 1}) {
      Document document;
      document.records.Put(kind.tag, ItemKey(3, 1), Pattern(size, 3));
      const std::string text = FormatScore(document);
      // Writing does not refuse the odd size: it falls back to hexadecimal bytes, and only reading
      // the text back reports the error.
      EXPECT_TRUE(OnlyRecord(text).contains("bytes"));
      Document read;
      std::string error;
      EXPECT_FALSE(ParseScore(text, "named.json", read, error));
      EXPECT_EQ(error, "named.json: /records/0/bytes: a record of this type has " +
                           std::to_string(kind.size) + " bytes, not " + std::to_string(size));
    }
  }

  Document named;
  named.records.Put(tags::kArticulation, EntryKey(5, 0), Pattern(10, 3));
  Json file = Json::parse(FormatScore(named));
  // The record keeps its tag and key and swaps its fields for the same ten bytes in hexadecimal.
  file["records"][0].erase("fields");
  std::string hex;
  for (uint8_t byte : Pattern(10, 3)) {
    static const char digits[] = "0123456789abcdef";
    // High digit first, so 0x4D becomes "4d".
    hex += {digits[byte >> 4], digits[byte & 0xF]};
  }
  file["records"][0]["bytes"] = hex;
  EXPECT_TRUE(Reread(file.dump()).records == named.records);
}

TEST(NamedRecords, ABadFieldIsNamedInTheError) {
  // Each change is made to the fields object of a fresh copy of the valid file, so one case cannot
  // affect the next. The lambdas capture nothing, which lets them convert to plain function
  // pointers.
  struct Case {
    const char* change;
    void (*apply)(Json& fields);
    const char* error;
  };
  // The reserved bytes are written as two digits each: "00" is one byte where 16 are expected,
  // while 30 zeros and "zz" have the right length of 32 digits, so the error is about the digits.
  const Case cases[] = {
      {"missing", [](Json& f) { f.erase("staffOffset"); },
       "named.json: /records/0/fields: missing \"staffOffset\""},
      {"out of range", [](Json& f) { f["staffOffset"] = 40000; },
       "named.json: /records/0/fields/staffOffset: 40000 is out of range -32768 to 32767"},
      {"unknown", [](Json& f) { f["clefShape"] = 1; },
       "named.json: /records/0/fields/clefShape: not a field of this record"},
      {"short reserved", [](Json& f) { f["reserved"] = "00"; },
       "named.json: /records/0/fields/reserved: expected 16 bytes"},
      {"not hex", [](Json& f) { f["reserved"] = std::string(30, '0') + "zz"; },
       "named.json: /records/0/fields/reserved: not a hexadecimal digit"},
  };
  Document document;
  document.records.Put(tags::kClefDef, ItemKey(2), Pattern(18, 1));
  const Json file = Json::parse(FormatScore(document));
  for (const Case& c : cases) {
    Json changed = file;
    c.apply(changed["records"][0]["fields"]);
    Document read;
    std::string error;
    EXPECT_FALSE(ParseScore(changed.dump(), "named.json", read, error)) << c.change;
    EXPECT_EQ(error, c.error) << c.change;
  }
  // Only the tag changes and the clef's valid fields stay, so the error names the fields object as
  // a whole and not one entry in it.
  Json untyped = file;
  untyped["records"][0]["tag"] = "SOMS";  // measures have no named fields
  Document read;
  std::string error;
  EXPECT_FALSE(ParseScore(untyped.dump(), "named.json", read, error));
  EXPECT_EQ(error, "named.json: /records/0/fields: this record type has no named fields");
}

}  // namespace
