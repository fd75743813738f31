/*
 * Starts programs in order up to a limit, collects their outputs and reports each end through a
 * callback. RunSideBySide fills the free places, waits on the running programs together in
 * ReadWhatIsThere, and passes each one whose outputs are closed to Ended, which reaps it. The
 * callbacks run on the caller's thread between these steps, so a slow one delays reading from the
 * programs still running.
 */
#include "host/cli/childjobs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/process/childprogram.h"

namespace finalehost::cli {

namespace {

// A program started, and its place among the programs to run.
struct Running {
  // Kept with the program because its position in the running list shifts as others are erased.
  size_t index = 0;
  process::ChildProgram program;
};

// Reaps a program whose outputs are closed (or no longer read), and hands over what it printed.
ChildOutcome Ended(Running& running) {
  ChildOutcome outcome;
  outcome.started = true;
  const process::ProgramExit ended = running.program.Wait();
  outcome.exitCode = ended.exitCode;
  outcome.signal = ended.signal;
  outcome.output = running.program.TakeOutput();
  outcome.errors = running.program.TakeErrors();
  return outcome;
}

}  // namespace

void RunSideBySide(const std::vector<std::vector<std::string>>& programs, size_t parallel,
                   const std::function<void(size_t, ChildOutcome&)>& finished,
                   const std::function<void(size_t, size_t)>& waiting) {
  // With a limit of 0 nothing would ever start and the loop below would never end.
  if (parallel == 0) parallel = 1;
  std::vector<Running> running;
  size_t next = 0;
  size_t ended = 0;
  size_t shownStarted = 0;
  size_t shownEnded = 0;
  while (next < programs.size() || !running.empty()) {
    while (next < programs.size() && running.size() < parallel) {
      Running started;
      started.index = next++;
      ChildOutcome unstarted;
      if (!started.program.Start(programs[started.index], process::Lookup::kExactPath,
                                 unstarted.failure)) {
        // A program that cannot start counts as both started and ended. It takes no place, so the
        // inner loop goes straight on to the next.
        ++ended;
        finished(started.index, unstarted);
        continue;
      }
      running.push_back(std::move(started));
    }
    // Reached when the last programs all failed to start: there is nothing to wait for, and the
    // outer condition ends the loop.
    if (running.empty()) continue;
    if (next != shownStarted || ended != shownEnded) {
      shownStarted = next;
      shownEnded = ended;
      waiting(next, ended);
    }
    // Built anew each round, since push_back and erase move the Running objects and old pointers
    // would dangle.
    std::vector<process::ChildProgram*> watched;
    for (Running& program : running) watched.push_back(&program.program);
    const int ready = process::ReadWhatIsThere(watched, 200);
    if (ready < 0) {
      // The outputs can no longer be watched: each program still running ends unread.
      const std::string failure = std::string("cannot read its output: ") + std::strerror(errno);
      for (Running& program : running) {
        ChildOutcome outcome = Ended(program);
        outcome.failure = failure;
        finished(program.index, outcome);
      }
      return;
    }
    // Nothing arrived within the wait. Repeating the unchanged counts lets the caller keep its
    // display alive.
    if (ready == 0) {
      waiting(next, ended);
      continue;
    }
    // `i` moves on only past a program that stays. After an erase the next one already stands at
    // `i`.
    for (size_t i = 0; i < running.size();) {
      if (running[i].program.Open()) {
        ++i;
        continue;
      }
      ChildOutcome outcome = Ended(running[i]);
      ++ended;
      finished(running[i].index, outcome);
      running.erase(running.begin() + static_cast<long>(i));
    }
  }
}

std::string ThisProgram() {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : self.string();
}

}  // namespace finalehost::cli
