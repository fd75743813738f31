// What show and run tell their users, in text and as JSON, and how the command line behaves:
// exit codes, standard input and output, and files it will not replace unasked.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/file/mxlcontainer.h"
#include "tests/host/musicxml/musicxmlscores.h"
#include "tests/support/engraver.h"
#include "tests/support/files.h"
#include "tests/support/hostprogram.h"
#include "tests/support/scratchdirectory.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testsupport::ReadText;

struct Outcome {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the host with `arguments` (shell words), standard input from `input` (empty: none).
Outcome RunProgram(const std::string& arguments, const fs::path& scratch,
                   const std::string& input = "") {
  const fs::path err = scratch / "stderr.txt";
  const testsupport::ShellOutcome ran = testsupport::RunHost(
      arguments, "2>" + err.string() + " <" + (input.empty() ? std::string("/dev/null") : input));
  Outcome outcome;
  outcome.exitCode = ran.exitCode;
  outcome.out = ran.output;
  outcome.err = ReadText(err);
  return outcome;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The lines of `text` that start with `prefix`.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The example score: 2 staves, 4 measures of 4096 units, six tuplets (entries 1 and 4 in
// measure 1, 9 and 12 in measure 2 and 18 in measure 3 of staff 1, 27 in measure 2 of staff 2).
// Entry 9 differs in its number style, 12 in its position only, 18 in placement and shape.
class CommandOutput : public testsupport::ExampleScoreCopy {
 protected:
  Outcome Host(const std::string& arguments, const std::string& input = "") {
    return RunProgram(arguments, directory_, input);
  }
  std::string RunOn(const std::string& document) const {
    return std::string("run ") + TEST_PLUGIN_PATH + " " + document;
  }
};

// One tuplet a line, at its place as musicians name it (the measure, the beat, the staff and
// the layer, then the entry and position the plug-in works with), its ratio, and each item
// that differs from the definition with both values; every setting only with --verbose.
TEST_F(CommandOutput, ShowNamesTheSettingsAndTheRatio) {
  const std::string definition =
      "Default Tuplet Definition: placement stem side, number style number, shape bracket, "
      "appearance plain, bracket full duration, avoid staff, style bits 8, position (0, 0), "
      "settings 96 0 0 0 0 0 0\n";
  const std::string verdicts[] = {
      "m. 2, beat 1, staff 1, layer 1 (entry 9 at 0, tuplet 0): ratio 3:2 (assumed)%s; differs "
      "from the definition in number style ratio (definition: number)\n",
      "m. 2, beat 2, staff 1, layer 1 (entry 12 at 1024, tuplet 0): ratio 3:2 (assumed)%s; "
      "differs from the definition in position only: (0, 24) (definition: (0, 0))\n",
      "m. 3, beat 3, staff 1, layer 1 (entry 18 at 2048, tuplet 0): ratio 3:2 (assumed)%s; "
      "differs from the definition in placement above (definition: stem side), shape slur "
      "(definition: bracket)\n",
      "m. 2, beat 1, staff 2, layer 1 (entry 27 at 0, tuplet 0): ratio 3:2 (assumed)%s; matches "
      "the definition\n",
  };
  const std::string settings[] = {
      ", placement stem side, number style ratio, shape bracket, appearance plain, bracket full "
      "duration, avoid staff, style bits 8, position (0, 0), settings 96 0 0 0 0 0 0",
      ", placement stem side, number style number, shape bracket, appearance plain, bracket full "
      "duration, avoid staff, style bits 8, position (0, 24), settings 96 0 0 0 0 0 0",
      ", placement above, number style number, shape slur, appearance plain, bracket full "
      "duration, avoid staff, style bits 8, position (0, 0), settings 96 0 0 0 0 0 0",
      ", placement stem side, number style number, shape bracket, appearance plain, bracket full "
      "duration, avoid staff, style bits 8, position (0, 0), settings 96 0 0 0 0 0 0",
  };
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "");
    const Outcome shown = Host("show " + score_ + (verbose ? " --verbose" : ""));
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_TRUE(Contains(shown.out, definition)) << shown.out;
    for (size_t i = 0; i < std::size(verdicts); ++i) {
      std::string line = verdicts[i];
      line.replace(line.find("%s"), 2, verbose ? settings[i] : "");
      EXPECT_TRUE(Contains(shown.out, "\n" + line)) << line << "\n" << shown.out;
    }
    // Without --verbose the tuplet lines name no setting that matches the definition.
    EXPECT_EQ(Contains(shown.out, "): ratio 3:2 (assumed), placement"), verbose);
    EXPECT_EQ(LinesStartingWith(shown.out, "m. ").size(), 6u) << shown.out;
  }
}

// Seven eighths in the time of four, shown as 7:5: the record holds 7:5 in bytes 0-3 and the
// 7:4 it plays in bytes 4-7. show names the ratio shown, and the one played beside it.
TEST_F(CommandOutput, ShowNamesTheRatioTheRecordShows) {
  std::string notes;
  for (int note = 0; note < 7; ++note) {
    notes += "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
             "<type>eighth</type><time-modification><actual-notes>7</actual-notes>"
             "<normal-notes>4</normal-notes></time-modification>";
    if (note == 0) {
      notes += "<notations><tuplet type=\"start\" number=\"1\" show-number=\"both\">"
               "<tuplet-actual><tuplet-number>7</tuplet-number></tuplet-actual>"
               "<tuplet-normal><tuplet-number>5</tuplet-number></tuplet-normal>"
               "</tuplet></notations>";
    }
    if (note == 6) notes += "<notations><tuplet type=\"stop\" number=\"1\"/></notations>";
    notes += "</note>";
  }
  const fs::path music = directory_ / "seven.musicxml";
  std::ofstream(music) << "<score-partwise><part-list><score-part id=\"P1\"/></part-list>"
                          "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>14"
                          "</divisions><time><beats>2</beats><beat-type>4</beat-type></time>"
                          "</attributes>" + notes + "</measure></part></score-partwise>";
  const Outcome shown = Host("show " + music.string());
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_TRUE(Contains(shown.out, ", tuplet 0): ratio 7:5 (plays 7:4); ")) << shown.out;
  EXPECT_TRUE(Contains(Host("show " + music.string() + " --verbose").out,
                       ", tuplet 0): ratio 7:5 (plays 7:4), placement "));
  const Json json = Json::parse(Host("show " + music.string() + " --json").out);
  ASSERT_EQ(json["tuplets"].size(), 1u);
  EXPECT_EQ(json["tuplets"][0]["tuplet"]["ratio"], Json::parse(R"({"actual": 7, "normal": 5,
      "stored": true, "played": {"actual": 7, "normal": 4}})"));
}

TEST_F(CommandOutput, ShowChoosesTheTupletsByMeasureStaffAndDifference) {
  struct Case {
    std::string options;
    std::set<std::string> entries;  // listed, by entry number
    std::string summary;
  };
  const Case cases[] = {
      {"", {"1", "4", "9", "12", "18", "27"}, "Tuplets: 6, different from the definition: 3"},
      {"--measures 2", {"9", "12", "27"},
       "Tuplets in measure 2: 3, different from the definition: 2"},
      {"--measures 2-3 --staves 1", {"9", "12", "18"},
       "Tuplets in measures 2-3, staff 1: 3, different from the definition: 3"},
      {"--staves 2", {"27"}, "Tuplets in staff 2: 1, different from the definition: 0"},
      {"--staves 1-2", {"1", "4", "9", "12", "18", "27"},
       "Tuplets in staves 1-2: 6, different from the definition: 3"},
      // The count is of the measures and staves chosen; --differs only thins the list.
      {"--differs", {"9", "12", "18"}, "Tuplets: 6, different from the definition: 3"},
      {"--measures 1 --differs", {}, "Tuplets in measure 1: 2, different from the definition: 0"},
      {"--measures 4", {}, "Tuplets in measure 4: 0, different from the definition: 0"},
  };
  const std::regex entry("entry ([0-9]+) at");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Outcome shown = Host("show " + score_ + " " + c.options);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    std::set<std::string> listed;
    for (const std::string& line : LinesStartingWith(shown.out, "m. ")) {
      std::smatch found;
      ASSERT_TRUE(std::regex_search(line, found, entry)) << line;
      listed.insert(found[1]);
    }
    EXPECT_EQ(listed, c.entries);
    EXPECT_TRUE(Contains(shown.out, "\n" + c.summary + "\n")) << shown.out;
  }
}

TEST_F(CommandOutput, ShowRefusesAChoiceOutsideTheDocument) {
  struct Case {
    std::string options;
    std::string refusal;
  };
  const Case cases[] = {
      {"--measures 5", "--measures 5: the document has 4 measures"},
      {"--measures 3-5", "--measures 3-5: the document has 4 measures"},
      {"--staves 3", "--staves 3: the document has 2 staves"},
      {"--measures 2x", "--measures: '2x' is not a measure"},
      {"--staves 0", "--staves: '0' is not a slot"},
      {"--measures 3-2", "--measures: '3-2' is not a measure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Outcome refused = Host("show " + score_ + " " + c.options);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(Contains(refused.err, "error: " + c.refusal)) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
}

TEST_F(CommandOutput, ShowAsJson) {
  const Outcome shown = Host("show " + score_ + " --json --measures 2-3 --differs");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  const Json json = Json::parse(shown.out);
  EXPECT_EQ(json["command"], "show");
  EXPECT_EQ(json["document"], score_);
  EXPECT_EQ(json["format"], "score");
  EXPECT_EQ(json["staves"], Json::parse(R"([{"slot": 1, "staff": 1}, {"slot": 2, "staff": 2}])"));
  EXPECT_EQ(json["measures"], Json::parse("[4096, 4096, 4096, 4096]"));
  EXPECT_EQ(json["scope"],
            Json::parse(R"({"measures": [2, 3], "staves": null, "differsOnly": true})"));
  EXPECT_EQ(json["counted"], 4);
  EXPECT_EQ(json["different"], 3);
  EXPECT_EQ(json["exitCode"], 0);
  EXPECT_EQ(json["definition"]["placement"], "stem side");
  EXPECT_FALSE(json["definition"].contains("ratio"));
  ASSERT_EQ(json["tuplets"].size(), 3u);
  const Json& first = json["tuplets"][0];
  EXPECT_EQ(first["place"], Json::parse(R"({"staff": 1, "slot": 1, "measure": 2, "layer": 1,
                                             "entry": 9, "position": 0, "incidence": 0})"));
  EXPECT_EQ(first["tuplet"], Json::parse(R"({
      "ratio": {"actual": 3, "normal": 2, "stored": false},
      "placement": "stem side", "numberStyle": "ratio", "shapeStyle": "bracket",
      "appearance": "plain", "alwaysFlat": false, "bracketFullDuration": true,
      "centerUsingDuration": false, "avoidStaff": true, "styleBits": [8],
      "position": [0, 0], "settings": [96, 0, 0, 0, 0, 0, 0]})"));
  EXPECT_EQ(first["verdict"], "differs");
  EXPECT_EQ(first["differences"], Json::parse(R"(["number style"])"));
  EXPECT_EQ(json["tuplets"][1]["verdict"], "differs in position only");
  EXPECT_EQ(json["tuplets"][1]["tuplet"]["position"], Json::parse("[0, 24]"));
  EXPECT_EQ(json["tuplets"][2]["differences"], Json::parse(R"(["placement", "shape"])"));
}

// Reset on the example changes entries 9, 12 and 18: each is listed with what changed.
TEST_F(CommandOutput, RunListsEachTupletItChanged) {
  const Outcome reset = Host(RunOn(score_) + " -c 0");
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  EXPECT_TRUE(Contains(reset.out,
                       "\nTuplets changed: 3\n"
                       "  m. 2, beat 1, staff 1, layer 1 (entry 9 at 0, tuplet 0): number style "
                       "ratio -> number\n"
                       "  m. 2, beat 2, staff 1, layer 1 (entry 12 at 1024, tuplet 0): position "
                       "(0, 24) -> (0, 0)\n"
                       "  m. 3, beat 3, staff 1, layer 1 (entry 18 at 2048, tuplet 0): placement "
                       "above -> stem side, shape slur -> bracket\n"
                       "Default Tuplet Definition: unchanged\n"))
      << reset.out;

  // Change with the moved tuplet of entry 12 and its position: what changed in the definition,
  // and with --verbose the whole of it before and after.
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "");
    RestoreScore();
    const Outcome change = Host(RunOn(score_) + " -c 2 --measures 2 --staves 1 --start-pos 1024 "
                                "--answer yes" + (verbose ? " --verbose" : ""));
    ASSERT_EQ(change.exitCode, 0) << change.err;
    const std::string changed =
        "Tuplets changed: 0\nDefault Tuplet Definition: changed: position (0, 0) -> (0, 24)\n";
    const std::string beforeAndAfter =
        "  before: placement stem side, number style number, shape bracket, "
        "appearance plain, bracket full duration, avoid staff, style bits 8, "
        "position (0, 0), settings 96 0 0 0 0 0 0\n"
        "  after:  placement stem side, number style number, shape bracket, "
        "appearance plain, bracket full duration, avoid staff, style bits 8, "
        "position (0, 24), settings 96 0 0 0 0 0 0\n";
    EXPECT_TRUE(Contains(change.out, changed + (verbose ? beforeAndAfter : "Written: ")))
        << change.out;
  }
}

TEST_F(CommandOutput, RunAsJson) {
  const std::string written = (directory_ / "reset.json").string();
  const Outcome reset = Host(RunOn(score_) + " -c 0 --json -o " + written);
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  const Json json = Json::parse(reset.out);
  EXPECT_EQ(json["command"], "run");
  EXPECT_EQ(json["document"], score_);
  EXPECT_EQ(json["format"], "score");
  EXPECT_EQ(json["menuIndex"], 0);
  EXPECT_EQ(json["menuText"], "Mivo Tuplets - Reset to Defaults");
  EXPECT_EQ(json["hostVersion"], "0x11000000");
  EXPECT_EQ(json["selection"],
            Json::parse(R"({"measures": [1, 4], "staves": [1, 2], "startPos": 0,
                            "endPos": "end"})"));
  EXPECT_EQ(json["alerts"], Json::array());
  EXPECT_EQ(json["refused"], false);
  ASSERT_EQ(json["tuplets"].size(), 3u);
  const Json& moved = json["tuplets"][1];
  EXPECT_EQ(moved["place"]["entry"], 12);
  EXPECT_EQ(moved["change"], "changed");
  EXPECT_EQ(moved["before"]["position"], Json::parse("[0, 24]"));
  EXPECT_EQ(moved["after"]["position"], Json::parse("[0, 0]"));
  EXPECT_EQ(json["definition"]["changed"], false);
  EXPECT_EQ(json["definition"]["before"], json["definition"]["after"]);
  EXPECT_EQ(json["otherChanges"], Json::parse(R"({"records": 0, "cells": 0})"));
  EXPECT_EQ(json["leftovers"],
            Json::parse(R"({"framesUnfreed": 0, "framesFreedTwice": 0, "editsOpen": 0})"));
  EXPECT_EQ(json["written"], written);
  EXPECT_EQ(json["exitCode"], 0);
  EXPECT_TRUE(fs::exists(written));

  const Outcome compare = Host(RunOn(score_) + " -c 1 --json");
  ASSERT_EQ(compare.exitCode, 0) << compare.err;
  const Json report = Json::parse(compare.out);
  ASSERT_EQ(report["alerts"].size(), 1u);
  EXPECT_EQ(report["alerts"][0]["caption"], "Tuplet Compare Info");
  EXPECT_EQ(report["alerts"][0]["buttons"], "OK");
  EXPECT_EQ(report["alerts"][0]["answer"], "OK");
  EXPECT_EQ(report["alerts"][0]["error"], false);
  EXPECT_EQ(report["written"], nullptr);

  // An input error is one object too, with the error and the exit code.
  const Outcome refused = Host(RunOn(score_) + " -c 1 --json --measures 9");
  EXPECT_EQ(refused.exitCode, 2);
  const Json error = Json::parse(refused.out);
  EXPECT_TRUE(Contains(error["error"].get<std::string>(), "reaches past")) << refused.out;
  EXPECT_EQ(error["exitCode"], 2);
  EXPECT_EQ(ReadText(score_), original_);
}

TEST_F(CommandOutput, ACommandRefusedWithAnErrorAlertExitsWithOne) {
  struct Case {
    std::string options;
    int exitCode;
  };
  // Change with two tuplets in measure 1 raises the error alert; compare reports; change with
  // one tuplet asks and stores.
  const Case cases[] = {
      {"-c 2 --measures 1", 1},
      {"-c 2 --measures 1 --json", 1},
      {"-c 1", 0},
      {"-c 2 --measures 2 --staves 1 --start-pos 1024 --answer no", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Outcome run = Host(RunOn(score_) + " " + c.options);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    EXPECT_EQ(Contains(run.err, "refused the command"), c.exitCode == 1) << run.err;
  }
}

// Change with two tuplets in measure 1 refuses itself with an error alert ("Too Many
// Tuplets"): the run says so and writes nothing, neither -o's file nor standard output.
TEST_F(CommandOutput, ARefusedCommandWritesNothingAndSaysSo) {
  const fs::path other = directory_ / "other.json";
  struct Case {
    std::string arguments;
    std::string input;  // standard input
  };
  const Case cases[] = {
      {RunOn(score_) + " -c 2 --measures 1", ""},
      {RunOn(score_) + " -c 2 --measures 1 -o " + other.string(), ""},
      {RunOn(score_) + " -c 2 --measures 1 -o -", ""},
      {RunOn("-") + " -c 2 --measures 1", score_},
      {RunOn(score_) + " -c 2 --measures 1 --json -o " + other.string(), ""},
      {RunOn(score_) + " -c 2 --measures 1 --write-anyway -o " + other.string(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome refused = Host(c.arguments, c.input);
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_TRUE(Contains(refused.err, "The plug-in refused the command with an error alert: "
                                      "nothing written\n"))
        << refused.err;
    EXPECT_FALSE(Contains(refused.out + refused.err, "Written")) << refused.out;
    EXPECT_FALSE(Contains(refused.out, "\"format\": \"mivo-score\"")) << "the document was written";
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(ReadText(score_), original_);
  }
  const Json json = Json::parse(Host(RunOn(score_) + " -c 2 --measures 1 --json").out);
  EXPECT_EQ(json["refused"], true);
  EXPECT_EQ(json["written"], nullptr);
  EXPECT_EQ(json["exitCode"], 1);
}

// -c takes a command by its menu text, its index, or a part of its menu text in any case that
// names one command alone; a part of several, or of none, is a usage error listing them.
TEST_F(CommandOutput, ACommandIsNamedByAUniquePartOfItsMenuText) {
  struct Case {
    std::string command;
    int menuIndex;  // -1: refused
    std::string refusal;
  };
  const Case cases[] = {
      {"reset", 0, ""},
      {"COMPARE", 1, ""},
      {"change defaults", 2, ""},
      {"Mivo Tuplets - Reset to Defaults", 0, ""},
      {"1", 1, ""},
      {"defaults", -1, "'defaults' is part of more than one command"},
      {"mivo", -1, "'mivo' is part of more than one command"},
      {"transpose", -1, "the plug-in offers no command 'transpose'"},
      {"7", -1, "the plug-in offers no command '7'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Outcome run =
        Host(RunOn(score_) + " --measures 3 --staves 1 --answer no --json -o " +
             (directory_ / "out.json").string() +
             " --force -c '" + c.command + "'");
    const Json json = Json::parse(run.out);
    if (c.menuIndex >= 0) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(json.value("menuIndex", -1), c.menuIndex);
      continue;
    }
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(json.value("error", ""), c.refusal)) << run.err;
    EXPECT_TRUE(Contains(run.err, "\n  0  Mivo Tuplets - Reset to Defaults\n"
                                  "  1  Mivo Tuplets - Compare with Defaults...\n"
                                  "  2  Mivo Tuplets - Change Defaults\n"))
        << run.err;
    EXPECT_FALSE(json.contains("menuIndex")) << "the command ran";
  }
  EXPECT_EQ(ReadText(score_), original_);
}

TEST_F(CommandOutput, WhichAlertsAreRefusals) {
  struct Case {
    std::string command;
    bool refusal;
  };
  const Case cases[] = {
      {"Error Icon", true},
      {"Error Caption", true},
      {"Error In Caption", true},
      {"Report", false},
      {"Information", false},
      {"Question Captioned Error", false},
      {"Warning Icon", false},
      {"Terror Caption", false},
      {"Error Icon With Cancel", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Outcome run = Host(std::string("run ") + ALERTS_PLUGIN_PATH + " " + score_ + " -c \"" +
                             c.command + "\" --json");
    EXPECT_EQ(run.exitCode, c.refusal ? 1 : 0) << run.out << run.err;
    const Json json = Json::parse(run.out);
    EXPECT_EQ(json["refused"], c.refusal);
    ASSERT_EQ(json["alerts"].size(), 1u);
    EXPECT_EQ(json["alerts"][0]["error"], c.refusal);
  }
}

TEST_F(CommandOutput, RunReplacesAnotherFileOnlyWithForce) {
  const fs::path other = directory_ / "other.json";
  std::ofstream(other) << "mine";
  const Outcome refused = Host(RunOn(score_) + " -c 0 -o " + other.string());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(Contains(refused.err, "error: " + other.string() +
                                        ": already exists; give --force to replace it"))
      << refused.err;
  EXPECT_FALSE(Contains(refused.out, "Tuplets changed")) << "the command ran";
  EXPECT_EQ(ReadText(other), "mine");

  // A link that points nowhere stands for a file too.
  const fs::path dangling = directory_ / "dangling.json";
  fs::create_symlink(directory_ / "nowhere.json", dangling);
  EXPECT_EQ(Host(RunOn(score_) + " -c 0 -o " + dangling.string()).exitCode, 2);
  EXPECT_FALSE(fs::exists(directory_ / "nowhere.json"));

  const Outcome forced = Host(RunOn(score_) + " -c 0 -o " + other.string() + " --force");
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_NE(ReadText(other), "mine");
  EXPECT_EQ(ReadText(score_), original_);

  // The document itself, by another name, is no other file.
  const fs::path link = directory_ / "link.json";
  fs::create_symlink(score_, link);
  const Outcome inPlace = Host(RunOn(score_) + " -c 0 -o " + link.string());
  EXPECT_EQ(inPlace.exitCode, 0) << inPlace.err;
  EXPECT_NE(ReadText(score_), original_);
}

// --dry-run runs the command and reports what it changed, as a run would, and writes nothing:
// not the document, not -o's file, not standard output.
TEST_F(CommandOutput, ADryRunReportsTheChangesAndWritesNothing) {
  const fs::path other = directory_ / "other.json";
  struct Case {
    std::string arguments;
    std::string input;  // standard input
    std::string wouldWrite;
  };
  const Case cases[] = {
      {RunOn(score_) + " -c 0", "", score_},
      {RunOn(score_) + " -c 0 -o " + other.string(), "", other.string()},
      {RunOn(score_) + " -c 0 -o -", "", "standard output"},
      {RunOn("-") + " -c 0", score_, "standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome dry = Host(c.arguments + " --dry-run", c.input);
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    // The report goes where it goes when nothing else takes standard output.
    EXPECT_TRUE(Contains(dry.out, "\nTuplets changed: 3\n")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, "\nDry run: nothing written (it would write " + c.wouldWrite +
                                      ")\n"))
        << dry.out;
    EXPECT_FALSE(Contains(dry.out, "Written")) << dry.out;
    EXPECT_FALSE(Contains(dry.out, "\"format\": \"mivo-score\"")) << "the document was written";
    EXPECT_EQ(ReadText(score_), original_);
    EXPECT_FALSE(fs::exists(other));
  }
  const Json json = Json::parse(Host(RunOn(score_) + " -c 0 --dry-run --json -o -").out);
  EXPECT_EQ(json["tuplets"].size(), 3u);
  EXPECT_EQ(json["written"], nullptr);
  EXPECT_EQ(json["dryRun"], true);
  EXPECT_EQ(json["wouldWrite"], "-");
  const Outcome unchanged = Host(RunOn(score_) + " -c 1 --dry-run");
  EXPECT_TRUE(Contains(unchanged.out, "Dry run: nothing written (the document is unchanged)"))
      << unchanged.out;
  // What a run would refuse, a dry run refuses too.
  std::ofstream(other) << "mine";
  EXPECT_EQ(Host(RunOn(score_) + " -c 0 --dry-run -o " + other.string()).exitCode, 2);
  EXPECT_EQ(ReadText(other), "mine");
  EXPECT_EQ(ReadText(score_), original_);
}

// --backup keeps the file a run replaces as NAME~ beside it (the file a link leads to), with
// its permissions, replacing the backup of an earlier run; nothing is kept of a new file, and
// a directory at NAME~ stops the run before anything is written.
TEST_F(CommandOutput, ABackupKeepsTheFileTheRunReplaces) {
  const std::string backup = score_ + "~";
  fs::permissions(score_, fs::perms::owner_read | fs::perms::owner_write);
  // Change Defaults with entry 12's moved tuplet, then Reset: each changes the document.
  const Outcome first = Host(RunOn(score_) + " -c 2 --measures 2 --staves 1 --start-pos 1024 "
                                             "--answer yes --backup");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(Contains(first.out, "\nBackup: " + backup + "\nWritten: " + score_ + "\n"))
      << first.out;
  EXPECT_TRUE(ReadText(backup) == original_);
  EXPECT_EQ(fs::status(backup).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string changed = ReadText(score_);
  EXPECT_TRUE(changed != original_);

  // The next backup replaces the one before: it holds the file as that run found it.
  ASSERT_EQ(Host(RunOn(score_) + " -c 0 --backup").exitCode, 0);
  EXPECT_TRUE(ReadText(backup) == changed);
  EXPECT_TRUE(ReadText(score_) != changed);

  // Through a link: the file linked to is kept beside itself.
  RestoreScore();
  fs::remove(backup);
  const fs::path linkFolder = directory_ / "links";
  fs::create_directory(linkFolder);
  const fs::path link = linkFolder / "link.json";
  fs::create_symlink(score_, link);
  const Outcome linked = Host(RunOn(link.string()) + " -c 0 --backup --json");
  ASSERT_EQ(linked.exitCode, 0) << linked.err;
  EXPECT_EQ(Json::parse(linked.out)["backup"], backup);
  EXPECT_TRUE(ReadText(backup) == original_);
  EXPECT_FALSE(fs::exists(link.string() + "~"));

  // A new file has nothing to keep; an existing one replaced with --force is kept.
  const fs::path other = directory_ / "other.json";
  const Outcome created = Host(RunOn(score_) + " -c 0 --backup -o " + other.string());
  ASSERT_EQ(created.exitCode, 0) << created.err;
  EXPECT_FALSE(Contains(created.out, "Backup:")) << created.out;
  EXPECT_FALSE(fs::exists(other.string() + "~"));
  std::ofstream(other) << "mine";
  ASSERT_EQ(Host(RunOn(score_) + " -c 0 --backup --force -o " + other.string()).exitCode, 0);
  EXPECT_EQ(ReadText(other.string() + "~"), "mine");

  // A directory where the backup goes: nothing written.
  RestoreScore();
  fs::remove(backup);
  fs::create_directory(backup);
  const Outcome refused = Host(RunOn(score_) + " -c 0 --backup");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(Contains(refused.err, "error: " + backup + ": cannot keep a backup there: it is a "
                                                         "directory"))
      << refused.err;
  EXPECT_EQ(ReadText(score_), original_);
  // No temporary file is left beside the document.
  for (const auto& file : fs::directory_iterator(directory_)) {
    EXPECT_EQ(file.path().filename().string().rfind(".finalehost", 0), std::string::npos)
        << file.path();
  }
}

TEST_F(CommandOutput, VersionAndExitCodesInTheHelp) {
  const Outcome version = Host("--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("finalehost ") + PROJECT_VERSION_TEXT + "\n");
  for (const std::string& help : {std::string("--help"), std::string("run --help"),
                                  std::string("show --help")}) {
    SCOPED_TRACE(help);
    const Outcome shown = Host(help);
    EXPECT_EQ(shown.exitCode, 0);
    const size_t codes = shown.out.find("\nExit codes:\n");
    ASSERT_NE(codes, std::string::npos) << shown.out;
    for (const char* code : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  "}) {
      EXPECT_NE(shown.out.find(code, codes), std::string::npos) << code;
    }
  }
}

TEST_F(CommandOutput, UsageErrorsExitWithTwo) {
  const std::string refused[] = {
      "show",
      "show " + score_ + " --measures",
      "show " + score_ + " --no-such-option",
      "show " + score_ + " extra-argument",
      RunOn(score_) + " -c 0 --json -o -",  // both would go to standard output
      RunOn("-") + " -c 0 --json",
      "--no-such-option",
  };
  for (const std::string& arguments : refused) {
    SCOPED_TRACE(arguments);
    const Outcome outcome = Host(arguments, score_);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.out << outcome.err;
  }
  EXPECT_EQ(ReadText(score_), original_);
}

// "-" reads the document from standard input and writes it to standard output, where the
// report would be in the way: it goes to standard error.
TEST_F(CommandOutput, StandardInputAndOutput) {
  const Outcome shown = Host("show -", score_);
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_TRUE(Contains(shown.out, "-: 2 staves, 4 measures")) << shown.out;
  EXPECT_TRUE(Contains(shown.out, "Tuplets: 6, different from the definition: 3"));

  const Outcome piped = Host(RunOn("-") + " -c 0 -o -", score_);
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_TRUE(Contains(piped.err, "Tuplets changed: 3")) << piped.err;
  EXPECT_TRUE(Contains(piped.err, "Written: standard output")) << piped.err;
  const fs::path result = directory_ / "result.json";
  std::ofstream(result) << piped.out;
  EXPECT_TRUE(Contains(Host("show " + result.string()).out,
                       "Tuplets: 6, different from the definition: 0"))
      << piped.out;

  // From standard input, in place is standard output, changed or not.
  const Outcome unchanged = Host(RunOn("-") + " -c 1", score_);
  ASSERT_EQ(unchanged.exitCode, 0) << unchanged.err;
  EXPECT_EQ(unchanged.out, original_);
  EXPECT_EQ(ReadText(score_), original_);
}

// A grace note is one thing the reading of a MusicXML file cannot keep: a warning, and with
// --strict an error.
TEST_F(CommandOutput, WarningsOfTheReadingAndStrict) {
  const fs::path music = directory_ / "grace.musicxml";
  std::ofstream(music) << R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>Flute</part-name></score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>1</divisions><time><beats>1</beats><beat-type>4</beat-type></time></attributes>
    <note><grace/><pitch><step>D</step><octave>4</octave></pitch><type>eighth</type></note>
    <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>
  </measure></part>
</score-partwise>
)";
  const std::string original = ReadText(music);
  for (const std::string& command : {"show " + music.string(), RunOn(music.string()) + " -c 0"}) {
    SCOPED_TRACE(command);
    const Outcome warned = Host(command);
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_TRUE(
        Contains(warned.err, "warning: " + music.string() + ": line 6: <note>: a grace note"))
        << warned.err;
    const Json json = Json::parse(Host(command + " --json").out);
    EXPECT_EQ(json["format"], "musicxml");
    ASSERT_EQ(json["warnings"].size(), 1u);
    EXPECT_TRUE(Contains(json["warnings"][0].get<std::string>(), "a grace note"));

    const Outcome strict = Host(command + " --strict");
    EXPECT_EQ(strict.exitCode, 2);
    EXPECT_TRUE(Contains(strict.err, "error: " + music.string() + ": line 6")) << strict.err;
    EXPECT_EQ(strict.out, "");
  }
  EXPECT_EQ(ReadText(music), original);
}

// A score of three grace notes, two cue notes and two microtones kept as different semitones:
// each kind of warning is printed once, with its count and the line of the first; --quiet
// prints none, and --json and --strict see every one.
TEST_F(CommandOutput, EachKindOfWarningIsPrintedOnceWithItsCount) {
  const std::string grace =
      "<note><grace/><pitch><step>D</step><octave>4</octave></pitch><type>eighth</type></note>\n";
  const std::string cue =
      "<note><cue/><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration></note>\n";
  const auto microtone = [](const char* alter) {
    return std::string("<note><pitch><step>F</step><alter>") + alter +
           "</alter><octave>4</octave></pitch><duration>1</duration></note>\n";
  };
  const fs::path music = directory_ / "warned.musicxml";
  std::ofstream(music) << "<score-partwise><part-list><score-part id=\"P1\"/></part-list>\n"
                          "<part id=\"P1\"><measure number=\"1\">\n"
                          "<attributes><divisions>1</divisions><time><beats>4</beats>"
                          "<beat-type>4</beat-type></time></attributes>\n"
                       << grace << cue << grace << microtone("0.5") << grace << cue
                       << microtone("1.5") << "</measure></part></score-partwise>\n";
  const std::string place = "warning: " + music.string() + ": ";
  for (const std::string& command : {"show " + music.string(), RunOn(music.string()) + " -c 0",
                                     "import " + music.string() + " -o -"}) {
    SCOPED_TRACE(command);
    const Outcome warned = Host(command);
    ASSERT_EQ(warned.exitCode, 0) << warned.err;
    const std::vector<std::string> lines = LinesStartingWith(warned.err, "warning: ");
    ASSERT_EQ(lines.size(), 3u) << warned.err;
    EXPECT_EQ(lines[0].rfind(place + "3 warnings of this kind, the first at line 4: <note>: a "
                                     "grace note",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind(place + "2 warnings of this kind, the first at line 5: <note>: a "
                                     "cue note",
                             0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2], place + "2 warnings of this kind, the first at line 7: <alter>: a "
                                "microtone: kept as 1 semitones");

    const Outcome quiet = Host(command + " --quiet");
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_FALSE(Contains(quiet.err, "warning: ")) << quiet.err;
    EXPECT_EQ(quiet.out, warned.out);

    const Outcome strict = Host(command + " --strict");
    EXPECT_EQ(strict.exitCode, 2);
    EXPECT_TRUE(Contains(strict.err, "error: " + music.string() + ": line 4: <note>: a grace"))
        << strict.err;
  }
  for (const std::string& command : {"show " + music.string(), RunOn(music.string()) + " -c 0"}) {
    const Json json = Json::parse(Host(command + " --json --quiet").out);
    EXPECT_EQ(json["warnings"].size(), 7u) << command;
  }
}

// A pickup printed as measure 0, and two named parts: show and run say where a tuplet is as
// the score prints it.
TEST_F(CommandOutput, PrintedMeasureNumbersAndStaffNames) {
  const fs::path music = directory_ / "pickup.musicxml";
  std::ofstream(music) << R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>Flute</part-name></score-part>
    <score-part id="P2"><part-name>Oboe</part-name></score-part></part-list>
  <part id="P1"><measure number="0" implicit="yes">
    <attributes><divisions>3</divisions><time><beats>2</beats><beat-type>4</beat-type></time></attributes>
    <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration>
      <time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification></note>
    <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration>
      <time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification></note>
    <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration>
      <time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification></note>
  </measure>
  <measure number="1"><note><pitch><step>D</step><octave>4</octave></pitch><duration>6</duration></note></measure></part>
  <part id="P2"><measure number="0" implicit="yes"><note><rest/><duration>3</duration></note></measure>
  <measure number="1"><note><pitch><step>D</step><octave>4</octave></pitch><duration>6</duration></note></measure></part>
</score-partwise>
)";
  const Outcome shown = Host("show " + music.string());
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_TRUE(Contains(shown.out, "\nStaff names: 1 \"Flute\", 2 \"Oboe\"\n")) << shown.out;
  EXPECT_TRUE(Contains(shown.out, "\nPrinted measure numbers: 1: 0, 2: 1\n")) << shown.out;
  EXPECT_TRUE(Contains(shown.out, "\nm. 0, beat 1, Flute, layer 1 (entry 1 at 0, tuplet 0): "))
      << shown.out;
  const Json json = Json::parse(Host("show " + music.string() + " --json").out);
  EXPECT_EQ(json["printedMeasures"], Json::parse(R"(["0", "1"])"));
  EXPECT_EQ(json["staffNames"], Json::parse(R"(["Flute", "Oboe"])"));
  ASSERT_EQ(json["tuplets"].size(), 1u);
  EXPECT_EQ(json["tuplets"][0]["place"].value("printedMeasure", ""), "0");

  const Outcome reset = Host(RunOn(music.string()) + " -c 0");
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  EXPECT_TRUE(Contains(reset.out, "\n  m. 0, beat 1, Flute, layer 1 (entry 1 at 0, tuplet 0): "))
      << reset.out;

  // A score that prints every measure's own number says nothing of it.
  const Outcome plain = Host("show " + score_);
  EXPECT_FALSE(Contains(plain.out, "printed")) << plain.out;
  EXPECT_FALSE(Contains(plain.out, "Staff names")) << plain.out;
}

// A triplet of eighths in `voice` on `staff`, drawn with a slur: it differs from an imported
// score's definition in its shape.
std::string SlurredTriplet(int voice, int staff) {
  std::string notes;
  for (int note = 0; note < 3; ++note) {
    notes += "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><voice>" +
             std::to_string(voice) +
             "</voice><type>eighth</type><time-modification><actual-notes>3</actual-notes>"
             "<normal-notes>2</normal-notes></time-modification><staff>" +
             std::to_string(staff) + "</staff>";
    if (note == 0) notes += "<notations><tuplet type=\"start\" line-shape=\"curved\"/></notations>";
    if (note == 2) notes += "<notations><tuplet type=\"stop\"/></notations>";
    notes += "</note>";
  }
  return notes;
}

// Three named parts of a staff each and a piano of two staves, each staff with one slurred
// triplet: --staves takes a name, or a unique part of one, without regard to case or the spaces
// around it; a name of several staves takes them all. show and run name the staves so.
TEST_F(CommandOutput, StavesChosenByTheirNames) {
  const char* const attributes =
      "<attributes><divisions>3</divisions><time><beats>1</beats><beat-type>4</beat-type></time>";
  std::string parts;
  std::string list;
  const char* const names[] = {"Violin I", "Violin II", "Viola"};
  for (int part = 1; part <= 3; ++part) {
    const std::string id = "P" + std::to_string(part);
    list += "<score-part id=\"" + id + "\"><part-name>" + names[part - 1] +
            "</part-name></score-part>";
    parts += "<part id=\"" + id + "\"><measure number=\"1\">" + attributes + "</attributes>" +
             SlurredTriplet(1, 1) + "</measure></part>";
  }
  list += "<score-part id=\"P4\"><part-name>Piano</part-name></score-part>";
  parts += std::string("<part id=\"P4\"><measure number=\"1\">") + attributes +
           "<staves>2</staves></attributes>" + SlurredTriplet(1, 1) +
           "<backup><duration>3</duration></backup>" + SlurredTriplet(5, 2) + "</measure></part>";
  const fs::path music = directory_ / "quartet.musicxml";
  std::ofstream(music) << "<score-partwise><part-list>" << list << "</part-list>" << parts
                       << "</score-partwise>";

  struct Case {
    std::string staves;  // a shell word
    int first, last;     // the slots chosen; 0 for a refusal
    std::string refusal;
  };
  const Case cases[] = {
      {"'Violin I'", 1, 1, ""},
      {"'violin ii'", 2, 2, ""},
      {"' Viola '", 3, 3, ""},
      {"Piano", 4, 5, ""},
      {"PIA", 4, 5, ""},
      {"2-3", 2, 3, ""},
      {"Violin", 0, 0,
       "--staves: 'Violin' is part of several staves' names: \"Violin I\" (slot 1), \"Violin "
       "II\" (slot 2); give more of the name"},
      {"Horn", 0, 0,
       "--staves: no staff's name is or holds 'Horn'; the staves are 1 \"Violin I\", 2 \"Violin "
       "II\", 3 \"Viola\", 4 \"Piano\", 5 \"Piano\""},
      {"6", 0, 0, "--staves 6: the document has 5 staves"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.staves);
    const Outcome shown = Host("show " + music.string() + " --json --staves " + c.staves);
    if (c.first == 0) {
      EXPECT_EQ(shown.exitCode, 2);
      EXPECT_TRUE(Contains(shown.err, "error: " + c.refusal + "\n")) << shown.err;
      EXPECT_EQ(Host(RunOn(music.string()) + " -c 0 --staves " + c.staves).exitCode, 2);
      continue;
    }
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const Json json = Json::parse(shown.out);
    EXPECT_EQ(json["scope"]["staves"], Json::array({c.first, c.last}));
    std::vector<int> slots;
    for (const Json& tuplet : json["tuplets"]) slots.push_back(tuplet["place"]["slot"]);
    std::vector<int> expected;
    for (int slot = c.first; slot <= c.last; ++slot) expected.push_back(slot);
    EXPECT_EQ(slots, expected);
  }

  // run resets the tuplet of the staff named alone; show names the piano's second staff.
  const fs::path written = directory_ / "reset.musicxml";
  const Outcome reset =
      Host(RunOn(music.string()) + " -c 0 --staves 'Violin II' --json -o " + written.string());
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  const Json ran = Json::parse(reset.out);
  EXPECT_EQ(ran["selection"]["staves"], Json::array({2, 2}));
  ASSERT_EQ(ran["tuplets"].size(), 1u) << reset.out;
  EXPECT_EQ(ran["tuplets"][0]["place"]["slot"], 2);
  const Outcome shown = Host("show " + written.string() + " --differs");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(LinesStartingWith(shown.out, "m. 1, beat 1, Violin II, "), std::vector<std::string>{});
  EXPECT_EQ(LinesStartingWith(shown.out, "m. 1, beat 1, Violin I, layer 1 (entry ").size(), 1u)
      << shown.out;
  EXPECT_EQ(
      LinesStartingWith(shown.out, "m. 1, beat 1, Piano (staff 2 of 2), layer 1 (entry ").size(),
      1u)
      << shown.out;
}

// Measures chosen by the numbers the score prints: a pickup "0", a "2a" between 2 and 3, and
// a "2" printed twice (a repeat numbered again), one tuplet in each measure.
TEST_F(CommandOutput, MeasuresChosenByTheirPrintedNumbers) {
  const std::string triplet =
      "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration>"
      "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
      "</time-modification></note>";
  std::string measures;
  int index = 0;
  for (const char* number : {"0", "1", "2", "2a", "3", "2"}) {
    measures += std::string("<measure number=\"") + number + "\">" +
                (index++ == 0 ? "<attributes><divisions>3</divisions><time><beats>1</beats>"
                                "<beat-type>4</beat-type></time></attributes>"
                              : "") +
                triplet + triplet + triplet + "</measure>";
  }
  const fs::path music = directory_ / "printed.musicxml";
  std::ofstream(music) << "<score-partwise><part-list><score-part id=\"P1\"/></part-list>"
                          "<part id=\"P1\">" + measures + "</part></score-partwise>";
  const struct {
    const char* printed;
    int first, last;  // the measures chosen, counted from 1
  } cases[] = {{"0", 1, 1}, {"2a", 4, 4}, {"1-2a", 2, 4}, {"0-3", 1, 5},
               {"2", 3, 3},     // the first measure printed "2"
               {"2a-2", 4, 6},  // to the first "2" at or after "2a"
               {"3-0", 0, 0}, {"7", 0, 0}, {"2b", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    const Outcome shown =
        Host("show " + music.string() + " --json --printed-measures " + c.printed);
    if (c.first == 0) {
      EXPECT_EQ(shown.exitCode, 2);
      EXPECT_TRUE(Contains(shown.err, "the score prints no measure")) << shown.err;
      continue;
    }
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const Json json = Json::parse(shown.out);
    EXPECT_EQ(json["scope"]["measures"], Json::array({c.first, c.last}));
    EXPECT_EQ(json["tuplets"].size(), static_cast<size_t>(c.last - c.first + 1));
  }
  const Outcome both = Host("show " + music.string() + " --measures 1 --printed-measures 0");
  EXPECT_EQ(both.exitCode, 2) << both.err;

  // run selects the same way: Reset on "2a-2" changes the tuplets of measures 4 to 6 only.
  const Outcome reset = Host(RunOn(music.string()) + " -c 0 --json --printed-measures 2a-2");
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  const Json ran = Json::parse(reset.out);
  EXPECT_EQ(ran["selection"]["measures"], Json::array({4, 6})) << reset.out;
  const Json shown = Json::parse(Host("show " + music.string() + " --json --differs").out);
  std::vector<int> differing;
  for (const Json& tuplet : shown["tuplets"]) differing.push_back(tuplet["place"]["measure"]);
  EXPECT_EQ(differing, (std::vector<int>{1, 2, 3})) << shown.dump();
  EXPECT_EQ(Host(RunOn(music.string()) + " -c 0 --printed-measures 9").exitCode, 2);
}

}  // namespace

namespace {

using musicxmlscores::kOneNote;

using FilesWritten = CommandOutput;

// The names in the scratch directory but the captured standard error.
std::set<std::string> NamesBeside(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& file : fs::directory_iterator(directory)) {
    const std::string name = file.path().filename().string();
    if (name != "stderr.txt") names.insert(name);
  }
  return names;
}

// run, import and export follow one rule for the file they write: an existing file (or a link,
// even one that points nowhere) is replaced only with --force, a directory is the writer's to
// refuse with its reason, and run writes its own document back in place by any name.
TEST_F(FilesWritten, EveryCommandReplacesAFileOnlyWithForce) {
  const fs::path music = directory_ / "music.xml";
  std::ofstream(music) << kOneNote;
  const fs::path existing = directory_ / "existing.out";
  const fs::path dangling = directory_ / "dangling.out";
  fs::create_symlink(directory_ / "nowhere.out", dangling);
  const fs::path folder = directory_ / "folder.out";
  fs::create_directory(folder);
  const std::string commands[] = {RunOn(score_) + " -c 0 -o ", "import " + music.string() + " -o ",
                                  "export " + score_ + " -o "};
  struct Case {
    fs::path target;
    std::string refusal;  // without --force; with it, a file or link is written
  };
  const Case cases[] = {
      {existing, ": already exists; give --force to replace it"},
      {dangling, ": already exists; give --force to replace it"},
      {folder, ": cannot write: it is a directory"},
  };
  for (const std::string& command : commands) {
    for (const Case& c : cases) {
      SCOPED_TRACE(command + c.target.string());
      std::ofstream(existing) << "mine";
      fs::remove(directory_ / "nowhere.out");
      const Outcome refused = Host(command + c.target.string());
      EXPECT_EQ(refused.exitCode, 2) << refused.err;
      EXPECT_TRUE(Contains(refused.err, "error: " + c.target.string() + c.refusal)) << refused.err;
      EXPECT_EQ(ReadText(existing), "mine");
      EXPECT_FALSE(fs::exists(directory_ / "nowhere.out"));
      const Outcome forced = Host(command + c.target.string() + " --force");
      if (fs::is_directory(c.target)) {
        EXPECT_EQ(forced.exitCode, 2) << forced.err;
        continue;
      }
      EXPECT_EQ(forced.exitCode, 0) << forced.err;
      EXPECT_GT(fs::file_size(c.target), 4u) << "written through the link";
      EXPECT_TRUE(c.target == existing || fs::is_symlink(dangling));
    }
  }
  EXPECT_EQ(ReadText(score_), original_);
  // The document itself, here through a link, is run's to write back without --force.
  const fs::path link = directory_ / "link.json";
  fs::create_symlink(score_, link);
  EXPECT_EQ(Host(RunOn(score_) + " -c 0 -o " + link.string()).exitCode, 0);
  EXPECT_NE(ReadText(score_), original_);
}

// A triplet of eighths in a 1/4 measure, shown with a slur: Reset makes it a bracket.
constexpr const char* kSlurredTriplet = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>One</part-name></score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>3</divisions>
      <time><beats>1</beats><beat-type>4</beat-type></time></attributes>
    <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration>
      <type>eighth</type>
      <time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>
      </time-modification>
      <notations><tuplet type="start" line-shape="curved"/></notations></note>
    <note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration>
      <type>eighth</type>
      <time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>
      </time-modification></note>
    <note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration>
      <type>eighth</type>
      <time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>
      </time-modification>
      <notations><tuplet type="stop"/></notations></note>
  </measure></part>
</score-partwise>
)";

// What a file's bytes are: a zip archive, text that starts as XML, or anything else.
std::string FormatOfBytes(const std::string& bytes) {
  if (bytes.rfind("PK\x03\x04", 0) == 0) return "compressed";
  if (bytes.rfind("<?xml", 0) == 0) return "plain";
  return "other";
}

// -o once wrote a compressed input as an archive whatever its name: the name says the format
// (.mxl compressed, .musicxml or .xml plain, in any case); a name that says neither takes the
// input's, and a score file cannot be written back under a MusicXML name.
TEST_F(FilesWritten, TheOutputsNameSaysItsFormat) {
  const fs::path plain = directory_ / "triplet.musicxml";
  std::ofstream(plain) << kSlurredTriplet;
  std::string archive;
  std::string error;
  ASSERT_TRUE(finalehost::MakeMxlArchive(kSlurredTriplet, "triplet.mxl", archive, error)) << error;
  const fs::path compressed = directory_ / "triplet.mxl";
  std::ofstream(compressed, std::ios::binary) << archive;
  struct Case {
    fs::path input;
    std::string output;
    std::string format;
  };
  const Case cases[] = {
      {compressed, "out.xml", "plain"},       {compressed, "out.musicxml", "plain"},
      {compressed, "out.XML", "plain"},       {compressed, "out.mxl", "compressed"},
      {compressed, "out", "compressed"},      {compressed, "out.json", "compressed"},
      {plain, "out.mxl", "compressed"},       {plain, "out.MXL", "compressed"},
      {plain, "out.xml", "plain"},            {plain, "out.score", "plain"},
  };
  std::vector<fs::path> outputs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.filename().string() + " -o " + c.output);
    const fs::path output = directory_ / (c.input.extension().string().substr(1) + "-" + c.output);
    const Outcome reset = Host(RunOn(c.input.string()) + " -c 0 -o " + output.string());
    ASSERT_EQ(reset.exitCode, 0) << reset.err;
    EXPECT_EQ(FormatOfBytes(ReadText(output)), c.format);
    const Json written = Json::parse(Host("show " + output.string() + " --json").out);
    EXPECT_EQ(written["format"], c.format == "plain" ? "musicxml" : "compressed musicxml");
    EXPECT_EQ(written["counted"], 1);
    EXPECT_EQ(written["tuplets"][0]["tuplet"]["shapeStyle"], "bracket");
    outputs.push_back(output);
  }
  EXPECT_EQ(ReadText(plain), kSlurredTriplet);
  // The independent reader reads every file written, and the tuplet in it with its bracket.
  if (testsupport::Engraver::Unavailable().empty() || testsupport::RunsInCi()) {
    const testsupport::EngraverRun read = testsupport::Engraver::Inspect(outputs);
    ASSERT_EQ(read.failure, "");
    ASSERT_EQ(read.scores.size(), outputs.size());
    for (const testsupport::EngravedScore& score : read.scores) {
      SCOPED_TRACE(score.file);
      EXPECT_TRUE(score.loaded && score.errors.empty()) << testing::PrintToString(score.errors);
      ASSERT_EQ(score.tuplets.size(), 1u);
      EXPECT_TRUE(score.tuplets[0].bracketDrawn);
    }
  }

  for (const char* name : {"out.musicxml", "out.xml", "out.mxl"}) {
    SCOPED_TRACE(name);
    const fs::path output = directory_ / (std::string("score-") + name);
    const Outcome refused = Host(RunOn(score_) + " -c 0 -o " + output.string());
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(Contains(refused.err, "error: " + output.string() + ": a MusicXML name"))
        << refused.err;
    EXPECT_FALSE(Contains(refused.out, "Tuplets changed")) << "the command ran";
    EXPECT_FALSE(fs::exists(output));
  }
}

// An empty -o once wrote the document in place (run) or beside the input (import).
TEST_F(FilesWritten, AnEmptyFileNameIsAUsageError) {
  const fs::path music = directory_ / "music.xml";
  std::ofstream(music) << kOneNote;
  const std::set<std::string> before = NamesBeside(directory_);
  const std::string refused[] = {
      RunOn(score_) + " -c 0 -o ''",
      RunOn("''") + " -c 0",
      std::string("run '' ") + score_ + " -c 0",
      "import " + music.string() + " -o ''",
      "import ''",
      "export " + score_ + " -o ''",
      "export '' -o " + (directory_ / "out.musicxml").string(),
      "show ''",
      "list ''",
  };
  for (const std::string& arguments : refused) {
    SCOPED_TRACE(arguments);
    const Outcome outcome = Host(arguments);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.out << outcome.err;
    EXPECT_TRUE(Contains(outcome.err, "an empty name names no file")) << outcome.err;
    EXPECT_FALSE(Contains(outcome.out + outcome.err, "Written")) << outcome.out;
  }
  EXPECT_EQ(ReadText(score_), original_);
  EXPECT_EQ(NamesBeside(directory_), before);
}

// What a command prints on standard output and the system does not take (a full disk) is an
// error: exit 2, and the run whose report is lost before it writes writes nothing.
TEST_F(FilesWritten, OutputThatStandardOutputCannotTakeIsAnError) {
  const std::string written = (directory_ / "written.json").string();
  struct Case {
    std::string arguments;
    bool writes;  // the document: the --json report comes after it
  };
  const Case cases[] = {
      {"show " + score_, false},
      {"show " + score_ + " --json", false},
      {RunOn(score_) + " -c 0", false},
      {RunOn(score_) + " -c 0 --json -o " + written, true},
      {std::string("list ") + TEST_PLUGIN_PATH, false},
      {"--help", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome full = Host(c.arguments + " >/dev/full");
    EXPECT_EQ(full.exitCode, 2) << full.err;
    EXPECT_TRUE(Contains(full.err, "error: standard output: cannot be written: No space left"))
        << full.err;
    EXPECT_EQ(ReadText(score_), original_);
    EXPECT_EQ(fs::exists(written), c.writes);
    if (c.writes) {
      EXPECT_TRUE(Contains(full.err, "(the document was written: " + written + ")")) << full.err;
    }
    fs::remove(written);
  }
}

// /dev/stdin read as a file once wrote the document back into the file the shell redirected.
TEST_F(FilesWritten, APathThatNamesStandardInputIsStandardInput) {
  const fs::path link = directory_ / "input-link";
  fs::create_symlink("/dev/stdin", link);
  for (const std::string& path : {std::string("/dev/stdin"), std::string("/dev/fd/0"),
                                  std::string("/proc/self/fd/0"), link.string()}) {
    SCOPED_TRACE(path);
    const Outcome reset = Host(RunOn(path) + " -c 0", score_);
    ASSERT_EQ(reset.exitCode, 0) << reset.err;
    EXPECT_EQ(ReadText(score_), original_);
    EXPECT_TRUE(Contains(reset.err, "Written: standard output")) << reset.err;
    const fs::path result = directory_ / "result.json";
    std::ofstream(result) << reset.out;
    EXPECT_TRUE(Contains(Host("show " + result.string()).out,
                         "Tuplets: 6, different from the definition: 0"))
        << reset.out;
  }
  // -o /dev/stdout is standard output too.
  const Outcome named = Host(RunOn(score_) + " -c 0 -o /dev/stdout");
  ASSERT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(named.out.rfind("{", 0), 0u) << named.out;
  EXPECT_EQ(ReadText(score_), original_);

  const fs::path music = directory_ / "music.xml";
  std::ofstream(music) << kOneNote;
  const Outcome imported = Host("import /dev/stdin", music.string());
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_TRUE(Contains(imported.out, "\"format\": \"mivo-score\"")) << imported.out;
  EXPECT_EQ(ReadText(music), kOneNote);
  EXPECT_FALSE(fs::exists("/dev/stdin.json"));
}

// An error quotes a few dozen characters of what it refuses, not a number a megabyte long.
TEST_F(FilesWritten, AnErrorQuotesAFewDozenCharactersOfTheFile) {
  const std::string digits(1'000'000, '1');
  const fs::path score = directory_ / "long-number.json";
  std::ofstream(score) << "{\"format\": \"mivo-score\", \"version\": " << digits << "}";
  const fs::path music = directory_ / "long-number.musicxml";
  std::ofstream(music) << "<score-partwise><part-list><score-part id=\"P1\"/></part-list>"
                          "<part id=\"P1\"><measure number=\"1\"><note><pitch><step>C</step>"
                          "<octave>4</octave></pitch><duration>"
                       << digits << "</duration></note></measure></part></score-partwise>";
  for (const fs::path& file : {score, music}) {
    for (const std::string& command : {"show " + file.string(), RunOn(file.string()) + " -c 0",
                                       "show " + file.string() + " --json"}) {
      SCOPED_TRACE(command);
      const Outcome refused = Host(command);
      EXPECT_EQ(refused.exitCode, 2);
      const std::string start = refused.err.substr(0, 300);
      EXPECT_EQ(refused.err.rfind("error: " + file.string() + ": ", 0), 0u) << start;
      EXPECT_TRUE(Contains(refused.err, std::string(40, '1') + "...")) << start;
      EXPECT_LT(refused.err.size(), file.string().size() + 200) << start;
      EXPECT_LT(refused.out.size(), file.string().size() + 500) << refused.out.substr(0, 300);
    }
  }
}

// A file beyond the most the host reads is refused with its name before it fills the memory (a
// sparse one here, which costs no disk).
TEST_F(FilesWritten, AFileBeyondTheLargestIsRefusedByName) {
  const fs::path huge = directory_ / "huge.json";
  std::ofstream(huge) << "{";
  fs::resize_file(huge, (uint64_t{1} << 30) + 1);
  for (const std::string& command : {"show " + huge.string(), RunOn(huge.string()) + " -c 0"}) {
    SCOPED_TRACE(command);
    const Outcome refused = Host(command);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(Contains(refused.err, "error: " + huge.string() +
                                          ": cannot read: larger than 1073741824 bytes, the "
                                          "most a document may have"))
        << refused.err;
  }
  EXPECT_EQ(fs::file_size(huge), (uint64_t{1} << 30) + 1);
}

}  // namespace
