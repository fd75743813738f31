// One check of a plug-in library: what it is called, from which strictness on it runs, what it
// is given, what it tells while it runs and what it concludes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

namespace finalehost::validate {

enum class CheckStatus : uint8_t { Passed, Failed, Crashed, Skipped };

// "PASSED", "FAILED", "CRASHED", "SKIPPED".
const char* StatusName(CheckStatus status);
bool StatusFromName(const std::string& name, CheckStatus& status);

struct CheckOutcome {
  CheckStatus status = CheckStatus::Passed;
  std::string reason;
  // The library could not be used as a plug-in at all (it does not load, or lacks an export):
  // an error in the validator's input rather than a finding.
  bool unusableLibrary = false;

  static CheckOutcome Pass(std::string reason) { return {CheckStatus::Passed, std::move(reason)}; }
  static CheckOutcome Fail(std::string reason) { return {CheckStatus::Failed, std::move(reason)}; }
  static CheckOutcome Skip(std::string reason) { return {CheckStatus::Skipped, std::move(reason)}; }
};

// What every check is given. A check runs in a process of its own, so it may load the library
// and use the host it is given, the one of that process, as it likes.
struct CheckSettings {
  std::string plugin;
  std::string document;  // the user's score document; empty: the shipped example
  uint32_t hostVersion = Host::kAnnouncedVersion;
  int strictness = 5;
  uint64_t seed = 0;
  // The host the check works on: set by the runner of the process the check runs in (the
  // settings a check's process is started with carry none).
  Host* host = nullptr;
};

// Where a running check tells what it is doing, so that a crash or a hang can be reported with
// the step it happened in, and what it found worth noting beside its result.
class CheckLog {
 public:
  virtual ~CheckLog() = default;
  virtual void Step(const std::string& what) = 0;
  virtual void Note(const std::string& what) = 0;
};

// The problems a check finds: the first one is its reason, the first twenty are noted.
class Findings {
 public:
  explicit Findings(CheckLog& log) : log_(log) {}
  void Add(const std::string& problem);
  bool Empty() const { return problems_.empty(); }
  size_t Count() const { return problems_.size(); }
  // Failed with the first problem (and how many more there are), else passed with `passed`.
  CheckOutcome Outcome(std::string passed) const;

 private:
  CheckLog& log_;
  std::vector<std::string> problems_;
};

using CheckFunction = CheckOutcome (*)(const CheckSettings& settings, CheckLog& log);

struct CheckDefinition {
  const char* name;
  int fromStrictness;
  const char* what;  // one line for the check list
  CheckFunction run;
};

inline constexpr int kMinStrictness = 1;
inline constexpr int kMaxStrictness = 10;
inline constexpr int kDefaultStrictness = 5;

// Every check, in the order they run: the library's loading first, then its menu, then its
// commands.
std::span<const CheckDefinition> AllChecks();
const CheckDefinition* FindCheck(const std::string& name);

}  // namespace finalehost::validate
