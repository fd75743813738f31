// The MusicXML import keeps what the file says and says what it cannot keep: tuplets implied by
// <time-modification> alone, nested tuplets with their own ratios, the real length of short
// measures, the printed measure numbers and part names; a warning with its place for what the
// document cannot hold, --strict, and an error naming the element for numbers out of range.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/documentfile.h"
#include "host/musicxml/scorelabels.h"
#include "host/notation/tupletdisplay.h"
#include "tests/host/musicxml/musicxmlscores.h"
#include "tests/support/files.h"
#include "tests/support/hostprogram.h"
#include "tests/support/scratchdirectory.h"

namespace {

using namespace finalehost;
namespace fs = std::filesystem;
using namespace musicxmlscores;

// Every test writes its files into a folder of its own.
class MusicXmlFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::FreshTestDirectory("mxl-import");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) const {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  DocumentFile Read(const std::string& path, bool strict = false) const {
    DocumentFile file;
    std::string error;
    EXPECT_TRUE(ReadDocumentFile(path, file, error, {strict})) << error;
    return file;
  }

  fs::path folder_;
};

EDTTuplet2005 TupletAt(const Document& document, uint32_t entry, int16_t incidence = 0) {
  EDTTuplet2005 tuplet{};
  const RecordBytes* bytes = document.records.Find(tags::kTuplet, EntryKey(entry, incidence));
  EXPECT_NE(bytes, nullptr) << "no tuplet " << incidence << " on entry " << entry;
  if (bytes != nullptr) std::memcpy(&tuplet, bytes->data(), sizeof tuplet);
  return tuplet;
}

TEST_F(MusicXmlFiles, TimeModificationAloneMakesTupletsThatShowNothing) {
  const DocumentFile file = Read(Write("implied.musicxml", ImpliedTuplets()));
  const Document& document = file.document;
  EXPECT_TRUE(file.warnings.empty()) << file.warnings.front();
  EXPECT_EQ(document.records.CountOfTag(tags::kTuplet), 7u);
  const struct {
    uint32_t entry;
    TupletRatio shown;
    TupletRatio played;
    uint16_t styleFlags;
  } expected[] = {
      {1, {3, 2}, {3, 2}, 0},  {4, {5, 4}, {5, 4}, 0},   {9, {3, 2}, {3, 2}, 0},
      {12, {3, 2}, {3, 2}, 0}, {15, {3, 2}, {3, 2}, 0},  // split by their span
      {19, {3, 2}, {3, 2}, 0x2001},                      // the <tuplet>: number and bracket
      {20, {5, 4}, {5, 4}, 0},                           // its own ratio inside the triplet
  };
  for (const auto& tuplet : expected) {
    SCOPED_TRACE("entry " + std::to_string(tuplet.entry));
    const EDTTuplet2005 record = TupletAt(document, tuplet.entry);
    EXPECT_EQ(StoredTupletRatio(record), tuplet.shown);
    EXPECT_EQ(PlayedTupletRatio(record), tuplet.played);
    EXPECT_EQ(+record.styleFlags, tuplet.styleFlags);
  }
  // Entry 20 starts its tuplet: no other entry of the quintuplet does.
  for (uint32_t entry : {2u, 3u, 5u, 10u, 13u, 16u, 21u, 24u, 25u}) {
    EXPECT_EQ(document.records.Find(tags::kTuplet, EntryKey(entry)), nullptr) << "entry " << entry;
  }
  const auto& layer = *document.score.FindLayer(1, 1, 0);
  EXPECT_EQ(layer[0].flags & kEntryTuplet, kEntryTuplet);
  EXPECT_EQ(layer[1].flags & kEntryTuplet, 0u);

  // A quarter and an eighth in the time of two eighths (<normal-type> eighth), then a
  // triplet of eighths: the first tuplet counts in eighths, not in its first note's quarters.
  const std::string eighths = "<normal-type>eighth</normal-type></time-modification>";
  std::string mixed = Modified(10, "quarter", 3, 2) + Modified(5, "eighth", 3, 2);
  for (size_t at = mixed.find("</time-modification>"); at != std::string::npos;
       at = mixed.find("</time-modification>", at + eighths.size())) {
    mixed.replace(at, std::strlen("</time-modification>"), eighths);
  }
  const DocumentFile counted = Read(Write("normal-type.xml", OnePart(
      Opening(15, 2, 4) + mixed + Times(3, Modified(5, "eighth", 3, 2)) + "</measure>")));
  EXPECT_EQ(counted.document.records.CountOfTag(tags::kTuplet), 2u);
  EXPECT_NE(counted.document.records.Find(tags::kTuplet, EntryKey(3)), nullptr);
}

TEST(MusicXmlNested, NestedTupletsKeepTheirOwnRatioBesideTheOneTheyShow) {
  if (!fs::is_directory(MUSICXML_DIR)) GTEST_SKIP() << "no " << MUSICXML_DIR;
  DocumentFile file;
  std::string error;
  ASSERT_TRUE(ReadDocumentFile(std::string(MUSICXML_DIR) + "/23d-Tuplets-Nested.xml", file, error)) << error;
  // Measure 1: a 3:2 triplet around a quintuplet of sixteenths that shows 5:4; its notes'
  // <time-modification> says 15:4, but their durations play 15:8, which is 5:4 within the
  // triplet. Measure 2 starts both on one note; measure 3 nests a triplet in a triplet.
  const struct {
    uint32_t entry;
    int16_t incidence;
    TupletRatio shown;
    TupletRatio played;
  } expected[] = {{1, 0, {3, 2}, {3, 2}},  {3, 0, {5, 4}, {5, 4}},  {10, 0, {3, 2}, {3, 2}},
                  {10, 1, {5, 4}, {5, 4}}, {17, 0, {5, 4}, {5, 4}}, {22, 0, {3, 2}, {3, 2}},
                  {24, 0, {3, 2}, {3, 2}}};
  for (const auto& tuplet : expected) {
    SCOPED_TRACE("entry " + std::to_string(tuplet.entry) + " incidence " + std::to_string(tuplet.incidence));
    const EDTTuplet2005 record = TupletAt(file.document, tuplet.entry, tuplet.incidence);
    EXPECT_EQ(StoredTupletRatio(record), tuplet.shown);
    EXPECT_EQ(PlayedTupletRatio(record), tuplet.played);
  }
  EXPECT_EQ(file.document.records.CountOfTag(tags::kTuplet), std::size(expected));
  // The sixteenths are written as sixteenths; each says what its <time-modification> did not
  // keep. The last note of measure 2 stops the outer tuplet before the inner one, which ends
  // there too (no stop of nothing).
  const auto& first = *file.document.score.FindLayer(1, 1, 0);
  EXPECT_EQ(first[2].duration, 256);
  EXPECT_EQ(first[0].duration, 512);
  EXPECT_EQ(file.warnings.size(), 15u);
  for (const std::string& warning : file.warnings) {
    EXPECT_NE(warning.find(": <time-modification>: plays 15:4, but its <duration> makes its <type> play "
                           "15:8: kept as the duration plays"),
              std::string::npos)
        << warning;
  }
}

TEST_F(MusicXmlFiles, ShortMeasuresGetTheirRealLengthAndKeepTheirPrintedNumbers) {
  const std::string quarter = Note(1, "<type>quarter</type>");
  const std::string text = OnePart(
      "<measure number=\"0\" implicit=\"yes\"><attributes><divisions>1</divisions><time><beats>3"
      "</beats><beat-type>4</beat-type></time></attributes>" + quarter + "</measure>\n"
      "<measure number=\"1\">" + Times(3, quarter) + "</measure>\n"
      "<measure number=\"2\">" + Times(3, quarter) + "</measure>\n"
      "<measure number=\"2a\">" + quarter + "<forward><duration>2</duration></forward></measure>\n"
      "<measure number=\"X1\" implicit=\"yes\">" + Times(3, quarter) + Times(2, quarter) + "</measure>\n"
      "<measure number=\"3\">" + Times(2, quarter) + "</measure>\n"
      "<measure number=\"4\"></measure>");
  const DocumentFile file = Read(Write("pickup.xml", text));
  EXPECT_EQ(file.document.score.MeasureDurations(),
            (std::vector<int32_t>{1024, 3072, 3072, 3072, 5120, 2048, 3072}));
  EXPECT_EQ(PrintedMeasureNumbers(file.document),
            (std::vector<std::string>{"0", "1", "2", "2a", "X1", "3", "4"}));
  EXPECT_EQ(MeasuresPrintedAs(file.document, "2a"), std::vector<int16_t>{4});
  EXPECT_EQ(MeasuresPrintedAs(file.document, "3"), std::vector<int16_t>{6});
  EXPECT_TRUE(MeasuresPrintedAs(file.document, "5").empty());
}

// The regions print what they were given; a number no region can print is named.
TEST(PrintedMeasureNumbers, EveryNumberARegionCanPrintReadsBackAsGiven) {
  const std::string tooLong(kMeasureNumberAffixLength + 2, 'x');
  const std::vector<std::string> given = {"0",  "1", "2",  "3", "12a", "X1", "X2", "A", "01",
                                          "-1", "",  tooLong, "7", "8", "32767", "99999"};
  Document document;
  for (size_t i = 0; i < given.size(); ++i) document.score.AddMeasure(4096);
  const std::vector<int16_t> unprintable = StorePrintedMeasureNumbers(document, given);
  EXPECT_EQ(unprintable, (std::vector<int16_t>{11, 12}));
  std::vector<std::string> expected = given;
  expected[10] = "11";
  expected[11] = "12";
  EXPECT_EQ(PrintedMeasureNumbers(document), expected);
  // "0" to "3" share one region, as do "X1" and "X2", and "7" and "8".
  EXPECT_EQ(document.records.CountOfTag(tags::kMeasureNumberRegion), 9u);
  // Stored again, the old regions go: numbers 10 to 25 are one region.
  std::vector<std::string> counted;
  for (size_t i = 0; i < given.size(); ++i) counted.push_back(std::to_string(10 + i));
  EXPECT_TRUE(StorePrintedMeasureNumbers(document, counted).empty());
  EXPECT_EQ(document.records.CountOfTag(tags::kMeasureNumberRegion), 1u);
  EXPECT_EQ(PrintedMeasureNumbers(document), counted);
  EXPECT_EQ(MeasuresPrintedAs(document, "12"), std::vector<int16_t>{3});
}

// Which layer each voice lands in: by its number where the staff's voices allow it, else in
// order, numbered voices first. Each case is one two-staff part: "staff:voice" notes in file
// order, and the layer (1 to 4) expected for each of them.
TEST_F(MusicXmlFiles, VoicesKeepTheirNumbersAsLayersWhereTheyCan) {
  const struct {
    const char* name;
    std::vector<std::pair<int, std::string>> notes;  // staff, voice
    std::vector<int> layers;
  } cases[] = {
      {"voice 2 alone", {{1, "2"}}, {2}},
      {"voices 2 then 1", {{1, "2"}, {1, "1"}}, {2, 1}},
      {"the second staff's 5 to 8", {{1, "1"}, {2, "6"}, {2, "5"}, {2, "8"}}, {1, 2, 1, 4}},
      {"1 and 5 would meet: in order", {{1, "5"}, {1, "1"}}, {2, 1}},
      {"names: as seen, after numbers", {{1, "b"}, {1, "a"}, {1, "3"}}, {2, 3, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string notes;
    for (const auto& [staff, voice] : c.notes) {
      notes += Note(1, "<voice>" + voice + "</voice><staff>" + std::to_string(staff) + "</staff>") +
               "<backup><duration>1</duration></backup>";
    }
    const std::string text =
        "<score-partwise><part-list><score-part id=\"P1\"/></part-list><part id=\"P1\">"
        "<measure number=\"1\"><attributes><divisions>1</divisions><staves>2</staves><time>"
        "<beats>1</beats><beat-type>4</beat-type></time></attributes>" +
        notes + "</measure></part></score-partwise>";
    const DocumentFile file = Read(Write("voices.musicxml", text));
    const Score& score = file.document.score;
    for (size_t i = 0; i < c.notes.size(); ++i) {
      const auto staff = static_cast<int16_t>(c.notes[i].first);
      // The n-th note of a staff is the n-th entry its layers hold, counted in file order.
      int before = 0;
      for (size_t j = 0; j < i; ++j) before += c.notes[j].first == staff && c.layers[j] == c.layers[i];
      const std::vector<EXENTRY>* layer = score.FindLayer(staff, 1, c.layers[i] - 1);
      EXPECT_TRUE(layer != nullptr && static_cast<int>(layer->size()) > before)
          << "note " << i << " is not in layer " << c.layers[i];
    }
    size_t entries = 0;
    for (int16_t staff : {1, 2}) {
      for (int layer = 0; layer < kHostLayers; ++layer) {
        if (const auto* held = score.FindLayer(staff, 1, layer)) entries += held->size();
      }
    }
    EXPECT_EQ(entries, c.notes.size());
  }
}

// The measure records hold the first part's keys; a part in another key is named under them,
// its pitches as they were: an F natural of a part in C, in a G major measure, is the step
// below the tonic lowered once.
TEST_F(MusicXmlFiles, KeysGoIntoTheMeasureRecordsAndOtherPartsAreNamedUnderThem) {
  const auto part = [](const char* id, int fifths, const char* step) {
    return std::string("<part id=\"") + id + "\"><measure number=\"1\"><attributes><divisions>1"
           "</divisions><key><fifths>" + std::to_string(fifths) + "</fifths></key></attributes>"
           "<note><pitch><step>" + step + "</step><octave>4</octave></pitch><duration>4</duration>"
           "</note></measure><measure number=\"2\"><note><rest/><duration>4</duration></note>"
           "</measure></part>\n";
  };
  const std::string text =
      "<score-partwise><part-list><score-part id=\"P1\"/><score-part id=\"P2\"/></part-list>\n" +
      part("P1", 1, "G") + part("P2", 0, "F") + "</score-partwise>";
  const DocumentFile file = Read(Write("keys.xml", text));
  ASSERT_EQ(file.warnings.size(), 1u);
  EXPECT_NE(file.warnings[0].find("this part's key differs from the key of measure 1"), std::string::npos)
      << file.warnings[0];
  for (const uint16_t measure : {1, 2}) {
    const RecordBytes* record = file.document.records.Find(tags::kMeasure, ItemKey(measure));
    ASSERT_NE(record, nullptr) << measure;
    ASSERT_EQ(record->size(), kMeasureRecordSize);
    EXPECT_EQ((*record)[kMeasureKeyOffset], 1) << "one sharp, major";
    EXPECT_EQ((*record)[kMeasureKeyOffset + 1], 0);
  }
  const EXNOTE g = file.document.score.FindLayer(1, 1, 0)->at(0).notes[0];
  EXPECT_EQ(g.displacement, 0);
  EXPECT_EQ(g.raiseLower, 0);
  const EXNOTE f = file.document.score.FindLayer(2, 1, 0)->at(0).notes[0];
  EXPECT_EQ(f.displacement, -1);
  EXPECT_EQ(f.raiseLower, -1);
}

TEST_F(MusicXmlFiles, PartNamesBecomeTheFullNamesOfTheirStaves) {
  const std::string measure = Opening(1, 1, 4) + Note(1) + "</measure>";
  const std::string text =
      "<score-partwise><part-list><score-part id=\"P1\"><part-name>Flute</part-name></score-part>"
      "<score-part id=\"P2\"><part-name print-object=\"no\"> Piano </part-name></score-part>"
      "<score-part id=\"P3\"/></part-list>"
      "<part id=\"P1\">" + measure + "</part>"
      "<part id=\"P2\"><measure number=\"1\"><attributes><staves>2</staves></attributes>" +
      Note(1) + "</measure></part><part id=\"P3\">" + measure + "</part></score-partwise>";
  const DocumentFile file = Read(Write("parts.xml", text));
  const std::vector<std::string> names = {StaffName(file.document, 1), StaffName(file.document, 2),
                                          StaffName(file.document, 3), StaffName(file.document, 4)};
  EXPECT_EQ(names, (std::vector<std::string>{"Flute", "Piano", "Piano", ""}));
}

// What the import cannot keep, each with the file, the line and the element: line 3 holds it.
struct Unkept {
  const char* what;
  std::string body;
  const char* said;
};

std::vector<Unkept> UnkeptCases() {
  const std::string start = Opening(1, 4, 4) + "\n";
  std::string voices;
  for (int voice = 1; voice <= 4; ++voice) {
    voices += Note(1, "<voice>" + std::to_string(voice) + "</voice>") + "<backup><duration>1</duration></backup>";
  }
  return {
      {"a grace note", start + "<note><grace/><pitch><step>D</step><octave>4</octave></pitch></note>" + Note(4) + "</measure>",
       "<note>: a grace note: the document holds no entry for it"},
      {"a cue note", start + "<note><cue/><pitch><step>D</step><octave>4</octave></pitch><duration>4</duration></note></measure>",
       "<note>: a cue note: the document holds no entry for it"},
      {"a fifth voice", Opening(1, 4, 4) + voices + "\n" + Note(1, "<voice>5</voice>") + "</measure>",
       "<note>: voice 5 is the staff's voice number 5: a staff has 4 layers, so it shares layer 4 with voice 4"},
      {"a thirteenth chord note", Opening(1, 4, 4) + Note(4) + Times(11, Note(4, "<chord/>")) + "\n" +
       "<note><chord/><pitch><step>D</step><octave>4</octave></pitch><duration>4</duration></note></measure>",
       "<note>: a chord holds at most 12 notes"},
      {"no such show-number", start + Modified(1, "quarter", 3, 2, "<notations><tuplet type=\"start\" show-number=\"sometimes\"/><tuplet type=\"stop\"/></notations>") +
       "</measure>",
       "<tuplet>: show-number=\"sometimes\" is no MusicXML value"},
      {"a microtone", start + "<note><pitch><step>C</step><alter>0.5</alter><octave>4</octave></pitch><duration>4</duration></note></measure>",
       "<alter>: a microtone: kept as 1 semitones"},
      {"a stop of no tuplet", start + Note(4, "<notations><tuplet type=\"stop\" number=\"2\"/></notations>") + "</measure>",
       "<tuplet>: stops no tuplet: none of number 2 is open in voice 1"},
      {"a mode the measures cannot hold", "<measure number=\"1\"><attributes><divisions>1</divisions>\n"
       "<key><fifths>1</fifths><mode>dorian</mode></key></attributes>" + Note(4) + "</measure>",
       "<key>: the mode dorian is kept as the major key of the same signature"},
      {"a key of its own", "<measure number=\"1\"><attributes><divisions>1</divisions>\n"
       "<key><key-step>B</key-step><key-alter>-1</key-alter></key></attributes>" + Note(4) + "</measure>",
       "<key>: a key of its own is kept as C major; its notes keep their pitches"},
      {"a ratio of no notes", start + Note(4, "<time-modification><actual-notes>0</actual-notes><normal-notes>2</normal-notes></time-modification>") +
       "</measure>",
       "<time-modification>: a ratio of no notes plays nothing"},
  };
}

TEST_F(MusicXmlFiles, WhatCannotBeKeptIsAWarningWithItsPlaceAndStrictRefusesIt) {
  for (const Unkept& unkept : UnkeptCases()) {
    SCOPED_TRACE(unkept.what);
    const std::string path = Write("unkept.xml", OnePart(unkept.body));
    const DocumentFile file = Read(path);
    const std::string said = path + ": line 3: " + unkept.said;
    ASSERT_EQ(file.warnings.size(), 1u) << (file.warnings.empty() ? "" : file.warnings.front());
    EXPECT_EQ(file.warnings[0].rfind(said, 0), 0u) << file.warnings[0];

    DocumentFile strict;
    strict.document.score.AddMeasure(1234);
    std::string error;
    EXPECT_FALSE(ReadDocumentFile(path, strict, error, {true}));
    EXPECT_EQ(error, file.warnings[0] + " (--strict: a warning is an error)");
    EXPECT_EQ(strict.document.score.MeasureDurations(), std::vector<int32_t>{1234}) << "left as it was";
  }
}

int RunHost(const std::string& arguments, std::string& output) {
  const testsupport::ShellOutcome ran = testsupport::RunHost(arguments);
  output += ran.output;
  return ran.exitCode;
}

// Numbers that are no numbers or lie outside what their field holds: line 3 holds them.
TEST_F(MusicXmlFiles, NumbersOutOfRangeAreErrorsNamingTheElement) {
  const std::string start = Opening(1, 4, 4) + "\n";
  const struct {
    const char* what;
    std::string body;
    const char* said;
  } cases[] = {
      {"a duration of 1e308", start + "<note><rest/><duration>1e308</duration></note></measure>",
       "<duration>: longer than an entry holds (32767 units, a quarter being 1024)"},
      {"a duration past an entry", start + "<note><rest/><duration>33</duration></note></measure>",
       "<duration>: longer than an entry holds"},
      {"an alter of 70000", start + "<note><pitch><step>C</step><alter>70000</alter><octave>4</octave></pitch><duration>1</duration></note></measure>",
       "<alter>: an alteration holds at most 16383 semitones"},
      {"a key-alter of -1e9", "<measure number=\"1\"><attributes><key><key-step>C</key-step>\n<key-alter>-1e9</key-alter></key></attributes></measure>",
       "<key-alter>: an alteration holds at most 16383 semitones"},
      {"a beat count of nan", "<measure number=\"1\"><attributes><divisions>1</divisions><time>\n<beats>nan</beats><beat-type>4</beat-type></time></attributes></measure>",
       "<beats>: expected beats such as 3 or 3+2"},
      {"a beat type of inf", "<measure number=\"1\"><attributes><divisions>1</divisions><time><beats>3</beats>\n<beat-type>inf</beat-type></time></attributes></measure>",
       "<beat-type>: expected a number, found \"inf\""},
      {"70000 actual notes", start + "<note><rest/><duration>1</duration><time-modification><actual-notes>70000</actual-notes><normal-notes>2</normal-notes></time-modification></note></measure>",
       "<actual-notes>: expected a whole number from 0 to 65535"},
      {"a tuplet number of 1e9", start + "<note><rest/><duration>1</duration><notations><tuplet type=\"start\"><tuplet-actual><tuplet-number>1e9</tuplet-number></tuplet-actual></tuplet></notations></note></measure>",
       "<tuplet-number>: expected a whole number from 0 to 65535"},
      {"a forward past a measure", start + Times(2, "<forward><duration>2000000</duration></forward>") + "</measure>",
       "<forward>: the music reaches past what a measure holds"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.what);
    const std::string path = Write("bad.xml", OnePart(bad.body));
    DocumentFile file;
    std::string error;
    EXPECT_FALSE(ReadDocumentFile(path, file, error));
    EXPECT_EQ(error.rfind(path + ": line 3: " + bad.said, 0), 0u) << error;
    // The command line says it once and writes nothing.
    std::string said;
    EXPECT_EQ(RunHost("import " + path + " </dev/null", said), 2);
    EXPECT_EQ(said, "error: " + error + "\n");
    EXPECT_FALSE(fs::exists(folder_ / "bad.json"));
  }
}

// A number reads as the C library's strtod reads the whole of its text, white space around it
// aside: a sign, a hexadecimal number, a point at either end; a number strtod finds out of
// range (a subnormal one too) is no number. Line 3 holds each, a rest's <duration> at 1
// division a quarter.
TEST_F(MusicXmlFiles, NumbersReadAsTheWholeOfTheirTextSays) {
  const struct {
    const char* text;
    int16_t units;       // the rest's duration, where the text is a number
    const char* refused;  // else the error
  } cases[] = {
      {"2", 2048, nullptr},
      {" \n 2\t", 2048, nullptr},
      {"+2", 2048, nullptr},
      {"0x2", 2048, nullptr},
      {"2.", 2048, nullptr},
      {".5", 512, nullptr},
      {"25e-1", 2560, nullptr},
      {"-0", 0, nullptr},
      {"0e999", 0, nullptr},
      {"1e-310", 0, "expected a number, found \"1e-310\""},
      {"1e-400", 0, "expected a number, found \"1e-400\""},
      {"1e400", 0, "expected a number, found \"1e400\""},
      {"nan", 0, "expected a number, found \"nan\""},
      {"2 3", 0, "expected a number, found \"2 3\""},
      {"2q", 0, "expected a number, found \"2q\""},
      {"", 0, "expected a number, found \"\""},
  };
  for (const auto& number : cases) {
    SCOPED_TRACE(std::string("<duration>") + number.text);
    const std::string path = Write("number.xml", OnePart(Opening(1, 4, 4) + "\n<note><rest/><duration>" +
                                                        number.text + "</duration></note></measure>"));
    DocumentFile file;
    std::string error;
    const bool read = ReadDocumentFile(path, file, error);
    if (number.refused != nullptr) {
      EXPECT_FALSE(read);
      EXPECT_EQ(error, path + ": line 3: <duration>: " + number.refused);
      continue;
    }
    ASSERT_TRUE(read) << error;
    const auto& entries = file.document.score.Layer(1, 1, 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(+entries[0].duration, number.units);
  }
}

TEST_F(MusicXmlFiles, TheImportCommandPrintsTheWarningsAndRefusesUnderStrict) {
  const Unkept grace = UnkeptCases().front();
  const std::string input = Write("grace.musicxml", OnePart(grace.body));
  const fs::path output = folder_ / "grace.json";
  std::string said;
  EXPECT_EQ(RunHost("import --strict " + input + " </dev/null", said), 2) << said;
  EXPECT_NE(said.find("error: " + input + ": line 3: " + grace.said), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(output));

  said.clear();
  EXPECT_EQ(RunHost("import " + input + " </dev/null", said), 0) << said;
  EXPECT_NE(said.find("warning: " + input + ": line 3: " + grace.said), std::string::npos) << said;
  EXPECT_NE(said.find("1 warnings"), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(output));

  // Standard input to standard output: the document alone on standard output.
  const fs::path piped = folder_ / "piped.json";
  said.clear();
  EXPECT_EQ(RunHost("import - < " + input + " > " + piped.string(), said), 0) << said;
  EXPECT_EQ(testsupport::ReadText(piped), testsupport::ReadText(output));
  EXPECT_NE(said.find("standard input: line 3: " + std::string(grace.said)), std::string::npos) << said;
}

}  // namespace
