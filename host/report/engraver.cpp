/*
 * Has node draw chosen measures of a score and turns its JSON answer into SVG texts and a tuplet
 * list. EngraveMeasures checks the installation, writes the score to a temporary folder, runs the
 * script and then tests the answer step by step, each failure with its own message. The small
 * readers at the top give a default for a missing or mistyped field, so one odd value does not
 * stop the report.
 */
#include "host/report/engraver.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "host/installation.h"
#include "host/report/childprocess.h"

namespace finalehost::report {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What the engraver may print for one file: the SVG of every measure asked for, which for a
// large orchestral page is a few megabytes a measure.
constexpr size_t kLargestEngraving = size_t{512} << 20;

// A missing key, a text or a fraction such as 7.5 all give 0, the value EngravedTuplet uses for a
// ratio not held.
int32_t NumberOr(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number_integer() ? found->get<int32_t>() : 0;
}

std::string TextOr(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// "3,5,9": each measure a range of its own, so that each is drawn on its own.
std::string MeasureList(const std::vector<int16_t>& measures) {
  std::string list;
  for (const int16_t measure : measures) {
    list += (list.empty() ? "" : ",") + std::to_string(measure);
  }
  return list;
}

// The first lines of what node said, for an error.
std::string Said(const std::string& errors) {
  constexpr size_t kShown = 600;
  std::string said = errors.substr(0, kShown);
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
  // Brings its own leading colon, so that silence from node leaves none dangling; 700 bytes are
  // shown as the first 600 and "...".
  return said.empty() ? std::string() : ": " + said + (errors.size() > kShown ? "..." : "");
}

}  // namespace

EngraverSetup InstalledEngraver() {
  EngraverSetup setup;
  setup.script = DataDirectory(ExecutablePath()) / "engraver" / "engraver.mjs";
  return setup;
}

std::string EngraverUnavailable(const EngraverSetup& setup) {
  std::error_code failed;
  // The overload with an error code does not throw: a path that cannot be examined counts as not
  // installed.
  if (!fs::is_regular_file(setup.script, failed)) {
    return "the engraver is not installed (no " + setup.script.string() + ")";
  }
  // This one file stands for the whole package; its contents are not looked at.
  const fs::path package = setup.script.parent_path() / "node_modules" / "verovio" / "package.json";
  if (!fs::is_regular_file(package, failed)) {
    return "the engraver's packages are not installed beside " + setup.script.string() +
           " (scripts/install-deps.sh installs them)";
  }
  return {};
}

bool EngraveMeasures(const EngraverSetup& setup, const std::string& musicXml,
                     const std::vector<int16_t>& measures, EngravedMeasures& engraved,
                     std::string& error) {
  // Cleared first, so nothing of an earlier call shows through; an empty request then succeeds
  // without needing an engraver.
  engraved = EngravedMeasures{};
  if (measures.empty()) return true;
  if (const std::string missing = EngraverUnavailable(setup); !missing.empty()) {
    error = missing;
    return false;
  }
  // Lives until the function returns, so every exit below removes the score, and only after
  // RunProgram has waited for node.
  const TemporaryFolder folder;
  if (folder.Path().empty()) {
    error = "cannot make a temporary folder for the engraver";
    return false;
  }
  const fs::path score = folder.Path() / "score.musicxml";
  {
    std::ofstream file(score, std::ios::binary);
    file << musicXml;
    // Flushed so that a full disk is noticed here; the block then closes the file before node
    // opens it.
    if (!file.flush()) {
      error = "cannot write " + score.string() + " for the engraver";
      return false;
    }
  }
  const ProgramOutcome run =
      RunProgram({setup.node, setup.script.string(), "render", score.string(), "--measures",
                  MeasureList(measures), "--json", "--fit"},
                 kLargestEngraving);
  // A program that started but wrote too much or could not be read also has a failure text, and
  // its partial output is not parsed.
  if (!run.started || !run.failure.empty()) {
    error = "the engraver did not run: " + run.failure;
    return false;
  }
  // With exceptions off, malformed text gives a discarded value, which the object test below turns
  // away. The exit code is only reported, never decisive.
  const json result = json::parse(run.output, nullptr, false);
  if (!result.is_object()) {
    error = "the engraver exited with " + std::to_string(run.exitCode) + Said(run.errors);
    return false;
  }
  if (!result.value("loaded", false)) {
    std::string why;
    if (const auto errors = result.find("errors"); errors != result.end() && errors->is_array()) {
      for (const json& message : *errors) {
        if (message.is_string()) why += (why.empty() ? "" : "; ") + message.get<std::string>();
      }
    }
    error = "the engraver could not read the score" + (why.empty() ? "" : ": " + why);
    return false;
  }
  // Filled before the pieces are checked, so after a false return the tuplets may be there without
  // drawings; use the result only on true.
  if (const auto tuplets = result.find("tuplets"); tuplets != result.end() && tuplets->is_array()) {
    for (const json& tuplet : *tuplets) {
      if (!tuplet.is_object()) continue;
      // In the order of EngravedTuplet's fields; the engraver's "layer" becomes the voice.
      engraved.tuplets.push_back({TextOr(tuplet, "id"), NumberOr(tuplet, "measure"),
                                  NumberOr(tuplet, "staff"), NumberOr(tuplet, "layer"),
                                  NumberOr(tuplet, "num"), NumberOr(tuplet, "numbase")});
    }
  }
  const auto pieces = result.find("pieces");
  // Pieces carry no measure number that is read here and are matched by position, so a differing
  // count fails: two pieces for measures 3, 5 and 9 say "drew 2 of 3 measures".
  if (pieces == result.end() || !pieces->is_array() || pieces->size() != measures.size()) {
    error = "the engraver drew " +
            std::to_string(pieces != result.end() && pieces->is_array() ? pieces->size() : 0) +
            " of " + std::to_string(measures.size()) + " measures";
    return false;
  }
  for (size_t i = 0; i < measures.size(); ++i) {
    // A piece without SVG text still gets its entry, an empty one.
    engraved.svg[measures[i]] = TextOr((*pieces)[i], "svg");
  }
  return true;
}

}  // namespace finalehost::report
