/*
 * Turns the results of a validation run into text lines for a reader or one JSON object for a
 * program. Both forms take their status words from StatusName, and the JSON totals come from
 * CountStatuses, so they always agree with the checks listed beside them. Nothing here changes the
 * results.
 */
#include "host/validate/report.h"

#include <cinttypes>
#include <nlohmann/json.hpp>

#include "host/versiontext.h"

namespace finalehost::validate {

namespace {

// Notes shown under a check in the text report; the JSON report has them all.
constexpr size_t kNotesShown = 8;

}  // namespace

StatusCounts CountStatuses(const std::vector<CheckResult>& checks) {
  StatusCounts counts;
  for (const CheckResult& check : checks) {
    switch (check.status) {
      case CheckStatus::Passed:
        ++counts.passed;
        break;
      case CheckStatus::Failed:
        ++counts.failed;
        break;
      case CheckStatus::Crashed:
        // A crash counts as a failure too, so passed, failed and skipped add up to the number of
        // checks, while crashed is a part of failed. One pass, one failure and one crash give 1
        // passed, 2 failed, 1 crashed.
        ++counts.failed;
        ++counts.crashed;
        break;
      case CheckStatus::Skipped:
        ++counts.skipped;
        break;
    }
  }
  return counts;
}

std::string SummaryLine(const StatusCounts& counts) {
  std::string line =
      std::to_string(counts.passed) + " passed, " + std::to_string(counts.failed) + " failed";
  // The crashed count stands in brackets because it is already inside the failed one; adding it
  // again would count those checks twice.
  if (counts.crashed > 0) {
    line += " (" + std::to_string(counts.crashed) + " crashed)";
  }
  if (counts.skipped > 0) line += ", " + std::to_string(counts.skipped) + " skipped";
  return line;
}

void PrintCheckLine(std::FILE* out, const CheckResult& check) {
  std::string reason = check.reason;
  // The seed is shown only where someone needs it to repeat the case. It goes into a copy of the
  // reason, so the JSON report keeps reason and seed apart.
  if (check.status == CheckStatus::Failed || check.status == CheckStatus::Crashed) {
    reason = "seed " + std::to_string(check.seed) + ": " + reason;
  }
  std::fprintf(out, "%-8s %-20s %6.2f s  %s\n", StatusName(check.status), check.name.c_str(),
               check.seconds, reason.c_str());
  for (size_t i = 0; i < check.notes.size() && i < kNotesShown; ++i) {
    std::fprintf(out, "%39s%s\n", "", check.notes[i].c_str());
  }
  // With 11 notes, 8 are printed and this line tells of 3 more; with exactly 8 it is left out.
  if (check.notes.size() > kNotesShown) {
    std::fprintf(out, "%39s(%zu more notes in the --json report)\n", "",
                 check.notes.size() - kNotesShown);
  }
}

std::string JsonReport(const ValidationRun& run) {
  // The ordered variant writes keys in the order they are added here, so moving an assignment
  // moves its key in the report.
  nlohmann::ordered_json report;
  report["plugin"] = run.plugin;
  // No document named by the user becomes null rather than an empty string, as does
  // stoppedAfterHang below when no check hung.
  report["document"] =
      run.document.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(run.document);
  report["strictness"] = run.strictness;
  report["seed"] = run.seed;
  report["repeat"] = run.repeat;
  report["hostVersion"] = VersionText(run.hostVersion);
  nlohmann::ordered_json checks = nlohmann::ordered_json::array();
  for (const CheckResult& check : run.checks) {
    nlohmann::ordered_json item;
    item["name"] = check.name;
    item["status"] = StatusName(check.status);
    item["reason"] = check.reason;
    item["seed"] = check.seed;
    item["seconds"] = check.seconds;
    item["repetition"] = check.repetition;
    item["notes"] = check.notes;
    checks.push_back(std::move(item));
  }
  report["checks"] = std::move(checks);
  // Counted from the same list as the items above, not kept separately, so the totals cannot drift
  // from them.
  const StatusCounts counts = CountStatuses(run.checks);
  report["passed"] = counts.passed;
  report["failed"] = counts.failed;
  report["crashed"] = counts.crashed;
  report["skipped"] = counts.skipped;
  report["stoppedAfterHang"] = run.stoppedAfterHang.empty()
                                   ? nlohmann::ordered_json(nullptr)
                                   : nlohmann::ordered_json(run.stoppedAfterHang);
  // Texts from a plug-in need not be UTF-8: bytes that are not are replaced, never thrown on.
  return report.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace finalehost::validate
