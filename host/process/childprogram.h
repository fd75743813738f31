// Another program run by the host, started with its arguments as they are (never through a
// shell, so that no path or name given by a user can change what runs), its standard input from
// /dev/null and its standard output and error on pipes of this process: what the report's run of
// the engraver and the run over many files (a process per file) are both built on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace finalehost::process {

// How the program to run is found.
enum class Lookup {
  kExactPath,   // arguments[0] is its path
  kSearchPath,  // looked for in PATH when arguments[0] holds no '/'
};

// How a program ended.
struct ProgramExit {
  int exitCode = -1;  // -1 when it was ended by a signal
  int signal = 0;     // the signal that ended it, else 0
};

// A program started and not yet waited for, with what it printed so far. Ending the object ends
// a program still running (killed and waited for), so that none is left behind.
class ChildProgram {
 public:
  ChildProgram() = default;
  ~ChildProgram();
  ChildProgram(ChildProgram&& other) noexcept;
  ChildProgram& operator=(ChildProgram&& other) noexcept;
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Starts `arguments[0]` with `arguments` as its argument vector; false (with `failure` saying
  // why) when it cannot be run.
  bool Start(const std::vector<std::string>& arguments, Lookup lookup, std::string& failure);

  // Whether either pipe is still open: the program may print more.
  bool Open() const { return output_ >= 0 || errors_ >= 0; }
  const std::string& Output() const { return outputText_; }
  const std::string& Errors() const { return errorsText_; }
  std::string TakeOutput() { return std::move(outputText_); }
  std::string TakeErrors() { return std::move(errorsText_); }

  // Ends the program at once (SIGKILL); Wait still reaps it.
  void Kill();
  // Closes both pipes (whatever is left unread is lost) and waits for the program to end.
  ProgramExit Wait();

 private:
  friend int ReadWhatIsThere(const std::vector<ChildProgram*>& programs, int timeoutMilliseconds);
  void Release();

  pid_t pid_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::string outputText_;
  std::string errorsText_;
};

// Waits up to `timeoutMilliseconds` (-1: with no end) until one of `programs` has something on a
// pipe, then takes what is there on each (a pipe at its end is closed). Returns how many pipes
// were ready, 0 when none was (or a signal came first), or -1 when the pipes can no longer be
// watched (errno says why).
int ReadWhatIsThere(const std::vector<ChildProgram*>& programs, int timeoutMilliseconds);

}  // namespace finalehost::process
