// "show DOCUMENT": the staves and measures of a document, every tuplet with its ratio and its
// settings as this host interprets them and whether it carries the Default Tuplet Definition,
// and the definition itself; --measures, --staves and --differs choose the tuplets listed. The
// steps: read the document and the scope asked for, then print it as text or as one JSON
// object.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "host/cli/arguments.h"
#include "host/cli/console.h"
#include "host/cli/exitcodes.h"
#include "host/cli/jsonreport.h"
#include "host/cli/printedlabels.h"
#include "host/cli/subcommands.h"
#include "host/cli/tupletplaces.h"
#include "host/cli/warnings.h"
#include "host/file/documentfile.h"
#include "host/file/tuplettext.h"
#include "host/musicxml/tupletdisplay.h"

namespace finalehost::cli {

namespace {

using Json = nlohmann::ordered_json;

struct ShowOptions {
  std::string document;
  std::string measures;
  std::string printedMeasures;
  std::string staves;
  bool differs = false;
  bool json = false;
  bool strict = false;
  bool quiet = false;
};

// The measures and slots whose tuplets are counted and listed; 0 to 0 takes them all.
struct ShowScope {
  int16_t firstMeasure = 0;
  int16_t lastMeasure = 0;
  int16_t firstSlot = 0;
  int16_t lastSlot = 0;
  bool Holds(const TupletPlace& place) const {
    return (firstMeasure == 0 || (place.measure >= firstMeasure && place.measure <= lastMeasure)) &&
           (firstSlot == 0 || (place.slot >= firstSlot && place.slot <= lastSlot));
  }
  bool Whole() const { return firstMeasure == 0 && firstSlot == 0; }
};

// How a tuplet compares with the definition: a name for --json, the text, and the items that
// differ.
struct Verdict {
  const char* name;
  std::string text;
  std::vector<const char*> differences;
  bool Listed(bool differsOnly) const { return !differsOnly || std::string(name) != "matches"; }
};

Verdict Compare(const EDTTuplet2005& tuplet, const EDTTuplet2005* definition) {
  if (definition == nullptr) return {"no definition", "no definition", {}};
  Verdict verdict{"differs", "differs from the definition in ",
                  TupletDifferences(tuplet, *definition)};
  if (verdict.differences.empty()) return {"matches", "matches the definition", {}};
  if (verdict.differences.size() == 1 && std::string(verdict.differences[0]) == "position") {
    verdict.name = "differs in position only";
    verdict.text += "position only";
    return verdict;
  }
  for (size_t i = 0; i < verdict.differences.size(); ++i) {
    verdict.text += (i == 0 ? "" : ", ") + std::string(verdict.differences[i]);
  }
  return verdict;
}

// What show shows: the document and the scope of its tuplets.
struct ShowInput {
  DocumentFile file;
  ShowScope scope;
  std::optional<EDTTuplet2005> definition;
};

// Reads the scope asked for and the document, and checks that the scope lies within it.
bool ReadInput(const ShowOptions& options, ShowInput& input, std::string& error) {
  ShowScope& scope = input.scope;
  if (!options.measures.empty() &&
      !ParseRange(options.measures, scope.firstMeasure, scope.lastMeasure)) {
    error = "--measures: '" + options.measures + "' is not a measure or range like 2-5";
    return false;
  }
  if (!options.staves.empty() && !ParseRange(options.staves, scope.firstSlot, scope.lastSlot)) {
    error = "--staves: '" + options.staves + "' is not a slot or range like 1-3";
    return false;
  }
  if (!ReadDocumentFile(StandardStreamPath(options.document, StandardStream::Input), input.file,
                        error, {options.strict})) {
    return false;
  }
  PrintWarnings(input.file.warnings, options.quiet);
  const Document& document = input.file.document;
  if (!options.printedMeasures.empty() &&
      !ParsePrintedRange(document, options.printedMeasures, scope.firstMeasure,
                         scope.lastMeasure, error)) {
    return false;
  }
  const Score& score = document.score;
  if (scope.lastMeasure > score.MeasureCount()) {
    error = "--measures " + options.measures + ": the document has " +
            std::to_string(score.MeasureCount()) + " measures";
    return false;
  }
  const size_t staves = score.GlobalStaves().size();
  if (static_cast<size_t>(scope.lastSlot) > staves) {
    error = "--staves " + options.staves + ": the document has " + std::to_string(staves) +
            " staves";
    return false;
  }
  EDTTuplet2005 definition{};
  if (FindDefinition(document, definition)) input.definition = definition;
  return true;
}

// The tuplets of the scope, counted, and how many differ from the definition.
struct TupletCounts {
  int counted = 0;
  int different = 0;
};

// Visits each tuplet of the scope that is listed (with --differs, only those that differ) and
// counts them all.
TupletCounts ListTuplets(
    const ShowOptions& options, const ShowInput& input,
    const std::function<void(const TupletPlace&, const EDTTuplet2005&, const Verdict&)>& list) {
  TupletCounts counts;
  const EDTTuplet2005* definition = input.definition ? &*input.definition : nullptr;
  ForEachTuplet(input.file.document, [&](const TupletPlace& place, const EDTTuplet2005& tuplet) {
    if (!input.scope.Holds(place)) return;
    const Verdict verdict = Compare(tuplet, definition);
    ++counts.counted;
    // Without a definition nothing is compared, and nothing counts as different.
    if (!verdict.differences.empty()) ++counts.different;
    if (verdict.Listed(options.differs)) list(place, tuplet, verdict);
  });
  return counts;
}

bool AnyGiven(const std::vector<std::string>& labels) {
  return std::any_of(labels.begin(), labels.end(),
                     [](const std::string& label) { return !label.empty(); });
}

std::string RangeText(int16_t first, int16_t last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// The ratio the tuplet shows, and the one it plays where its record holds another:
// "7:5 (plays 7:4)".
std::string RatioText(const EDTTuplet2005& tuplet) {
  std::string text = DescribeTupletRatio(tuplet);
  if (const TupletRatio played = PlayedTupletRatio(tuplet); !(played == ShownTupletRatio(tuplet))) {
    text += " (plays " + std::to_string(played.actual) + ":" + std::to_string(played.normal) + ")";
  }
  return text;
}

// The staves, their names, the printed measure numbers, the lengths and the definition.
void PrintDocumentText(const std::string& path, const ShowInput& input) {
  const Document& document = input.file.document;
  const Score& score = document.score;
  const size_t staves = score.GlobalStaves().size();
  std::printf("%s: %zu %s, %d %s\n", path.c_str(), staves, staves == 1 ? "staff" : "staves",
              score.MeasureCount(), score.MeasureCount() == 1 ? "measure" : "measures");
  std::printf("Staves by slot:");
  for (int16_t staff : score.GlobalStaves()) std::printf(" %d", staff);
  const std::vector<std::string> names = StaffNameLabels(document);
  if (AnyGiven(names)) {
    std::printf("\nStaff names:");
    for (size_t slot = 0; slot < staves; ++slot) {
      std::printf("%s %d \"%s\"", slot == 0 ? "" : ",", score.GlobalStaves()[slot],
                  names[slot].c_str());
    }
  }
  const std::vector<std::string> printed = PrintedMeasureLabels(document);
  if (AnyGiven(printed)) {
    std::printf("\nPrinted measure numbers:");
    for (size_t m = 0; m < printed.size(); ++m) {
      std::printf("%s %zu: %s", m == 0 ? "" : ",", m + 1,
                  printed[m].empty() ? std::to_string(m + 1).c_str() : printed[m].c_str());
    }
  }
  std::printf("\nMeasure lengths:");
  // Runs of equal lengths are shown once: "1-4: 4096".
  const auto& lengths = score.MeasureDurations();
  for (size_t first = 0; first < lengths.size();) {
    size_t last = first;
    while (last + 1 < lengths.size() && lengths[last + 1] == lengths[first]) ++last;
    if (first == last) {
      std::printf(" %zu: %d", first + 1, lengths[first]);
    } else {
      std::printf(" %zu-%zu: %d", first + 1, last + 1, lengths[first]);
    }
    first = last + 1;
  }
  std::printf("\nDefault Tuplet Definition: %s\n",
              input.definition ? DescribeTuplet(*input.definition).c_str() : "none");
}

void PrintCountsText(const ShowScope& scope, const TupletCounts& counts) {
  if (scope.Whole()) {
    std::printf("Tuplets: %d, different from the definition: %d\n", counts.counted,
                counts.different);
    return;
  }
  std::string where;
  if (scope.firstMeasure != 0) {
    where += (scope.firstMeasure == scope.lastMeasure ? " measure " : " measures ") +
             RangeText(scope.firstMeasure, scope.lastMeasure);
  }
  if (scope.firstSlot != 0) {
    where += std::string(where.empty() ? "" : ",") +
             (scope.firstSlot == scope.lastSlot ? " staff " : " staves ") +
             RangeText(scope.firstSlot, scope.lastSlot);
  }
  std::printf("Tuplets in%s: %d, different from the definition: %d\n", where.c_str(),
              counts.counted, counts.different);
}

void ShowText(const ShowOptions& options, const ShowInput& input) {
  PrintDocumentText(options.document, input);
  const TupletCounts counts = ListTuplets(
      options, input,
      [](const TupletPlace& place, const EDTTuplet2005& tuplet, const Verdict& verdict) {
        std::printf("%s: ratio %s, %s; %s\n", DescribePlace(place).c_str(),
                    RatioText(tuplet).c_str(), DescribeTuplet(tuplet).c_str(),
                    verdict.text.c_str());
      });
  PrintCountsText(input.scope, counts);
}

Json RangeJson(int16_t first, int16_t last) {
  return first == 0 ? Json(nullptr) : Json::array({first, last});
}

void ShowJson(const ShowOptions& options, const ShowInput& input) {
  const Score& score = input.file.document.score;
  Json json;
  json["command"] = "show";
  json["document"] = options.document;
  json["format"] = DocumentFormatName(input.file);
  Json slots = Json::array();
  for (size_t slot = 0; slot < score.GlobalStaves().size(); ++slot) {
    slots.push_back({{"slot", slot + 1}, {"staff", score.GlobalStaves()[slot]}});
  }
  json["staves"] = slots;
  json["measures"] = score.MeasureDurations();
  json["printedMeasures"] = PrintedMeasureLabels(input.file.document);
  json["staffNames"] = StaffNameLabels(input.file.document);
  json["definition"] = input.definition ? TupletJson(*input.definition, false) : Json(nullptr);
  const ShowScope& scope = input.scope;
  json["scope"] = {{"measures", RangeJson(scope.firstMeasure, scope.lastMeasure)},
                   {"staves", RangeJson(scope.firstSlot, scope.lastSlot)},
                   {"differsOnly", options.differs}};
  Json listed = Json::array();
  const TupletCounts counts = ListTuplets(
      options, input,
      [&listed](const TupletPlace& place, const EDTTuplet2005& tuplet, const Verdict& verdict) {
        listed.push_back({{"place", PlaceJson(place)},
                          {"tuplet", TupletJson(tuplet, true)},
                          {"verdict", verdict.name},
                          {"differences", verdict.differences}});
      });
  json["tuplets"] = std::move(listed);
  json["counted"] = counts.counted;
  json["different"] = counts.different;
  json["warnings"] = input.file.warnings;
  json["exitCode"] = kExitDone;
  PrintJson(json);
}

int Fail(const ShowOptions& options, const std::string& message) {
  const std::string shortened = PrintError(message);
  if (options.json) {
    PrintJson({{"command", "show"},
               {"document", options.document},
               {"error", shortened},
               {"exitCode", kExitInputError}});
  }
  SetExitCode(kExitInputError);
  return kExitInputError;
}

int Show(const ShowOptions& options) {
  ShowInput input;
  std::string error;
  if (!ReadInput(options, input, error)) return Fail(options, error);
  if (options.json) {
    ShowJson(options, input);
  } else {
    ShowText(options, input);
  }
  SetExitCode(kExitDone);
  return kExitDone;
}

}  // namespace

void AddShowCommand(CLI::App& app) {
  auto options = std::make_shared<ShowOptions>();
  CLI::App* show = app.add_subcommand("show", "Show a document's tuplets and definition");
  show->add_option("document", options->document,
                   "Score document or MusicXML file ('-': standard input)")
      ->required()
      ->check(FileNameValidator());
  show->add_option("--measures", options->measures,
                   "Only the tuplets of these measures, e.g. 3 or 2-5");
  CLI::Option* printed = show->add_option(
      "--printed-measures", options->printedMeasures,
      "Only the tuplets of the measures the score prints with these numbers, e.g. 0 or 12a-14");
  show->get_option("--measures")->excludes(printed);
  show->add_option("--staves", options->staves,
                   "Only the tuplets of these staves by slot, e.g. 1 or 1-3");
  show->add_flag("--differs", options->differs,
                 "List only the tuplets that differ from the Default Tuplet Definition");
  show->add_flag("--json", options->json, "Print one JSON object instead of text");
  show->add_flag("--strict", options->strict, "Refuse a file whose reading warns of anything");
  show->add_flag("--quiet", options->quiet, "Print no warnings about the file");
  show->callback([options] { Show(*options); });
}

}  // namespace finalehost::cli
