// Programs run side by side, a given number at a time, each with its standard output and error
// kept whole: how a run over many files runs each file in a process of its own, so that one
// file's plug-in run (the host holds one document, the plug-in its own state) cannot touch
// another's, and a crash ends that file's run alone.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace finalehost::cli {

struct ChildOutcome {
  bool started = false;  // false: the program could not be run (`failure` says why)
  int exitCode = -1;     // -1 when it was ended by a signal
  int signal = 0;        // the signal that ended it, else 0
  std::string output;    // its standard output
  std::string errors;    // its standard error
  std::string failure;
};

// Runs each of `programs` (an argument vector each, the program by its path, never through a
// shell; standard input from /dev/null), at most `parallel` at a time, in their order. Calls
// `finished(index, outcome)` as each ends, in the order they end, and `waiting(started,
// ended)` with the counts so far whenever they change, and about five times a second.
void RunSideBySide(const std::vector<std::vector<std::string>>& programs, size_t parallel,
                   const std::function<void(size_t, ChildOutcome&)>& finished,
                   const std::function<void(size_t, size_t)>& waiting);

// The program this process runs (/proc/self/exe), so that it can run itself; empty when the
// system does not say.
std::string ThisProgram();

}  // namespace finalehost::cli
