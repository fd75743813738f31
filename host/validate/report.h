// The report of a validation: a line per check with its status and reason (and what it noted),
// the count of each status, or all of it as one JSON object.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/validate/checkprocess.h"

namespace finalehost::validate {

struct ValidationRun {
  std::string plugin;
  std::string document;
  int strictness = 0;
  uint64_t seed = 0;
  int repeat = 1;
  uint32_t hostVersion = 0;
  std::vector<CheckResult> checks;
  // The check that hung and stopped the run (the ones after it are skipped), or empty.
  std::string stoppedAfterHang;
};

struct StatusCounts {
  size_t passed = 0;
  size_t failed = 0;  // crashed ones included
  size_t crashed = 0;
  size_t skipped = 0;
};

StatusCounts CountStatuses(const std::vector<CheckResult>& checks);
// "14 passed, 2 failed (1 crashed), 1 skipped"
std::string SummaryLine(const StatusCounts& counts);

// "PASSED   exports               0.01 s  the six exports resolve inside the library", then
// the check's notes indented below it.
void PrintCheckLine(std::FILE* out, const CheckResult& check);
// The whole run as one JSON object: the settings, every check with its name, status, reason,
// seed, seconds, repetition and notes, and the counts.
std::string JsonReport(const ValidationRun& run);

}  // namespace finalehost::validate
