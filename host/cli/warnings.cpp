#include "host/cli/warnings.h"

#include <cctype>
#include <cstdio>
#include <unordered_map>

namespace finalehost::cli {

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The warning with each run of digits as one '#': what warnings of one kind share.
std::string KindOf(const std::string& warning) {
  std::string kind;
  kind.reserve(warning.size());
  for (size_t i = 0; i < warning.size(); ++i) {
    if (!IsDigit(warning[i])) {
      kind += warning[i];
    } else if (i == 0 || !IsDigit(warning[i - 1])) {
      kind += '#';
    }
  }
  return kind;
}

// Where "line N: " begins in a warning that names its place ("FILE: line N: <element>: ..."),
// and where it ends; npos when it names none.
size_t FindLine(const std::string& warning, size_t& end) {
  static const std::string kLine = ": line ";
  for (size_t at = warning.find(kLine); at != std::string::npos;
       at = warning.find(kLine, at + 1)) {
    size_t digits = at + kLine.size();
    while (digits < warning.size() && IsDigit(warning[digits])) ++digits;
    if (digits > at + kLine.size() && warning.compare(digits, 2, ": ") == 0) {
      end = digits + 2;
      return at + 2;
    }
  }
  return std::string::npos;
}

}  // namespace

std::vector<WarningKind> WarningKinds(const std::vector<std::string>& warnings) {
  std::vector<WarningKind> kinds;
  std::unordered_map<std::string, size_t> found;  // a kind's place in `kinds`
  for (const std::string& warning : warnings) {
    const auto [at, added] = found.emplace(KindOf(warning), kinds.size());
    if (added) kinds.push_back({warning, 0});
    ++kinds[at->second].count;
  }
  return kinds;
}

std::string DescribeWarningKind(const WarningKind& kind) {
  if (kind.count == 1) return kind.first;
  const std::string count = std::to_string(kind.count) + " warnings of this kind, the first";
  size_t end = 0;
  const size_t line = FindLine(kind.first, end);
  if (line == std::string::npos) return count + ": " + kind.first;
  // "FILE: " + count + " at line N: " + the rest
  return kind.first.substr(0, line) + count + " at " + kind.first.substr(line, end - line) +
         kind.first.substr(end);
}

void PrintWarnings(const std::vector<std::string>& warnings, bool quiet) {
  if (quiet) return;
  for (const WarningKind& kind : WarningKinds(warnings)) {
    std::fprintf(stderr, "warning: %s\n", DescribeWarningKind(kind).c_str());
  }
}

}  // namespace finalehost::cli
