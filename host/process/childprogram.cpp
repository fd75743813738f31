/*
 * Starts a program with posix_spawn, gathers what it prints from two pipes and reaps it. A caller
 * runs Start, then ReadWhatIsThere for as long as Open holds, then Wait, which drops anything
 * still unread. A pid or descriptor of -1 means none is held, and this is what lets closing,
 * killing and waiting be repeated without harm.
 */
#include "host/process/childprogram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace finalehost::process {

namespace {

// The reset matters: the system hands the same number to a later open, and a second close would
// then hit that other file.
void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

// Takes what is there to read on `descriptor` into `into`; closes it at its end.
void ReadSome(int& descriptor, std::string& into) {
  std::array<char, 65536> buffer;
  // One read for each call; what does not fit in the buffer stays in the pipe, and the next poll
  // reports it again.
  const ssize_t got = read(descriptor, buffer.data(), buffer.size());
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // Zero is the end of the pipe, when every writer has closed it; a lasting error ends the reading
  // in the same way.
  if (got <= 0) {
    CloseIfOpen(descriptor);
    return;
  }
  into.append(buffer.data(), static_cast<size_t>(got));
}

}  // namespace

ChildProgram::~ChildProgram() { Release(); }

// The source is left with -1 throughout, so its destructor neither kills the program nor closes
// the pipes that moved here.
ChildProgram::ChildProgram(ChildProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)),
      errors_(std::exchange(other.errors_, -1)),
      outputText_(std::move(other.outputText_)),
      errorsText_(std::move(other.errorsText_)) {}

ChildProgram& ChildProgram::operator=(ChildProgram&& other) noexcept {
  if (this != &other) {
    Release();
    pid_ = std::exchange(other.pid_, -1);
    output_ = std::exchange(other.output_, -1);
    errors_ = std::exchange(other.errors_, -1);
    outputText_ = std::move(other.outputText_);
    errorsText_ = std::move(other.errorsText_);
  }
  return *this;
}

void ChildProgram::Release() {
  if (pid_ >= 0) {
    // Killed first, since waiting for a program that does not end by itself would block.
    Kill();
    Wait();
  }
  CloseIfOpen(output_);
  CloseIfOpen(errors_);
}

bool ChildProgram::Start(const std::vector<std::string>& arguments, Lookup lookup,
                         std::string& failure) {
  Release();
  if (arguments.empty()) {
    failure = "no program to run";
    return false;
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Starting from -1 lets the failure path close all four ends even when the first pipe2 made
  // none.
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
  // Close-on-exec keeps these ends out of other programs started meanwhile; the copies dup2 makes
  // lose the flag, so the child keeps its output and error.
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0) {
    failure = std::string("cannot make a pipe: ") + std::strerror(errno);
    for (int* end : {&output[0], &output[1], &errors[0], &errors[1]}) CloseIfOpen(*end);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  pid_t child = -1;
  const int spawned =
      lookup == Lookup::kSearchPath
          ? posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ)
          : posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, the read end would never reach its end, even after the
  // child exits.
  CloseIfOpen(output[1]);
  CloseIfOpen(errors[1]);
  if (spawned != 0) {
    // posix_spawn returns the error number itself and need not set errno.
    failure = "cannot run " + arguments[0] + ": " + std::strerror(spawned);
    CloseIfOpen(output[0]);
    CloseIfOpen(errors[0]);
    return false;
  }
  pid_ = child;
  output_ = output[0];
  errors_ = errors[0];
  return true;
}

void ChildProgram::Kill() {
  if (pid_ >= 0) kill(pid_, SIGKILL);
}

ProgramExit ChildProgram::Wait() {
  // Closed before waiting, so a child blocked on a full pipe gets a write error and cannot stall
  // the wait.
  CloseIfOpen(output_);
  CloseIfOpen(errors_);
  ProgramExit ended;
  if (pid_ < 0) return ended;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Once reaped, the number can go to another process, which a later Kill must not reach.
  pid_ = -1;
  // An exit with 3 gives exitCode 3 and signal 0; a SIGKILL gives -1 and 9.
  ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return ended;
}

// With a timeout of -1, at least one pipe must be open, or poll has nothing to wake it but a
// signal.
int ReadWhatIsThere(const std::vector<ChildProgram*>& programs, int timeoutMilliseconds) {
  // A closed pipe stays in the list as -1, which poll passes over.
  std::vector<pollfd> open;
  // Two entries for each program, closed or not, so program i stays at 2i and 2i + 1.
  for (const ChildProgram* program : programs) {
    open.push_back({program->output_, POLLIN, 0});
    open.push_back({program->errors_, POLLIN, 0});
  }
  const int ready = poll(open.data(), open.size(), timeoutMilliseconds);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  for (size_t i = 0; i < programs.size(); ++i) {
    ChildProgram& program = *programs[i];
    // Any event counts, not only POLLIN: a hang-up without data must also reach the read that
    // closes the pipe.
    if (open[2 * i].revents != 0) ReadSome(program.output_, program.outputText_);
    if (open[2 * i + 1].revents != 0) ReadSome(program.errors_, program.errorsText_);
  }
  return ready;
}

}  // namespace finalehost::process
