/*
 * Runs the engraver script under node through the shell and turns what it prints into structs.
 * Inspect takes one JSON object a line and hands it to ScoreOf, which fills each tuplet through
 * TupletOf; the small readers before them give a default for a field that is absent or of another
 * type. Render takes standard output whole as the drawing and collects standard error separately.
 * File names pass through ShellWord before they join a command line.
 */
#include "tests/support/engraver.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/files.h"
#include "tests/support/shellcommand.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kEngraverDirectory = ENGRAVER_DIR;

std::string TextOr(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Only a JSON integer counts: 3 gives 3, while 3.0, "3" and a missing key all give 0.
int32_t NumberOr(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number_integer() ? found->get<int32_t>() : 0;
}

// Unset is kept apart from false, so a test can tell a file that says nothing from one that says
// no.
std::optional<bool> StatedOr(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

std::vector<std::string> TextsOf(const json& object, const char* key) {
  std::vector<std::string> texts;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return texts;
  for (const json& text : *found) {
    // Entries that are not strings are left out, so the result can be shorter than the array.
    if (text.is_string()) texts.push_back(text.get<std::string>());
  }
  return texts;
}

EngravedTuplet TupletOf(const json& object) {
  EngravedTuplet tuplet;
  tuplet.id = TextOr(object, "id");
  tuplet.element = TextOr(object, "element");
  tuplet.measure = NumberOr(object, "measure");
  tuplet.measureNumber = TextOr(object, "measureNumber");
  tuplet.staff = NumberOr(object, "staff");
  tuplet.layer = NumberOr(object, "layer");
  tuplet.depth = NumberOr(object, "depth");
  tuplet.num = NumberOr(object, "num");
  tuplet.numbase = NumberOr(object, "numbase");
  tuplet.numberVisible = StatedOr(object, "numVisible");
  tuplet.bracketVisible = StatedOr(object, "bracketVisible");
  tuplet.numberFormat = TextOr(object, "numFormat");
  tuplet.numberPlace = TextOr(object, "numPlace");
  tuplet.bracketPlace = TextOr(object, "bracketPlace");
  tuplet.drawn = object.value("drawn", false);
  tuplet.numberDrawn = object.value("numberDrawn", false);
  tuplet.bracketDrawn = object.value("bracketDrawn", false);
  return tuplet;
}

EngravedScore ScoreOf(const json& object) {
  EngravedScore score;
  score.file = TextOr(object, "file");
  score.loaded = object.value("loaded", false);
  score.errors = TextsOf(object, "errors");
  score.warnings = TextsOf(object, "warnings");
  score.measures = NumberOr(object, "measures");
  if (const auto tuplets = object.find("tuplets"); tuplets != object.end() && tuplets->is_array()) {
    for (const json& tuplet : *tuplets) score.tuplets.push_back(TupletOf(tuplet));
  }
  return score;
}

}  // namespace

// Single quotes keep the shell from expanding anything inside. A quote in the text closes the
// word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellWord(const std::string& text) {
  std::string word = "'";
  for (const char c : text) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

bool RunsInCi() {
  const char* ci = std::getenv("CI");
  // Only the exact text true counts; CI=1 or an unset variable answers false.
  return ci != nullptr && std::string(ci) == "true";
}

std::string Engraver::Unavailable() {
  if (RunShellCommand("command -v node >/dev/null 2>&1").exitCode != 0) {
    return "node is not installed (scripts/install-deps.sh installs it)";
  }
  const fs::path package = kEngraverDirectory / "node_modules" / "verovio" / "package.json";
  // With an error code to fill, is_regular_file answers false on an error instead of throwing, so
  // it is reported as a missing package.
  std::error_code ignored;
  if (!fs::is_regular_file(package, ignored)) {
    return "the engraver's packages are not installed in " + kEngraverDirectory.string() +
           " (scripts/install-deps.sh installs them)";
  }
  return std::string();
}

EngraverRun Engraver::Inspect(const std::vector<fs::path>& files) {
  EngraverRun run;
  std::string command =
      "node " + ShellWord((kEngraverDirectory / "engraver.mjs").string()) + " inspect";
  for (const fs::path& file : files) command += " " + ShellWord(file.string());
  // Standard error joins standard output, so that node's complaints reach the loop below and can
  // be quoted in the failure. The empty standard input keeps node from waiting for or consuming
  // the test's own.
  const ShellOutcome outcome = RunShellCommand(command + " 2>&1 </dev/null");

  // One JSON object a line; anything else is node's own complaint.
  std::string other;
  std::istringstream lines(outcome.output);
  for (std::string line; std::getline(lines, line);) {
    // Parsing without exceptions gives a discarded value for a line that is not JSON; it is no
    // object, so the line lands in the other text.
    const json object = json::parse(line, nullptr, false);
    if (object.is_object() && object.contains("file")) {
      run.scores.push_back(ScoreOf(object));
      // The engraver's name is taken from the first score that states it.
      if (run.engraver.empty()) run.engraver = TextOr(object, "engraver");
    } else {
      other += line + "\n";
    }
  }
  // The count is checked as well as the exit code: exit 0 with two scores for three files is still
  // a failure. Scores already read stay in the result, and the other lines are passed on only
  // here.
  if (outcome.exitCode != 0 || run.scores.size() != files.size()) {
    run.failure = "the engraver exited with " + std::to_string(outcome.exitCode) + " and read " +
                  std::to_string(run.scores.size()) + " of " + std::to_string(files.size()) +
                  " files:\n" + other;
  }
  return run;
}

EngraverDrawing Engraver::Render(const fs::path& file, const std::string& ranges) {
  EngraverDrawing drawing;
  // Standard error into a file of its own, so that standard output is the SVG alone.
  char said[] = "/tmp/engraver-said-XXXXXX";
  // mkstemp creates the file and writes its name over the X's, which is why the name is a writable
  // array. The descriptor is closed at once because the shell opens the file by name.
  const int descriptor = mkstemp(said);
  // The caller then gets the defaults: exit code -1 and empty texts.
  if (descriptor < 0) return drawing;
  close(descriptor);
  const ShellOutcome outcome =
      RunShellCommand("node " + ShellWord((kEngraverDirectory / "engraver.mjs").string()) +
                      " render " + ShellWord(file.string()) + " --measures " + ShellWord(ranges) +
                      " 2>" + ShellWord(said) + " </dev/null");
  drawing.exitCode = outcome.exitCode;
  drawing.svg = outcome.output;
  // Read before the file is removed, and only after the command has ended and written all it had
  // to say.
  drawing.said = ReadText(said);
  std::remove(said);
  return drawing;
}

}  // namespace testsupport
