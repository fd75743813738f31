// Each check runs in a process of its own: the program starts itself again with a hidden
// sub-command for one check and a channel to report on, and waits for it within a time limit.
// A crash, an abnormal end or a hang of that process is reported as the check's result, with
// the step it happened in, and never ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/validate/check.h"

namespace finalehost::validate {

inline constexpr const char* kCheckSubcommand = "validate-check";

// A check as it ran: what the report shows of it.
struct CheckResult {
  std::string name;
  CheckStatus status = CheckStatus::Passed;
  std::string reason;
  uint64_t seed = 0;
  int repetition = 1;
  double seconds = 0;
  std::vector<std::string> notes;
  bool unusableLibrary = false;
  bool hung = false;  // stopped at the time limit
};

// Runs the check in a new process of this program (fork and exec of the program itself, or
// CreateProcess under Windows). The process stays a moment after the check while threads the
// plug-in started still run, so that a death they cause is reported as the check's.
CheckResult RunCheckInChild(const CheckDefinition& check, const CheckSettings& settings,
                            double timeLimitSeconds);
// Runs the check in this process, on `host`: nothing protects the run from a crash or a hang.
// For debugging a check.
CheckResult RunCheckInProcess(const CheckDefinition& check, const CheckSettings& settings,
                              Host& host);

// The arguments of the hidden sub-command for one check, after the program name; `channel` is
// a descriptor number, or under Windows the path of a file.
std::vector<std::string> CheckArguments(const CheckDefinition& check, const CheckSettings& settings,
                                        const std::string& channel);
// The child's side: runs the check on `host` and reports its steps, notes and outcome on the
// channel. Answers the process's exit code (2 when the channel cannot be opened).
int RunCheckAndReport(const CheckDefinition& check, const CheckSettings& settings, Host& host,
                      const std::string& channel);

// What a child reported on its channel, read into `result`; false when no outcome came.
// `lastStep` is the last step it told.
bool ReadChannel(const std::string& text, CheckResult& result, std::string& lastStep);

}  // namespace finalehost::validate
