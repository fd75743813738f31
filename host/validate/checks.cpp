/*
 * Keeps the table of the checks and turns what they find into results. AllChecks hands out the
 * whole table and FindCheck picks one row by name, both pointing into the same constant array.
 * While a check runs, it passes its problems to Findings::Add, and Findings::Outcome then makes
 * one pass or fail of them. StatusName and StatusFromName turn a status into text and back, and
 * rely on the same four words.
 */
#include <algorithm>

#include "host/validate/check.h"
#include "host/validate/checklist.h"

namespace finalehost::validate {

namespace {

// A row added here is found by AllChecks and FindCheck without further change. Names must stay
// unique, since a lookup stops at the first match.
constexpr CheckDefinition kChecks[] = {
    {"exports", 1, "the six exports resolve inside the library", ExportsCheck},
    {"startup", 1, "load, version, init and menu within the time budget", StartupCheck},
    {"menu-enumerate", 1,
     "indexes 0 to 65535, 0x10001, 0x7FFFFFFF, -1: past the list 0, the record untouched",
     MenuEnumerateCheck},
    {"null-selection", 1, "every command on a null selection: no crash, nothing changed",
     NullSelectionCheck},
    {"balance", 1, "every command: frames given back once and edits ended", BalanceCheck},
    {"memory", 1, "every command: the process's memory during the call within 256 MB", MemoryCheck},
    {"scope", 1,
     "every command: nothing changed but the tuplets of the selection and the definition",
     ScopeCheck},
    {"odd-selections", 2, "every command on empty, reversed and out-of-range selections",
     OddSelectionsCheck},
    {"selection-unwritten", 2, "every command: the selection record passed in is not written",
     SelectionUnwrittenCheck},
    {"menu-stable", 3, "the same menu across calls, reloads and host versions", MenuStableCheck},
    {"menu-status", 3, "the menu status call changes nothing", MenuStatusCheck},
    {"call-order", 3, "calls out of the host's order fail cleanly", CallOrderCheck},
    {"thread", 4, "every command: the host is called only on the calling thread", HostThreadCheck},
    {"determinism", 4, "every command run twice gives the same document", DeterminismCheck},
    {"round-trip", 4, "every document left behind saves, loads and saves again byte for byte",
     RoundTripCheck},
    {"load-unload", 5, "loading and unloading again and again grows nothing", LoadUnloadCheck},
    {"fuzz-selections", 5, "every command on random selections of the seed", FuzzSelectionsCheck},
    {"fuzz-documents", 5, "every command on random documents of the seed", FuzzDocumentsCheck},
};

}  // namespace

const char* StatusName(CheckStatus status) {
  switch (status) {
    case CheckStatus::Passed:
      return "PASSED";
    case CheckStatus::Failed:
      return "FAILED";
    case CheckStatus::Crashed:
      return "CRASHED";
    case CheckStatus::Skipped:
      return "SKIPPED";
  }
  // Reached only by a value outside the four statuses, which so reads as a failure and not as a
  // pass.
  return "FAILED";
}

// Tries each status against its StatusName, so the spelling lives in one place. The match is
// exact: "CRASHED" is found, "crashed" is not, and then `status` keeps its value.
bool StatusFromName(const std::string& name, CheckStatus& status) {
  // A new status must be added to this list too, or its name is not recognised.
  for (CheckStatus candidate :
       {CheckStatus::Passed, CheckStatus::Failed, CheckStatus::Crashed, CheckStatus::Skipped}) {
    if (name == StatusName(candidate)) {
      status = candidate;
      return true;
    }
  }
  return false;
}

void Findings::Add(const std::string& problem) {
  // A badly broken plug-in can have thousands of problems; the first ones tell the story.
  constexpr size_t kNotedProblems = 20;
  problems_.push_back(problem);
  // The size already includes this problem: the 20th is noted, the 21st is only kept and counted.
  if (problems_.size() <= kNotedProblems) log_.Note(problem);
}

// Without problems the outcome is a pass with the given text. Otherwise the first problem is the
// reason and the rest are a number: three problems give the first and "(and 2 more problems)".
CheckOutcome Findings::Outcome(std::string passed) const {
  if (problems_.empty()) return CheckOutcome::Pass(std::move(passed));
  std::string reason = problems_.front();
  if (problems_.size() > 1) {
    reason += " (and " + std::to_string(problems_.size() - 1) + " more problems)";
  }
  return CheckOutcome::Fail(std::move(reason));
}

std::span<const CheckDefinition> AllChecks() { return kChecks; }

const CheckDefinition* FindCheck(const std::string& name) {
  const auto found = std::find_if(std::begin(kChecks), std::end(kChecks),
                                  [&](const CheckDefinition& check) { return name == check.name; });
  // An iterator of a plain array is a pointer, so the match itself is returned; it stays valid for
  // the whole run.
  return found == std::end(kChecks) ? nullptr : found;
}

}  // namespace finalehost::validate
