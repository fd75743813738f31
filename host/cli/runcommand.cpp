// "run [PLUGIN] DOCUMENT": runs one command of a plug-in (by default the one installed beside
// the program) on a document, the way the host runs it from its plug-in menu, shows the
// plug-in's alerts and each tuplet it changed, and writes the changed document back in its own
// format. The steps: which plug-in, where the document comes from and goes, read it, choose the
// selection, load the plug-in and find the command, run it, report what it did (and draw it:
// --report), write. Several documents, or folders of them, each run in a process of their own
// (batchrun.h): find the files and where each goes, then run them.

#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "boundary/tags.h"
#include "host/document/tupletrecords.h"
#include "host/cli/alerts.h"
#include "host/cli/arguments.h"
#ifndef _WIN32
#include "host/cli/batchrun.h"
#endif
#include "host/cli/console.h"
#include "host/cli/definitionsource.h"
#include "host/cli/filesummary.h"
#include "host/cli/jsonreport.h"
#include "host/cli/outputfile.h"
#include "host/cli/pluginargument.h"
#include "host/cli/reportoption.h"
#include "host/cli/runreport.h"
#include "host/cli/runselection.h"
#include "host/cli/subcommands.h"
#include "host/cli/tupletcount.h"
#include "host/cli/warnings.h"
#include "host/commandrun.h"
#include "host/documentfile.h"
#include "host/file/filelock.h"
#include "host/host.h"
#include "host/pluginlibrary.h"
#ifndef _WIN32
#include "host/report/htmlreport.h"
#endif
#include "host/versiontext.h"

namespace finalehost::cli {

namespace {

struct RunOptions {
  // As given: [PLUGIN] DOCUMENT..., sorted out into the plug-in and the document (or many).
  std::vector<std::string> names;
  std::string plugin;
  std::string document;
  std::string command;
  SelectionOptions selection;
  std::string hostVersion = VersionText(Host::kAnnouncedVersion);
  std::string answer;
  std::string output;
  std::string report;  // the HTML page; empty for none
  bool verbose = false;
  bool writeAnyway = false;
  bool force = false;
  bool dryRun = false;
  bool backup = false;
  bool json = false;
  bool strict = false;
  bool quiet = false;
  std::string definition;  // --definition: empty for the document's own
#ifndef _WIN32
  BatchOptions batch;
#endif
};

// Where the document comes from and where it goes: back where it came from unless -o says
// otherwise, and standard input's place is standard output. /dev/stdin and the like are
// standard input, not a file to write back into.
// A dry run writes nothing, standard output included.
struct RunPaths {
  std::string document;
  std::string target;
  bool dryRun = false;
  bool ToStandardOutput() const { return target == "-" && !dryRun; }
};

RunPaths PathsOf(const RunOptions& options) {
  RunPaths paths;
  paths.document = StandardStreamPath(options.document, StandardStream::Input);
  paths.target = options.output.empty()
                     ? paths.document
                     : StandardStreamPath(options.output, StandardStream::Output);
  paths.dryRun = options.dryRun;
  return paths;
}

// "[PLUGIN] DOCUMENT...": the first name is the plug-in when it says a plug-in library
// (pluginargument.h), else the plug-in is the one installed beside the program; the other names
// are the documents. A plug-in library alone is a usage error rather than a document that
// cannot be read.
std::vector<std::string> NameTheDocuments(RunOptions& options) {
  std::vector<std::string> names = options.names;
  if (names.empty()) throw CLI::RequiredError("document");
  if (NamesPluginLibrary(names.front())) {
    options.plugin = names.front();
    names.erase(names.begin());
    if (names.empty()) {
      throw CLI::ValidationError("document", "'" + options.plugin +
                                                 "' is a plug-in library; name the document to "
                                                 "run its command on");
    }
  }
  return names;
}

// The text report goes to standard error while the document or the page goes to standard
// output.
std::unique_ptr<RunReport> ReportFor(const RunOptions& options, const RunPaths& paths) {
  if (options.json) return MakeJsonRunReport(options.plugin, options.document);
  return MakeTextRunReport(paths.ToStandardOutput() || options.report == "-" ? stderr : stdout,
                           options.verbose);
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The command -c names: by its menu text or index, else by a part of its menu text in any
// case that no other command's holds ("reset"). None, or more than one, is a usage error that
// lists the commands.
const PluginCommand* FindCommand(const std::vector<PluginCommand>& commands,
                                 const std::string& wanted, std::string& error) {
  for (const PluginCommand& command : commands) {
    if (command.menuText == wanted || std::to_string(command.menuIndex) == wanted) return &command;
  }
  const std::string part = Lowered(wanted);
  std::vector<const PluginCommand*> holding;
  for (const PluginCommand& command : commands) {
    if (!part.empty() && Lowered(command.menuText).find(part) != std::string::npos) {
      holding.push_back(&command);
    }
  }
  if (holding.size() == 1) return holding.front();
  error = holding.empty()
              ? "the plug-in offers no command '" + wanted + "'; it offers:"
              : "'" + wanted + "' is part of more than one command; give more of one of these:";
  for (const PluginCommand& command : commands) {
    error += "\n  " + std::to_string(command.menuIndex) + "  " + command.menuText;
  }
  return nullptr;
}

// What the command said and changed: each tuplet where it is, the definition before and
// after, and what it left behind.
RunOutcome OutcomeOf(const CommandRun& run) {
  RunOutcome outcome;
  outcome.alerts = run.Alerts();
  for (const Alert& alert : outcome.alerts) {
    outcome.refused = outcome.refused || IsErrorAlert(alert);
  }
  const DocumentChanges changes = run.Changes();
  outcome.tuplets = ChangedTuplets(changes, run.Before(), run.After());
  EDTTuplet2005 definition{};
  if (FindTupletDefinition(run.Before().records, definition)) outcome.definitionBefore = definition;
  if (FindTupletDefinition(run.After().records, definition)) outcome.definitionAfter = definition;
  const size_t definitionChanges = changes.CountOfTag(tags::kTupletPrefs);
  outcome.definitionChanged = definitionChanges > 0;
  outcome.otherRecords =
      changes.records.size() - changes.CountOfTag(tags::kTuplet) - definitionChanges;
  outcome.cells = changes.cells.size();
  outcome.messages = run.Messages();
  outcome.framesUnfreed = run.FramesUnfreed();
  outcome.framesFreedTwice = run.FramesFreedTwice();
  outcome.editsOpen = run.EditsOpen();
  return outcome;
}

// What the plug-in left behind, each said on standard error; empty when nothing. A frame freed
// a second time may have been another's by then: as doubtful as one unfreed.
std::string WarnOfLeftovers(const RunOutcome& outcome) {
  std::string leftovers;
  const auto add = [&leftovers](const std::string& what) {
    leftovers += (leftovers.empty() ? "" : " and ") + what;
  };
  if (outcome.framesUnfreed > 0) {
    std::fprintf(stderr, "warning: the plug-in left %zu frames unfreed\n", outcome.framesUnfreed);
    add(std::to_string(outcome.framesUnfreed) + " frames unfreed");
  }
  if (outcome.framesFreedTwice > 0) {
    std::fprintf(stderr,
                 "warning: the plug-in left %zu frames freed twice (or never handed out); the "
                 "host refused those frees\n",
                 outcome.framesFreedTwice);
    add(std::to_string(outcome.framesFreedTwice) + " frames freed twice");
  }
  if (outcome.editsOpen > 0) {
    std::fprintf(stderr, "warning: the plug-in left %zu edits open\n", outcome.editsOpen);
    add(std::to_string(outcome.editsOpen) + " edits open");
  }
  return leftovers;
}

// Writes the document as the command left it in `format`, with the selection the file stored,
// after the file it replaces is kept as a backup when asked; what the format cannot take is
// said, and the rest written all the same. The host's document takes the stored selection back
// and is written as it is: a copy of a large document would hold a third one in memory.
bool WriteResult(const RunOptions& options, const RunPaths& paths, DocumentFormat format,
                 DocumentFile& file, Document& after, const EREGION& storedSelection,
                 RunReport& report, std::string& error) {
  if (!WriteAs(format, file, error)) return false;
  if (options.backup) {
    std::string backup;
    if (!KeepBackup(paths.target, backup, error)) return false;
    if (!backup.empty()) report.KeptBackup(backup);
  }
  after.selection = storedSelection;
  std::vector<std::string> unwritten;
  if (!WriteDocumentFile(paths.target, file, after, error, &unwritten)) return false;
  PrintWarnings(unwritten, options.quiet);
  report.Written(paths.target, unwritten);
  return true;
}

// Whether the run may write where it writes, and the lock on it: from before the document is
// read until it is written, no other run writes the file. A dry run asks the same of the
// file, and takes no lock.
bool ClaimTarget(const RunOptions& options, const RunPaths& paths, FileLock& lock,
                 std::string& error) {
  if (options.json && paths.ToStandardOutput()) {
    error = "--json and the document would both go to standard output; give -o FILE";
    return false;
  }
  const std::string inPlace = paths.document == "-" ? std::string() : paths.document;
  return MayWrite(paths.target, options.force, inPlace, error) &&
         (paths.dryRun || LockForWriting(paths.target, lock, error));
}

#ifndef _WIN32
// The page of the run: the tuplets the command changed, drawn before and after.
bool WritePage(const RunOptions& options, const DocumentFile& file, const CommandRun& run,
               const std::string& command, RunReport& said, std::string& error) {
  const report::ReportSection section =
      report::RunReportSection(file, run.Before(), run.After(), command, {});
  if (!DeliverSection(options.report, options.batch.sectionFile, section, error)) return false;
  if (!options.report.empty()) said.PageWritten(options.report);
  return true;
}
#endif

// Reads the document, chooses the selection the command runs on and the format the document
// is written in: its own in place, else the one -o's name says.
bool ReadInput(const RunOptions& options, const RunPaths& paths, DocumentFile& file,
               EREGION& selection, DocumentFormat& format, RunReport& report, std::string& error) {
  if (!ReadDocumentFile(paths.document, file, error, {options.strict})) return false;
  PrintWarnings(file.warnings, options.quiet);
  report.Read(file);
  format = file.format;
  if (!options.output.empty() && !FormatToWrite(paths.target, file.format, format, error)) {
    return false;
  }
  return ChooseSelection(options.selection, file.document, options.document, selection, error);
}

// Loads the plug-in, finds the command and invokes it on `selection`, answering its alerts;
// `library` stays loaded for the rest of the run.
bool Invoke(const RunOptions& options, const RunPaths& paths, const EREGION& selection, Host& host,
            CommandRun& run, std::unique_ptr<PluginLibrary>& library, std::string& menuText,
            RunReport& report, std::string& error) {
  uint32_t hostVersion = 0;
  ParseVersion(options.hostVersion, hostVersion);
  library = PluginLibrary::Open(options.plugin, error);
  if (!library) return false;
  const std::vector<PluginCommand> commands = library->StartUp(host, hostVersion);
  const PluginCommand* command = FindCommand(commands, options.command, error);
  if (command == nullptr) return false;
  menuText = command->menuText;
  report.Starting(options.document, hostVersion, *command, selection);
  const Answering answering{options.answer, paths.document != "-" && isatty(fileno(stdin))};
  std::FILE* const alerts = report.AlertStream();
  host.SetAlertAnswerer(
      [answering, alerts](const Alert& alert) { return AnswerAlert(alert, answering, alerts); });
  EREGION passed = selection;
  run.Invoke(*library, static_cast<uint32_t>(command->menuIndex), &passed);
  library->Terminate();
  return true;
}

// The tuplets of the document as read, and how many differ from its definition (the one
// --definition chose), for the summary of a run over many files; counted only for that.
void CountTupletsForSummary(const Document& document) {
  if (!SummaryAsked()) return;
  EDTTuplet2005 definition{};
  const bool defined = FindTupletDefinition(document.records, definition);
  const TupletCount count = CountTuplets(document, defined ? &definition : nullptr);
  FileSummary& summary = SummaryOfThisRun();
  summary.tuplets = count.tuplets;
  summary.different = count.different;
}

// What the summary says of a refusal and of what the plug-in left behind.
void SummarizeOutcome(const RunOutcome& outcome, const std::string& leftovers,
                      bool writeAnyway) {
  FileSummary& summary = SummaryOfThisRun();
  if (!leftovers.empty()) {
    summary.outcome = "not written";
    summary.reason = "the plug-in left " + leftovers;
    if (!writeAnyway) return;
  }
  if (outcome.refused && leftovers.empty()) {
    summary.outcome = "refused";
    summary.reason = "the plug-in refused the command with an error alert";
  }
}

// The exit code of what the command did. What the plug-in left behind makes the document
// suspect, an edit left open may be half done: that outweighs a refusal.
int ExitCodeOf(const RunOutcome& outcome, const std::string& leftovers) {
  if (!leftovers.empty()) return kExitLeftovers;
  return outcome.refused ? kExitRefused : kExitDone;
}

int Run(RunOptions options, Host& host) {
  std::string error;
  const bool pluginFound = PluginToLoad(options.plugin, options.plugin, error);
  const RunPaths paths = PathsOf(options);
  const std::unique_ptr<RunReport> report = ReportFor(options, paths);
  if (!pluginFound) return report->Fail(error);
  FileLock lock;
  const std::string alsoOnStandardOutput =
      options.json ? "--json" : paths.ToStandardOutput() ? "the document" : "";
  if (!ClaimTarget(options, paths, lock, error) ||
      !ClaimPage(options.report, options.force, alsoOnStandardOutput,
                 {paths.document, paths.target}, error)) {
    return report->Fail(error);
  }

  host.Reset();
  DocumentFile file;
  EREGION selection{};
  DocumentFormat format = DocumentFormat::Score;
  if (!ReadInput(options, paths, file, selection, format, *report, error)) {
    return report->Fail(error);
  }
  // A definition chosen for the document is the document's before the command runs, and the
  // result's unless the command changes it.
  if (!options.definition.empty()) {
    EDTTuplet2005 definition{};
    if (!ChosenDefinition(options.definition, file.document, definition, error)) {
      return report->Fail(error);
    }
    UseDefinition(file.document, definition);
  }
  CountTupletsForSummary(file.document);
  // The file keeps its own selection whatever the command ran on.
  const EREGION storedSelection = file.document.selection;
  file.document.selection = selection;
  host.OpenDocument(file.document);
  // The run takes in the plug-in's start-up too. The host holds what the document read
  // holds, which stays as it is: the document before.
  CommandRun run(host, file.document);
  std::unique_ptr<PluginLibrary> library;
  std::string menuText;
  if (!Invoke(options, paths, selection, host, run, library, menuText, *report, error)) {
    return report->Fail(error);
  }

  const RunOutcome outcome = OutcomeOf(run);
  report->Ran(outcome);
  SummaryOfThisRun().changed = static_cast<int>(outcome.tuplets.size());
#ifndef _WIN32
  // The page shows what the command did, whether or not the document is written.
  const bool drawn = !options.report.empty() || !options.batch.sectionFile.empty();
  if (drawn && !WritePage(options, file, run, menuText, *report, error)) {
    return report->Fail(error);
  }
#endif
  const std::string leftovers = WarnOfLeftovers(outcome);
  const int code = ExitCodeOf(outcome, leftovers);
  SummarizeOutcome(outcome, leftovers, options.writeAnyway);
  // A refused command has nothing to write: it says so, and leaves every file as it was.
  if (outcome.refused) {
    std::fprintf(stderr, "The plug-in refused the command with an error alert%s\n",
                 code == kExitRefused ? ": nothing written" : "");
  }
  if (code == kExitRefused) return report->Finish(code);
  if (code == kExitLeftovers && !options.writeAnyway) {
    std::fprintf(stderr,
                 "Nothing written: the plug-in left %s, so the document may be half changed; "
                 "give --write-anyway to write it all the same\n",
                 leftovers.c_str());
    return report->Finish(code);
  }
  const bool writes = outcome.Changed() || !options.definition.empty() ||
                      paths.target != paths.document || paths.target == "-";
  if (paths.dryRun) {
    report->WroteNothing(writes ? paths.target : std::string());
    SummaryOfThisRun().outcome = "not written";
    SummaryOfThisRun().reason = "a dry run";
  } else if (!writes) {
    SummaryOfThisRun().outcome = "unchanged";
  } else {
    // A report that did not reach standard output stops the run before anything is written.
    if (!report->Delivered(error)) return report->Fail(error);
    if (!WriteResult(options, paths, format, file, host.CurrentDocument(), storedSelection,
                     *report, error)) {
      return report->Fail(error);
    }
    SummaryOfThisRun().outcome = "written";
  }
  return report->Finish(code);
}

#ifndef _WIN32
// Where -o FOLDER puts each file: at its place in the tree of what was named, under the folder
// (made where it is not there yet). Two files at one place are refused.
bool TargetsOf(const std::string& folder, const std::vector<BatchFile>& files,
               std::map<std::string, std::string>& targets, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failed;
  if (folder == "-" || (fs::exists(folder, failed) && !fs::is_directory(folder, failed))) {
    error = "-o " + folder + ": with several files, -o names a folder to write them into";
    return false;
  }
  std::map<std::string, std::string> placed;
  for (const BatchFile& file : files) {
    const auto [at, fresh] = placed.emplace(file.relative, file.path);
    if (!fresh) {
      error = "-o " + folder + ": " + at->second + " and " + file.path +
              " would both be written to " + (fs::path(folder) / file.relative).string();
      return false;
    }
    const fs::path target = fs::path(folder) / file.relative;
    fs::create_directories(target.parent_path(), failed);
    if (failed) {
      error = target.parent_path().string() + ": cannot make the folder: " + failed.message();
      return false;
    }
    targets[file.path] = target.string();
  }
  return true;
}

// run on many files: the files found, where each goes, the page's place, then the batch.
int RunMany(RunOptions options, const std::vector<std::string>& documents) {
  std::string error;
  std::vector<BatchFile> files;
  std::map<std::string, std::string> targets;
  std::vector<std::string> written;
  if (PluginToLoad(options.plugin, options.plugin, error) &&
      FindScoreFiles(documents, {options.batch.pattern, options.output}, files, error) &&
      (options.output.empty() || TargetsOf(options.output, files, targets, error))) {
    for (const BatchFile& file : files) written.push_back(file.path);
    for (const auto& [file, target] : targets) written.push_back(target);
  }
  if (!error.empty() || !ClaimBatchPage(options.report, options.force, written, error)) {
    return RefuseBatch("run", options.json, error);
  }
  const std::vector<std::string>& shared = options.batch.given;
  BatchRequest request{"run", files, nullptr, options.batch.jobs, options.json, options.report};
  request.arguments = [&](const BatchFile& file) {
    std::vector<std::string> arguments = shared;
    if (!targets.empty()) arguments.push_back("--output=" + targets.at(file.path));
    arguments.insert(arguments.end(), {"--", options.plugin, file.path});
    return arguments;
  };
  return RunBatch(request);
}
#endif

// One document, or (outside Windows) many: several names, or a folder.
void RunNamed(RunOptions& options, Host& host) {
  const std::vector<std::string> documents = NameTheDocuments(options);
#ifndef _WIN32
  if (!NamesOneDocument(documents)) {
    RunMany(options, documents);
    return;
  }
  AskForSummary(options.batch.summaryFile);
#else
  if (documents.size() > 1) {
    throw CLI::ValidationError("document", "this host runs a command on one document at a time");
  }
#endif
  options.document = documents.front();
  Run(options, host);
}

}  // namespace

void AddRunCommand(CLI::App& app, Host& host) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand(
      "run", "Run one command of a plug-in on a document, or on many and folders of them");
  run->add_option("documents", options->names,
                  "[PLUGIN] DOCUMENT...: the plug-in library (a name ending in .so or .dll; "
                  "left out: the one installed beside the program), then score documents, "
                  "MusicXML files or folders of them ('-': standard input)")
      ->check(FileNameValidator());
  run->add_option("-c,--command", options->command,
                  "Menu text or menu index of the command, or a part of the menu text that names "
                  "one command alone, in any case (e.g. reset)")
      ->required();
  SelectionOptions& selection = options->selection;
  CLI::Option* measures =
      run->add_option("--measures", selection.measures, "Selected measures, e.g. 3 or 2-5");
  run->add_option("--printed-measures", selection.printedMeasures,
                  "Selected measures by the numbers the score prints, e.g. 0 or 12a-14")
      ->excludes(measures);
  run->add_option("--staves", selection.staves,
                  "Selected staves by slot (1 or 1-3) or by name (\"Violin I\", or a unique "
                  "part of a name)");
  run->add_option("--start-pos", selection.startPos, "First position in the first measure");
  run->add_option("--end-pos", selection.endPos, "Last position in the last measure, or 'end'");
  run->add_option("--host-version", options->hostVersion, "Host version to announce")
      ->check(VersionValidator());
  run->add_option("--answer", options->answer, "Answer to a yes/no question")
      ->check(CLI::IsMember({"yes", "no"}));
  run->add_option("-o,--output", options->output,
                  "Where to write the result ('-': standard output); default: in place, and "
                  "standard output for a document from standard input; for several files a "
                  "folder, which gets the same tree")
      ->check(FileNameValidator());
  run->add_flag("--force", options->force,
                "Replace an existing file other than the document (-o, --report)");
  run->add_flag("--dry-run", options->dryRun,
                "Run the command and report what it changed, but write nothing");
  run->add_flag("--backup", options->backup,
                "Keep the file the result replaces as NAME~ beside it first");
  run->add_flag("--write-anyway", options->writeAnyway,
                "Write the document even when the plug-in left frames unfreed or freed twice, or "
                "edits open (still exits with 3)");
  run->add_flag("--json", options->json, "Print one JSON object instead of the text report");
  run->add_flag("--verbose", options->verbose,
                "Name every setting of a tuplet added or removed, and the whole definition "
                "before and after when it changed");
  AddReportOption(*run, options->report, "the tuplets changed, drawn before and after");
#ifndef _WIN32
  AddBatchOptions(*run, options->batch);
#endif
  run->add_flag("--strict", options->strict, "Refuse a file whose reading warns of anything");
  run->add_flag("--quiet", options->quiet,
                "Print no warnings about the file (what its reading could not keep, what its "
                "format cannot take)");
  run->add_option("--definition", options->definition,
                  "Run with this Default Tuplet Definition, written into the result: another "
                  "score document's or MusicXML file's, or settings by name, e.g. \"placement "
                  "above, number style ratio\"")
      ->check(FileNameValidator());
  run->callback([options, &host, run] {
#ifndef _WIN32
    // Where the files go and the page are the batch's to say.
    options->batch.given = GivenOptions(*run, {"--output", "--report"});
#endif
    try {
      RunNamed(*options, host);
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
