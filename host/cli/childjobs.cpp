#include "host/cli/childjobs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace finalehost::cli {

namespace {

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

// A program started, and what it printed so far.
struct Running {
  size_t index = 0;
  pid_t pid = -1;
  int output = -1;
  int errors = -1;
  ChildOutcome outcome;
  bool Open() const { return output >= 0 || errors >= 0; }
};

bool Start(const std::vector<std::string>& arguments, Running& running) {
  if (arguments.empty()) {
    running.outcome.failure = "no program to run";
    return false;
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0) {
    running.outcome.failure = std::string("cannot make a pipe: ") + std::strerror(errno);
    for (int* end : {&output[0], &output[1], &errors[0], &errors[1]}) CloseIfOpen(*end);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  const int spawned = posix_spawn(&running.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CloseIfOpen(output[1]);
  CloseIfOpen(errors[1]);
  if (spawned != 0) {
    running.outcome.failure = "cannot run " + arguments[0] + ": " + std::strerror(spawned);
    CloseIfOpen(output[0]);
    CloseIfOpen(errors[0]);
    return false;
  }
  running.output = output[0];
  running.errors = errors[0];
  running.outcome.started = true;
  return true;
}

// Takes what is there to read on `descriptor` into `into`; closes it at its end.
void ReadSome(int& descriptor, std::string& into) {
  std::array<char, 65536> buffer;
  const ssize_t got = read(descriptor, buffer.data(), buffer.size());
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {
    CloseIfOpen(descriptor);
    return;
  }
  into.append(buffer.data(), static_cast<size_t>(got));
}

void Reap(Running& running) {
  int status = 0;
  while (waitpid(running.pid, &status, 0) < 0 && errno == EINTR) {
  }
  running.outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  running.outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

void RunSideBySide(const std::vector<std::vector<std::string>>& programs, size_t parallel,
                   const std::function<void(size_t, ChildOutcome&)>& finished,
                   const std::function<void(size_t, size_t)>& waiting) {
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
      if (!Start(programs[started.index], started)) {
        ++ended;
        finished(started.index, started.outcome);
        continue;
      }
      running.push_back(std::move(started));
    }
    if (running.empty()) continue;
    if (next != shownStarted || ended != shownEnded) {
      shownStarted = next;
      shownEnded = ended;
      waiting(next, ended);
    }
    std::vector<pollfd> open;
    for (const Running& program : running) {
      open.push_back({program.output, POLLIN, 0});
      open.push_back({program.errors, POLLIN, 0});
    }
    const int ready = poll(open.data(), open.size(), 200);
    if (ready < 0 && errno != EINTR) {
      // The outputs can no longer be watched: each program still running ends unread.
      for (Running& program : running) {
        CloseIfOpen(program.output);
        CloseIfOpen(program.errors);
        Reap(program);
        program.outcome.failure = std::string("cannot read its output: ") + std::strerror(errno);
        finished(program.index, program.outcome);
      }
      return;
    }
    if (ready <= 0) {
      waiting(next, ended);
      continue;
    }
    for (size_t i = 0; i < running.size(); ++i) {
      Running& program = running[i];
      if (open[2 * i].revents != 0) ReadSome(program.output, program.outcome.output);
      if (open[2 * i + 1].revents != 0) ReadSome(program.errors, program.outcome.errors);
    }
    for (size_t i = 0; i < running.size();) {
      if (running[i].Open()) {
        ++i;
        continue;
      }
      Reap(running[i]);
      ++ended;
      finished(running[i].index, running[i].outcome);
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
