// How a check in its own process reports to validate (its steps, notes and outcome on a
// channel), and how the report counts the results.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>

#include "host/host.h"
#include "host/validate/checkprocess.h"
#include "host/validate/report.h"

namespace {

using finalehost::validate::CheckDefinition;
using finalehost::validate::CheckLog;
using finalehost::validate::CheckOutcome;
using finalehost::validate::CheckResult;
using finalehost::validate::CheckSettings;
using finalehost::validate::CheckStatus;

// A check whose texts hold what the channel's lines are made of: tabs and line breaks.
CheckOutcome TalkativeCheck(const CheckSettings&, CheckLog& log) {
  // The separators sit in three different texts: a tab in the note, a line break in the last step,
  // both in the reason. The reader must turn each into a space, so "the reason,\tin two\nlines"
  // comes back as "the reason, in two lines".
  log.Step("first step");
  log.Note("a note\twith a tab");
  log.Step("last\nstep");
  return CheckOutcome::Fail("the reason,\tin two\nlines");
}

// The flag and the reason are set separately, and both must survive the channel: Fail alone leaves
// unusableLibrary false, as the talkative check shows.
CheckOutcome UnusableCheck(const CheckSettings&, CheckLog&) {
  CheckOutcome outcome = CheckOutcome::Fail("not a plug-in");
  outcome.unusableLibrary = true;
  return outcome;
}

// The host the last check that ran was given to work on.
const finalehost::Host* hostGiven = nullptr;

// Report takes a plain function pointer, so this check can capture nothing; it leaves the host's
// address in hostGiven for the test to compare.
CheckOutcome HostCheck(const CheckSettings& settings, CheckLog&) {
  hostGiven = settings.host;
  return CheckOutcome::Pass("ran");
}

// What a check wrote on its channel, read back as validate reads it.
std::string Report(CheckOutcome (*run)(const CheckSettings&, CheckLog&)) {
  // Both ends of the pipe stay in this process and nothing reads until the check has returned. A
  // report larger than the pipe's buffer would therefore block the writer for good; keep the texts
  // of these checks short.
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  const CheckDefinition check{"talkative", 1, "talks", run};
  // The write end is handed over as a decimal number in text. The expected exit code is 0 even for
  // checks that fail: the verdict travels on the channel, not in the exit code.
  const int exitCode = finalehost::validate::RunCheckAndReport(
      check, CheckSettings{}, finalehost::Host::Current(), std::to_string(pipe[1]));
  EXPECT_EQ(exitCode, 0);
  std::string text;
  char buffer[1024];
  ssize_t read;
  // read returns 0 only once the write end is closed. Nothing here closes pipe[1], so the loop
  // relies on RunCheckAndReport having done so.
  while ((read = ::read(pipe[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(read));
  ::close(pipe[0]);
  return text;
}

TEST(Channel, CarriesStepsNotesAndTheOutcomeWhateverTheirTextsHold) {
  CheckResult result;
  std::string lastStep;
  // lastStep must hold the second of the two steps, which shows that a later step replaces an
  // earlier one.
  ASSERT_TRUE(finalehost::validate::ReadChannel(Report(TalkativeCheck), result, lastStep));
  EXPECT_EQ(result.status, CheckStatus::Failed);
  EXPECT_EQ(result.reason, "the reason, in two lines");
  EXPECT_EQ(lastStep, "last step");
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_EQ(result.notes[0], "a note with a tab");
  EXPECT_FALSE(result.unusableLibrary);
}

TEST(Channel, TellsALibraryThatCannotBeUsed) {
  CheckResult result;
  std::string lastStep;
  ASSERT_TRUE(finalehost::validate::ReadChannel(Report(UnusableCheck), result, lastStep));
  EXPECT_TRUE(result.unusableLibrary);
  EXPECT_EQ(result.reason, "not a plug-in");
}

TEST(CheckRunner, GivesTheCheckTheHostItRunsOn) {
  const CheckDefinition check{"host", 1, "works on the host", HostCheck};
  finalehost::Host& host = finalehost::Host::Current();
  hostGiven = nullptr;
  // The settings are passed with their defaults and the host separately, so the address that
  // HostCheck sees in settings.host was put there by the runner.
  const CheckResult result = finalehost::validate::RunCheckInProcess(check, CheckSettings{}, host);
  EXPECT_EQ(result.status, CheckStatus::Passed);
  EXPECT_EQ(hostGiven, &host);
  // Cleared so that the pointer left by the first run cannot satisfy the second comparison. The
  // second run takes the other way in, through the channel; its text is of no interest here.
  hostGiven = nullptr;
  Report(HostCheck);
  EXPECT_EQ(hostGiven, &host);
}

TEST(Channel, AProcessThatDiedBeforeItsOutcomeReportsNone) {
  CheckResult result;
  std::string lastStep;
  // The outcome's line was cut off by the end of the process before its line break.
  EXPECT_FALSE(finalehost::validate::ReadChannel(
      "step\tloading\nstep\tinvoking\nresult\tPASSED\tall went we", result, lastStep));
  // The complete lines before the cut still count: of "loading" and "invoking" the later one is
  // kept, which tells where the process died.
  EXPECT_EQ(lastStep, "invoking");
}

// The seed is fixed at 9 so that the JSON test can look for it.
CheckResult Result(const char* name, CheckStatus status) {
  CheckResult result;
  result.name = name;
  result.status = status;
  result.seed = 9;
  return result;
}

TEST(Report, CountsCrashesWithFailuresAndSaysThem) {
  const std::vector<CheckResult> checks = {
      Result("a", CheckStatus::Passed), Result("b", CheckStatus::Failed),
      Result("c", CheckStatus::Crashed), Result("d", CheckStatus::Skipped),
      Result("e", CheckStatus::Passed)};
  // Checks b and c make the 2 failed; the crash is part of that number and is named again in
  // parentheses. With d skipped, 2 + 2 + 1 gives the five results.
  EXPECT_EQ(finalehost::validate::SummaryLine(finalehost::validate::CountStatuses(checks)),
            "2 passed, 2 failed (1 crashed), 1 skipped");
  // The crashed and skipped parts are left out when their counts are zero.
  EXPECT_EQ(finalehost::validate::SummaryLine(
                finalehost::validate::CountStatuses({Result("a", CheckStatus::Passed)})),
            "1 passed, 0 failed");
}

TEST(Report, AsJsonHasEveryCheckWithItsNameStatusReasonSeedAndSeconds) {
  finalehost::validate::ValidationRun run;
  run.plugin = "p.so";
  run.strictness = 3;
  run.seed = 9;
  CheckResult crashed = Result("c", CheckStatus::Crashed);
  crashed.reason = "killed";
  crashed.seconds = 1.5;
  crashed.notes = {"menu text \xFF"};  // not UTF-8: replaced, not thrown on
  run.checks = {Result("a", CheckStatus::Passed), crashed};
  // Parsing throws on text that is not valid JSON, so this line also tests that the stray byte in
  // the note was replaced.
  const auto json = nlohmann::json::parse(finalehost::validate::JsonReport(run));
  ASSERT_EQ(json["checks"].size(), 2u);
  EXPECT_EQ(json["checks"][1]["name"], "c");
  EXPECT_EQ(json["checks"][1]["status"], "CRASHED");
  EXPECT_EQ(json["checks"][1]["reason"], "killed");
  EXPECT_EQ(json["checks"][1]["seed"], 9);
  EXPECT_EQ(json["checks"][1]["seconds"], 1.5);
  // The crashed check counts twice over, in "failed" and in "crashed"; the three numbers are not
  // meant to add up to the two checks.
  EXPECT_EQ(json["passed"], 1);
  EXPECT_EQ(json["failed"], 1);
  EXPECT_EQ(json["crashed"], 1);
  EXPECT_EQ(json["strictness"], 3);
}

}  // namespace
