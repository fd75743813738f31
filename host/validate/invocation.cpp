/*
 * Runs one plug-in command against a host set up afresh and judges what it left behind. RunCommand
 * prepares the host, surrounds the region record with guard bytes, measures memory around the call
 * and gathers the outcome in a RunResult. RunProblems turns that result into sentences for the
 * property bits it is given, without calling the plug-in again. RunMatrix drives both over
 * selections, commands and answers, sends the problems to the findings and counts runs by label.
 * The alert answerer set on the host refers to locals of RunCommand, so it has to be removed
 * before that function returns.
 */
#include "host/validate/invocation.h"

#include <array>
#include <cstring>

#include "host/commandrun.h"
#include "host/validate/resourceusage.h"
#include "host/validate/scope.h"
#include "platform/platform.h"

namespace finalehost::validate {

namespace {

constexpr uint8_t kGuardPattern = 0xA5;

// The region record as the command receives it, with guard bytes on both sides that catch a
// write past either end.
#pragma pack(push, 1)
struct GuardedRegion {
  // With packing at 1 there is no padding between the members, so the guard bytes touch the region
  // record directly and even a write one byte outside it lands in a guard.
  std::array<uint8_t, 16> before;
  EREGION region;
  std::array<uint8_t, 16> after;
};
#pragma pack(pop)

bool AllPattern(const std::array<uint8_t, 16>& bytes) {
  for (uint8_t byte : bytes) {
    if (byte != kGuardPattern) return false;
  }
  return true;
}

const char* AnswerName(int32_t answer) {
  return answer == platform::kAnswerYes ? "Yes" : answer == platform::kAnswerNo ? "No" : "closed";
}

// What the call took at its peak beyond what the process held before it. A peak figure that
// did not rise is one of an earlier moment: the call stayed below it.
int64_t TakenAtPeak(int64_t before, int64_t peakBefore, int64_t peakAfter) {
  // A negative figure counts as not measured and gives 0. With 100 MB held before, an earlier peak
  // of 300 MB and a later peak of 350 MB the result is 250 MB; had the peak stayed at 300 MB it
  // would be 0.
  if (before < 0 || peakAfter < 0 || peakAfter <= peakBefore) return 0;
  return peakAfter - before;
}

// The shift drops the remainder, so one byte more than 256 MB still reads "256 MB".
std::string Megabytes(int64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

std::string CommandLabel(const Run& run, const RunResult& result) {
  std::string label = run.command->menuText;
  // The answer is part of the label only if a question came up, so the runs with Yes and with No
  // are counted apart while a command that asks nothing has a single label.
  if (result.asked) label += std::string(" (") + AnswerName(run.answer) + ")";
  return label;
}

}  // namespace

RunResult RunCommand(Host& host, PluginLibrary& library, const Run& run) {
  host.Reset();
  host.SetVersion(run.hostVersion);
  Document& document = host.OpenDocument(run.document->document);
  // Without a region the opened document keeps its own selection, and that one is stored as the
  // starting selection the scope check compares with.
  if (run.selection->region) document.selection = *run.selection->region;
  RunResult result;
  result.storedSelection = document.selection;
  host.SetAlertAnswerer([&](const Alert& alert) {
    const bool question =
        (alert.style & platform::kMessageBoxButtonMask) == platform::kMessageBoxYesNo;
    // Once set, the flag stays set, so a plain message after a question does not clear it.
    // RunBothAnswers relies on it to decide about a second run.
    result.asked = result.asked || question;
    return question ? run.answer : platform::kAnswerOk;
  });
  GuardedRegion guarded;
  guarded.before.fill(kGuardPattern);
  guarded.after.fill(kGuardPattern);
  std::memset(&guarded.region, 0, sizeof guarded.region);
  if (run.selection->region) guarded.region = *run.selection->region;
  // A copy taken before the call, against which the record is compared bytewise afterwards. For a
  // null selection the command gets a null pointer and the record stays zeroed.
  const EREGION passed = guarded.region;
  // The run's document differs from the host's in its selection alone.
  CommandRun invocation(host, run.document->document);
  // The resident peak starts afresh where the system allows it; the address space's cannot.
  const bool residentPeakReset = ResetPeakResident();
  // The two readings stand directly around the call so that setting up the host and gathering the
  // results do not count as memory of the command.
  const ResourceUsage memoryBefore = CurrentResourceUsage();
  invocation.Invoke(library, static_cast<uint32_t>(run.command->menuIndex),
                    run.selection->region ? &guarded.region : nullptr);
  const ResourceUsage memoryAfter = CurrentResourceUsage();
  // After a successful reset the peak starts from what is resident now, so that figure serves as
  // the earlier peak. Otherwise the old peak stands, and a call that stays below it counts as 0.
  result.residentTaken =
      TakenAtPeak(memoryBefore.residentBytes,
                  residentPeakReset ? memoryBefore.residentBytes : memoryBefore.peakResidentBytes,
                  memoryAfter.peakResidentBytes);
  result.addressSpaceTaken =
      TakenAtPeak(memoryBefore.addressSpaceBytes, memoryBefore.peakAddressSpaceBytes,
                  memoryAfter.peakAddressSpaceBytes);
  // The answerer holds references to result and run, which end with this function; left in place,
  // a later alert would use them after their end.
  host.SetAlertAnswerer(nullptr);
  result.after = invocation.After();
  result.changes = invocation.Changes();
  result.alerts.assign(invocation.Alerts().begin(), invocation.Alerts().end());
  result.framesLeft = invocation.FramesUnfreed();
  result.framesFreedTwice = invocation.FramesFreedTwice();
  result.editsLeft = invocation.EditsOpen();
  result.callsOffThread = invocation.CallsOffThread();
  result.selectionWritten = std::memcmp(&passed, &guarded.region, sizeof passed) != 0;
  result.besideSelectionWritten = !AllPattern(guarded.before) || !AllPattern(guarded.after);
  return result;
}

std::string DescribeRun(const Run& run, const RunResult& result) {
  return CommandLabel(run, result) + " on " + run.selection->name + " (" +
         DescribeRegion(run.selection->region) + ") of " + run.document->name;
}

// Each property bit switches on its own group of tests, so a caller passing 0 gets an empty list
// whatever the result holds.
std::vector<std::string> RunProblems(const Run& run, const RunResult& result, uint32_t properties) {
  std::vector<std::string> problems;
  if ((properties & kBalance) != 0) {
    if (result.framesLeft > 0) {
      problems.push_back(std::to_string(result.framesLeft) + " frame(s) not given back");
    }
    if (result.framesFreedTwice > 0) {
      problems.push_back(std::to_string(result.framesFreedTwice) +
                         " frame(s) freed twice or never handed out (the host refused the free)");
    }
    if (result.editsLeft > 0) {
      problems.push_back(std::to_string(result.editsLeft) + " edit(s) left open");
    }
  }
  if ((properties & kScope) != 0) {
    const std::optional<EREGION>& region = run.selection->region;
    for (std::string& change :
         ChangesBeyondScope(run.document->document, result.after, region ? &*region : nullptr,
                            result.storedSelection)) {
      problems.push_back(std::move(change));
    }
  }
  if ((properties & kSelectionUnwritten) != 0) {
    if (result.selectionWritten) problems.push_back("the selection record passed in was written");
    if (result.besideSelectionWritten) {
      problems.push_back("bytes beside the selection record passed in were written");
    }
  }
  if ((properties & kMemory) != 0) {
    const std::pair<const char*, int64_t> taken[] = {{"address space", result.addressSpaceTaken},
                                                     {"resident memory", result.residentTaken}};
    for (const auto& [what, bytes] : taken) {
      // The budget itself is allowed: exactly 256 MB passes. The two kinds of memory are judged
      // separately, so one call can yield two problems.
      if (bytes <= kCallMemoryBudgetBytes) continue;
      problems.push_back("the call took " + Megabytes(bytes) + " of " + what + " (at most " +
                         Megabytes(kCallMemoryBudgetBytes) + " beyond what the process held)");
    }
  }
  if ((properties & kHostThread) != 0 && result.callsOffThread > 0) {
    problems.push_back(std::to_string(result.callsOffThread) +
                       " host call(s) came from another thread than the one that called the "
                       "plug-in");
  }
  return problems;
}

void RunMatrix::RunAll(const NamedDocument& document, const std::vector<NamedSelection>& selections,
                       uint32_t properties, const Inspector& inspect) {
  for (const NamedSelection& selection : selections) {
    for (const PluginCommand& command : commands_) {
      RunBothAnswers(document, selection, command, properties, inspect);
    }
  }
}

void RunMatrix::RunBothAnswers(const NamedDocument& document, const NamedSelection& selection,
                               const PluginCommand& command, uint32_t properties,
                               const Inspector& inspect) {
  for (const int32_t answer : {platform::kAnswerYes, platform::kAnswerNo}) {
    // The run holds pointers to the arguments of this call, so an inspector may use them while it
    // runs but must not keep them.
    Run run{&document, &selection, &command, answer, hostVersion_};
    log_.Step("running " + command.menuText + " (answering " + AnswerName(answer) + ") on " +
              selection.name + " (" + DescribeRegion(selection.region) + ") of " + document.name);
    const RunResult result = RunCommand(host_, library_, run);
    ++runs_;
    const std::string label = CommandLabel(run, result);
    // The map sorts by label, so the order in which labels first appear is kept separately in
    // order_. A label enters both together, which is why the lookup in NoteCounts finds each one.
    auto [count, added] = counts_.try_emplace(label);
    if (added) order_.push_back(label);
    ++count->second.runs;
    count->second.changedRecords += result.changes.records.size();
    for (const std::string& problem : RunProblems(run, result, properties)) {
      findings_.Add(DescribeRun(run, result) + ": " + problem);
    }
    if (inspect) inspect(run, result);
    if (!result.asked) break;  // a command that asks nothing runs once
  }
}

void RunMatrix::NoteCounts() const {
  for (const std::string& label : order_) {
    const Count& count = counts_.at(label);
    log_.Note(label + ": " + std::to_string(count.runs) + " runs, " +
              std::to_string(count.changedRecords) + " records changed");
  }
}

}  // namespace finalehost::validate
