// What a run over many files gathers of each file's run: the counts and the outcome that its
// summary table shows. Each file runs in a process of its own, which writes its summary to a
// file the batch names (run and show --batch-summary, an option of the batch alone).
#pragma once

#include <string>

namespace finalehost::cli {

struct FileSummary {
  // The tuplets of the document (of the measures and staves show chooses), how many of them
  // differ from the Default Tuplet Definition, and how many the command changed; -1 where the
  // file's run did not reach the count.
  int tuplets = -1;
  int different = -1;
  int changed = -1;
  // "written", "unchanged" (nothing to write), "not written" (a dry run, or what the plug-in
  // left behind), "shown", "refused" or "failed".
  std::string outcome;
  std::string reason;  // why it was refused, failed or not written; empty otherwise
  int exitCode = 0;
};

// The summary where the batch asked for one (empty: nowhere), kept for the process.
void AskForSummary(const std::string& path);
// Whether the batch asked for the summary: what only the summary shows is counted then alone.
bool SummaryAsked();
FileSummary& SummaryOfThisRun();
// Writes the summary where it was asked for, if it was; a summary that cannot be written is
// left out (the batch then tells the file's outcome by its exit code).
void WriteSummaryOfThisRun(int exitCode);

// The summary a process wrote to `path`; false when there is none (the process ended first).
bool ReadSummary(const std::string& path, FileSummary& summary);

}  // namespace finalehost::cli
