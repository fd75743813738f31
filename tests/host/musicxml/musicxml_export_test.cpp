// MusicXML export: what it writes for the example score and for small documents, element by
// element, and what it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "boundary/tags.h"
#include "host/musicxml/exporter.h"
#include "host/musicxml/importer.h"
#include "host/musicxml/scorelabels.h"
#include "tests/host/musicxml/exportfixture.h"

namespace {

using namespace finalehost;
using namespace finalehost::exporttest;

const std::string kExampleScore = std::string(EXAMPLES_DIR) + "/triplet-etude.json";

TEST_F(ExportTest, TheExampleScore) {
  finalehost::Document etude;
  ASSERT_NO_FATAL_FAILURE(UseScoreFile(kExampleScore, etude));
  const pugi::xml_node score = Exported();
  EXPECT_EQ(text_.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 "
                        "Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n",
                        0),
            0u)
      << text_.substr(0, 300);
  EXPECT_STREQ(score.attribute("version").value(), "4.0");
  pugi::xml_node partList = score.child("part-list");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P1").child_value("part-name"),
               "Staff 1");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P2").child_value("part-name"),
               "Staff 2");
  for (int part = 1; part <= 2; ++part) {
    EXPECT_TRUE(Measure(score, part, 4)) << part;
    EXPECT_FALSE(Measure(score, part, 5)) << part;
  }

  const pugi::xml_node first = Measure(score, 1, 1);
  pugi::xml_node attributes = first.child("attributes");
  EXPECT_EQ(attributes.child("divisions").text().as_int(), 1024);  // 341 has no coarser unit
  EXPECT_STREQ(attributes.child("time").child_value("beats"), "4");
  EXPECT_STREQ(attributes.child("time").child_value("beat-type"), "4");
  EXPECT_FALSE(Measure(score, 1, 2).child("attributes")) << "nothing changes in measure 2";

  // Two triplets of eighths, written 512, sounding from the positions.
  const auto notes = Notes(first);
  ExpectWritten(notes, {.names = {"C4", "D4", "E4", "F4", "E4", "D4", "C4", "B3"},
                        .durations = {341, 341, 342, 341, 341, 342, 1024, 1024},
                        .types = {"eighth", "eighth", "eighth", "eighth", "eighth", "eighth",
                                  "quarter", "quarter"},
                        .modifications = {"3:2", "3:2", "3:2", "3:2", "3:2", "3:2", "", ""},
                        .marks = {"<1", "", ">1", "<1", "", ">1", "", ""}});
  // Placement 1 (stem side) has no MusicXML placement; number style 1 and shape 1.
  const pugi::xml_node start = notes[0].child("notations").child("tuplet");
  EXPECT_FALSE(start.attribute("placement"));
  EXPECT_STREQ(start.attribute("show-number").value(), "actual");
  EXPECT_STREQ(start.attribute("bracket").value(), "yes");
  EXPECT_FALSE(start.child("tuplet-actual")) << "the record holds no ratio";
  // Number style 2: the ratio.
  EXPECT_STREQ(Notes(Measure(score, 1, 2))[0]
                   .child("notations")
                   .child("tuplet")
                   .attribute("show-number")
                   .value(),
               "both");
  EXPECT_EQ(Names(Notes(Measure(score, 1, 2)))[1], "F#4");

  // A rest between a quarter and a triplet.
  const auto third = Notes(Measure(score, 1, 3));
  EXPECT_EQ(Names(third), (Strings{"E4", "rest", "G4", "A4", "B4", "C5"}));
  EXPECT_EQ(Types(third)[1], "quarter");
  EXPECT_EQ(TupletMarks(third), (Strings{"", "", "<1", "", ">1", ""}));

  // Chords of two notes; a quarter triplet of chords, its notations on the first note only.
  const auto chords = Notes(Measure(score, 2, 1));
  EXPECT_EQ(Names(chords), (Strings{"C3", "+G3", "C3", "+G3", "C3", "+G3", "C3", "+G3"}));
  const auto triplet = Notes(Measure(score, 2, 2));
  ExpectWritten(triplet, {.names = {"C3", "+E3", "C3", "+E3", "C3", "+E3", "B2", "+F3"},
                          .durations = {683, 683, 683, 683, 682, 682, 2048, 2048},
                          .types = {"quarter", "quarter", "quarter", "quarter", "quarter",
                                    "quarter", "half", "half"},
                          .modifications = {"3:2", "3:2", "3:2", "3:2", "3:2", "3:2", "", ""},
                          .marks = {"<1", "", "", "", ">1", "", "", ""}});
  EXPECT_FALSE(Measure(score, 2, 1).child("backup")) << "one layer only";
}

// The same triplets stored as they sound, as the MusicXML import stores them.
TEST_F(ExportTest, DurationsStoredAsTheySoundAreWrittenAsTheyAre) {
  Score({1}, {4096});
  const size_t first = Add(1, 1, 0, 0, 341, {{0}});
  Add(1, 1, 0, 341, 341, {{1}});
  Add(1, 1, 0, 683, 341, {{2}});
  Add(1, 1, 0, 1024, 3072, {{3}});
  Tuplet(1, 1, 0, first, {3, 2});
  const auto notes = Notes(Measure(Exported(), 1, 1));
  ExpectWritten(notes, {.durations = {341, 341, 341, 3072},
                        .types = {"eighth", "eighth", "eighth", "half."},
                        .modifications = {"3:2", "3:2", "3:2", ""},
                        .marks = {"<1", "", ">1", ""}});
  // The rounding of the positions is kept exactly: 341 + 341 is 682, the third is at 683.
  const pugi::xml_node forward = notes[1].next_sibling();
  EXPECT_STREQ(forward.name(), "forward");
  EXPECT_EQ(forward.child("duration").text().as_int(), 1);
  EXPECT_EQ(forward.child("voice").text().as_int(), 1);
}

TEST_F(SmallScoreTest, ElementByElement) {
  const pugi::xml_node score = Exported();
  pugi::xml_node partList = score.child("part-list");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P1").child_value("part-name"),
               "Flute");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P2").child_value("part-name"),
               "Staff 1");

  const pugi::xml_node first = Measure(score, 1, 1);
  EXPECT_STREQ(first.child("attributes").child("key").child_value("fifths"), "1");
  EXPECT_STREQ(first.child("attributes").child("key").child_value("mode"), "major");
  EXPECT_STREQ(first.child("attributes").child("time").child_value("beats"), "3");
  EXPECT_STREQ(first.child("attributes").child("time").child_value("beat-type"), "4");
  const int divisions = first.child("attributes").child("divisions").text().as_int();
  EXPECT_EQ(divisions, 1024);

  const auto voice1 = Notes(first, 1);
  ExpectWritten(voice1,
                {.names = {"G4", "Bb4", "+D5", "F#4"}, .durations = {1024, 1024, 1024, 1024}});
  EXPECT_EQ(Ties(voice1[3]), "tie-start tied-start ");
  EXPECT_EQ(Ties(voice1[0]), "");

  // Voice 2 after a backup over the whole of voice 1; the null entry is not written.
  const pugi::xml_node backup = voice1.back().next_sibling();
  EXPECT_STREQ(backup.name(), "backup");
  EXPECT_EQ(backup.child("duration").text().as_int(), 3072);
  const auto voice2 = Notes(first, 2);
  ExpectWritten(voice2, {.names = {"G3", "A3", "B3", "C4", "D4", "rest"},
                         .durations = {205, 205, 204, 205, 205, 2048},
                         .types = {"16th", "16th", "16th", "16th", "16th", "half"},
                         .modifications = {"5:4", "5:4", "5:4", "5:4", "5:4", ""},
                         .marks = {"<1", "", "", "", ">1", ""}});
  const pugi::xml_node quintuplet = voice2[0].child("notations").child("tuplet");
  EXPECT_STREQ(quintuplet.attribute("placement").value(), "above");
  EXPECT_STREQ(quintuplet.attribute("show-number").value(), "both");
  EXPECT_STREQ(quintuplet.attribute("show-type").value(), "none");
  EXPECT_STREQ(quintuplet.attribute("bracket").value(), "yes");
  EXPECT_STREQ(quintuplet.attribute("line-shape").value(), "curved");
  EXPECT_STREQ(quintuplet.child("tuplet-actual").child_value("tuplet-number"), "5");
  EXPECT_STREQ(quintuplet.child("tuplet-normal").child_value("tuplet-number"), "4");

  // Measure 2: D minor, the tie's stop on F#4, a triplet shown below with nothing else.
  const pugi::xml_node second = Measure(score, 1, 2);
  EXPECT_STREQ(second.child("attributes").child("key").child_value("fifths"), "-1");
  EXPECT_STREQ(second.child("attributes").child("key").child_value("mode"), "minor");
  EXPECT_FALSE(second.child("attributes").child("time")) << "the length stays";
  EXPECT_FALSE(second.child("attributes").child("divisions"));
  const auto notes = Notes(second);
  ExpectWritten(notes, {.names = {"F#4", "+A4", "D4", "E4", "F4", "Bb4"},
                        .durations = {1024, 1024, 341, 342, 341, 1024},
                        .types = {"quarter", "quarter", "eighth", "eighth", "eighth", "quarter"},
                        .modifications = {"", "", "3:2", "3:2", "3:2", ""},
                        .marks = {"", "", "<1", "", ">1", ""}});
  EXPECT_EQ(Ties(notes[0]), "tie-stop tied-stop ");
  EXPECT_EQ(Ties(notes[1]), "") << "only the note of the tied pitch";
  EXPECT_EQ(Ties(notes[4]), "") << "an F natural is no F sharp";
  const pugi::xml_node triplet = notes[2].child("notations").child("tuplet");
  EXPECT_STREQ(triplet.attribute("placement").value(), "below");
  EXPECT_STREQ(triplet.attribute("show-number").value(), "none");
  EXPECT_STREQ(triplet.attribute("bracket").value(), "no");
  EXPECT_FALSE(triplet.attribute("line-shape"));
  EXPECT_FALSE(triplet.child("tuplet-actual"));

  // The second part: a dotted half rest, then D3.
  EXPECT_EQ(Names(Notes(Measure(score, 2, 1))), (Strings{"rest"}));
  EXPECT_EQ(Types(Notes(Measure(score, 2, 1))), (Strings{"half."}));
  EXPECT_EQ(Names(Notes(Measure(score, 2, 2))), (Strings{"D3"}));
}

TEST_F(ExportTest, NestedTupletsPairTheirNotations) {
  Score({1}, {4096});
  const size_t first = NestedTriplets();
  Add(1, 1, 0, 2048, 2048, {{5}});
  Tuplet(1, 1, 0, first, {});
  Tuplet(1, 1, 0, first, {});
  const auto notes = Notes(Measure(Exported(), 1, 1));
  ExpectWritten(notes, {.durations = {228, 227, 228, 682, 683, 2048},
                        .types = {"eighth", "eighth", "eighth", "quarter", "quarter", "half"},
                        .modifications = {"9:4", "9:4", "9:4", "3:2", "3:2", ""},
                        .marks = {"<1<2", "", ">2", "", ">1", ""}});
  // Each start says its own ratio, which the time modification of its note does not.
  for (pugi::xml_node start : notes[0].child("notations").children("tuplet")) {
    EXPECT_STREQ(start.child("tuplet-actual").child_value("tuplet-number"), "3");
    EXPECT_STREQ(start.child("tuplet-normal").child_value("tuplet-number"), "2");
  }
}

// 3:2 over an eighth and a quarter, over two eighths, a quintuplet and two eighths, and one
// whose durations never make a note value: it reaches three times its first entry.
TEST_F(ExportTest, ATupletReachesOverWhatMakesActualTimesANoteValue) {
  Score({1}, {4096, 4096, 4096});
  size_t start = Add(1, 1, 0, 0, 512, {{0}});
  Add(1, 1, 0, 341, 1024, {{1}});
  Add(1, 1, 0, 1024, 1024, {{2}});
  Tuplet(1, 1, 0, start, {});
  start = Add(1, 2, 0, 0, 512, {{0}});
  Add(1, 2, 0, 341, 512, {{0}});
  const size_t inner = Add(1, 2, 0, 683, 256, {{0}});
  for (int32_t position : {819, 956, 1092, 1229}) Add(1, 2, 0, position, 256, {{0}});
  Add(1, 2, 0, 1365, 512, {{0}});
  Add(1, 2, 0, 1707, 512, {{0}});
  Add(1, 2, 0, 2048, 2048, {{0}});
  Tuplet(1, 2, 0, start, {});
  Tuplet(1, 2, 0, inner, {5, 4});
  start = Add(1, 3, 0, 0, 500, {{0}});
  Add(1, 3, 0, 333, 500, {{0}});
  Add(1, 3, 0, 667, 500, {{0}});
  Add(1, 3, 0, 1000, 500, {{0}});
  Tuplet(1, 3, 0, start, {});
  const pugi::xml_node score = Exported();
  EXPECT_EQ(TupletMarks(Notes(Measure(score, 1, 1))), (Strings{"<1", ">1", ""}));
  EXPECT_EQ(TupletMarks(Notes(Measure(score, 1, 2))),
            (Strings{"<1", "", "<2", "", "", "", ">2", "", ">1", ""}));
  EXPECT_EQ(Modifications(Notes(Measure(score, 1, 2))),
            (Strings{"3:2", "3:2", "15:8", "15:8", "15:8", "15:8", "15:8", "3:2", "3:2", ""}));
  EXPECT_EQ(TupletMarks(Notes(Measure(score, 1, 3))), (Strings{"<1", "", ">1", ""}));
}

// Durations alone end a tuplet at the first run that makes `actual` times a note value; the
// positions tell whether it truly ends there. Measure 1: 3:2 in quarters over a quintuplet of
// sixteenths, two eighths and a quintuplet; its first six entries make three eighths already,
// but the seventh still plays as a triplet eighth, so it reaches to the second quintuplet's
// end. Measure 2: 3:2 in eighths over a quintuplet and an eighth, where the eighths after it
// play plain: it ends there. Measure 3: two triplets of eighths in a row stay two.
TEST_F(ExportTest, ATupletEndsWhereThePositionsSayAndNotEarlier) {
  Score({1}, {4096, 4096, 4096});
  const int32_t quintuplet[] = {0, 137, 273, 410, 546};
  size_t start = Add(1, 1, 0, 0, 256, {{0}});
  for (size_t i = 1; i < 5; ++i) Add(1, 1, 0, quintuplet[i], 256, {{0}});
  Add(1, 1, 0, 683, 512, {{0}});
  Add(1, 1, 0, 1024, 512, {{0}});
  const size_t second = Add(1, 1, 0, 1365, 256, {{0}});
  for (size_t i = 1; i < 5; ++i) Add(1, 1, 0, 1365 + quintuplet[i], 256, {{0}});
  Add(1, 1, 0, 2048, 2048, {{0}});
  Tuplet(1, 1, 0, start, {});
  Tuplet(1, 1, 0, start, {5, 4});
  Tuplet(1, 1, 0, second, {5, 4});
  start = Add(1, 2, 0, 0, 256, {{0}});
  for (size_t i = 1; i < 5; ++i) Add(1, 2, 0, quintuplet[i], 256, {{0}});
  Add(1, 2, 0, 683, 512, {{0}});
  Add(1, 2, 0, 1024, 512, {{0}});
  Add(1, 2, 0, 1536, 512, {{0}});
  Add(1, 2, 0, 2048, 2048, {{0}});
  Tuplet(1, 2, 0, start, {});
  Tuplet(1, 2, 0, start, {5, 4});
  const size_t triplets[] = {Add(1, 3, 0, 0, 512, {{0}}),    Add(1, 3, 0, 341, 512, {{0}}),
                             Add(1, 3, 0, 683, 512, {{0}}),  Add(1, 3, 0, 1024, 512, {{0}}),
                             Add(1, 3, 0, 1365, 512, {{0}}), Add(1, 3, 0, 1707, 512, {{0}}),
                             Add(1, 3, 0, 2048, 2048, {{0}})};
  Tuplet(1, 3, 0, triplets[0], {});
  Tuplet(1, 3, 0, triplets[3], {});
  struct Case {
    int measure;
    Strings marks;
    Strings modifications;
  };
  const Case cases[] = {
      {1,
       {"<1<2", "", "", "", ">2", "", "", "<2", "", "", "", ">2>1", ""},
       {"15:8", "15:8", "15:8", "15:8", "15:8", "3:2", "3:2", "15:8", "15:8", "15:8", "15:8",
        "15:8", ""}},
      {2,
       {"<1<2", "", "", "", ">2", ">1", "", "", ""},
       {"15:8", "15:8", "15:8", "15:8", "15:8", "3:2", "", "", ""}},
      {3, {"<1", "", ">1", "<1", "", ">1", ""}, {"3:2", "3:2", "3:2", "3:2", "3:2", "3:2", ""}},
  };
  const pugi::xml_node score = Exported();
  for (const Case& check : cases) {
    SCOPED_TRACE("measure " + std::to_string(check.measure));
    const auto notes = Notes(Measure(score, 1, check.measure));
    ExpectWritten(notes, {.modifications = check.modifications, .marks = check.marks});
  }
}

TEST_F(ExportTest, MeasureLengthsBecomeTheSimplestTimeSignatures) {
  const int32_t lengths[] = {4096, 3072, 1536, 2560, 1280, 6144, 100, 100, 0, 4096};
  const char* expected[] = {"4/4", "3/4", "3/8", "5/8", "5/16", "6/4", "25/1024", "", "", "4/4"};
  Score({1}, {});
  for (int32_t length : lengths) Document().score.AddMeasure(length);
  const pugi::xml_node score = Exported();
  for (int measure = 1; measure <= 10; ++measure) {
    const pugi::xml_node time = Measure(score, 1, measure).child("attributes").child("time");
    const std::string written =
        time ? std::string(time.child_value("beats")) + "/" + time.child_value("beat-type") : "";
    EXPECT_EQ(written, expected[measure - 1]) << "measure " << measure;
  }
}

TEST_F(ExportTest, DivisionsAreTheCoarsestThatHoldEveryDurationAndMove) {
  struct Case {
    int32_t length;
    std::vector<std::pair<int32_t, int16_t>> entries;  // position, duration
    int divisions;
    Ints durations;
  };
  const Case cases[] = {
      {4096, {{0, 1024}, {1024, 1024}, {2048, 2048}}, 1, {1, 1, 2}},
      {4096, {{0, 512}, {512, 1536}, {3072, 1024}}, 2, {1, 3, 2}},  // a forward of two halves
      {4096, {{0, 256}, {256, 768}, {1024, 3072}}, 4, {1, 3, 12}},
      {4096, {{0, 1000}, {1000, 3096}}, 128, {125, 387}},
      {4096, {{8, 1024}, {1040, 1024}}, 128, {128, 128}},  // two forwards of 8 units
      {4100, {{0, 1024}}, 256, {256}},                     // the forward that fills the measure
  };
  for (const Case& c : cases) {
    ResetHost();
    Score({1}, {c.length});
    for (const auto& [position, duration] : c.entries) Add(1, 1, 0, position, duration, {{0}});
    const pugi::xml_node measure = Measure(Exported(), 1, 1);
    EXPECT_EQ(measure.child("attributes").child("divisions").text().as_int(), c.divisions);
    EXPECT_EQ(Durations(Notes(measure)), c.durations);
  }
}

// A document that does not show how it stores durations (no tuplet has an entry after its
// first) counts them as written, the host's own way.
TEST_F(ExportTest, WithoutEvidenceDurationsCountAsWritten) {
  Score({1}, {4096});
  Add(1, 1, 0, 0, 3072, {{0}});
  Tuplet(1, 1, 0, Add(1, 1, 0, 3072, 512, {{1}}), {});
  const auto notes = Notes(Measure(Exported(), 1, 1));
  ExpectWritten(
      notes,
      {.durations = {3072, 341}, .types = {"half.", "eighth"}, .modifications = {"", "3:2"}});
}

// A document may call middle C "C3" (an octave base of -1 in general preferences 1);
// MusicXML calls it C4 all the same.
TEST_F(ExportTest, OctavesAreMusicXmlsWhateverTheDocumentCallsThem) {
  Score({1}, {4096});
  Add(1, 1, 0, 0, 4096, {{0}, {7}});
  std::vector<uint8_t> prefs(66);
  const int16_t reference = -12;
  prefs[40] = static_cast<uint8_t>(reference & 0xFF);
  prefs[41] = static_cast<uint8_t>((reference >> 8) & 0xFF);
  PutRecord(tags::kGeneralPrefs, ItemKey(1), prefs);
  EXPECT_EQ(Names(Notes(Measure(Exported(), 1, 1))), (Strings{"C4", "+C5"}));
}

// The printed measure numbers and the staff names the document keeps (as the import keeps
// them) are the measure numbers and the part names of the score.
TEST_F(ExportTest, MeasuresAndPartsKeepTheirPrintedNumbersAndNames) {
  Score({1, 2}, {1024, 4096, 4096});
  StorePrintedMeasureNumbers(Document(), {"0", "1", "2"});
  StoreStaffName(Document(), 2, "Cello");
  Document().parts = {{0, "Score"}, {1, "Linked part 1"}, {2, "Linked part 2"}};
  const pugi::xml_node score = Exported();
  std::vector<std::string> numbers;
  for (pugi::xml_node measure :
       score.find_child_by_attribute("part", "id", "P1").children("measure")) {
    numbers.emplace_back(measure.attribute("number").value());
  }
  EXPECT_EQ(numbers, (Strings{"0", "1", "2"}));
  pugi::xml_node partList = score.child("part-list");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P1").child_value("part-name"),
               "Linked part 1");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P2").child_value("part-name"),
               "Cello");
  // Measures without music are filled to their length, the pickup to its quarter.
  const pugi::xml_node pickup = score.find_child_by_attribute("part", "id", "P1").child("measure");
  EXPECT_EQ(pickup.child("forward").child("duration").text().as_int(), 1);
  const finalehost::Document back = RoundTrip();
  EXPECT_EQ(back.score.MeasureDurations(), (std::vector<int32_t>{1024, 4096, 4096}));
  EXPECT_EQ(PrintedMeasureNumbers(back), (Strings{"0", "1", "2"}));
  EXPECT_EQ(StaffName(back, 2), "Cello");
}

TEST_F(ExportTest, RefusesWhatMusicXmlCannotHold) {
  std::string text;
  std::string error;
  EXPECT_FALSE(ExportMusicXml(Document(), text, error));  // no staves
  EXPECT_NE(error.find("no staves"), std::string::npos) << error;
  Score({1}, {});
  EXPECT_FALSE(ExportMusicXml(Document(), text, error));
  EXPECT_NE(error.find("no measures"), std::string::npos) << error;
  EXPECT_TRUE(text.empty());
  Document().score.AddMeasure(4096);
  EXPECT_TRUE(ExportMusicXml(Document(), text, error)) << error;
}

// The export reads only the document it is given, never the host's: a document the host does
// not hold exports as it would held, whatever the host's current document says of keys and
// octaves.
TEST_F(ExportTest, ExportsTheDocumentGivenWhateverTheHostHolds) {
  Score({1}, {4096});
  Key(1, 2);  // D major: the displacement 2 is F sharp
  Add(1, 1, 0, 0, 4096, {{2}});
  const finalehost::Document given = Document();
  std::string held;
  std::string error;
  ASSERT_TRUE(ExportMusicXml(given, held, error)) << error;
  EXPECT_NE(held.find("<step>F</step>"), std::string::npos) << held;
  EXPECT_NE(held.find("<alter>1</alter>"), std::string::npos) << held;
  // The host now holds another document: C major, octave base 5 for note names.
  Use(finalehost::Document());
  Score({1}, {4096});
  std::vector<uint8_t> prefs(66);
  prefs[40] = 60;
  PutRecord(tags::kGeneralPrefs, ItemKey(1), prefs);
  std::string apart;
  ASSERT_TRUE(ExportMusicXml(given, apart, error)) << error;
  EXPECT_EQ(apart, held);
}

// The export writes only what the import reads back: tuplets that play together more than a
// <time-modification> of 65535 notes a side holds, or an entry that sounds or is written longer
// than a note holds, are refused with the layer and the tuplet or entry named; a product that fits once
// reduced is written reduced.
TEST_F(ExportTest, WritesOnlyWhatTheImportReadsBack) {
  const struct {
    const char* what;
    TupletRatio outer;
    TupletRatio inner;  // on the same entry; none when not held
    int16_t firstDuration;
    const char* refusal;  // null: written, and read back
    const char* modification;
  } cases[] = {
      {"nested past 65535 notes",
       {3, 2},
       {65535, 65534},
       512,
       "staff 1, measure 1, layer 1: the tuplet of entry 1 (incidence 1, 65535:65534) and the "
       "tuplets "
       "with it on entry 1 play 196605:131068 together, more than the 65535 notes a "
       "<time-modification> holds",
       nullptr},
      {"nested, reduced below 65536 notes", {300, 200}, {300, 200}, 512, nullptr, "9:4"},
      {"an entry that sounds longer than a note holds",
       {1, 2},
       {},
       30000,
       "staff 1, measure 1, layer 1: entry 1 sounds 60000 units under its tuplets, longer than a "
       "note holds (32767, a quarter being 1024)",
       nullptr},
      // Its entries stored at their sounding durations (the next one starts where it ends):
      // written at 120:1, the first is far longer than a note holds.
      {"an entry written longer than a note holds",
       {120, 1},
       {},
       16384,
       "staff 1, measure 1, layer 1: entry 1 is written 1966080 units long at its tuplets' "
       "ratio, longer than a note holds (32767, a quarter being 1024)",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Host().Reset();
    Score({1}, {65536});
    const size_t first = Add(1, 1, 0, 0, c.firstDuration, {{0}});
    // Where the first entry ends when its duration is written and its tuplets make it sound
    // twice as long (1:2) or as long (the others, nearly).
    Add(1, 1, 0, 2 * c.firstDuration, 512, {{1}});
    Add(1, 1, 0, 2 * c.firstDuration + 512, 512, {{2}});
    Tuplet(1, 1, 0, first, c.outer);
    if (c.inner.Held()) Tuplet(1, 1, 0, first, c.inner);
    std::string text;
    std::string error;
    const bool exported = ExportMusicXml(Document(), text, error);
    if (c.refusal != nullptr) {
      EXPECT_FALSE(exported);
      EXPECT_EQ(error, c.refusal);
      continue;
    }
    ASSERT_TRUE(exported) << error;
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(text.c_str()));
    EXPECT_EQ(Modifications(Notes(Measure(xml.child("score-partwise"), 1, 1))).front(),
              c.modification);
    MusicXmlImport back;
    EXPECT_TRUE(ImportMusicXmlText(text, "exported", {}, back, error)) << error;
  }
}

}  // namespace
