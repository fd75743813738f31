/*
 * Runs one program to its end with both outputs captured, and keeps a scratch folder for as long
 * as an object lives.
 */
#include "host/report/childprocess.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/process/childprogram.h"

namespace finalehost::report {

ProgramOutcome RunProgram(const std::vector<std::string>& arguments, size_t limit) {
  ProgramOutcome outcome;
  process::ChildProgram child;
  if (!child.Start(arguments, process::Lookup::kSearchPath, outcome.failure)) return outcome;
  outcome.started = true;
  // Both pipes are read until both are closed, or one brings more than `limit` bytes.
  while (child.Open()) {
    // Both pipes are watched together; draining one first could leave the program stuck on the
    // other, full one.
    if (process::ReadWhatIsThere({&child}, -1) < 0) {
      outcome.failure = std::string("cannot read the program's output: ") + std::strerror(errno);
      break;
    }
    // Checked after each read, so the kept text can pass the limit by up to one read.
    if (child.Output().size() > limit || child.Errors().size() > limit) {
      outcome.failure = "the program wrote more than " + std::to_string(limit) + " bytes";
      break;
    }
  }
  // After a break the program may still be running, and Wait alone might not return.
  if (!outcome.failure.empty()) child.Kill();
  outcome.exitCode = child.Wait().exitCode;
  outcome.output = child.TakeOutput();
  outcome.errors = child.TakeErrors();
  return outcome;
}

TemporaryFolder::TemporaryFolder() {
  std::error_code failed;
  const std::filesystem::path base = std::filesystem::temp_directory_path(failed);
  if (failed) return;
  std::string pattern = (base / "finalehost-report-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace finalehost::report
