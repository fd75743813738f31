// "run PLUGIN DOCUMENT": runs one command of a plug-in on a document, the way the host runs it
// from its plug-in menu, shows the plug-in's alerts and each tuplet it changed, and writes the
// changed document back in its own format.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "boundary/tags.h"
#include "host/cli/commands.h"
#include "host/commandrun.h"
#include "host/document/changes.h"
#include "host/file/documentfile.h"
#include "host/file/filelock.h"
#include "host/file/tuplettext.h"
#include "host/host.h"
#include "host/pluginlibrary.h"
#include "host/versiontext.h"
#include "platform/platform.h"

namespace finalehost::cli {

namespace {

using Json = nlohmann::ordered_json;

struct RunOptions {
  std::string plugin;
  std::string document;
  std::string command;
  std::string measures;
  std::string printedMeasures;
  std::string staves;
  std::string startPos;
  std::string endPos;
  std::string hostVersion = VersionText(Host::kAnnouncedVersion);
  std::string answer;
  std::string output;
  bool writeAnyway = false;
  bool force = false;
  bool json = false;
  bool strict = false;
};

// A position within a measure: a whole number that the region's 32-bit field holds.
bool ParsePosition(const std::string& text, int32_t& position) {
  uint32_t number = 0;
  if (!ParseWholeNumber(text, INT32_MAX, number)) return false;
  position = static_cast<int32_t>(number);
  return true;
}

// Why no cell of the document can fall in `selection`, or nothing when one can.
std::string WhyNothingIsSelected(const EREGION& selection, const Document& document) {
  const EREGION whole = document.WholeDocument();
  if (whole.endMeasure == 0 || whole.endSlot == 0) {
    return "the document has " + std::to_string(whole.endMeasure) + " measures and " +
           std::to_string(whole.endSlot) + " staves: there is nothing to select";
  }
  if (selection.startMeasure < 1 || selection.startMeasure > selection.endMeasure ||
      selection.startSlot < 1 || selection.startSlot > selection.endSlot) {
    return "the selection's measures " + std::to_string(selection.startMeasure) + "-" +
           std::to_string(selection.endMeasure) + " or slots " +
           std::to_string(selection.startSlot) + "-" + std::to_string(selection.endSlot) +
           " are no range";
  }
  if (selection.endMeasure > whole.endMeasure || selection.endSlot > whole.endSlot) {
    return "the selection reaches past the document's " + std::to_string(whole.endMeasure) +
           " measures and " + std::to_string(whole.endSlot) + " staves";
  }
  if (selection.startMeasure != selection.endMeasure) return {};
  const std::string measure = std::to_string(selection.startMeasure);
  if (selection.startPos > selection.endPos) {
    return "the start position " + std::to_string(selection.startPos) +
           " is after the end position " + std::to_string(selection.endPos) + " in measure " +
           measure;
  }
  // Positions in a measure run from 0 to one short of its length.
  const int32_t length = document.score.MeasureDuration(selection.startMeasure);
  if (selection.startPos > 0 && selection.startPos >= length) {
    return "the start position " + std::to_string(selection.startPos) +
           " is past the end of measure " + measure + " (its length is " +
           std::to_string(length) + ")";
  }
  return {};
}

const char* ButtonsOf(uint32_t style) {
  switch (style & platform::kMessageBoxButtonMask) {
    case platform::kMessageBoxOk: return "OK";
    case platform::kMessageBoxOkCancel: return "OK, Cancel";
    case platform::kMessageBoxYesNoCancel: return "Yes, No, Cancel";
    case platform::kMessageBoxYesNo: return "Yes, No";
    default: return "?";
  }
}

const char* AnswerName(int32_t answer) {
  switch (answer) {
    case platform::kAnswerOk: return "OK";
    case platform::kAnswerCancel: return "Cancel";
    case platform::kAnswerYes: return "Yes";
    case platform::kAnswerNo: return "No";
    default: return "closed";
  }
}

void Say(FILE* out, const std::string& text) {
  if (out != nullptr) std::fputs(text.c_str(), out);
}

// How the plug-in's questions are answered: from --answer, else at the prompt when the input
// is a terminal that the document does not come from, else as a closed box.
struct Answering {
  std::string answer;
  bool prompt = false;
};

// Shows an alert on `out` and answers it. With no report to show it on (--json), a question
// asked at the prompt is shown on standard error.
int32_t AnswerAlert(const Alert& alert, const Answering& answering, FILE* out) {
  const bool question =
      (alert.style & platform::kMessageBoxButtonMask) == platform::kMessageBoxYesNo;
  const bool prompt = question && answering.answer.empty() && answering.prompt;
  FILE* shown = out != nullptr ? out : prompt ? stderr : nullptr;
  Say(shown, "\n[" + alert.caption + "] (" + ButtonsOf(alert.style) + ")\n" + alert.text + "\n");
  int32_t result = platform::kAnswerOk;
  if (question) {
    result = platform::ClosedMessageBoxAnswer(alert.style);
    if (answering.answer == "yes") {
      result = platform::kAnswerYes;
    } else if (answering.answer == "no") {
      result = platform::kAnswerNo;
    } else if (prompt) {
      for (;;) {
        Say(shown, "Yes or No? ");
        std::fflush(shown);
        std::string line;
        if (!std::getline(std::cin, line)) break;
        if (line == "y" || line == "yes" || line == "Y" || line == "Yes") {
          result = platform::kAnswerYes;
          break;
        }
        if (line == "n" || line == "no" || line == "N" || line == "No") {
          result = platform::kAnswerNo;
          break;
        }
      }
    }
  }
  Say(shown, std::string("-> ") + AnswerName(result) + "\n");
  return result;
}

const PluginCommand* FindCommand(const std::vector<PluginCommand>& commands,
                                 const std::string& wanted) {
  for (const PluginCommand& command : commands) {
    if (command.menuText == wanted || std::to_string(command.menuIndex) == wanted) return &command;
  }
  return nullptr;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code failed;
  return a == b || std::filesystem::equivalent(a, b, failed);
}

Json RegionJson(const EREGION& region) {
  Json json;
  json["measures"] = {+region.startMeasure, +region.endMeasure};
  json["staves"] = {+region.startSlot, +region.endSlot};
  json["startPos"] = +region.startPos;
  if (region.endPos == kRegionEndOfMeasure) {
    json["endPos"] = "end";
  } else {
    json["endPos"] = +region.endPos;
  }
  return json;
}

// A tuplet record the command added, changed or removed, where its entry is (after the
// command, else before it).
struct TupletChange {
  TupletPlace place;
  RecordChange::Kind kind = RecordChange::Kind::Changed;
  EDTTuplet2005 before{};
  EDTTuplet2005 after{};
};

void ReadTuplet(const Document& document, const RecordKey& key, EDTTuplet2005& tuplet) {
  const RecordBytes* record = document.records.Find(tags::kTuplet, key);
  if (record == nullptr) return;
  std::memcpy(&tuplet, record->data(), std::min(record->size(), sizeof tuplet));
}

// The tuplet changes in the order show lists tuplets; those of entries in no cell last.
std::vector<TupletChange> TupletChanges(const DocumentChanges& changes, const Document& before,
                                        const Document& after) {
  std::vector<TupletChange> listed;
  if (changes.CountOfTag(tags::kTuplet) == 0) return listed;
  const std::map<uint32_t, TupletPlace> placesAfter = EntryPlaces(after);
  const std::map<uint32_t, TupletPlace> placesBefore = EntryPlaces(before);
  for (const RecordChange& change : changes.records) {
    if (change.tag != tags::kTuplet) continue;
    TupletChange item;
    item.kind = change.kind;
    const uint32_t entry = recordkey::EntryNumber(change.key);
    if (const auto found = placesAfter.find(entry); found != placesAfter.end()) {
      item.place = found->second;
    } else if (const auto was = placesBefore.find(entry); was != placesBefore.end()) {
      item.place = was->second;
    } else {
      item.place.entry = entry;
    }
    item.place.incidence = static_cast<int16_t>(recordkey::Word(change.key, 2));
    ReadTuplet(before, change.key, item.before);
    ReadTuplet(after, change.key, item.after);
    listed.push_back(item);
  }
  const auto order = [](const TupletChange& change) {
    const TupletPlace& p = change.place;
    return std::make_tuple(p.layer == 0, p.staff, p.measure, p.layer, p.position, p.entry,
                           p.incidence);
  };
  std::stable_sort(listed.begin(), listed.end(), [&](const TupletChange& a, const TupletChange& b) {
    return order(a) < order(b);
  });
  return listed;
}

std::string DescribeChange(const TupletChange& change) {
  switch (change.kind) {
    case RecordChange::Kind::Added:
      return "added: ratio " + DescribeTupletRatio(change.after) + ", " +
             DescribeTuplet(change.after);
    case RecordChange::Kind::Removed:
      return "removed: ratio " + DescribeTupletRatio(change.before) + ", " +
             DescribeTuplet(change.before);
    case RecordChange::Kind::Changed: break;
  }
  // Only the record's size can change without any byte of the tuplet changing.
  const std::string what = DescribeTupletChange(change.before, change.after);
  return what.empty() ? "the record's size changed" : what;
}

const char* KindName(RecordChange::Kind kind) {
  switch (kind) {
    case RecordChange::Kind::Added: return "added";
    case RecordChange::Kind::Removed: return "removed";
    case RecordChange::Kind::Changed: break;
  }
  return "changed";
}

// What one run reports: the text (on standard output, on standard error while the document
// goes to standard output, nowhere with --json) and the --json object, printed once at the end
// whatever the outcome.
class RunReport {
 public:
  explicit RunReport(const RunOptions& options) : json_(options.json) {
    object_["command"] = "run";
    object_["plugin"] = options.plugin;
    object_["document"] = options.document;
  }
  FILE* text = stdout;
  Json& operator[](const char* field) { return object_[field]; }

  int Fail(const std::string& message, int code = kExitInputError) {
    object_["error"] = PrintError(message);
    return Finish(code);
  }
  // The text report was flushed before the document was written; the --json object goes
  // last, and when it is lost after the document was written, the error says so.
  int Finish(int code) {
    object_["exitCode"] = code;
    if (json_) PrintJson(object_);
    std::string lost;
    if (code != kExitInputError && !FlushStandardOutput(lost)) {
      const auto written = object_.find("written");
      const bool wrote = written != object_.end() && written->is_string();
      PrintError(lost + (wrote ? " (the document was written: " + written->get<std::string>() + ")"
                               : std::string()));
      code = kExitInputError;
    }
    SetExitCode(code);
    return code;
  }

 private:
  bool json_;
  Json object_;
};

int RunCommand(const RunOptions& options) {
  RunReport report(options);
  // /dev/stdin and the like are standard input, not a file to write back into.
  const std::string documentPath = StandardStreamPath(options.document, StandardStream::Input);
  // The document goes back where it came from unless -o says otherwise; standard input's
  // place is standard output.
  const std::string target = options.output.empty()
                                 ? documentPath
                                 : StandardStreamPath(options.output, StandardStream::Output);
  const bool toStandardOutput = target == "-";
  if (options.json && toStandardOutput) {
    return report.Fail("--json and the document would both go to standard output; give -o FILE");
  }
  report.text = options.json ? nullptr : toStandardOutput ? stderr : stdout;
  FILE* const out = report.text;
  // A file of the user's is replaced only when asked, unless it is the document itself; a
  // directory is left to the writer, which refuses it. A link counts as there even when it
  // points nowhere: writing would create its target.
  if (!options.force && !options.output.empty() && !toStandardOutput) {
    namespace fs = std::filesystem;
    std::error_code failed;
    if (fs::exists(fs::symlink_status(target, failed)) && !fs::is_directory(target, failed) &&
        !SameFile(target, documentPath)) {
      return report.Fail(target + ": already exists; give --force to replace it");
    }
  }
  // From before the document is read until it is written, no other run writes the file.
  FileLock lock;
  std::string error;
  if (!LockForWriting(target, lock, error)) return report.Fail(error);

  Host& host = Host::Current();
  host.Reset();
  DocumentFile file;
  DocumentReadOptions reading;
  reading.strict = options.strict;
  if (!ReadDocumentFile(documentPath, file, error, reading)) return report.Fail(error);
  PrintReadWarnings(file);
  report["format"] = DocumentFormatName(file);
  report["warnings"] = file.warnings;
  Document& document = file.document;

  // The selection: from the options, else the one stored in the document, else everything.
  // The file keeps its own selection whatever the command ran on.
  const EREGION storedSelection = document.selection;
  EREGION selection = document.selection;
  const bool selectionGiven = !options.measures.empty() || !options.printedMeasures.empty() ||
                              !options.staves.empty() ||
                              !options.startPos.empty() || !options.endPos.empty();
  const bool wholeDocument = !selectionGiven && selection.startMeasure == 0;
  if (selectionGiven || wholeDocument) selection = document.WholeDocument();
  // The region is packed: its fields are read into aligned numbers first.
  int16_t first = 0;
  int16_t last = 0;
  if (!options.measures.empty()) {
    if (!ParseRange(options.measures, first, last)) {
      return report.Fail("--measures: '" + options.measures +
                         "' is not a measure or range like 2-5");
    }
    selection.startMeasure = first;
    selection.endMeasure = last;
  }
  if (!options.printedMeasures.empty()) {
    std::string error;
    if (!ParsePrintedRange(document, options.printedMeasures, first, last, error)) {
      return report.Fail(error);
    }
    selection.startMeasure = first;
    selection.endMeasure = last;
  }
  if (!options.staves.empty()) {
    if (!ParseRange(options.staves, first, last)) {
      return report.Fail("--staves: '" + options.staves + "' is not a slot or range like 1-3");
    }
    selection.startSlot = first;
    selection.endSlot = last;
  }
  int32_t position = 0;
  if (!options.startPos.empty()) {
    if (!ParsePosition(options.startPos, position)) {
      return report.Fail("--start-pos: '" + options.startPos +
                         "' is not a position (a whole number up to " +
                         std::to_string(INT32_MAX) + ")");
    }
    selection.startPos = position;
  }
  if (!options.endPos.empty() && options.endPos != "end") {
    if (!ParsePosition(options.endPos, position)) {
      return report.Fail("--end-pos: '" + options.endPos +
                         "' is not a position (a whole number up to " +
                         std::to_string(INT32_MAX) + ") or 'end'");
    }
    selection.endPos = position;
  }
  // Everything of an empty document is nothing, and the command may run on it; a selection
  // asked for, or stored, must hold a cell.
  if (!wholeDocument) {
    const std::string nothing = WhyNothingIsSelected(selection, document);
    if (!nothing.empty()) {
      return report.Fail(selectionGiven ? nothing
                                        : options.document + ": stored selection: " + nothing);
    }
  }
  document.selection = selection;
  host.OpenDocument(document);
  // The run takes in the plug-in's start-up too. The host holds what `document` holds, which
  // stays as it is: the document before.
  CommandRun run(host, document);

  uint32_t hostVersion = 0;
  ParseVersion(options.hostVersion, hostVersion);
  auto library = PluginLibrary::Open(options.plugin, error);
  if (!library) return report.Fail(error);
  const auto commands = library->StartUp(hostVersion);
  const PluginCommand* command = FindCommand(commands, options.command);
  if (command == nullptr) {
    std::string offered;
    for (const PluginCommand& c : commands) {
      offered += "\n  " + std::to_string(c.menuIndex) + "  " + c.menuText;
    }
    return report.Fail("the plug-in offers no command '" + options.command + "'; it offers:" +
                       offered);
  }
  report["hostVersion"] = VersionText(hostVersion);
  report["menuIndex"] = command->menuIndex;
  report["menuText"] = command->menuText;
  report["selection"] = RegionJson(selection);

  Say(out, options.document + ": " + command->menuText + " on measures " +
               std::to_string(selection.startMeasure) + "-" +
               std::to_string(selection.endMeasure) + ", staves " +
               std::to_string(selection.startSlot) + "-" + std::to_string(selection.endSlot) +
               "\n");
  Answering answering;
  answering.answer = options.answer;
  answering.prompt = documentPath != "-" && isatty(fileno(stdin));
  host.SetAlertAnswerer([&](const Alert& alert) { return AnswerAlert(alert, answering, out); });
  EREGION passed = selection;
  run.Invoke(*library, static_cast<uint32_t>(command->menuIndex), &passed);
  library->Terminate();

  // What the plug-in said, and whether it refused the command.
  bool refused = false;
  Json alerts = Json::array();
  for (const Alert& alert : run.Alerts()) {
    const bool isError = IsErrorAlert(alert);
    refused = refused || isError;
    alerts.push_back({{"caption", alert.caption},
                      {"text", alert.text},
                      {"buttons", ButtonsOf(alert.style)},
                      {"answer", AnswerName(alert.answer)},
                      {"error", isError}});
  }
  report["alerts"] = std::move(alerts);
  report["refused"] = refused;

  // What changed: each tuplet where it is, and the definition before and after.
  const Document& before = run.Before();
  const Document& after = run.After();
  const DocumentChanges changes = run.Changes();
  const std::vector<TupletChange> tupletChanges = TupletChanges(changes, before, after);
  Say(out, "\nTuplets changed: " + std::to_string(tupletChanges.size()) + "\n");
  Json tuplets = Json::array();
  for (const TupletChange& change : tupletChanges) {
    Say(out, "  " + DescribePlace(change.place) + ": " + DescribeChange(change) + "\n");
    // A large document changes many tuplets: the object of each is made only when printed.
    if (!options.json) continue;
    const bool added = change.kind == RecordChange::Kind::Added;
    const bool removed = change.kind == RecordChange::Kind::Removed;
    tuplets.push_back({{"place", PlaceJson(change.place)},
                       {"change", KindName(change.kind)},
                       {"before", added ? Json(nullptr) : TupletJson(change.before, true)},
                       {"after", removed ? Json(nullptr) : TupletJson(change.after, true)}});
  }
  report["tuplets"] = std::move(tuplets);
  EDTTuplet2005 definitionBefore{};
  EDTTuplet2005 definitionAfter{};
  const bool hadDefinition = FindDefinition(before, definitionBefore);
  const bool hasDefinition = FindDefinition(after, definitionAfter);
  const size_t definitionChanges = changes.CountOfTag(tags::kTupletPrefs);
  const std::string definitionBeforeText =
      hadDefinition ? DescribeTuplet(definitionBefore) : "none";
  const std::string definitionAfterText = hasDefinition ? DescribeTuplet(definitionAfter) : "none";
  if (definitionChanges > 0) {
    Say(out, "Default Tuplet Definition: changed\n  before: " + definitionBeforeText +
                 "\n  after:  " + definitionAfterText + "\n");
  } else {
    Say(out, "Default Tuplet Definition: unchanged\n");
  }
  report["definition"] = {
      {"changed", definitionChanges > 0},
      {"before", hadDefinition ? TupletJson(definitionBefore, false) : Json(nullptr)},
      {"after", hasDefinition ? TupletJson(definitionAfter, false) : Json(nullptr)}};
  const size_t otherRecords =
      changes.records.size() - changes.CountOfTag(tags::kTuplet) - definitionChanges;
  if (otherRecords > 0 || !changes.cells.empty()) {
    Say(out, "Other changes: " + std::to_string(otherRecords) + " records, " +
                 std::to_string(changes.cells.size()) + " cells\n");
  }
  report["otherChanges"] = {{"records", otherRecords}, {"cells", changes.cells.size()}};
  Json messages = Json::array();
  for (const HostMessage& message : run.Messages()) {
    Say(out, "Host message: " + message.text + "\n");
    messages.push_back(message.text);
  }
  report["hostMessages"] = std::move(messages);

  // What the plug-in left behind makes the document suspect: an edit left open may be half
  // done. It is written only when the user asks for it.
  std::string leftovers;
  const size_t framesUnfreed = run.FramesUnfreed();
  const size_t framesFreedTwice = run.FramesFreedTwice();
  const size_t editsOpen = run.EditsOpen();
  if (framesUnfreed > 0) {
    std::fprintf(stderr, "warning: the plug-in left %zu frames unfreed\n", framesUnfreed);
    leftovers = std::to_string(framesUnfreed) + " frames unfreed";
  }
  // A frame freed a second time may have been another's by then: as doubtful as one unfreed.
  if (framesFreedTwice > 0) {
    std::fprintf(stderr,
                 "warning: the plug-in left %zu frames freed twice (or never handed out); the "
                 "host refused those frees\n",
                 framesFreedTwice);
    leftovers += (leftovers.empty() ? "" : " and ") + std::to_string(framesFreedTwice) +
                 " frames freed twice";
  }
  if (editsOpen > 0) {
    std::fprintf(stderr, "warning: the plug-in left %zu edits open\n", editsOpen);
    leftovers += (leftovers.empty() ? "" : " and ") + std::to_string(editsOpen) + " edits open";
  }
  report["leftovers"] = {{"framesUnfreed", framesUnfreed},
                         {"framesFreedTwice", framesFreedTwice},
                         {"editsOpen", editsOpen}};
  report["written"] = nullptr;
  // Leftovers outweigh a refusal: then the document itself is in doubt.
  const int code = !leftovers.empty() ? kExitLeftovers : refused ? kExitRefused : kExitDone;
  if (refused) std::fprintf(stderr, "The plug-in refused the command with an error alert\n");
  if (code == kExitLeftovers && !options.writeAnyway) {
    std::fprintf(stderr,
                 "Nothing written: the plug-in left %s, so the document may be half changed; "
                 "give --write-anyway to write it all the same\n",
                 leftovers.c_str());
    return report.Finish(code);
  }

  if (!changes.Empty() || target != documentPath || toStandardOutput) {
    // A report that did not reach standard output stops the run before anything is written.
    if (out == stdout && !FlushStandardOutput(error)) return report.Fail(error);
    // The file keeps its own selection. The host's document is written as it is, not a copy of
    // it, which for a large document would hold a third one in memory.
    Document& saved = host.CurrentDocument();
    saved.selection = storedSelection;
    // What the file's format cannot take is said, and the rest written all the same.
    std::vector<std::string> unwritten;
    if (!WriteDocumentFile(target, file, saved, error, &unwritten)) return report.Fail(error);
    for (const std::string& note : unwritten) std::fprintf(stderr, "warning: %s\n", note.c_str());
    report["unwritten"] = unwritten;
    Say(out, "Written: " + (toStandardOutput ? std::string("standard output") : target) + "\n");
    report["written"] = target;
  }
  return report.Finish(code);
}

}  // namespace

void AddRunCommand(CLI::App& app) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand("run", "Run one command of a plug-in on a document");
  run->add_option("plugin", options->plugin, "Plug-in library")
      ->required()
      ->check(FileNameValidator());
  run->add_option("document", options->document,
                  "Score document or MusicXML file ('-': standard input)")
      ->required()
      ->check(FileNameValidator());
  run->add_option("-c,--command", options->command, "Menu text or menu index of the command")
      ->required();
  CLI::Option* measures =
      run->add_option("--measures", options->measures, "Selected measures, e.g. 3 or 2-5");
  run->add_option("--printed-measures", options->printedMeasures,
                  "Selected measures by the numbers the score prints, e.g. 0 or 12a-14")
      ->excludes(measures);
  run->add_option("--staves", options->staves, "Selected staves by slot, e.g. 1 or 1-3");
  run->add_option("--start-pos", options->startPos, "First position in the first measure");
  run->add_option("--end-pos", options->endPos, "Last position in the last measure, or 'end'");
  run->add_option("--host-version", options->hostVersion, "Host version to announce")
      ->check(VersionValidator());
  run->add_option("--answer", options->answer, "Answer to a yes/no question")
      ->check(CLI::IsMember({"yes", "no"}));
  run->add_option("-o,--output", options->output,
                  "Where to write the result ('-': standard output); default: in place, and "
                  "standard output for a document from standard input")
      ->check(FileNameValidator());
  run->add_flag("--force", options->force, "Replace an existing file other than the document");
  run->add_flag("--write-anyway", options->writeAnyway,
                "Write the document even when the plug-in left frames unfreed or freed twice, or "
                "edits open (still exits with 3)");
  run->add_flag("--json", options->json, "Print one JSON object instead of the text report");
  run->add_flag("--strict", options->strict, "Refuse a file whose reading warns of anything");
  run->callback([options] {
    try {
      RunCommand(*options);
    } catch (const std::bad_alloc&) {
      // Reading and writing say so themselves; what else runs out of memory (the document's
      // copy, the command, the report) ends the run with one error naming the document too.
      std::cerr << "error: " << options->document
                << ": not enough memory to run the command on it\n";
      SetExitCode(kExitInputError);
    }
  });
}

}  // namespace finalehost::cli
