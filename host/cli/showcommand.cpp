// "show DOCUMENT": the staves and measures of a document, every tuplet with its ratio and its
// settings as this host interprets them and whether it carries the Default Tuplet Definition,
// and the definition itself; --measures, --staves and --differs choose the tuplets listed. The
// steps: read the document and the scope asked for, write the HTML page (--report), then print
// it as text or as one JSON object. Several documents, or folders of them, are each shown by a
// process of their own (batchrun.h): find the files, then run them.
#include <algorithm>
#include <utility>
#include <cstdio>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "host/document/tupletrecords.h"
#include "host/cli/arguments.h"
#ifndef _WIN32
#include "host/cli/batchrun.h"
#endif
#include "host/cli/console.h"
#include "host/cli/definitionsource.h"
#include "host/cli/exitcodes.h"
#include "host/cli/jsonreport.h"
#include "host/cli/filesummary.h"
#include "host/cli/outputfile.h"
#include "host/cli/printedlabels.h"
#include "host/cli/reportoption.h"
#include "host/cli/subcommands.h"
#include "host/cli/tupletplaces.h"
#include "host/cli/tupletverdict.h"
#include "host/cli/warnings.h"
#include "host/documentfile.h"
#include "host/notation/tuplettext.h"
#include "host/report/placenames.h"
#ifndef _WIN32
#include "host/report/htmlreport.h"
#endif

namespace finalehost::cli {

namespace {

// The parser fills these fields and the command's callback reads them. ShowNamed sets document
// once names is known to hold a single document; on the way through ShowMany it stays empty.
struct ShowOptions {
  std::vector<std::string> names;  // as given: the documents, or folders of them
  std::string document;
  std::string measures;
  std::string printedMeasures;
  std::string staves;
  std::string report;  // the HTML page; empty for none
  bool differs = false;
  bool verbose = false;
  bool force = false;
  bool json = false;
  bool strict = false;
  bool quiet = false;
  std::string definition;  // --definition: empty for the document's own
#ifndef _WIN32
  BatchOptions batch;
#endif
};

// The measures and slots whose tuplets are counted and listed; 0 to 0 takes them all.
struct ShowScope {
  // Measures and slots count from 1 and both ends belong to the range, which leaves 0 free to mean
  // no limit.
  int16_t firstMeasure = 0;
  int16_t lastMeasure = 0;
  int16_t firstSlot = 0;
  int16_t lastSlot = 0;
  // The two limits work independently: with measures 2-5 and no slots given, a tuplet in measure 3
  // passes on any staff and one in measure 6 on none. Only the first number of a pair is tested
  // for 0, so both numbers of a pair must be set together.
  bool Holds(const report::TupletSpot& place) const {
    return (firstMeasure == 0 || (place.measure >= firstMeasure && place.measure <= lastMeasure)) &&
           (firstSlot == 0 || (place.slot >= firstSlot && place.slot <= lastSlot));
  }
  bool Whole() const { return firstMeasure == 0 && firstSlot == 0; }
};

// The verdict is recognised by its name, so a change to the word "matches" where verdicts are made
// must be repeated here, or --differs would list the matching tuplets too.
bool Listed(const Verdict& verdict, bool differsOnly) {
  return !differsOnly || std::string(verdict.name) != "matches";
}

// What show shows: the document and the scope of its tuplets.
struct ShowInput {
  DocumentFile file;
  ShowScope scope;
  // Empty when --definition is not given and the document holds no definition. That is no error:
  // the comparison then gets a null pointer, the text says "none" and the JSON null.
  std::optional<EDTTuplet2005> definition;
};

// Reads the scope asked for and the document, and checks that the scope lies within it.
bool ReadInput(const ShowOptions& options, ShowInput& input, std::string& error) {
  ShowScope& scope = input.scope;
  // A plain measure range can be parsed without the document, so a mistyped one is refused before
  // any file is read. Printed numbers and staff names have to wait until the document is there.
  if (!options.measures.empty() &&
      !ParseRange(options.measures, scope.firstMeasure, scope.lastMeasure)) {
    error = "--measures: '" + options.measures + "' is not a measure or range like 2-5";
    return false;
  }
  if (!ReadDocumentFile(StandardStreamPath(options.document, StandardStream::Input), input.file,
                        error, {options.strict})) {
    return false;
  }
  // Comes before the scope is checked, so a refused scope still leaves the user with what the
  // reading warned of.
  PrintWarnings(input.file.warnings, options.quiet);
  const Document& document = input.file.document;
  if (!options.printedMeasures.empty() &&
      !ParsePrintedRange(document, options.printedMeasures, scope.firstMeasure,
                         scope.lastMeasure, error)) {
    return false;
  }
  if (!options.staves.empty() &&
      !ParseStaves(document, options.staves, scope.firstSlot, scope.lastSlot, error)) {
    return false;
  }
  const Score& score = document.score;
  // The range was parsed without knowing the document, so --measures 2-50 on a document of 40
  // measures is caught here. Testing the last measure alone relies on the parsers giving the
  // smaller number first.
  if (scope.lastMeasure > score.MeasureCount()) {
    error = "--measures " + options.measures + ": the document has " +
            std::to_string(score.MeasureCount()) + " measures";
    return false;
  }
  const size_t staves = score.GlobalStaves().size();
  // Without --staves the last slot is 0 and passes. The cast makes both sides of the comparison
  // unsigned.
  if (static_cast<size_t>(scope.lastSlot) > staves) {
    error = "--staves " + options.staves + ": the document has " + std::to_string(staves) +
            " staves";
    return false;
  }
  EDTTuplet2005 definition{};
  // A definition given on the command line wins over the document's own, and failing to get it
  // ends the command, while a document without one goes on. The local is copied into the optional
  // only on success, so a filled optional means a usable definition.
  if (!options.definition.empty()) {
    if (!ChosenDefinition(options.definition, document, definition, error)) return false;
    input.definition = definition;
  } else if (FindTupletDefinition(document.records, definition)) {
    input.definition = definition;
  }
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
  // The text and the JSON both get their tuplets through this walk, so they agree on order, filter
  // and totals. It also fills the run's summary, which Show writes later; the summary would lack
  // its counts if the walk were skipped.
  TupletCounts counts;
  // Points into input, which must stay unchanged while the walk compares tuplets with it.
  const EDTTuplet2005* definition = input.definition ? &*input.definition : nullptr;
  ForEachTuplet(input.file.document, [&](const TupletPlace& place, const EDTTuplet2005& tuplet) {
    if (!input.scope.Holds(place)) return;
    const Verdict verdict = CompareWithDefinition(tuplet, definition);
    ++counts.counted;
    // Without a definition nothing is compared, and nothing counts as different.
    if (!verdict.differences.empty()) ++counts.different;
    // The filter comes after the counting: of 10 tuplets in the scope with 3 different, --differs
    // lists 3, but the counts still read 10 and 3.
    if (Listed(verdict, options.differs)) list(place, tuplet, verdict);
  });
  SummaryOfThisRun().tuplets = counts.counted;
  SummaryOfThisRun().different = counts.different;
  return counts;
}

// Lets the text leave out a line of labels when all of them are empty; an empty list answers false
// as well.
bool AnyGiven(const std::vector<std::string>& labels) {
  return std::any_of(labels.begin(), labels.end(),
                     [](const std::string& label) { return !label.empty(); });
}

// Measures 2 and 5 give "2-5", while 3 and 3 give just "3".
std::string RangeText(int16_t first, int16_t last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// The staves, their names, the printed measure numbers, the lengths and the definition.
void PrintDocumentText(std::FILE* out, const std::string& path, const ShowInput& input) {
  const Document& document = input.file.document;
  const Score& score = document.score;
  const size_t staves = score.GlobalStaves().size();
  std::fprintf(out, "%s: %zu %s, %d %s\n", path.c_str(), staves, staves == 1 ? "staff" : "staves",
              score.MeasureCount(), score.MeasureCount() == 1 ? "measure" : "measures");
  std::fprintf(out, "Staves by slot:");
  for (int16_t staff : score.GlobalStaves()) std::fprintf(out, " %d", staff);
  const std::vector<std::string> names = StaffNameLabels(document);
  if (AnyGiven(names)) {
    std::fprintf(out, "\nStaff names:");
    // Names are looked up by slot, so this needs StaffNameLabels to answer one entry for each
    // global staff, empty where a staff has no name.
    for (size_t slot = 0; slot < staves; ++slot) {
      std::fprintf(out, "%s %d \"%s\"", slot == 0 ? "" : ",", score.GlobalStaves()[slot],
                  names[slot].c_str());
    }
  }
  const std::vector<std::string> printed = PrintedMeasureLabels(document);
  if (AnyGiven(printed)) {
    std::fprintf(out, "\nPrinted measure numbers:");
    for (size_t m = 0; m < printed.size(); ++m) {
      // A measure without a printed number shows its position instead, so an empty third label
      // prints as "3: 3". The string made by to_string lives until the fprintf call is over, which
      // keeps its c_str valid.
      std::fprintf(out, "%s %zu: %s", m == 0 ? "" : ",", m + 1,
                  printed[m].empty() ? std::to_string(m + 1).c_str() : printed[m].c_str());
    }
  }
  std::fprintf(out, "\nMeasure lengths:");
  // Runs of equal lengths are shown once: "1-4: 4096".
  const auto& lengths = score.MeasureDurations();
  // Each pass prints one run and jumps past it: lengths 4096, 4096, 3072 give "1-2: 4096" and then
  // "3: 3072". Since last never falls below first, every pass moves on and the loop ends.
  for (size_t first = 0; first < lengths.size();) {
    size_t last = first;
    while (last + 1 < lengths.size() && lengths[last + 1] == lengths[first]) ++last;
    if (first == last) {
      std::fprintf(out, " %zu: %d", first + 1, lengths[first]);
    } else {
      std::fprintf(out, " %zu-%zu: %d", first + 1, last + 1, lengths[first]);
    }
    first = last + 1;
  }
  std::fprintf(out, "\nDefault Tuplet Definition: %s\n",
              input.definition ? DescribeTuplet(*input.definition).c_str() : "none");
}

// With a limited scope each part of the place brings its own leading space, so measures 2-5 with
// slot 1 read "Tuplets in measures 2-5, staff 1: ...". The comma appears only when measures come
// before the staves. The staff numbers here are slots.
void PrintCountsText(std::FILE* out, const ShowScope& scope, const TupletCounts& counts) {
  if (scope.Whole()) {
    std::fprintf(out, "Tuplets: %d, different from the definition: %d\n", counts.counted,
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
  std::fprintf(out, "Tuplets in%s: %d, different from the definition: %d\n", where.c_str(),
              counts.counted, counts.different);
}

// The text, on `out`: standard output, or standard error while the page goes there.
void ShowText(std::FILE* out, const ShowOptions& options, const ShowInput& input) {
  PrintDocumentText(out, options.document, input);
  const report::PlaceNames names(input.file.document);
  const EDTTuplet2005* definition = input.definition ? &*input.definition : nullptr;
  const TupletCounts counts = ListTuplets(
      options, input,
      [&](const TupletPlace& place, const EDTTuplet2005& tuplet, const Verdict& verdict) {
        std::fprintf(
            out, "%s: %s\n", DescribePlace(names, place).c_str(),
            DescribeAgainstDefinition(tuplet, definition, verdict, options.verbose).c_str());
      });
  // The totals exist only when the walk has returned, so they follow the tuplets they count.
  PrintCountsText(out, input.scope, counts);
  // Outside Windows, Show gets here only after WritePage succeeded, so the line names a page that
  // has been delivered.
  if (!options.report.empty()) {
    std::fprintf(out, "Report: %s\n",
                 options.report == "-" ? "standard output" : options.report.c_str());
  }
}

// No limit is null; a limit is an array of two numbers even for a single measure, so 3 is written
// as [3,3] and a reader meets one shape only.
void WriteRange(CompactJson& json, int16_t first, int16_t last) {
  if (first == 0) {
    json.Null();
    return;
  }
  json.BeginArray();
  json.Integer(first);
  json.Integer(last);
  json.EndArray();
}

// Builds the whole object in memory and prints it in one go at the end. The writer is driven in
// document order: a Key must be followed by exactly one value, and each Begin needs its End, also
// inside the callback given to ListTuplets.
void ShowJson(const ShowOptions& options, const ShowInput& input) {
  const Score& score = input.file.document.score;
  CompactJson json;
  json.BeginObject();
  json.Key("command");
  json.String("show");
  json.Key("document");
  json.String(options.document);
  json.Key("format");
  json.String(DocumentFormatName(input.file));
  json.Key("staves");
  json.BeginArray();
  for (size_t slot = 0; slot < score.GlobalStaves().size(); ++slot) {
    json.BeginObject();
    json.Key("slot");
    // The slot is the position counted from 1, as --staves takes it; the staff is the number the
    // document keeps at that position.
    json.Integer(slot + 1);
    json.Key("staff");
    json.Integer(score.GlobalStaves()[slot]);
    json.EndObject();
  }
  json.EndArray();
  json.Key("measures");
  json.IntegerArray(score.MeasureDurations());
  json.Key("printedMeasures");
  json.StringArray(PrintedMeasureLabels(input.file.document));
  json.Key("staffNames");
  json.StringArray(StaffNameLabels(input.file.document));
  json.Key("definition");
  if (input.definition) {
    WriteTuplet(json, *input.definition, false);
  } else {
    json.Null();
  }
  const ShowScope& scope = input.scope;
  json.Key("scope");
  json.BeginObject();
  json.Key("measures");
  WriteRange(json, scope.firstMeasure, scope.lastMeasure);
  json.Key("staves");
  WriteRange(json, scope.firstSlot, scope.lastSlot);
  json.Key("differsOnly");
  json.Bool(options.differs);
  json.EndObject();
  json.Key("tuplets");
  json.BeginArray();
  // The array is open while the walk runs, and the callback adds one complete object to it for
  // each listed tuplet. The counts are written after it because they are final only then.
  const TupletCounts counts = ListTuplets(
      options, input,
      [&json](const TupletPlace& place, const EDTTuplet2005& tuplet, const Verdict& verdict) {
        json.BeginObject();
        json.Key("place");
        WritePlace(json, place);
        json.Key("tuplet");
        WriteTuplet(json, tuplet, true);
        json.Key("verdict");
        json.String(verdict.name);
        json.Key("differences");
        json.StringArray(verdict.differences);
        json.EndObject();
      });
  json.EndArray();
  json.Key("counted");
  json.Integer(counts.counted);
  json.Key("different");
  json.Integer(counts.different);
  json.Key("warnings");
  // Written whether or not --quiet is given, which only reaches PrintWarnings.
  json.StringArray(input.file.warnings);
  if (!options.report.empty()) {
    json.Key("report");
    json.String(options.report);
  }
  json.Key("exitCode");
  // A constant is enough here: a failure in Show goes to Fail, which prints a separate error
  // object with its own code.
  json.Integer(kExitDone);
  json.EndObject();
  PrintJson(json);
}

// Each failure in Show ends here. PrintError answers the message as printed, and that same text
// goes into the summary and the JSON error, so the three agree. ShowNamed ignores the returned
// code; SetExitCode is what hands it to the command line.
int Fail(const ShowOptions& options, const std::string& message) {
  const std::string shortened = PrintError(message);
  SummaryOfThisRun().outcome = "failed";
  SummaryOfThisRun().reason = shortened;
  WriteSummaryOfThisRun(kExitInputError);
  if (options.json) {
    PrintJson(ErrorJson("show", options.document, shortened, kExitInputError));
  }
  SetExitCode(kExitInputError);
  return kExitInputError;
}

#ifndef _WIN32
// The page of the tuplets of the scope that differ from the definition (the one --definition
// chooses, put into a copy of the document), drawn as the score is.
bool WritePage(const ShowOptions& options, const ShowInput& input, std::string& error) {
  report::ReportOptions drawing;
  // Keeps the drawing to the same scope as the listing. It holds input by reference, so the
  // section has to be built while input is alive, as it is within this function.
  drawing.chosen = [&input](const report::TupletSpot& spot) {
    return input.scope.Holds(spot);
  };
  // Without --definition the document can be drawn as read, which spares copying the whole file.
  if (options.definition.empty() || !input.definition) {
    return DeliverSection(options.report, options.batch.sectionFile,
                          report::ShowReportSection(input.file, drawing), error);
  }
  // The chosen definition goes into a copy because the text or JSON is made from input afterwards
  // and must still describe the document as it was read.
  DocumentFile chosen = input.file;
  UseDefinition(chosen.document, *input.definition);
  return DeliverSection(options.report, options.batch.sectionFile,
                        report::ShowReportSection(chosen, drawing), error);
}
#endif

// The order matters. The page's place is claimed first, so a refusal comes before any reading, and
// the page is written before the report is printed, so a page that fails leaves an error and not a
// finished report followed by one.
int Show(const ShowOptions& options) {
  ShowInput input;
  std::string error;
  // A page sent to '-' and the --json object would share standard output, so ClaimPage is told
  // when --json is on. It also gets the path of the document being read.
  if (!ClaimPage(options.report, options.force, options.json ? "--json" : "",
                 {StandardStreamPath(options.document, StandardStream::Input)}, error)) {
    return Fail(options, error);
  }
  if (!ReadInput(options, input, error)) return Fail(options, error);
#ifndef _WIN32
  // Either destination calls for drawing: a page named by --report, or a section file, which can
  // be set without --report.
  const bool drawn = !options.report.empty() || !options.batch.sectionFile.empty();
  if (drawn && !WritePage(options, input, error)) return Fail(options, error);
#endif
  if (options.json) {
    ShowJson(options, input);
  } else {
    ShowText(options.report == "-" ? stderr : stdout, options, input);
  }
  SetExitCode(kExitDone);
  SummaryOfThisRun().outcome = "shown";
  WriteSummaryOfThisRun(kExitDone);
  return kExitDone;
}

#ifndef _WIN32
// show on many files: the files found, the page's place, then the batch.
int ShowMany(const ShowOptions& options) {
  std::string error;
  std::vector<BatchFile> files;
  std::vector<std::string> read;
  if (FindScoreFiles(options.names, {options.batch.pattern, ""}, files, error)) {
    for (const BatchFile& file : files) read.push_back(file.path);
  }
  // The error of the search is tested first, so no page is claimed for a batch that will not run.
  // Both failures end in the same refusal.
  if (!error.empty() || !ClaimBatchPage(options.report, options.force, read, error)) {
    return RefuseBatch("show", options.json, error);
  }
  const std::vector<std::string>& shared = options.batch.given;
  BatchRequest request{"show", files, nullptr, options.batch.jobs, options.json, options.report};
  // Builds the arguments of one file's process: with --differs given and a file a.xml they are
  // --differs -- a.xml. The "--" keeps a path that begins with a dash from being taken for an
  // option. The shared list is copied for each file, so paths do not pile up in it; the reference
  // to it holds because options outlives RunBatch.
  request.arguments = [&shared](const BatchFile& file) {
    std::vector<std::string> arguments = shared;
    arguments.insert(arguments.end(), {"--", file.path});
    return arguments;
  };
  return RunBatch(request);
}
#endif

// One document, or (outside Windows) many: several names, or a folder.
void ShowNamed(ShowOptions& options) {
#ifndef _WIN32
  if (!NamesOneDocument(options.names)) {
    ShowMany(options);
    return;
  }
  // Has to come before Show, whose success and failure both write the summary.
  AskForSummary(options.batch.summaryFile);
#else
  if (options.names.size() > 1) {
    // Thrown inside the parser's callback, so it leaves through the parse like an error in an
    // option's value.
    throw CLI::ValidationError("document", "this host shows one document at a time");
  }
#endif
  // The parser requires at least one name, so front() has an element to answer.
  options.document = options.names.front();
  Show(options);
}

}  // namespace

void AddShowCommand(CLI::App& app) {
  // The parser writes into these options after this function has returned, so they cannot be
  // locals. The callback's copy of the shared pointer keeps them alive as long as the subcommand
  // holds the callback.
  auto options = std::make_shared<ShowOptions>();
  CLI::App* show = app.add_subcommand(
      "show", "Show a document's tuplets and definition, or those of many and folders of them");
  show->add_option("documents", options->names,
                   "Score documents, MusicXML files or folders of them ('-': standard input)")
      ->required()
      ->check(FileNameValidator());
  show->add_option("--measures", options->measures,
                   "Only the tuplets of these measures, e.g. 3 or 2-5");
  CLI::Option* printed = show->add_option(
      "--printed-measures", options->printedMeasures,
      "Only the tuplets of the measures the score prints with these numbers, e.g. 0 or 12a-14");
  // Both options fill the same two measures of the scope, and the printed range would overwrite
  // the plain one, so the parser refuses them together.
  show->get_option("--measures")->excludes(printed);
  show->add_option("--staves", options->staves,
                   "Only the tuplets of these staves, by slot (1 or 1-3) or by name (\"Violin "
                   "I\", or a unique part of a name)");
  show->add_flag("--differs", options->differs,
                 "List only the tuplets that differ from the Default Tuplet Definition");
  show->add_flag("--verbose", options->verbose,
                 "Name every setting of each tuplet, also those that match the definition");
  AddReportOption(*show, options->report, "the tuplets that differ, drawn as the score is");
#ifndef _WIN32
  show->add_flag("--force", options->force, "Replace an existing file with the report");
  AddBatchOptions(*show, options->batch);
#endif
  show->add_flag("--json", options->json, "Print one JSON object instead of text");
  show->add_flag("--strict", options->strict, "Refuse a file whose reading warns of anything");
  show->add_flag("--quiet", options->quiet, "Print no warnings about the file");
  show->add_option("--definition", options->definition,
                   "Compare with this Default Tuplet Definition: another score document's or "
                   "MusicXML file's, or settings by name, e.g. \"placement above, number style "
                   "ratio\"")
      ->check(FileNameValidator());
  show->callback([options, show] {
#ifndef _WIN32
    // The options given are known only after parsing, and ShowMany repeats them to each process,
    // so they are gathered here, just before ShowNamed. The page's path reaches RunBatch in the
    // request itself.
    options->batch.given = GivenOptions(*show, {"--report"});
#endif
    ShowNamed(*options);
  });
}

}  // namespace finalehost::cli
