#include "host/report/childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

extern char** environ;

namespace finalehost::report {

namespace {

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

// Reads both pipes until both are closed, or one brings more than `limit` bytes.
bool ReadBoth(int output, int errors, size_t limit, ProgramOutcome& outcome) {
  std::array<pollfd, 2> open{{{output, POLLIN, 0}, {errors, POLLIN, 0}}};
  std::array<std::string*, 2> into{&outcome.output, &outcome.errors};
  std::array<char, 65536> buffer;
  while (open[0].fd >= 0 || open[1].fd >= 0) {
    if (poll(open.data(), open.size(), -1) < 0) {
      if (errno == EINTR) continue;
      outcome.failure = std::string("cannot read the program's output: ") + std::strerror(errno);
      return false;
    }
    for (size_t i = 0; i < open.size(); ++i) {
      if (open[i].fd < 0 || open[i].revents == 0) continue;
      const ssize_t got = read(open[i].fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        open[i].fd = -1;  // closed by the caller
        continue;
      }
      into[i]->append(buffer.data(), static_cast<size_t>(got));
      if (into[i]->size() > limit) {
        outcome.failure = "the program wrote more than " + std::to_string(limit) + " bytes";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

ProgramOutcome RunProgram(const std::vector<std::string>& arguments, size_t limit) {
  ProgramOutcome outcome;
  if (arguments.empty()) {
    outcome.failure = "no program to run";
    return outcome;
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0) {
    outcome.failure = std::string("cannot make a pipe: ") + std::strerror(errno);
    for (int* end : {&output[0], &output[1], &errors[0], &errors[1]}) CloseIfOpen(*end);
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CloseIfOpen(output[1]);
  CloseIfOpen(errors[1]);
  if (spawned != 0) {
    outcome.failure = "cannot run " + arguments[0] + ": " + std::strerror(spawned);
    CloseIfOpen(output[0]);
    CloseIfOpen(errors[0]);
    return outcome;
  }
  outcome.started = true;
  const bool whole = ReadBoth(output[0], errors[0], limit, outcome);
  CloseIfOpen(output[0]);
  CloseIfOpen(errors[0]);
  if (!whole) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TemporaryFolder::TemporaryFolder() {
  std::error_code failed;
  const std::filesystem::path base = std::filesystem::temp_directory_path(failed);
  if (failed) return;
  std::string pattern = (base / "finalehost-report-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace finalehost::report
