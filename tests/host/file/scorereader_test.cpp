// The score reader against hostile files: every fault is one error that names the file and the
// place, nothing it reads wraps, hangs or is dropped on the next write, and what the host writes
// still reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/file/scorefile.h"

namespace {

using namespace finalehost;
using Json = nlohmann::ordered_json;

RecordBytes TupletRecord(uint16_t styleFlags = 0x2001) {
  EDTTuplet2005 tuplet{};
  tuplet.styleFlags = styleFlags;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
  return RecordBytes(bytes, bytes + sizeof tuplet);
}

// Two staves of two measures. Cell 0 (staff 1, measure 1, layer 1): entries 1 (with a tuplet),
// 2 and 3; cell 1 (staff 2, measure 2, layer 2): entry 4. The definition, and one other record.
Document SmallDocument() {
  Document document;
  document.score.InstrumentList(kGlobalInstrumentList) = {1, 2};
  document.score.AddMeasure(4096);
  document.score.AddMeasure(4096);
  auto& layer = document.score.Layer(1, 1, 0);
  layer.push_back(SingleNoteEntry(1, 0, 1024, kEntryTuplet));
  layer.push_back(SingleNoteEntry(2, 1024, 1024));
  layer.push_back(SingleNoteEntry(3, 2048, 1024));
  document.score.Layer(2, 2, 1).push_back(SingleNoteEntry(4, 0, 4096));
  document.score.SetNextEntryNumber(5);
  document.records.Put(tags::kTuplet, EntryKey(1), TupletRecord());
  document.records.Put(tags::kTupletPrefs, ItemKey(0), TupletRecord());
  document.records.Put(tags::kMeasure, ItemKey(2), RecordBytes(26, 0x3C));
  return document;
}

Json SmallScore() { return Json::parse(FormatScore(SmallDocument())); }

// A value that the file holds as written, not as JSON would write it: a number too large for
// a double, or a long list written by the test. The file holds a marker until TextOf.
std::vector<std::string>& RawTexts() {
  static std::vector<std::string> texts;
  return texts;
}
Json Raw(const std::string& text) {
  RawTexts().push_back(text);
  return "@raw " + std::to_string(RawTexts().size() - 1) + "@";
}

std::string TextOf(const Json& file) {
  std::string text = file.dump(1);
  for (size_t at; (at = text.find("\"@raw ")) != std::string::npos;) {
    const size_t end = text.find("@\"", at + 1);
    const size_t index = std::stoul(text.substr(at + 6, end - at - 6));
    text.replace(at, end + 2 - at, RawTexts()[index]);
  }
  return text;
}

constexpr size_t kTupletSize = sizeof(EDTTuplet2005);
// A record's bytes in the file, all zero.
std::string ZeroBytes(size_t size) { return std::string(2 * size, '0'); }

// "line L, column C" of a byte of the text, counted here on its own.
std::string PlaceOf(const std::string& text, size_t offset) {
  const size_t lineStart = text.rfind('\n', offset - 1);
  const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
  const size_t column = offset - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string ReadError(const std::string& text) {
  Document document;
  document.score.AddMeasure(7);
  std::string error;
  EXPECT_FALSE(ParseScore(text, "score.json", document, error));
  EXPECT_EQ(document.score.MeasureDurations(), std::vector<int32_t>{7}) << "left as it was";
  return error;
}

Json& Entry(Json& file, size_t cell, size_t entry) { return file["cells"][cell]["entries"][entry]; }

using Change = std::function<void(Json& file)>;

// The small score with one fault, and the error it gets. The error names a path of the file,
// or, with `at`, the line and column of the first `at` in the text (`offset` bytes on), found
// in the text as written.
struct BadFile {
  const char* fault;
  Change change = nullptr;
  std::string error;  // after "score.json: " and the line and column of `at`
  const char* at = nullptr;
  size_t offset = 0;
  // A change of the text once written (a field given twice, which JSON values cannot hold).
  std::function<void(std::string& text)> edit = nullptr;
};

void ExpectRefused(const BadFile& bad) {
  SCOPED_TRACE(bad.fault);
  Json file = SmallScore();
  if (bad.change) bad.change(file);
  std::string text = TextOf(file);
  if (bad.edit) bad.edit(text);
  std::string place;
  if (bad.at != nullptr) {
    const size_t at = text.find(bad.at);
    ASSERT_NE(at, std::string::npos) << bad.at;
    place = PlaceOf(text, at + bad.offset) + ": ";
  }
  EXPECT_EQ(ReadError(text), "score.json: " + place + bad.error);
}

void ExpectRefused(std::initializer_list<BadFile> cases) {
  for (const BadFile& bad : cases) ExpectRefused(bad);
}

// The small score with a change that the reader takes, as read.
Document ReadWith(const Change& change) {
  Json file = SmallScore();
  change(file);
  Document document;
  std::string error;
  EXPECT_TRUE(ParseScore(TextOf(file), "score.json", document, error)) << error;
  return document;
}

TEST(ScoreReader, TheSmallScoreReadsAndWritesBack) {
  const std::string text = FormatScore(SmallDocument());
  Document document;
  std::string error;
  ASSERT_TRUE(ParseScore(text, "score.json", document, error)) << error;
  EXPECT_EQ(FormatScore(document), text);
}

TEST(ScoreReader, ANumberNoDoubleHoldsIsNamedWhereItStands) {
  ExpectRefused({
      {"the version", [](Json& f) { f["version"] = Raw("1e999"); },
       "not a score document: number overflow parsing '1e999'", "1e999"},
      {"a position", [](Json& f) { f["selection"]["startPos"] = Raw("1e400"); },
       "not a score document: number overflow parsing '1e400'", "1e400"},
      {"a negative one", [](Json& f) { Entry(f, 0, 1)["duration"] = Raw("-2e308"); },
       "not a score document: number overflow parsing '-2e308'", "-2e308"},
  });
}

// The format nests 8 deep (document, cells, cell, entries, entry, tuplets, tuplet, position).
TEST(ScoreReader, NestingDeeperThanTheFormatIsRefusedWhereItStarts) {
  // Named at the bracket that opens level 9, counted from the start of the written value.
  const std::string tooDeep = "nested deeper than a score document is (8 levels)";
  ExpectRefused({
      {"ten thousand lists as the staves", [](Json& f) {
         f["staves"] = Raw(std::string(10000, '[') + std::string(10000, ']'));
       }, tooDeep, "[[[[", 7},
      {"a list in a tuplet's position", [](Json& f) {
         Entry(f, 0, 0)["tuplets"][0]["position"] = Raw("[[0], 0]");
       }, tooDeep, "[[0], 0]", 1},
      {"objects in an unknown field", [](Json& f) {
         f["cells"][0]["extra"] = Raw(R"({"a": {"b": {"c": {"d": {"e": {"f": {}}}}}}})");
       }, tooDeep, R"({"a": {"b")", 30},
  });
  // Brackets in text are text.
  const Document document = ReadWith([](Json& f) {
    f["parts"] = {{{"id", 0}, {"name", std::string(20, '[') + "{\\\"["}}};
    f["currentPart"] = 0;
  });
  ASSERT_EQ(document.parts.size(), 1u);
  EXPECT_EQ(document.parts[0].name, std::string(20, '[') + "{\\\"[");
}

// Every number of the file fits its field, is whole, and is written in one way.
TEST(ScoreReader, NumbersOutsideTheirFieldOrWrittenLooselyAreRefused) {
  ExpectRefused({
      {"the largest unsigned JSON number as a position",
       [](Json& f) { Entry(f, 0, 1)["position"] = Raw("18446744073709551615"); },
       "/cells/0/entries/1/position: 18446744073709551615 is out of range -2147483648 to 2147483647"},
      {"past INT64_MAX as an entry number",
       [](Json& f) { Entry(f, 0, 1)["number"] = Raw("9223372036854775808"); },
       "/cells/0/entries/1/number: 9223372036854775808 is out of range 0 to 4294967295"},
      {"past every 64-bit number", [](Json& f) { Entry(f, 0, 1)["position"] = Raw("18446744073709551616"); },
       "/cells/0/entries/1/position: 1.8446744073709552e+19 is not a whole number"},
      {"the most negative 64-bit number as a duration",
       [](Json& f) { Entry(f, 0, 1)["duration"] = Raw("-9223372036854775808"); },
       "/cells/0/entries/1/duration: -9223372036854775808 is out of range -32768 to 32767"},
      {"a fraction", [](Json& f) { Entry(f, 0, 1)["position"] = 1024.5; },
       "/cells/0/entries/1/position: 1024.5 is not a whole number"},
      {"an exponent", [](Json& f) { f["measures"][0] = Raw("4e3"); },
       "/measures/0: 4000.0 is not a whole number"},
      {"a leading zero in text, once read as octal", [](Json& f) { Entry(f, 0, 1)["flags"] = "010"; },
       "/cells/0/entries/1/flags: \"010\" is not a number (in text: decimal without leading "
       "zeros, or 0x and hexadecimal digits)"},
      {"a sign in text", [](Json& f) { f["nextEntryNumber"] = "+5"; },
       "/nextEntryNumber: \"+5\" is not a number (in text: decimal without leading zeros, or 0x "
       "and hexadecimal digits)"},
      {"a space in text", [](Json& f) { f["nextEntryNumber"] = " 5"; },
       "/nextEntryNumber: \" 5\" is not a number (in text: decimal without leading zeros, or 0x "
       "and hexadecimal digits)"},
      {"no digits after 0x", [](Json& f) { Entry(f, 0, 1)["flags"] = "0x"; },
       "/cells/0/entries/1/flags: \"0x\" is not a number (in text: decimal without leading "
       "zeros, or 0x and hexadecimal digits)"},
      {"hexadecimal past the field", [](Json& f) { Entry(f, 0, 1)["flags"] = "0x100000000"; },
       "/cells/0/entries/1/flags: 4294967296 is out of range 0 to 4294967295"},
      {"hexadecimal past 64 bits", [](Json& f) { Entry(f, 0, 1)["flags"] = "0x10000000000000000"; },
       "/cells/0/entries/1/flags: 0x10000000000000000 is out of range 0 to 4294967295"},
      {"decimal text past 64 bits", [](Json& f) { f["nextEntryNumber"] = "99999999999999999999"; },
       "/nextEntryNumber: 99999999999999999999 is out of range 0 to 4294967295"},
      {"a named record field past its width", [](Json& f) {
         f["records"].push_back({{"tag", "gbcf"}, {"key", {1, 0, 0, 0}},
                                 {"fields", {{"staffOffset", Raw("18446744073709551615")}}}});
       }, "/records/1/fields/staffOffset: 18446744073709551615 is out of range -32768 to 32767"},
  });

  // What the writer writes, and decimal text without leading zeros, still read.
  const Document document = ReadWith([](Json& f) {
    Entry(f, 0, 1)["flags"] = "0x40000000";
    Entry(f, 0, 1)["position"] = "1024";
    Entry(f, 0, 1)["duration"] = "-0";
    f["measures"][1] = "0";
  });
  ASSERT_NE(document.score.FindLayer(1, 1, 0), nullptr);
  const EXENTRY& entry = (*document.score.FindLayer(1, 1, 0))[1];
  EXPECT_EQ(+entry.flags, kEntryNote);
  EXPECT_EQ(+entry.position, 1024);
  EXPECT_EQ(+entry.duration, 0);
  EXPECT_EQ(document.score.MeasureDuration(2), 0);
}

// A field the reader does not know would be dropped on the next write.
TEST(ScoreReader, AFieldTheFormatDoesNotHaveIsNamedWithItsPath) {
  ExpectRefused({
      {"of the document", [](Json& f) { f["measure"] = {4096}; },
       "/measure: not a field of a score document"},
      {"of a cell", [](Json& f) { f["cells"][0]["entry"] = 1; }, "/cells/0/entry: not a field of a cell"},
      {"tuplet for tuplets", [](Json& f) {
         Entry(f, 0, 1)["tuplet"] = Entry(f, 0, 0)["tuplets"];
       }, "/cells/0/entries/1/tuplet: not a field of an entry"},
      {"of a note", [](Json& f) { Entry(f, 1, 0)["notes"][0]["pitch"] = "C4"; },
       "/cells/1/entries/0/notes/0/pitch: not a field of a note"},
      {"of a tuplet", [](Json& f) { Entry(f, 0, 0)["tuplets"][0]["shape"] = 1; },
       "/cells/0/entries/0/tuplets/0/shape: not a field of a tuplet"},
      {"of the definition", [](Json& f) { f["defaultTuplet"]["colour"] = "red"; },
       "/defaultTuplet/colour: not a field of a tuplet"},
      {"of the selection", [](Json& f) { f["selection"]["startpos"] = 0; },
       "/selection/startpos: not a field of a selection"},
      {"of the window", [](Json& f) { f["window"] = {{"pageView", true}, {"zoomLevel", 100},
                                                     {"currentPage", 1}, {"zoom", 2}}; },
       "/window/zoom: not a field of the window"},
      {"of a part", [](Json& f) {
         f["parts"] = {{{"id", 0}, {"name", "Score"}, {"short", "Sc"}}};
         f["currentPart"] = 0;
       }, "/parts/0/short: not a field of a part"},
      {"of an instrument list", [](Json& f) {
         f["instrumentLists"] = {{{"list", 3}, {"staves", {1}}, {"name", "winds"}}};
       }, "/instrumentLists/0/name: not a field of an instrument list"},
      {"of a record", [](Json& f) { f["records"][0]["size"] = 26; },
       "/records/0/size: not a field of a record"},
      {"of a named record", [](Json& f) {
         f["records"].push_back({{"tag", "gbcf"}, {"key", {1, 0, 0, 0}},
                                 {"fields", {{"staffOffset", 2}, {"shape", 1}}}});
       }, "/records/1/fields/shape: not a field of this record"},
      {"control characters in its name", [](Json& f) { f["cells"][0]["\x1b[2J"] = 1; },
       "/cells/0/?[2J: not a field of a cell"},
      {"bytes beside fields", [](Json& f) {
         f["records"].push_back({{"tag", "gbcf"}, {"key", {1, 0, 0, 0}},
                                 {"fields", {{"staffOffset", 2}}}, {"bytes", "00"}});
       }, "/records/1/bytes: a record gives \"bytes\" or \"fields\", not both"},
      {"the part shown without the parts", [](Json& f) { f["currentPart"] = 1; },
       "/currentPart: given only with \"parts\""},
      {"an instrument list given twice", [](Json& f) {
         f["instrumentLists"] = {{{"list", 3}, {"staves", {1}}}, {{"list", 3}, {"staves", {2}}}};
       }, "/instrumentLists/1/list: list 3 is given twice"},
  });
}

// The library's own reader keeps the last of two fields of one name and drops the first.
// The text of the field once more, before the first one.
std::function<void(std::string&)> Twice(std::string field) {
  return [field](std::string& text) {
    const size_t at = text.find(field);
    ASSERT_NE(at, std::string::npos) << field;
    text.insert(at, field);
  };
}

TEST(ScoreReader, AFieldGivenTwiceIsRefused) {
  ExpectRefused({
      {.fault = "of the document", .error = "/nextEntryNumber: the field is given twice",
       .edit = Twice("\"nextEntryNumber\": 5,")},
      {.fault = "of an entry", .error = "/cells/0/entries/1/number: the field is given twice",
       .edit = Twice("\"number\": 2,")},
      {.fault = "of the definition", .error = "/defaultTuplet/placement: the field is given twice",
       .edit = Twice("\"placement\": 0,")},
      {.fault = "of a tuplet",
       .error = "/cells/0/entries/0/tuplets/0/avoidStaff: the field is given twice",
       .edit = Twice("       \"avoidStaff\": false,")},  // indented as in an entry's tuplets
      // In an object of many fields, as only a hostile file has, the reader keeps a set of names.
      {.fault = "among many", .error = "/x7: the field is given twice",
       .edit = [](std::string& text) {
         std::string many;
         for (int i = 0; i < 40; ++i) many += "\"x" + std::to_string(i) + "\": 0, ";
         text.insert(1, many + "\"x7\": 0, ");
       }},
  });
}

// A layout the host knows has its size: a short Default Tuplet Definition was once taken for
// one, zeros for the rest.
TEST(ScoreReader, ARecordOfAKnownLayoutHasItsSize) {
  ExpectRefused({
      {"a definition of one byte", [](Json& f) {
         f.erase("defaultTuplet");
         f["records"].push_back({{"tag", "pfTP"}, {"key", {0, 0, 0, 0}}, {"bytes", "01"}});
       }, "/records/1/bytes: the Default Tuplet Definition has 30 bytes, not 1"},
      {"a definition of 32 bytes", [](Json& f) {
         f.erase("defaultTuplet");
         f["records"].push_back({{"tag", "pfTP"}, {"key", {0, 0, 0, 0}}, {"bytes", ZeroBytes(kTupletSize + 2)}});
       }, "/records/1/bytes: the Default Tuplet Definition has 30 bytes, not 32"},
      {"a tuplet of 12 bytes", [](Json& f) {
         f["records"].push_back({{"tag", "0x45035450"}, {"key", {9, 0, 0, 0}}, {"bytes", ZeroBytes(12)}});
       }, "/records/1/bytes: a tuplet record has 30 bytes, not 12"},
      {"a clef definition of 17 bytes", [](Json& f) {
         f["records"].push_back({{"tag", "gbcf"}, {"key", {1, 0, 0, 0}}, {"bytes", ZeroBytes(17)}});
       }, "/records/1/bytes: a record of this type has 18 bytes, not 17"},
  });
}

TEST(ScoreReader, EntriesAreNumberedOnceAndTheirTupletsHaveTheFlag) {
  ExpectRefused({
      {"twice in one layer", [](Json& f) { Entry(f, 0, 2)["number"] = 2; },
       "/cells/0/entries/2/number: entry 2 is given twice, first at /cells/0/entries/1"},
      {"twice in two cells", [](Json& f) { Entry(f, 1, 0)["number"] = 1; },
       "/cells/1/entries/0/number: entry 1 is given twice, first at /cells/0/entries/0"},
      {"a tuplet without the flag", [](Json& f) { Entry(f, 0, 0)["flags"] = "0x40000000"; },
       "/cells/0/entries/0/flags: entry 1 has tuplets but not the tuplet flag (0x00080000)"},
      {"a tuplet among the records without the flag", [](Json& f) {
         f["records"].push_back({{"tag", "0x45035450"}, {"key", {3, 0, 0, 0}},
                                 {"bytes", ZeroBytes(kTupletSize)}});
       }, "/cells/0/entries/2/flags: entry 3 has tuplets but not the tuplet flag (0x00080000)"},
      {"the next number in use", [](Json& f) { f["nextEntryNumber"] = 4; },
       "/nextEntryNumber: the host would number a new entry 4, and entry 4 exists"},
  });

  // Entry number 0 is no number: any number of entries may have it.
  ReadWith([](Json& f) {
    Entry(f, 0, 1)["number"] = 0;
    Entry(f, 0, 2)["number"] = 0;
  });
}

// A frame counts its entries and its tuplets in 16-bit words, and an entry's key numbers its
// tuplets 0 to 32767: past that the counts wrapped (65,536 tuplets made `show` print forever).
// The lists are written in their shortest form, as long lists take long to read.
std::string ListOf(size_t count, const std::function<std::string(size_t)>& item) {
  std::string list = "[";
  for (size_t i = 0; i < count; ++i) list += (i == 0 ? "" : ",") + item(i);
  return list + "]";
}

TEST(ScoreReader, AnEntryHasNoMoreTupletsThanItsKeyNumbers) {
  ExpectRefused({
      {"a tuplet past the last incidence", [](Json& f) {
         const std::string tuplet = f["defaultTuplet"].dump();
         Entry(f, 0, 0)["tuplets"] = Raw(ListOf(32769, [&](size_t) { return tuplet; }));
       }, "/cells/0/entries/0/tuplets/32768: an entry's key numbers its tuplets 0 to 32767; this "
          "is one more"},
      {"a tuplet record past the last incidence", [](Json& f) {
         f["records"].push_back({{"tag", "0x45035450"}, {"key", {1, 0, 32768, 0}},
                                 {"bytes", ZeroBytes(kTupletSize)}});
       }, "/records/1/key/2: incidence 32768 is past what an entry's key numbers (0 to 32767)"},
  });
}

// Entry 1 with tuplets 0 to count - 1, given as records; entries 2 and 3 in the same layer.
Change TupletsOfEntry1(size_t count) {
  return [count](Json& f) {
    Entry(f, 0, 0).erase("tuplets");
    const std::string bytes = ZeroBytes(kTupletSize);
    f["records"] = Raw(ListOf(count, [&](size_t i) {
      return R"({"tag":"0x45035450","key":[1,0,)" + std::to_string(i) + R"(,0],"bytes":")" +
             bytes + "\"}";
    }));
  };
}

// The layer of cell 0 as `count` entries numbered from 10.
Change EntriesOfCell0(size_t count) {
  return [count](Json& f) {
    f["cells"][0]["entries"] = Raw(ListOf(count, [](size_t i) {
      return R"({"number":)" + std::to_string(10 + i) +
             R"(,"position":0,"duration":0,"flags":0,"notes":[]})";
    }));
    f["nextEntryNumber"] = 10 + count;
  };
}

// Each parse of a whole layer's worth takes a while: one test per count, to run side by side.
TEST(ScoreReader, ALayerHasNoMoreTupletsThanAFrameCounts) {
  ExpectRefused({"one more than a frame counts", TupletsOfEntry1(32768),
                 "/cells/0/entries: 32768 tuplets in one layer, more than a frame counts (32767)"});
  ReadWith(TupletsOfEntry1(32767));
}

TEST(ScoreReader, ALayerHasNoMoreEntriesThanAFrameCounts) {
  ExpectRefused({"one more than a frame counts", EntriesOfCell0(32768),
                 "/cells/0/entries: 32768 entries in one layer, more than a frame counts (32767)"});
  ReadWith(EntriesOfCell0(32767));
}

// Bytes kept as they are fill exactly the place they come from: spare note slots given past
// the twelfth note once overwrote the entry's position and what follows it.
TEST(ScoreReader, BytesKeptAsTheyAreHaveTheSizeOfTheirPlace) {
  auto twelveNotes = [](Json& f) {
    Json& notes = Entry(f, 0, 1)["notes"];
    while (notes.size() < 12) notes.push_back(notes[0]);
  };
  ExpectRefused({
      {"spare slots after twelve notes", [&](Json& f) {
         twelveNotes(f);
         Entry(f, 0, 1)["spareNotes"] = "ffffffff";
       }, "/cells/0/entries/1/spareNotes: expected 0 bytes"},
      {"spare slots after one note, one slot short", [](Json& f) {
         Entry(f, 0, 1)["spareNotes"] = ZeroBytes(100);
       }, "/cells/0/entries/1/spareNotes: expected 110 bytes"},
      {"an entry's reserved bytes", [](Json& f) { Entry(f, 0, 1)["reserved"] = ZeroBytes(5); },
       "/cells/0/entries/1/reserved: expected 6 bytes"},
      {"a tuplet's reserved bytes", [](Json& f) { f["defaultTuplet"]["reserved"] = ZeroBytes(9); },
       "/defaultTuplet/reserved: expected 8 bytes"},
  });
  const Document read = ReadWith([&](Json& f) {
    twelveNotes(f);
    Entry(f, 0, 1)["spareNotes"] = "";
  });
  EXPECT_EQ(+(*read.score.FindLayer(1, 1, 0))[1].position, 1024);
}

// The writer stops at the last incidence a key numbers, whatever the document holds: its 16-bit
// counter once went on to -32768 (and with every incidence word taken, round and round).
TEST(ScoreReader, TheWriterStopsAtTheLastIncidence) {
  Document document = SmallDocument();
  for (int32_t incidence = 0; incidence <= INT16_MAX + 1; ++incidence) {
    document.records.Put(tags::kTuplet, EntryKey(1, static_cast<int16_t>(incidence)),
                         TupletRecord());
  }
  const std::string text = FormatScore(document);
  auto count = [&](const std::string& what) {
    size_t found = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
    return found;
  };
  EXPECT_EQ(count("\"placement\""), 32768u + 1) << "incidences 0 to 32767 and the definition";
  EXPECT_EQ(count("\"tag\": \"0x45035450\""), 1u) << "incidence -32768 is kept as a record";
}

TEST(ScoreReader, AStoredSelectionLiesInTheDocument) {
  struct Case {
    const char* fault;
    EREGION selection;
    const char* error;
  };
  // {startInstList, startSlot, startMeasure, startPos, endInstList, endSlot, endMeasure, endPos}
  const Case cases[] = {
      {"a measure past the last", {0, 1, 3, 0, 0, 2, 3, kRegionEndOfMeasure},
       "/selection/startMeasure: no measure 3 in 2"},
      {"an end measure past the last", {0, 1, 1, 0, 0, 2, 3, kRegionEndOfMeasure},
       "/selection/endMeasure: measure 3 is not from the start measure to 2"},
      {"measures in reverse", {0, 1, 2, 0, 0, 2, 1, kRegionEndOfMeasure},
       "/selection/endMeasure: measure 1 is not from the start measure to 2"},
      {"a negative measure", {0, 1, -1, 0, 0, 2, 1, kRegionEndOfMeasure},
       "/selection/startMeasure: no measure -1 in 2"},
      {"a slot past the last", {0, 3, 1, 0, 0, 3, 2, kRegionEndOfMeasure},
       "/selection/startSlot: no slot 3 among the list's 2"},
      {"slot 0 with staves to select", {0, 0, 1, 0, 0, 0, 2, kRegionEndOfMeasure},
       "/selection/startSlot: no slot 0 among the list's 2"},
      {"slots in reverse", {0, 2, 1, 0, 0, 1, 2, kRegionEndOfMeasure},
       "/selection/endSlot: slot 1 is not from the start slot to 2"},
      {"a list that does not exist", {5, 1, 1, 0, 5, 1, 1, kRegionEndOfMeasure},
       "/selection/startInstList: no such instrument list"},
      {"two lists", {0, 1, 1, 0, 2, 1, 1, kRegionEndOfMeasure},
       "/selection/endInstList: a selection lies in one instrument list"},
      {"a negative position", {0, 1, 1, -5, 0, 2, 2, kRegionEndOfMeasure},
       "/selection/startPos: positions are not negative"},
      {"an end before the start in one measure", {0, 1, 1, 2048, 0, 2, 1, 1024},
       "/selection/endPos: the selection ends before it starts"},
      {"an end measure with no start measure", {0, 0, 0, 0, 0, 0, 2, 0},
       "/selection/endMeasure: with no start measure there is no end measure"},
      {"slots past the last with no start measure", {0, 1, 0, 0, 0, 3, 0, 0},
       "/selection/endSlot: slot 3 is not from the start slot to 2"},
  };
  for (const Case& c : cases) {
    Document with = SmallDocument();
    with.selection = c.selection;
    const Json selection = Json::parse(FormatScore(with))["selection"];
    ExpectRefused({c.fault, [&](Json& f) { f["selection"] = selection; }, c.error});
  }
}

// No selection (measure 0, as the import leaves it and as `run` takes for the whole document),
// the whole document of documents with and without measures or staves, and a part of one.
TEST(ScoreReader, TheSelectionsTheHostMakesRead) {
  auto emptied = [](bool staves, bool measures) {
    Document document;
    if (staves) document.score.InstrumentList(kGlobalInstrumentList) = {1, 2};
    if (measures) document.score.AddMeasure(4096);
    document.score.InstrumentList(kGlobalInstrumentList);
    return document;
  };
  std::vector<Document> documents;
  for (bool staves : {false, true}) {
    for (bool measures : {false, true}) {
      documents.push_back(emptied(staves, measures));
      documents.back().selection = documents.back().WholeDocument();
      documents.push_back(emptied(staves, measures));  // no selection: all zero
    }
  }
  documents.push_back(SmallDocument());
  documents.back().selection = {0, 2, 2, 1024, 0, 2, 2, 1024};  // one position of one cell
  for (const Document& document : documents) {
    const std::string text = FormatScore(document);
    SCOPED_TRACE(text.substr(text.find("\"selection\"")));
    Document read;
    std::string error;
    ASSERT_TRUE(ParseScore(text, "score.json", read, error)) << error;
    EXPECT_EQ(std::memcmp(&read.selection, &document.selection, sizeof(EREGION)), 0);
    EXPECT_EQ(FormatScore(read), text);
  }
}

// A four-character code that starts like "0x" is written as a number, or it would read back as
// the number it looks like.
TEST(ScoreReader, ATagThatLooksLikeANumberReadsBackAsItself) {
  Document document = SmallDocument();
  document.records.Put(tags::FourCharTag("0x12"), ItemKey(1), RecordBytes{1, 2});
  const std::string text = FormatScore(document);
  Document read;
  std::string error;
  ASSERT_TRUE(ParseScore(text, "score.json", read, error)) << error;
  EXPECT_TRUE(read.records == document.records);
  EXPECT_EQ(FormatScore(read), text);
}

// One staff flag per number, not a search of the staves read so far: 32,767 staves read in
// linear time, and the one given twice is still found.
TEST(ScoreReader, EveryStaffIsGivenOnce) {
  Json file = SmallScore();
  std::vector<int16_t> staves;
  for (int16_t staff = 1; staff < INT16_MAX; ++staff) staves.push_back(staff);
  staves.push_back(INT16_MAX);
  file["staves"] = staves;
  Document document;
  std::string error;
  ASSERT_TRUE(ParseScore(TextOf(file), "score.json", document, error)) << error;
  EXPECT_EQ(document.score.GlobalStaves().size(), 32767u);
  staves.back() = 2;
  file["staves"] = staves;
  EXPECT_EQ(ReadError(TextOf(file)), "score.json: /staves/32766: staff 2 is given twice");
}

}  // namespace
