// "show DOCUMENT": the staves and measures of a document, every tuplet with its ratio and its
// settings as this host interprets them and whether it carries the Default Tuplet Definition,
// and the definition itself; --measures, --staves and --differs choose the tuplets listed.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/cli/commands.h"
#include "host/file/documentfile.h"
#include "host/file/tuplettext.h"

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

// What the score prints beside its music: the number of each measure and the name of each staff
// (in slot order), empty where it prints nothing of its own.
struct ScoreLabels {
  std::vector<std::string> printed;  // by measure, empty where it is the measure's own number
  std::vector<std::string> names;    // by slot
  static bool AnyGiven(const std::vector<std::string>& labels) {
    return std::any_of(labels.begin(), labels.end(),
                       [](const std::string& label) { return !label.empty(); });
  }
  bool HasPrinted() const { return AnyGiven(printed); }
  bool HasNames() const { return AnyGiven(names); }
};

ScoreLabels LabelsOf(const Document& document) {
  return {PrintedMeasureLabels(document), StaffNameLabels(document)};
}

std::string RangeText(int16_t first, int16_t last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

Json RangeJson(int16_t first, int16_t last) {
  return first == 0 ? Json(nullptr) : Json::array({first, last});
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
  ShowScope scope;
  if (!options.measures.empty() &&
      !ParseRange(options.measures, scope.firstMeasure, scope.lastMeasure)) {
    return Fail(options,
                "--measures: '" + options.measures + "' is not a measure or range like 2-5");
  }
  if (!options.staves.empty() && !ParseRange(options.staves, scope.firstSlot, scope.lastSlot)) {
    return Fail(options, "--staves: '" + options.staves + "' is not a slot or range like 1-3");
  }
  DocumentFile file;
  std::string error;
  DocumentReadOptions reading;
  reading.strict = options.strict;
  if (!ReadDocumentFile(StandardStreamPath(options.document, StandardStream::Input), file, error,
                        reading)) {
    return Fail(options, error);
  }
  PrintReadWarnings(file);
  const Document& document = file.document;
  const Score& score = document.score;
  const size_t staves = score.GlobalStaves().size();
  if (!options.printedMeasures.empty()) {
    if (!ParsePrintedRange(document, options.printedMeasures, scope.firstMeasure,
                           scope.lastMeasure, error)) {
      return Fail(options, error);
    }
  }
  if (scope.lastMeasure > score.MeasureCount()) {
    return Fail(options, "--measures " + options.measures + ": the document has " +
                             std::to_string(score.MeasureCount()) + " measures");
  }
  if (static_cast<size_t>(scope.lastSlot) > staves) {
    return Fail(options, "--staves " + options.staves + ": the document has " +
                             std::to_string(staves) + " staves");
  }

  const ScoreLabels labels = LabelsOf(document);
  EDTTuplet2005 definitionRecord{};
  const bool hasDefinition = FindDefinition(document, definitionRecord);
  const EDTTuplet2005* definition = hasDefinition ? &definitionRecord : nullptr;
  const std::string& path = options.document;

  Json json;
  Json listed = Json::array();
  if (options.json) {
    json["command"] = "show";
    json["document"] = path;
    json["format"] = DocumentFormatName(file);
    Json slots = Json::array();
    for (size_t slot = 0; slot < staves; ++slot) {
      slots.push_back({{"slot", slot + 1}, {"staff", score.GlobalStaves()[slot]}});
    }
    json["staves"] = slots;
    json["measures"] = score.MeasureDurations();
    json["printedMeasures"] = labels.printed;
    json["staffNames"] = labels.names;
    json["definition"] = hasDefinition ? TupletJson(definitionRecord, false) : Json(nullptr);
    json["scope"] = {{"measures", RangeJson(scope.firstMeasure, scope.lastMeasure)},
                     {"staves", RangeJson(scope.firstSlot, scope.lastSlot)},
                     {"differsOnly", options.differs}};
  } else {
    std::printf("%s: %zu %s, %d %s\n", path.c_str(), staves, staves == 1 ? "staff" : "staves",
                score.MeasureCount(), score.MeasureCount() == 1 ? "measure" : "measures");
    std::printf("Staves by slot:");
    for (int16_t staff : score.GlobalStaves()) std::printf(" %d", staff);
    if (labels.HasNames()) {
      std::printf("\nStaff names:");
      for (size_t slot = 0; slot < staves; ++slot) {
        std::printf("%s %d \"%s\"", slot == 0 ? "" : ",", score.GlobalStaves()[slot],
                    labels.names[slot].c_str());
      }
    }
    if (labels.HasPrinted()) {
      std::printf("\nPrinted measure numbers:");
      for (size_t m = 0; m < labels.printed.size(); ++m) {
        std::printf("%s %zu: %s", m == 0 ? "" : ",", m + 1,
                    labels.printed[m].empty() ? std::to_string(m + 1).c_str()
                                              : labels.printed[m].c_str());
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
                hasDefinition ? DescribeTuplet(definitionRecord).c_str() : "none");
  }

  int total = 0;
  int different = 0;
  ForEachTuplet(document, [&](const TupletPlace& place, const EDTTuplet2005& tuplet) {
    if (!scope.Holds(place)) return;
    const Verdict verdict = Compare(tuplet, definition);
    ++total;
    // Without a definition nothing is compared, and nothing counts as different.
    if (!verdict.differences.empty()) ++different;
    if (!verdict.Listed(options.differs)) return;
    if (options.json) {
      listed.push_back({{"place", PlaceJson(place)},
                        {"tuplet", TupletJson(tuplet, true)},
                        {"verdict", verdict.name},
                        {"differences", verdict.differences}});
    } else {
      std::printf("%s: ratio %s, %s; %s\n", DescribePlace(place).c_str(),
                  DescribeTupletRatio(tuplet).c_str(), DescribeTuplet(tuplet).c_str(),
                  verdict.text.c_str());
    }
  });

  if (options.json) {
    json["tuplets"] = std::move(listed);
    json["counted"] = total;
    json["different"] = different;
    json["warnings"] = file.warnings;
    json["exitCode"] = kExitDone;
    PrintJson(json);
  } else if (scope.Whole()) {
    std::printf("Tuplets: %d, different from the definition: %d\n", total, different);
  } else {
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
    std::printf("Tuplets in%s: %d, different from the definition: %d\n", where.c_str(), total,
                different);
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
  show->callback([options] { Show(*options); });
}

}  // namespace finalehost::cli
