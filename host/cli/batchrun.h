// run and show over many files: each file run by this program in a process of its own, so many
// at a time (--jobs), its output kept and printed whole in the files' order, then a table of
// every file's outcome with the totals (--json: one object a file, then one of the whole run),
// and with --report one page with a section a file. On a terminal a progress bar stands on
// standard error while the files run.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/cli/batchinputs.h"

namespace finalehost::cli {

// The options of a run over many files, and those by which the batch asks each file's process
// for its summary and its report's section (hidden: the batch's own).
struct BatchOptions {
  size_t jobs = 0;  // 0: one a processor
  std::string pattern;
  std::string summaryFile;
  std::string sectionFile;
  // The options each file's process gets (GivenOptions), set once the command line is read.
  std::vector<std::string> given;
};
void AddBatchOptions(CLI::App& command, BatchOptions& options);

// The options given to `command` (run or show), as each file's process of a run over many gets
// them: every option the user gave, each with its value in one argument ("--staves=Violin I",
// a flag as "--json"), but the documents named, the batch's own options and those named in
// `leftOut` (long names, "--output"), which the batch answers for itself. Taken from the
// command line as parsed, so that an option added to the command reaches each file's process
// without a list to keep.
std::vector<std::string> GivenOptions(const CLI::App& command,
                                      const std::vector<std::string>& leftOut);

struct BatchRequest {
  std::string command;  // "run" or "show"
  std::vector<BatchFile> files;
  // The arguments of one file's run after the command's name: the options, each with its value
  // in one argument ("--staves=Violin I"), then "--" and the file, so that no name or value
  // reads as another option.
  std::function<std::vector<std::string>(const BatchFile&)> arguments;
  size_t jobs = 0;
  bool json = false;
  std::string page;  // --report: the one page of every file; empty for none
};

// Whether the one page of a run over many may go to `page` (empty: none): to a file, never
// over one of `documents` (those read and written), by the rule of every file written.
bool ClaimBatchPage(const std::string& page, bool force, const std::vector<std::string>& documents,
                    std::string& error);

// Says `message` as the error that stops `command` over many files before any runs (with
// `json`, as an object too); answers its exit code.
int RefuseBatch(const std::string& command, bool json, const std::string& message);

// Runs the batch and answers its exit code: the worst of the files'.
int RunBatch(const BatchRequest& request);

// The processors this process may run on.
size_t ProcessorCount();

}  // namespace finalehost::cli
