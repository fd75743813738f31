/*
 * Keeps one path and one summary as function-local statics, so both last as long as the process.
 * Callers fill the summary through the reference they get, the write turns it into a single JSON
 * line, and the reader parses such a file back into the same structure.
 */
#include "host/cli/filesummary.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace finalehost::cli {

namespace {

std::string& SummaryPath() {
  static std::string path;
  return path;
}

}  // namespace

void AskForSummary(const std::string& path) { SummaryPath() = path; }

bool SummaryAsked() { return !SummaryPath().empty(); }

FileSummary& SummaryOfThisRun() {
  static FileSummary summary;
  return summary;
}

void WriteSummaryOfThisRun(int exitCode) {
  if (SummaryPath().empty()) return;
  const FileSummary& summary = SummaryOfThisRun();
  const nlohmann::ordered_json json = {
      {"tuplets", summary.tuplets}, {"different", summary.different}, {"changed", summary.changed},
      {"outcome", summary.outcome}, {"reason", summary.reason},       {"exitCode", exitCode}};
  std::ofstream file(SummaryPath(), std::ios::binary | std::ios::trunc);
  // Bytes that are not valid UTF-8 come out as replacement characters; with the default handler
  // dump would throw on them.
  file << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

bool ReadSummary(const std::string& path, FileSummary& summary) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::stringstream text;
  text << file.rdbuf();
  // With exceptions off, text that does not parse gives a discarded value, which is no object, so
  // an empty or cut-off file ends in false.
  const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object()) return false;
  summary.tuplets = json.value("tuplets", -1);
  summary.different = json.value("different", -1);
  summary.changed = json.value("changed", -1);
  summary.outcome = json.value("outcome", std::string());
  summary.reason = json.value("reason", std::string());
  // A missing exit code reads as 2, not as the structure's own 0.
  summary.exitCode = json.value("exitCode", 2);
  return true;
}

}  // namespace finalehost::cli
