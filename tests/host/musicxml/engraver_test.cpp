// MusicXML files read by an independent reader, the verovio engraver: every data score as it
// is, what the host writes back after the commands ran on it and what it exports. Each must
// load with no error the original did not have, keep its tuplets, and draw each tuplet's number
// and bracket as the file (for a data score) or the tuplet's record (for what the host wrote)
// asks.
#include "tests/support/engraver.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/hostprogram.h"
#include "tests/support/scratchdirectory.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::EngravedScore;
using testsupport::EngravedTuplet;
using testsupport::Engraver;
using testsupport::EngraverRun;
using testsupport::ShellWord;

const char* const kResetCommand = "Mivo Tuplets - Reset to Defaults";
const char* const kChangeCommand = "Mivo Tuplets - Change Defaults";
const fs::path kStyles = fs::path(MUSICXML_DIR) / "23b-Tuplets-Styles.xml";

// ---- The file's own statements, read without the host and without verovio ----

struct Bytes {
  bool read = false;
  std::string data;
};

// The score of a compressed MusicXML archive: the first <rootfile> of its container, else its
// first .xml or .musicxml file outside META-INF.
Bytes ArchiveScore(const fs::path& path) {
  Bytes score;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return score;
  const auto entry = [&](const std::string& name) {
    Bytes bytes;
    zip_stat_t stat;
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0) return bytes;
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (file == nullptr) return bytes;
    bytes.data.resize(static_cast<size_t>(stat.size));
    bytes.read =
        zip_fread(file, bytes.data.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
    zip_fclose(file);
    return bytes;
  };
  std::string name;
  if (const Bytes container = entry("META-INF/container.xml"); container.read) {
    pugi::xml_document document;
    document.load_buffer(container.data.data(), container.data.size());
    name = document.select_node("//rootfile").node().attribute("full-path").value();
  }
  for (zip_int64_t i = 0; name.empty() && i < zip_get_num_entries(archive, 0); ++i) {
    const std::string candidate = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    const fs::path extension = fs::path(candidate).extension();
    if (candidate.rfind("META-INF/", 0) != 0 && (extension == ".xml" || extension == ".musicxml")) {
      name = candidate;
    }
  }
  if (!name.empty()) score = entry(name);
  zip_close(archive);
  return score;
}

Bytes ScoreBytes(const fs::path& path) {
  if (path.extension() == ".mxl") return ArchiveScore(path);
  Bytes bytes;
  bytes.data = testsupport::ReadText(path);
  bytes.read = !bytes.data.empty();
  return bytes;
}

// One <tuplet type="start"> of the file, where verovio puts it.
struct StatedTuplet {
  int32_t measure = 0;  // the measure's position in its part
  int32_t staff = 0;    // counted through the parts in order
  int32_t voice = 1;
  std::string showNumber;  // the attributes as written, empty where not given
  std::string bracket;
  std::string placement;
};

struct StatedTuplets {
  bool read = false;
  std::vector<StatedTuplet> tuplets;  // the first start of each note that has one
  int32_t sharedStarts = 0;           // starts on a note after its first
  int32_t onUnenteredNotes = 0;       // of them, on grace and cue notes: no record holds those
};

// The tuplet starts of a score-partwise file in the order verovio lists tuplets: by measure,
// staff and voice, then as they come in the voice.
StatedTuplets StatedTupletsOf(const fs::path& path) {
  StatedTuplets stated;
  const Bytes bytes = ScoreBytes(path);
  pugi::xml_document document;
  if (!bytes.read || !document.load_buffer(bytes.data.data(), bytes.data.size())) return stated;
  stated.read = true;
  int32_t partStaves = 0;  // the staves of the parts before this one
  for (const pugi::xml_node part : document.child("score-partwise").children("part")) {
    int32_t staves = 1;
    int32_t measure = 0;
    for (const pugi::xml_node measureNode : part.children("measure")) {
      ++measure;
      for (const pugi::xpath_node given : measureNode.select_nodes(".//staves")) {
        staves = std::max(staves, given.node().text().as_int(1));
      }
      for (const pugi::xml_node note : measureNode.children("note")) {
        std::vector<pugi::xml_node> starts;
        for (const pugi::xml_node notations : note.children("notations")) {
          for (const pugi::xml_node tuplet : notations.children("tuplet")) {
            if (std::string(tuplet.attribute("type").value()) == "start") starts.push_back(tuplet);
          }
        }
        if (starts.empty()) continue;
        stated.sharedStarts += static_cast<int32_t>(starts.size()) - 1;
        if (note.child("grace") || note.child("cue")) ++stated.onUnenteredNotes;
        StatedTuplet tuplet;
        tuplet.measure = measure;
        tuplet.staff = partStaves + note.child("staff").text().as_int(1);
        tuplet.voice = note.child("voice").text().as_int(1);
        tuplet.showNumber = starts.front().attribute("show-number").value();
        tuplet.bracket = starts.front().attribute("bracket").value();
        tuplet.placement = starts.front().attribute("placement").value();
        stated.tuplets.push_back(tuplet);
      }
    }
    partStaves += staves;
  }
  std::stable_sort(stated.tuplets.begin(), stated.tuplets.end(),
                   [](const StatedTuplet& a, const StatedTuplet& b) {
                     return std::tie(a.measure, a.staff, a.voice) <
                            std::tie(b.measure, b.staff, b.voice);
                   });
  return stated;
}

// verovio's tuplets by measure, staff and layer, each layer's in verovio's own order.
std::vector<EngravedTuplet> InScoreOrder(std::vector<EngravedTuplet> tuplets) {
  std::stable_sort(
      tuplets.begin(), tuplets.end(), [](const EngravedTuplet& a, const EngravedTuplet& b) {
        return std::tie(a.measure, a.staff, a.layer) < std::tie(b.measure, b.staff, b.layer);
      });
  return tuplets;
}

// The drawing of a tuplet against what its <tuplet type="start"> states; MusicXML's default
// number is the actual one, and an unstated bracket is verovio's to choose.
void ExpectDrawnAsStated(const EngravedTuplet& drawn, const StatedTuplet& stated) {
  SCOPED_TRACE(drawn.id);
  ASSERT_EQ(std::tie(drawn.measure, drawn.staff, drawn.layer),
            std::tie(stated.measure, stated.staff, stated.voice));
  EXPECT_TRUE(drawn.drawn);
  EXPECT_EQ(drawn.numberDrawn, stated.showNumber != "none") << stated.showNumber;
  if (stated.showNumber == "none") {
    EXPECT_EQ(drawn.numberVisible, false);
  }
  if (stated.bracket == "yes") {
    EXPECT_TRUE(drawn.bracketDrawn);
  }
  if (stated.bracket == "no") {
    EXPECT_FALSE(drawn.bracketDrawn);
  }
  if (!stated.placement.empty()) {
    EXPECT_EQ(drawn.numberPlace, stated.placement);
  }
}

// ---- What the host holds and writes ----

struct HostRun {
  int exitCode = -1;
  json report;  // the --json object, null when none was printed
  std::string output;
};

HostRun RunHostJson(const std::string& arguments) {
  HostRun run;
  const testsupport::ShellOutcome outcome =
      testsupport::RunHost(arguments + " --json", testsupport::kErrorsDropped);
  run.exitCode = outcome.exitCode;
  run.output = outcome.output;
  run.report = json::parse(outcome.output, nullptr, false);
  if (run.report.is_discarded()) run.report = nullptr;
  return run;
}

std::string RunCommand(const fs::path& document, const char* command, const fs::path& written,
                       const std::string& selection = "") {
  return "run " + ShellWord(TEST_PLUGIN_PATH) + " " + ShellWord(document.string()) + " -c " +
         ShellWord(command) + " " + selection + " --answer yes --host-version 0x11000000 -o " +
         ShellWord(written.string()) + " --force";
}

// The display a tuplet record asks for, as the host names it.
struct RecordDisplay {
  std::string numberStyle;
  std::string shapeStyle;
  std::string placement;
};

RecordDisplay DisplayOf(const json& tuplet) {
  return {tuplet.value("numberStyle", ""), tuplet.value("shapeStyle", ""),
          tuplet.value("placement", "")};
}

// A tuplet drawn as its record asks: the number unless the style is nothing (as a ratio for the
// ratio styles), the bracket unless the shape is none (verovio draws a slur shape as a
// bracket), and the number above or below where the placement says so.
void ExpectDrawnAsRecord(const EngravedTuplet& drawn, const RecordDisplay& record) {
  SCOPED_TRACE(drawn.id + ": number style " + record.numberStyle + ", shape " + record.shapeStyle +
               ", placement " + record.placement);
  EXPECT_TRUE(drawn.drawn);
  EXPECT_EQ(drawn.numberDrawn, record.numberStyle != "nothing");
  if (record.numberStyle != "nothing") {
    EXPECT_EQ(drawn.numberFormat == "ratio", record.numberStyle.rfind("ratio", 0) == 0)
        << drawn.numberFormat;
  }
  EXPECT_EQ(drawn.bracketDrawn, record.shapeStyle != "none");
  if (record.placement == "above" || record.placement == "below") {
    EXPECT_EQ(drawn.numberPlace, record.placement);
  }
}

bool SameDrawing(const EngravedTuplet& a, const EngravedTuplet& b) {
  return std::tie(a.id, a.numberDrawn, a.bracketDrawn, a.numberFormat, a.numberPlace) ==
         std::tie(b.id, b.numberDrawn, b.bracketDrawn, b.numberFormat, b.numberPlace);
}

// A tuplet drawn as it was before.
void ExpectDrawnAsBefore(const EngravedTuplet& drawn, const EngravedTuplet& before) {
  EXPECT_TRUE(SameDrawing(drawn, before))
      << drawn.id << " number " << drawn.numberDrawn << " " << drawn.numberFormat << " "
      << drawn.numberPlace << ", bracket " << drawn.bracketDrawn << "; before: " << before.id
      << " number " << before.numberDrawn << " " << before.numberFormat << " " << before.numberPlace
      << ", bracket " << before.bracketDrawn;
}

// Every error verovio logged on `written` it logged on `original` too.
void ExpectNoNewErrors(const EngravedScore& written, const EngravedScore& original) {
  const std::set<std::string> before(original.errors.begin(), original.errors.end());
  for (const std::string& error : written.errors) {
    EXPECT_TRUE(before.count(error) != 0) << written.file << ": " << error;
  }
}

EngraverRun InspectAll(const std::vector<fs::path>& files) {
  EngraverRun run = Engraver::Inspect(files);
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.scores.size(), files.size());
  run.scores.resize(files.size());
  return run;
}

// ---- A small fixture of every stated display ----

// One measure of triplets of eighth notes, one triplet for each entry of `startAttributes`: the
// attributes of the <tuplet type="start"> on its first note. The notes are not beamed, so where
// the bracket is not stated verovio draws one.
std::string TripletScore(const std::vector<std::string>& startAttributes) {
  std::string notes;
  for (const std::string& attributes : startAttributes) {
    for (int32_t note = 0; note < 3; ++note) {
      notes +=
          "<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration>"
          "<voice>1</voice><type>eighth</type><time-modification><actual-notes>3"
          "</actual-notes><normal-notes>2</normal-notes></time-modification>";
      if (note == 0) notes += "<notations><tuplet type=\"start\" " + attributes + "/></notations>";
      if (note == 2) notes += "<notations><tuplet type=\"stop\"/></notations>";
      notes += "</note>\n";
    }
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">"
         "<part-list><score-part id=\"P1\"><part-name>Flute</part-name></score-part></part-list>"
         "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>3</divisions><time>"
         "<beats>" +
         std::to_string(startAttributes.size()) +
         "</beats><beat-type>4</beat-type>"
         "</time><clef><sign>G</sign><line>2</line></clef></attributes>\n" +
         notes + "</measure></part></score-partwise>\n";
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

// `score` as a compressed MusicXML archive with a container naming it.
void WriteArchive(const fs::path& path, const std::string& score) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  const std::string container =
      "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"score.musicxml\"/>"
      "</rootfiles></container>";
  const std::vector<std::pair<std::string, const std::string*>> entries = {
      {"META-INF/container.xml", &container}, {"score.musicxml", &score}};
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(archive, bytes->data(), bytes->size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

class EngraverFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGRAVER();
    directory_ = testsupport::FreshTestDirectory("engraver");
  }
  void TearDown() override {
    if (!directory_.empty()) fs::remove_all(directory_);
  }
  fs::path directory_;
};

using EngraverReads = EngraverFixture;

TEST_F(EngraverReads, EachStatedNumberAndBracketAsTextAndAsArchive) {
  struct Case {
    std::string attributes;
    std::optional<bool> numberVisible, bracketVisible;
    bool numberDrawn, bracketDrawn;
    std::string numberFormat, place;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt, std::nullopt, true, true, "", ""},
      {"show-number=\"none\"", false, std::nullopt, false, true, "", ""},
      {"bracket=\"no\"", std::nullopt, false, true, false, "", ""},
      {"show-number=\"none\" bracket=\"no\"", false, false, false, false, "", ""},
      {"bracket=\"yes\" show-number=\"both\" placement=\"below\"", std::nullopt, true, true, true,
       "ratio", "below"},
  };
  std::vector<std::string> attributes;
  for (const Case& c : cases) attributes.push_back(c.attributes);
  const std::string score = TripletScore(attributes);
  const fs::path text = directory_ / "styles.musicxml";
  const fs::path archive = directory_ / "styles.mxl";
  WriteFile(text, score);
  WriteArchive(archive, score);

  const EngraverRun run = InspectAll({text, archive});
  EXPECT_EQ(run.engraver.rfind("verovio 6.3.0", 0), 0u) << run.engraver;
  for (const EngravedScore& read : run.scores) {
    SCOPED_TRACE(read.file);
    ASSERT_TRUE(read.loaded);
    EXPECT_TRUE(read.errors.empty()) << read.errors.front();
    EXPECT_EQ(read.measures, 1);
    ASSERT_EQ(read.tuplets.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      const EngravedTuplet& tuplet = read.tuplets[i];
      const Case& c = cases[i];
      SCOPED_TRACE(c.attributes);
      EXPECT_EQ(tuplet.id, "tuplet-m1-s1-l1-" + std::to_string(i + 1));
      EXPECT_EQ(tuplet.element, "tuplet");
      EXPECT_EQ(std::tie(tuplet.measureNumber, tuplet.staff, tuplet.layer, tuplet.depth),
                std::make_tuple(std::string("1"), 1, 1, 0));
      EXPECT_EQ(std::tie(tuplet.num, tuplet.numbase), std::make_tuple(3, 2));
      EXPECT_EQ(tuplet.numberVisible, c.numberVisible);
      EXPECT_EQ(tuplet.bracketVisible, c.bracketVisible);
      EXPECT_TRUE(tuplet.drawn);
      EXPECT_EQ(tuplet.numberDrawn, c.numberDrawn);
      EXPECT_EQ(tuplet.bracketDrawn, c.bracketDrawn);
      EXPECT_EQ(tuplet.numberFormat, c.numberFormat);
      EXPECT_EQ(tuplet.numberPlace, c.place);
    }
  }
}

TEST_F(EngraverReads, ABrokenFileAsNotLoadedWithItsReason) {
  const std::string score = TripletScore({"", "bracket=\"no\""});
  WriteArchive(directory_ / "good.mxl", score);
  // The archive with one byte of the score's compressed data changed: the score is its second
  // entry, its data after the entry's local header, name and extra field.
  std::string damagedArchive = testsupport::ReadText(directory_ / "good.mxl");
  const size_t header = damagedArchive.find("PK\x03\x04", 1);
  ASSERT_NE(header, std::string::npos);
  ASSERT_LT(header + 30, damagedArchive.size());
  const auto word = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(damagedArchive[at])) |
           static_cast<size_t>(static_cast<uint8_t>(damagedArchive[at + 1])) << 8;
  };
  const size_t data = header + 30 + word(header + 26) + word(header + 28) + 8;
  ASSERT_LT(data, damagedArchive.size());
  damagedArchive[data] = static_cast<char>(damagedArchive[data] ^ 0x5a);
  std::string unclosed = score;
  unclosed.replace(unclosed.find("</measure>"), 10, "");

  struct Case {
    const char* name;
    std::string bytes;  // none: the file is not there
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"truncated.musicxml", score.substr(0, score.size() / 2), "not well-formed XML"},
      {"unclosed.musicxml", unclosed, "not well-formed XML"},
      {"empty.musicxml", "", "no root element"},
      {"prose.xml", "A score, in words.", "not well-formed XML"},
      {"page.xml", "<?xml version=\"1.0\"?><html><body/></html>", "not a MusicXML score"},
      {"damaged.mxl", damagedArchive, "damaged zip archive: score.musicxml"},
      {"cut.mxl", damagedArchive.substr(0, 40), "not a zip archive"},
      {"missing.musicxml", "", "cannot read"},
  };
  std::vector<fs::path> files;
  for (const Case& c : cases) {
    files.push_back(directory_ / c.name);
    if (std::string(c.name) != "missing.musicxml") WriteFile(files.back(), c.bytes);
  }
  const EngraverRun run = InspectAll(files);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const EngravedScore& read = run.scores[i];
    EXPECT_EQ(read.file, files[i].string());
    EXPECT_FALSE(read.loaded);
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_NE(read.errors.front().find(cases[i].reason), std::string::npos) << read.errors.front();
    EXPECT_TRUE(read.tuplets.empty());
  }
}

TEST_F(EngraverReads, APathWithShellCharactersAsGiven) {
  const fs::path file = directory_ / "it's $(a) \"score\" `x`;.musicxml";
  WriteFile(file, TripletScore({"show-number=\"none\""}));
  const EngraverRun run = InspectAll({file});
  EXPECT_EQ(run.scores[0].file, file.string());
  EXPECT_TRUE(run.scores[0].loaded) << testing::PrintToString(run.scores[0].errors);
  ASSERT_EQ(run.scores[0].tuplets.size(), 1u);
  EXPECT_FALSE(run.scores[0].tuplets[0].numberDrawn);
}

// The ids of the tuplets an SVG draws, in order.
std::vector<std::string> DrawnTupletIds(const std::string& svg) {
  std::vector<std::string> ids;
  pugi::xml_document document;
  if (!document.load_string(svg.c_str())) return ids;
  for (const pugi::xpath_node group : document.select_nodes("//g[@class='tuplet']")) {
    ids.push_back(group.node().attribute("id").value());
  }
  return ids;
}

TEST_F(EngraverReads, TheMeasuresAskedForAsSvgWithEachTupletByItsPlace) {
  if (!fs::exists(kStyles)) GTEST_SKIP() << "no data file " << kStyles;
  const auto idsOf = [](std::initializer_list<int32_t> measures) {
    std::vector<std::string> ids;
    for (const int32_t measure : measures) {
      const int32_t count = measure == 4 ? 2 : 5;  // three measures of five, one of two
      for (int32_t order = 1; order <= count; ++order) {
        ids.push_back("tuplet-m" + std::to_string(measure) + "-s1-l1-" + std::to_string(order));
      }
    }
    return ids;
  };
  struct Case {
    const char* ranges;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"2-3", idsOf({2, 3})}, {"4", idsOf({4})}, {"1,3-4", idsOf({1, 3, 4})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ranges);
    const testsupport::EngraverDrawing drawing = Engraver::Render(kStyles, c.ranges);
    ASSERT_EQ(drawing.exitCode, 0) << drawing.said;
    EXPECT_EQ(drawing.svg.rfind("<svg", 0), 0u) << drawing.svg.substr(0, 200);
    EXPECT_EQ(DrawnTupletIds(drawing.svg), c.ids);
  }
  // Measures the score lacks, no measures, and a file that does not load.
  EXPECT_EQ(Engraver::Render(kStyles, "4-5").exitCode, 2);
  EXPECT_EQ(Engraver::Render(kStyles, "0").exitCode, 2);
  const fs::path broken = directory_ / "broken.musicxml";
  WriteFile(broken, "<score-partwise><part>");
  const testsupport::EngraverDrawing refused = Engraver::Render(broken, "1");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.said.find("not well-formed XML"), std::string::npos) << refused.said;
  EXPECT_EQ(refused.svg, "");
}

// ---- The data scores, as they are and written back after a reset ----

// What verovio makes of a data score otherwise than the file's own <tuplet> starts say.
struct DataScore {
  const char* name;
  // Starts on a note that already has one: verovio takes the first start of a note only.
  int32_t sharedStarts;
  // Tuplets the file writes only as <time-modification>, with no <tuplet>: verovio takes no
  // tuplet from them, the host does; the reset gives them the definition's number and bracket,
  // so the write-back states them and verovio reads them then.
  int32_t untagged;
};

void PrintTo(const DataScore& score, std::ostream* out) { *out << score.name; }

const std::vector<DataScore>& DataScores() {
  static const std::vector<DataScore> scores = {
      {"01a-Pitches-Pitches.xml", 0, 0},
      {"13a-KeySignatures.xml", 0, 0},
      {"23a-Tuplets.xml", 0, 0},
      {"23b-Tuplets-Styles.xml", 0, 0},
      // Measure 2: a 5:4 starts on the first note of the 3:2 around it.
      {"23d-Tuplets-Nested.xml", 1, 0},
      {"MuzioClementi_SonatinaOpus36No1_Part2.xml", 0, 0},
      {"corpus/bach_bwv248.64-6.mxl", 0, 0},
      // Runs of triplet eighths in all four parts with no <tuplet> (measures 43, 73-81, ...).
      {"corpus/beethoven_opus59no1_movement1.mxl", 0, 239},
      {"corpus/beethoven_opus59no2_movement2.mxl", 0, 0},
      {"corpus/beethoven_opus59no2_movement3.mxl", 0, 0},
      {"corpus/handel_rinaldo_Lascia_chio_pianga.mxl", 0, 0},
      {"corpus/haydn_opus1no1_movement5.mxl", 0, 0},
      {"corpus/mozart_k80_movement1.mxl", 0, 0},
      {"corpus/schoenberg_opus19_movement6.mxl", 0, 0},
      {"corpus/schumann_clara_polonaise_op1n1.mxl", 0, 0},
      {"corpus/schumann_robert_dichterliebe_no2.xml", 0, 0},
      {"corpus/schumann_robert_opus41no1_movement4.mxl", 0, 0},
      {"corpus/verdi_laDonnaEMobile.mxl", 0, 0},
      {"corpus/webern_webern_dormi_jesu_op_16_no_2.mxl", 0, 0},
  };
  return scores;
}

// Every score file of the data folder and its corpus, so that one added there is not missed.
TEST(EngraverDataScores, TheTableNamesEveryScoreOfTheDataFolder) {
  if (!std::filesystem::is_directory(MUSICXML_DIR)) GTEST_SKIP() << "no " << MUSICXML_DIR;
  std::set<std::string> onDisk;
  for (const char* folder : {"", "corpus/"}) {
    const fs::path directory = fs::path(MUSICXML_DIR) / folder;
    if (!fs::is_directory(directory)) continue;
    for (const auto& file : fs::directory_iterator(directory)) {
      const fs::path extension = file.path().extension();
      if (extension == ".xml" || extension == ".mxl" || extension == ".musicxml") {
        onDisk.insert(folder + file.path().filename().string());
      }
    }
  }
  std::set<std::string> named;
  for (const DataScore& score : DataScores()) named.insert(score.name);
  EXPECT_EQ(onDisk, named);
}

// How many tuplet records the host reads from a file (`show`).
size_t RecordCount(const fs::path& file) {
  const HostRun shown = RunHostJson("show " + ShellWord(file.string()));
  EXPECT_EQ(shown.exitCode, 0) << shown.output;
  return shown.report.is_object() ? shown.report.value("counted", size_t{0}) : 0;
}

class EngraverOnDataScore : public EngraverFixture,
                            public ::testing::WithParamInterface<DataScore> {};

TEST_P(EngraverOnDataScore, ReadsItAsItsTupletsStateAndItsResetWriteBackAsTheRecordsSay) {
  const fs::path original = fs::path(MUSICXML_DIR) / GetParam().name;
  if (!fs::exists(original)) GTEST_SKIP() << "no data file " << original;
  const fs::path written = directory_ / original.filename();
  const HostRun reset = RunHostJson(RunCommand(original, kResetCommand, written));
  ASSERT_EQ(reset.exitCode, 0) << reset.output;
  ASSERT_TRUE(reset.report.is_object()) << reset.output;
  const RecordDisplay definition = DisplayOf(reset.report["definition"]["after"]);

  const EngraverRun run = InspectAll({original, written});
  const EngravedScore& before = run.scores[0];
  const EngravedScore& after = run.scores[1];

  // The data score: loaded with no error, one tuplet for each note with a start, each drawn as
  // its start says.
  ASSERT_TRUE(before.loaded) << testing::PrintToString(before.errors);
  EXPECT_TRUE(before.errors.empty()) << testing::PrintToString(before.errors);
  const StatedTuplets stated = StatedTupletsOf(original);
  ASSERT_TRUE(stated.read);
  EXPECT_EQ(stated.sharedStarts, GetParam().sharedStarts);
  ASSERT_EQ(before.tuplets.size(), stated.tuplets.size());
  const std::vector<EngravedTuplet> drawnBefore = InScoreOrder(before.tuplets);
  for (size_t i = 0; i < stated.tuplets.size(); ++i) {
    ExpectDrawnAsStated(drawnBefore[i], stated.tuplets[i]);
  }

  // The write-back: no new error, the same tuplets and the ones the reset stated, every one
  // drawn as the definition it took.
  ASSERT_TRUE(after.loaded) << testing::PrintToString(after.errors);
  ExpectNoNewErrors(after, before);
  EXPECT_EQ(after.measures, before.measures);
  EXPECT_EQ(after.tuplets.size(), before.tuplets.size() + GetParam().untagged);
  const StatedTuplets statedAfter = StatedTupletsOf(written);
  EXPECT_EQ(after.tuplets.size(), statedAfter.tuplets.size());
  EXPECT_EQ(statedAfter.sharedStarts, GetParam().sharedStarts);
  for (const EngravedTuplet& tuplet : after.tuplets) ExpectDrawnAsRecord(tuplet, definition);
  // As many tuplets as the records, less those that start on a note another starts on.
  EXPECT_EQ(after.tuplets.size() + static_cast<size_t>(statedAfter.sharedStarts),
            RecordCount(written));
}

std::string TestNameOf(const ::testing::TestParamInfo<DataScore>& info) {
  std::string name = fs::path(info.param.name).stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scores, EngraverOnDataScore, ::testing::ValuesIn(DataScores()),
                         TestNameOf);

// ---- The fixture files of the write-back tests, written back after a reset ----

using EngraverOnFixtures = EngraverFixture;

// Each written back after a reset of its own definition: as many tuplets as its records (less
// those sharing a first note, which verovio does not take, and with those of grace notes, which
// no record holds), each drawn as its record asks.
TEST_F(EngraverOnFixtures, EveryResetDrawsItsTupletsAsTheirRecords) {
  // verovio reads the parts its <part-list> names: the fixtures of one line that name none
  // are for the host alone.
  std::vector<fs::path> originals;
  for (const auto& entry : fs::directory_iterator(MUSICXML_FIXTURES_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".reset.") == std::string::npos &&
        testsupport::ReadText(entry.path()).find("<part-list>") != std::string::npos) {
      originals.push_back(entry.path());
    }
  }
  std::sort(originals.begin(), originals.end());
  ASSERT_FALSE(originals.empty());
  std::vector<fs::path> files;
  std::vector<RecordDisplay> definitions;
  for (const fs::path& original : originals) {
    files.push_back(original);
    files.push_back(directory_ / original.filename());
    const HostRun reset = RunHostJson(RunCommand(original, kResetCommand, files.back()));
    ASSERT_EQ(reset.exitCode, 0) << original << ": " << reset.output;
    definitions.push_back(DisplayOf(reset.report["definition"]["after"]));
  }
  const EngraverRun run = InspectAll(files);
  for (size_t i = 0; i < originals.size(); ++i) {
    SCOPED_TRACE(originals[i].filename().string());
    const EngravedScore& before = run.scores[2 * i];
    const EngravedScore& after = run.scores[2 * i + 1];
    ASSERT_TRUE(after.loaded) << testing::PrintToString(after.errors);
    ExpectNoNewErrors(after, before);
    const StatedTuplets stated = StatedTupletsOf(files[2 * i + 1]);
    EXPECT_EQ(after.tuplets.size() + static_cast<size_t>(stated.sharedStarts),
              RecordCount(files[2 * i + 1]) + static_cast<size_t>(stated.onUnenteredNotes));
    for (const EngravedTuplet& tuplet : after.tuplets) ExpectDrawnAsRecord(tuplet, definitions[i]);
  }
}

// ---- A reset of part of a score, a change of the definition, and an export ----

using EngraverOnWrittenFiles = EngraverFixture;

TEST_F(EngraverOnWrittenFiles, APartialResetRedrawsTheSelectionOnlyAndAChangeNothing) {
  if (!fs::exists(kStyles)) GTEST_SKIP() << "no data file " << kStyles;
  const fs::path reset = directory_ / "reset.xml";
  const fs::path changed = directory_ / "changed.xml";
  const HostRun resetRun = RunHostJson(RunCommand(kStyles, kResetCommand, reset, "--measures 3-4"));
  ASSERT_EQ(resetRun.exitCode, 0) << resetRun.output;
  // The one tuplet at 1024 in measure 1, which shows no number: the definition takes it, which
  // a MusicXML file has no place for.
  const HostRun changeRun = RunHostJson(
      RunCommand(kStyles, kChangeCommand, changed, "--measures 1 --start-pos 1024 --end-pos 1024"));
  ASSERT_EQ(changeRun.exitCode, 0) << changeRun.output;
  ASSERT_TRUE(changeRun.report["definition"].value("changed", false)) << changeRun.output;

  const EngraverRun run = InspectAll({kStyles, reset, changed});
  const EngravedScore& original = run.scores[0];
  ASSERT_TRUE(original.loaded);
  const RecordDisplay definition = DisplayOf(resetRun.report["definition"]["after"]);
  for (const EngravedScore* written : {&run.scores[1], &run.scores[2]}) {
    SCOPED_TRACE(written->file);
    ASSERT_TRUE(written->loaded) << testing::PrintToString(written->errors);
    ExpectNoNewErrors(*written, original);
    ASSERT_EQ(written->tuplets.size(), original.tuplets.size());
  }
  size_t redrawn = 0;
  for (size_t i = 0; i < original.tuplets.size(); ++i) {
    const EngravedTuplet& tuplet = run.scores[1].tuplets[i];
    if (tuplet.measure >= 3) {
      ExpectDrawnAsRecord(tuplet, definition);
      redrawn += !SameDrawing(tuplet, original.tuplets[i]);
    } else {
      ExpectDrawnAsBefore(tuplet, original.tuplets[i]);
    }
    ExpectDrawnAsBefore(run.scores[2].tuplets[i], original.tuplets[i]);
  }
  // Measure 3 had no brackets; measure 4 had its numbers below, one of them a ratio.
  EXPECT_EQ(redrawn, 7u);
}

// The tuplets a score document holds, as `show --json` lists them, by measure, slot and layer,
// then by position.
std::vector<json> RecordsInScoreOrder(const fs::path& document) {
  const HostRun shown = RunHostJson("show " + ShellWord(document.string()));
  EXPECT_EQ(shown.exitCode, 0) << shown.output;
  std::vector<json> tuplets;
  if (!shown.report.is_object()) return tuplets;
  for (const json& tuplet : shown.report["tuplets"]) tuplets.push_back(tuplet);
  const auto key = [](const json& tuplet) {
    const json& place = tuplet["place"];
    return std::make_tuple(place.value("measure", 0), place.value("slot", 0),
                           place.value("layer", 0), place.value("position", 0),
                           place.value("incidence", 0));
  };
  std::stable_sort(tuplets.begin(), tuplets.end(),
                   [&](const json& a, const json& b) { return key(a) < key(b); });
  return tuplets;
}

TEST_F(EngraverOnWrittenFiles, AnExportDrawsEveryTupletAsItsRecord) {
  // The shipped examples, and the styles example after a change of the definition to a tuplet
  // showing no number and a reset of measures 3 and 4 to it.
  const fs::path styles = fs::path(EXAMPLES_DIR) / "tuplet-styles.json";
  const fs::path edited = directory_ / "edited.json";
  ASSERT_EQ(RunHostJson(RunCommand(styles, kChangeCommand, edited,
                                   "--measures 1 --start-pos 1024 --end-pos 1024"))
                .exitCode,
            0);
  ASSERT_EQ(RunHostJson(RunCommand(edited, kResetCommand, edited, "--measures 3-4")).exitCode, 0);
  const std::vector<fs::path> documents = {fs::path(EXAMPLES_DIR) / "triplet-etude.json", styles,
                                           edited};
  std::vector<fs::path> exported;
  for (const fs::path& document : documents) {
    exported.push_back(directory_ / (document.stem().string() + ".musicxml"));
    const testsupport::ShellOutcome exporting =
        testsupport::RunHost("export " + ShellWord(document.string()) + " -o " +
                             ShellWord(exported.back().string()) + " --force");
    ASSERT_EQ(exporting.exitCode, 0) << exporting.output;
  }
  const EngraverRun run = InspectAll(exported);
  for (size_t d = 0; d < documents.size(); ++d) {
    SCOPED_TRACE(documents[d].string());
    const EngravedScore& read = run.scores[d];
    ASSERT_TRUE(read.loaded) << testing::PrintToString(read.errors);
    EXPECT_TRUE(read.errors.empty()) << testing::PrintToString(read.errors);
    const std::vector<json> records = RecordsInScoreOrder(documents[d]);
    const std::vector<EngravedTuplet> drawn = InScoreOrder(read.tuplets);
    ASSERT_EQ(drawn.size(), records.size());
    ASSERT_FALSE(records.empty());
    for (size_t i = 0; i < records.size(); ++i) {
      const json& place = records[i]["place"];
      const json& tuplet = records[i]["tuplet"];
      ASSERT_EQ(std::tie(drawn[i].measure, drawn[i].staff),
                std::make_tuple(place.value("measure", 0), place.value("slot", 0)))
          << drawn[i].id;
      EXPECT_EQ(
          std::tie(drawn[i].num, drawn[i].numbase),
          std::make_tuple(tuplet["ratio"].value("actual", 0), tuplet["ratio"].value("normal", 0)))
          << drawn[i].id;
      ExpectDrawnAsRecord(drawn[i], DisplayOf(tuplet));
    }
  }
}

}  // namespace
