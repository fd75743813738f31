/*
 * Runs one command over many files by starting this same program once a file and gathering what
 * each process leaves behind. RunBatch builds the argument vectors, and RunSideBySide calls back
 * as processes end, in whatever order that happens. Each callback fills the file's row from a
 * summary file in a temporary folder, then prints those outputs whose turn has come. The totals,
 * the page and the closing table or object are made from the finished rows. One index, the file's
 * place in the request, ties together the vectors used on the way.
 */
#include "host/cli/batchrun.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

#include "host/cli/childjobs.h"
#include "host/cli/console.h"
#include "host/cli/exitcodes.h"
#include "host/cli/filesummary.h"
#include "host/cli/jsonreport.h"
#include "host/cli/reportoption.h"
#include "host/report/childprocess.h"
#include "host/report/htmlreport.h"
#include "host/report/sectionfile.h"

namespace finalehost::cli {

namespace {

// Past this many files the progress bar shows on a terminal.
constexpr size_t kFilesWithoutProgress = 4;

// One file's run as the table shows it.
struct FileRow {
  std::string file;
  FileSummary summary;
};

// The last "error: ..." line a process printed, without its "error: ".
std::string LastError(const std::string& errors) {
  const std::string mark = "error: ";
  std::string last;
  // A last line without a newline makes find return npos, which min cuts to the size; `start` then
  // passes the end and the loop stops. Later errors replace earlier ones: "error: a", "warning:
  // b", "error: c" gives "c".
  for (size_t start = 0; start < errors.size();) {
    const size_t end = std::min(errors.find('\n', start), errors.size());
    if (errors.compare(start, mark.size(), mark) == 0) {
      last = errors.substr(start + mark.size(), end - start - mark.size());
    }
    start = end + 1;
  }
  return last;
}

// What a file's process left for the table: its summary, else what its end says.
FileSummary SummaryOf(const std::string& summaryFile, const ChildOutcome& ended) {
  FileSummary summary;
  // A summary counts only if its exit code agrees with how the process really ended. One that
  // wrote its summary and then crashed has exit code -1 here and falls through to the reasons
  // below.
  if (ended.started && ReadSummary(summaryFile, summary) && summary.exitCode == ended.exitCode) {
    return summary;
  }
  // Starts again from the defaults, so nothing read from a summary that was turned down stays in
  // the row.
  summary = FileSummary{};
  summary.outcome = "failed";
  summary.exitCode = kExitInputError;
  if (!ended.started) {
    summary.reason = ended.failure;
  } else if (ended.signal != 0) {
    summary.reason = "the run ended by signal " + std::to_string(ended.signal);
  } else {
    summary.reason = LastError(ended.errors);
    // An exit code of 0 without a usable summary keeps kExitInputError, so such a file is not
    // counted as done.
    if (ended.exitCode > 0) summary.exitCode = ended.exitCode;
    if (summary.reason.empty()) {
      summary.reason = "the run ended with exit code " + std::to_string(ended.exitCode);
    }
  }
  return summary;
}

// The bar on standard error; drawn only on a terminal, and only for more than a few files.
class Progress {
 public:
  Progress(size_t files, bool shown) : files_(files), shown_(shown) {}
  void Show(size_t done, size_t started) {
    if (!shown_) return;
    constexpr size_t kWidth = 30;
    // Whole-number division: 7 of 20 files fill 7 * 30 / 20 = 10 places. No files means a full
    // bar, which avoids dividing by zero. `done` must not pass `files_`, or the count of blanks
    // below would wrap around.
    const size_t filled = files_ == 0 ? kWidth : done * kWidth / files_;
    // The carriage return and the erase sequence redraw the bar in place, and no newline is
    // written. `started` includes the files already ended, so the difference is what still runs.
    std::fprintf(stderr, "\r\033[K[%s%s] %zu/%zu files, %zu running",
                 std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(), done,
                 files_, started - done);
    std::fflush(stderr);
  }
  // Has to be called before anything else is printed, or that text would continue on the bar's
  // line.
  void Clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }

 private:
  size_t files_;
  bool shown_;
};

// A negative count shows as "-" in a row, while TotalsOf takes it as 0.
std::string Count(int count) { return count < 0 ? std::string("-") : std::to_string(count); }

std::string OutcomeText(const FileSummary& summary) {
  return summary.reason.empty() ? summary.outcome : summary.outcome + ": " + summary.reason;
}

// The reason without the file's name in front, which the table's row already gives.
void WithoutFileName(const std::string& file, std::string& reason) {
  // The 2 is the length of ": ". For "a.xml" and the reason "a.xml: cannot be read", 7 characters
  // go and "cannot be read" stays. A reason shorter than the prefix compares unequal and is left
  // alone.
  if (reason.compare(0, file.size() + 2, file + ": ") == 0) reason.erase(0, file.size() + 2);
}

struct Totals {
  int tuplets = 0;
  int different = 0;
  int changed = 0;
  // A map keeps the outcomes sorted by name, so the totals line reads the same whatever order the
  // files came in.
  std::map<std::string, int> outcomes;
  int exitCode = kExitDone;
};

Totals TotalsOf(const std::vector<FileRow>& rows) {
  Totals totals;
  for (const FileRow& row : rows) {
    // Negative counts are raised to 0 first, or a file without a count would lower the sum of the
    // others.
    totals.tuplets += std::max(row.summary.tuplets, 0);
    totals.different += std::max(row.summary.different, 0);
    totals.changed += std::max(row.summary.changed, 0);
    ++totals.outcomes[row.summary.outcome];
    // The codes rank as they count: leftovers over an error over a refusal over done.
    totals.exitCode = std::max(totals.exitCode, row.summary.exitCode);
  }
  return totals;
}

std::string OutcomesText(const Totals& totals) {
  std::string text;
  for (const auto& [outcome, count] : totals.outcomes) {
    text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + outcome;
  }
  return text;
}

void PrintTable(const std::string& command, const std::vector<FileRow>& rows,
                const Totals& totals) {
  // Starts from "Total", the longer of the two fixed labels in this column, and grows to the
  // longest file name.
  size_t width = std::string("Total").size();
  for (const FileRow& row : rows) width = std::max(width, row.file.size());
  const bool run = command == "run";
  // The heading, the rows and the totals all go through this one lambda, which keeps their columns
  // in line. The "changed" column is printed for "run" alone, though callers pass its text in
  // either case.
  const auto line = [&](const std::string& file, const std::string& tuplets,
                        const std::string& different, const std::string& changed,
                        const std::string& outcome) {
    std::printf("%-*s %8s %10s", static_cast<int>(width), file.c_str(), tuplets.c_str(),
                different.c_str());
    if (run) std::printf(" %8s", changed.c_str());
    std::printf("  %s\n", outcome.c_str());
  };
  std::printf("\nFiles: %zu\n", rows.size());
  line("File", "tuplets", "different", "changed", "outcome");
  for (const FileRow& row : rows) {
    line(row.file, Count(row.summary.tuplets), Count(row.summary.different),
         Count(row.summary.changed), OutcomeText(row.summary));
  }
  line("Total", std::to_string(totals.tuplets), std::to_string(totals.different),
       std::to_string(totals.changed), OutcomesText(totals));
}

// The object of the whole run; `error` where the page could not be written.
CompactJson SummaryJson(const std::string& command, const std::vector<FileRow>& rows,
                        const Totals& totals, const std::string& page, int exitCode,
                        const std::string& error) {
  const bool run = command == "run";
  CompactJson json;
  json.BeginObject();
  json.Key("command");
  json.String(command);
  json.Key("summary");
  json.Bool(true);
  json.Key("files");
  json.BeginArray();
  for (const FileRow& row : rows) {
    json.BeginObject();
    json.Key("document");
    json.String(row.file);
    json.Key("tuplets");
    // Counts go out as they are, so a negative one stays negative here where the table shows "-".
    json.Integer(row.summary.tuplets);
    json.Key("different");
    json.Integer(row.summary.different);
    if (run) {
      json.Key("changed");
      json.Integer(row.summary.changed);
    }
    json.Key("outcome");
    json.String(row.summary.outcome);
    json.Key("reason");
    json.String(row.summary.reason);
    json.Key("exitCode");
    json.Integer(row.summary.exitCode);
    json.EndObject();
  }
  json.EndArray();
  json.Key("totals");
  json.BeginObject();
  json.Key("files");
  json.Integer(rows.size());
  json.Key("tuplets");
  json.Integer(totals.tuplets);
  json.Key("different");
  json.Integer(totals.different);
  if (run) {
    json.Key("changed");
    json.Integer(totals.changed);
  }
  json.Key("outcomes");
  json.BeginObject();
  for (const auto& [outcome, count] : totals.outcomes) {
    // These keys are the outcomes found among the rows, so they differ from one run to the next.
    json.KeyFromData(outcome);
    json.Integer(count);
  }
  json.EndObject();
  json.EndObject();
  // "report" and "error" do not appear together: RunBatch passes an empty page when writing it
  // failed.
  if (!page.empty()) {
    json.Key("report");
    json.String(page);
  }
  json.Key("exitCode");
  json.Integer(exitCode);
  if (!error.empty()) {
    json.Key("error");
    json.String(error);
  }
  json.EndObject();
  return json;
}

// The one page: each file's section as its process drew it, or a note of why there is none.
bool WritePage(const BatchRequest& request, const std::vector<FileRow>& rows,
               const std::vector<std::string>& sectionFiles, std::string& error) {
  std::vector<report::ReportSection> sections;
  // rows[i] and sectionFiles[i] belong to the same file, so the page follows the order of the
  // request and not the order in which processes ended.
  for (size_t i = 0; i < rows.size(); ++i) {
    report::ReportSection section;
    if (!report::ReadSectionFile(sectionFiles[i], section)) {
      // Cleared because a failed read may have filled part of it.
      section = report::ReportSection{};
      section.title = rows[i].file;
      section.summary = OutcomeText(rows[i].summary);
      section.notes.push_back("Nothing to show: " + OutcomeText(rows[i].summary));
    }
    sections.push_back(std::move(section));
  }
  return report::WriteHtmlReport(request.page, sections, error);
}

}  // namespace

void AddBatchOptions(CLI::App& command, BatchOptions& options) {
  // The option objects write into `options` during the parse, so it must live at least that long.
  // PositiveNumber refuses a typed 0, which leaves 0 in `jobs` to mean that the option was not
  // given.
  command
      .add_option("--jobs,-j", options.jobs,
                  "Files run at once, each in a process of its own (default: one a processor)")
      ->check(CLI::PositiveNumber);
  command.add_option("--pattern", options.pattern,
                     "In the folders named, only the score files whose name matches this shell "
                     "pattern (e.g. 'bach*'; with a '/', the path within the folder)");
  // The batch's own: where each file's process leaves its summary and its report's section.
  command.add_option("--batch-summary", options.summaryFile)->group("");
  command.add_option("--batch-section", options.sectionFile)->group("");
}

std::vector<std::string> GivenOptions(const CLI::App& command,
                                      const std::vector<std::string>& leftOut) {
  static const char* const kBatchOwn[] = {"--jobs", "--pattern", "--batch-summary",
                                          "--batch-section", "--help"};
  std::vector<std::string> arguments;
  for (const CLI::Option* option : command.get_options()) {
    // Options not given are left out so that each process applies its own defaults. Positional
    // ones are the documents, and an option with only a short name has no long name to pass on.
    if (option->count() == 0 || !option->nonpositional() || option->get_lnames().empty()) continue;
    const std::string name = "--" + option->get_lnames().front();
    // Generic because one list holds C strings and the other std::string. Comparing against the
    // std::string `name` compares text in both cases, not pointers.
    const auto named = [&name](const auto& names) {
      return std::find(std::begin(names), std::end(names), name) != std::end(names);
    };
    if (named(kBatchOwn) || named(leftOut)) continue;
    // An option that expects no values is a flag; it is passed once, however often it was given.
    if (option->get_expected_max() == 0) {
      arguments.push_back(name);  // a flag
      continue;
    }
    // Several values become repeated arguments, such as "--staves=A" and "--staves=B". The '='
    // keeps a value that begins with '-' from being read as an option.
    for (const std::string& value : option->results()) arguments.push_back(name + "=" + value);
  }
  return arguments;
}

bool ClaimBatchPage(const std::string& page, bool force, const std::vector<std::string>& documents,
                    std::string& error) {
  // Standard output already carries what the files' processes print, so the page cannot share it.
  if (page == "-") {
    error = "--report -: the page of several files goes to a file";
    return false;
  }
  return ClaimPage(page, force, "", documents, error);
}

int RefuseBatch(const std::string& command, bool json, const std::string& message) {
  // PrintError answers the text as shortened, so the JSON object carries the same words as
  // standard error. No document is named, since the refusal concerns the whole batch.
  const std::string said = PrintError(message);
  if (json) PrintJson(ErrorJson(command, std::nullopt, said, kExitInputError));
  SetExitCode(kExitInputError);
  return kExitInputError;
}

size_t ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts only the processors this process is allowed: bound to 2 of 16, it
  // gives 2. If the call fails the hardware count is used, and since that may be 0 when unknown,
  // at least 1 is answered.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<size_t>(CPU_COUNT(&set));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

int RunBatch(const BatchRequest& request) {
  // Must stay in scope until WritePage has read the section files, which lie in it beside the
  // summaries.
  const report::TemporaryFolder folder;
  const std::string self = ThisProgram();
  if (folder.Path().empty() || self.empty()) {
    PrintError(folder.Path().empty() ? "cannot make a temporary folder for the run"
                                     : "cannot find this program to run each file");
    SetExitCode(kExitInputError);
    return kExitInputError;
  }
  const size_t count = request.files.size();
  std::vector<std::vector<std::string>> programs;
  std::vector<std::string> summaryFiles;
  std::vector<std::string> sectionFiles;
  // Files in the folder are named by index, so two scores of the same name in different folders do
  // not collide.
  for (size_t i = 0; i < count; ++i) {
    summaryFiles.push_back((folder.Path() / (std::to_string(i) + ".summary")).string());
    sectionFiles.push_back((folder.Path() / (std::to_string(i) + ".section")).string());
    std::vector<std::string> program = {self, request.command,
                                        "--batch-summary=" + summaryFiles[i]};
    // Without a page no section is asked for, and the path kept in sectionFiles[i] goes unused.
    if (!request.page.empty()) program.push_back("--batch-section=" + sectionFiles[i]);
    // These come last because they end with "--" and the file; a batch option placed after them
    // would be read as a document.
    for (std::string& argument : request.arguments(request.files[i])) {
      program.push_back(std::move(argument));
    }
    programs.push_back(std::move(program));
  }

  // Rows are sized beforehand because they are filled by index in any order. An empty optional in
  // `ended` means that file's process has not finished yet.
  std::vector<FileRow> rows(count);
  std::vector<std::optional<ChildOutcome>> ended(count);
  size_t printed = 0;
  Progress progress(count, count > kFilesWithoutProgress && isatty(fileno(stderr)));
  // Each file's output whole, in the files' order, as soon as those before it are out.
  const auto printReady = [&]() {
    // If files 0 and 2 have ended, this prints 0 and stops at 1. Once 1 ends, the same call prints
    // 1 and then 2.
    while (printed < count && ended[printed]) {
      progress.Clear();
      const ChildOutcome& outcome = *ended[printed];
      const FileRow& row = rows[printed];
      if (!request.json && printed > 0 && !outcome.output.empty()) std::fputs("\n", stdout);
      std::fwrite(outcome.output.data(), 1, outcome.output.size(), stdout);
      // With --json a file whose process printed nothing, because it crashed or never started,
      // still gets an object, made from its row.
      if (request.json && outcome.output.empty()) {
        PrintJson(
            ErrorJson(request.command, row.file, row.summary.reason, row.summary.exitCode));
      }
      // Standard output is flushed before the errors are written, so a file's output stands before
      // its errors when both streams go to one place.
      std::fflush(stdout);
      std::fwrite(outcome.errors.data(), 1, outcome.errors.size(), stderr);
      if (!outcome.started) PrintError(request.files[printed].path + ": " + outcome.failure);
      std::fflush(stderr);
      ended[printed] = ChildOutcome{};  // its output is out: it need not be held
      ++printed;
    }
  };
  RunSideBySide(
      programs, request.jobs == 0 ? ProcessorCount() : request.jobs,
      [&](size_t index, ChildOutcome& outcome) {
        // The row has to be complete before printReady, which reads it. The outcome is moved away
        // only after SummaryOf has taken its errors and exit code.
        rows[index] = {request.files[index].path, SummaryOf(summaryFiles[index], outcome)};
        WithoutFileName(rows[index].file, rows[index].summary.reason);
        ended[index] = std::move(outcome);
        printReady();
      },
      [&](size_t begun, size_t finished) { progress.Show(finished, begun); });
  progress.Clear();

  const Totals totals = TotalsOf(rows);
  int code = totals.exitCode;
  std::string error;
  // The page comes before the table or the object because both say whether it was written.
  if (!request.page.empty() && !WritePage(request, rows, sectionFiles, error)) {
    PrintError(error);
    code = kExitInputError;
  }
  if (request.json) {
    PrintJson(SummaryJson(request.command, rows, totals, error.empty() ? request.page : "", code,
                          error));
  } else {
    PrintTable(request.command, rows, totals);
    if (!request.page.empty() && error.empty()) std::printf("Report: %s\n", request.page.c_str());
  }
  SetExitCode(code);
  return code;
}

}  // namespace finalehost::cli
