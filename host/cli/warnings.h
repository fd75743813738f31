// The warnings about a file as the command line prints them: each kind once, with how many
// there are and where the first is, so that a score of a thousand grace notes says so in one
// line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace finalehost::cli {

// Warnings of one kind: the first as it was given, and how many there are.
struct WarningKind {
  std::string first;
  size_t count = 0;
};

// The kinds among `warnings`, in the order each first comes. Two warnings are of one kind
// when they differ in their numbers alone: the line, a voice, a ratio.
std::vector<WarningKind> WarningKinds(const std::vector<std::string>& warnings);

// The warning alone, or with its count before it: "score.xml: 135 warnings of this kind, the
// first at line 2201: <note>: a grace note ...".
std::string DescribeWarningKind(const WarningKind& kind);

// One "warning: " line a kind on standard error; none when `quiet`.
void PrintWarnings(const std::vector<std::string>& warnings, bool quiet);

}  // namespace finalehost::cli
