// Another program run by the report (node, for the engraver): started with its arguments as
// they are, never through a shell, so that no path or name given by a user can change what
// runs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace finalehost::report {

struct ProgramOutcome {
  bool started = false;  // false: the program could not be run (`failure` says why)
  int exitCode = -1;     // -1 when it was ended by a signal
  std::string output;    // its standard output
  std::string errors;    // its standard error
  std::string failure;
};

// Runs `arguments[0]` (looked for in PATH when it holds no '/') with `arguments` as its
// argument vector and standard input from /dev/null, and waits for it. Each of its outputs is
// kept up to `limit` bytes; past that the program is ended and `failure` says so.
ProgramOutcome RunProgram(const std::vector<std::string>& arguments, size_t limit);

// A new folder of its own in the system's temporary folder, removed with everything in it when
// the object goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  // Empty when no folder could be made.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace finalehost::report
