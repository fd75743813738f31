/*
 * Runs a check either in the calling process or in a child started from the same executable, and
 * makes a CheckResult of it. In the child, RunCheckAndReport writes steps, notes and the outcome
 * as lines to a channel, which is a temporary file on Windows and an inherited pipe elsewhere. The
 * parent waits up to the time limit, then reads those lines with ReadChannel. It takes over the
 * reported outcome only if the child also ended in time with exit code 0. Otherwise the result
 * stays Crashed, with a reason put together from how the process ended and the last step told.
 */
#include "host/validate/checkprocess.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "host/versiontext.h"

namespace finalehost::validate {

namespace {

using Clock = std::chrono::steady_clock;

// How long a check's process stays after the check while threads the plug-in started still run:
// such a thread can bring the process down after the last call returned. A second and a half
// sees a death a second after the last call.
constexpr auto kLateDeathWait = std::chrono::milliseconds(1500);

// How much of a child's own output (the plug-in's, a sanitizer's report) is kept to find the
// line that says what went wrong.
constexpr size_t kKeptOutputBytes = 64 * 1024;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One line of the channel: a kind, a tab, the text, with the line breaks and tabs of the text
// turned into spaces. The outcome's line has the status between kind and text.
std::string ChannelLine(const char* kind, const char* status, std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  // The tabs added here must be the only ones before the text, as ReadChannel splits on the first
  // of them. A result of FAILED with the text "no menu" becomes "result", "FAILED" and "no menu"
  // with a tab between each.
  return std::string(kind) + "\t" + (status != nullptr ? std::string(status) + "\t" : "") + text +
         "\n";
}

// The log of a check in a child process. It borrows the stream: RunCheckAndReport opens and closes
// it, and it has to stay open as long as the check may log.
class ChannelLog : public CheckLog {
 public:
  explicit ChannelLog(FILE* channel) : channel_(channel) {}
  void Step(const std::string& what) override { Write("step", what); }
  void Note(const std::string& what) override { Write("note", what); }
  void Write(const char* kind, const std::string& text) { Write(kind, nullptr, text); }
  void Write(const char* kind, const char* status, const std::string& text) {
    const std::string line = ChannelLine(kind, status, text);
    std::fwrite(line.data(), 1, line.size(), channel_);
    // Flushed at once: the process may die at the next step.
    std::fflush(channel_);
  }

 private:
  FILE* channel_;
};

// The log of a check in this process. Steps are dropped because they serve to explain a crash, and
// a crash here would take the log along with it.
class CollectingLog : public CheckLog {
 public:
  void Step(const std::string&) override {}
  void Note(const std::string& what) override { notes.push_back(what); }
  std::vector<std::string> notes;
};

// The line of a sanitizer's report that says what it found, without its process prefix.
std::string SanitizerFinding(const std::string& output) {
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    // Two forms are recognised: a line with both "ERROR: " and "Sanitizer", and a line with
    // "runtime error: ". The first match is returned and later ones are ignored.
    if ((line.find("ERROR: ") != std::string::npos &&
         line.find("Sanitizer") != std::string::npos) ||
        line.find("runtime error: ") != std::string::npos) {
      // "==123==ERROR: AddressSanitizer: ..." becomes "ERROR: AddressSanitizer: ...": the search
      // for the closing "==" starts after the opening one.
      if (line.rfind("==", 0) == 0) {
        const size_t close = line.find("==", 2);
        if (close != std::string::npos) line = line.substr(close + 2);
      }
      return line;
    }
    start = end + 1;
  }
  return {};
}

// The reason of a check whose process did not end as it should.
std::string CrashReason(const std::string& howItEnded, bool reported,
                        const CheckResult& reportedResult, const std::string& lastStep,
                        const std::string& output) {
  std::string reason = howItEnded;
  // A reported outcome takes precedence over the last step, since the check was over by then.
  // Without one, the text reads like "killed by signal 11 (...) while" followed by the step.
  if (reported) {
    reason += " after the check had finished, a late death (the check itself: " +
              std::string(StatusName(reportedResult.status)) + ": " + reportedResult.reason + ")";
  } else if (!lastStep.empty()) {
    reason += " while " + lastStep;
  }
  const std::string finding = SanitizerFinding(output);
  if (!finding.empty()) reason += "; " + finding;
  return reason;
}

// The settings a check runs with in this process: those given, on the host given.
CheckSettings OnHost(CheckSettings settings, Host& host) {
  // `settings` is a copy, so the caller's own keeps its host. The host is held by pointer and must
  // outlive the check.
  settings.host = &host;
  return settings;
}

// The status given here is what a caller returns if it stops early. RunCheckInChild passes
// Crashed, so a child that cannot be started is not taken for a pass.
CheckResult NewResult(const CheckDefinition& check, const CheckSettings& settings,
                      CheckStatus status) {
  CheckResult result;
  result.name = check.name;
  result.status = status;
  result.seed = settings.seed;
  return result;
}

std::string LimitText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

#if defined(_WIN32)

// Answers 1 when the threads cannot be listed, which makes WaitForOtherThreads return at once
// instead of waiting out its time.
size_t ThreadsOfThisProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  size_t count = 0;
  THREADENTRY32 thread{};
  // Thread32First fails unless dwSize is set beforehand.
  thread.dwSize = sizeof thread;
  for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread)) {
    // The snapshot holds the threads of the whole system, so those of other processes are left out
    // of the count.
    if (thread.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

#else

size_t ThreadsOfThisProcess() {
  DIR* folder = opendir("/proc/self/task");
  if (folder == nullptr) return 1;
  size_t count = 0;
  while (const dirent* item = readdir(folder)) {
    // The folder has one entry for each thread of the process; "." and ".." are not threads.
    if (item->d_name[0] != '.') ++count;
  }
  closedir(folder);
  return count;
}

#endif

// Waits while the process runs other threads than this one, up to kLateDeathWait.
void WaitForOtherThreads() {
  const auto until = Clock::now() + kLateDeathWait;
  // Ends as soon as this thread is the last one, so a plug-in without threads of its own costs no
  // wait.
  while (ThreadsOfThisProcess() > 1 && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

#if defined(_WIN32)

// A command-line argument quoted as the C runtime reads it back.
std::string QuotedArgument(const std::string& argument) {
  // An empty argument needs quotes too, or it would vanish from the command line and shift those
  // after it.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    // Backslashes are held back until the next character is known, because they need doubling only
    // before a quote.
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three: two that read back as one, and one that escapes
    // the quote. Before other characters the backslashes go out unchanged.
    if (c == '"')
      quoted.append(backslashes * 2 + 1, '\\');
    else
      quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows directly, so trailing backslashes are doubled. Otherwise the last
  // one would escape that quote and the next argument would run into this one.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// An unlisted code gives no name; the reason still shows the code itself in hexadecimal.
std::string ExceptionName(DWORD code) {
  switch (code) {
    case 0xC0000005:
      return " (access violation)";
    case 0xC00000FD:
      return " (stack overflow)";
    case 0xC000001D:
      return " (illegal instruction)";
    case 0xC0000094:
      return " (integer division by zero)";
    case 0xC0000409:
      return " (stack buffer overrun)";
    default:
      return "";
  }
}

// A file that cannot be opened gives empty text, which ReadChannel treats as no outcome.
std::string ReadWholeFile(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    std::fclose(file);
  }
  return text;
}

#else

// Reads what is there; false at the end of the pipe.
bool ReadAvailable(int fd, std::string& into, size_t limit) {
  char buffer[4096];
  const ssize_t read = ::read(fd, buffer, sizeof buffer);
  // An error counts as the end of the pipe, as does 0, and the caller then closes the descriptor.
  if (read <= 0) return false;
  // Beyond the limit the bytes are still read and then dropped. If they were left in the pipe, it
  // would fill up and the child would block on its next write. With 100 bytes left to the limit
  // and 4096 read, the first 100 are kept.
  if (into.size() < limit)
    into.append(buffer, std::min(static_cast<size_t>(read), limit - into.size()));
  return true;
}

// The negative number addresses the process group, which exists because both sides call setpgid
// after the fork. The second call reaches the child itself should the group not be there.
void StopChild(pid_t child) {
  kill(-child, SIGKILL);  // its process group, with anything it started
  kill(child, SIGKILL);
}

std::string EndDescription(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = strsignal(signal);
    return "killed by signal " + std::to_string(signal) +
           (name != nullptr ? std::string(" (") + name + ")" : "");
  }
  // 127 is the code the forked child exits with when execv fails.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "the check process could not start";
  return "the check process ended with exit code " +
         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

#endif

}  // namespace

// Hands the settings to the child as text. The host pointer is left out, as it means nothing in
// another process; the child passes its own to RunCheckAndReport.
std::vector<std::string> CheckArguments(const CheckDefinition& check, const CheckSettings& settings,
                                        const std::string& channel) {
  const std::string version = VersionText(settings.hostVersion);
  std::vector<std::string> arguments = {kCheckSubcommand, settings.plugin,
                                        "--check",        check.name,
                                        "--strictness",   std::to_string(settings.strictness),
                                        "--seed",         std::to_string(settings.seed),
                                        "--host-version", version,
                                        "--channel",      channel};
  // Left out when empty, so the child's settings keep their empty document, which stands for the
  // shipped example.
  if (!settings.document.empty()) {
    arguments.push_back("--document");
    arguments.push_back(settings.document);
  }
  return arguments;
}

// The return value is the exit code the parent tests: 0 whenever the outcome was told, even for a
// failed check, since the verdict travels through the channel. 2 means that the channel could not
// be opened.
int RunCheckAndReport(const CheckDefinition& check, const CheckSettings& settings, Host& host,
                      const std::string& channel) {
#if defined(_WIN32)
  // A crash ends the process at once instead of waiting on an error box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  FILE* stream = std::fopen(channel.c_str(), "wb");
#else
  // Here the channel is the number of a descriptor inherited across exec, not a path as on
  // Windows.
  FILE* stream = fdopen(std::atoi(channel.c_str()), "w");
#endif
  if (stream == nullptr) {
    std::fprintf(stderr, "error: cannot open the check's channel %s\n", channel.c_str());
    return 2;
  }
  ChannelLog log(stream);
  const CheckOutcome outcome = check.run(OnHost(settings, host), log);
  if (outcome.unusableLibrary) log.Write("unusable", outcome.reason);
  log.Write("result", StatusName(outcome.status), outcome.reason);
  // The outcome is told; a death from here on is one after the check, reported as such.
  WaitForOtherThreads();
  std::fclose(stream);
  return 0;
}

// Fills `result` from the child's lines and answers whether a complete outcome was among them.
// Notes and the last step are kept either way, so they are there to explain a crash. A line of an
// unknown kind is ignored.
bool ReadChannel(const std::string& text, CheckResult& result, std::string& lastStep) {
  bool reported = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) break;  // a line cut short by the end of the process
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string kind = line.substr(0, tab);
    const std::string body = line.substr(tab + 1);
    if (kind == "step") {
      // Each step replaces the one before, which leaves the one that was running when the process
      // ended.
      lastStep = body;
    } else if (kind == "note") {
      result.notes.push_back(body);
    } else if (kind == "unusable") {
      result.unusableLibrary = true;
    } else if (kind == "result") {
      const size_t split = body.find('\t');
      // From "FAILED", a tab and "no menu", the first part gives the status and the rest the
      // reason. A result line without a tab or with an unknown status does not count as an
      // outcome.
      if (split != std::string::npos && StatusFromName(body.substr(0, split), result.status)) {
        result.reason = body.substr(split + 1);
        reported = true;
      }
    }
  }
  return reported;
}

// There is no time limit here, and a crash of the plug-in ends the caller's process as well;
// RunCheckInChild guards against both.
CheckResult RunCheckInProcess(const CheckDefinition& check, const CheckSettings& settings,
                              Host& host) {
  CheckResult result = NewResult(check, settings, CheckStatus::Passed);
  const auto start = Clock::now();
  CollectingLog log;
  const CheckOutcome outcome = check.run(OnHost(settings, host), log);
  result.seconds = SecondsSince(start);
  result.status = outcome.status;
  result.reason = outcome.reason;
  result.unusableLibrary = outcome.unusableLibrary;
  result.notes = std::move(log.notes);
  return result;
}

#if defined(_WIN32)

CheckResult RunCheckInChild(const CheckDefinition& check, const CheckSettings& settings,
                            double timeLimitSeconds) {
  CheckResult result = NewResult(check, settings, CheckStatus::Crashed);
  const auto start = Clock::now();
  char program[MAX_PATH];
  char folder[MAX_PATH];
  char channel[MAX_PATH];
  // With 0 as its number, GetTempFileNameA creates the file to reserve the name. The child opens
  // it again for writing, and it has to be deleted on each way out from here on.
  if (GetModuleFileNameA(nullptr, program, MAX_PATH) == 0 || GetTempPathA(MAX_PATH, folder) == 0 ||
      GetTempFileNameA(folder, "fhv", 0, channel) == 0) {
    result.reason = "cannot start the check process (error " + std::to_string(GetLastError()) + ")";
    return result;
  }
  std::string commandLine = QuotedArgument(program);
  for (const std::string& argument : CheckArguments(check, settings, channel)) {
    commandLine += ' ';
    commandLine += QuotedArgument(argument);
  }
  // The plug-in's own output goes nowhere: the report is what the channel says.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE nothing =
      CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = nothing;
  startup.hStdError = nothing;
  PROCESS_INFORMATION process{};
  // CreateProcessA takes the command line through a non-const pointer, so it gets a buffer of its
  // own, ended by a null character.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  const BOOL started = CreateProcessA(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  if (!started) {
    DeleteFileA(channel);
    result.reason = "cannot start the check process (error " + std::to_string(GetLastError()) + ")";
    return result;
  }
  // The wait is in milliseconds: a limit of 2.5 seconds becomes 2500.
  const DWORD waited =
      WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeLimitSeconds * 1000));
  const bool timedOut = waited != WAIT_OBJECT_0;
  if (timedOut) {
    TerminateProcess(process.hProcess, 1);
    // TerminateProcess only asks for the end. Waiting for it means the channel file is no longer
    // being written when it is read and deleted.
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const std::string text = ReadWholeFile(channel);
  DeleteFileA(channel);
  result.seconds = SecondsSince(start);

  std::string lastStep;
  // The child's words go into a copy, so that `result` keeps its Crashed status if the process
  // ended badly after reporting a pass.
  CheckResult reported = result;
  const bool gotOutcome = ReadChannel(text, reported, lastStep);
  if (gotOutcome && !timedOut && exitCode == 0) {
    reported.seconds = result.seconds;
    return reported;
  }
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(exitCode));
  // Codes from 0xC0000000 up are shown as exceptions: 0xC0000005 reads "ended with exception
  // 0xC0000005 (access violation)". A smaller one, such as 2, is given as a plain exit code.
  const std::string howItEnded =
      timedOut ? "no result within " + LimitText(timeLimitSeconds) + ", the process was stopped,"
      : exitCode >= 0xC0000000
          ? std::string("ended with exception ") + code + ExceptionName(exitCode)
          : "the check process ended with exit code " + std::to_string(exitCode);
  result.notes = reported.notes;
  result.hung = timedOut;
  // No output is passed for a sanitizer's line, because the child's output went to NUL.
  result.reason = CrashReason(howItEnded, gotOutcome, reported, lastStep, {});
  return result;
}

#else

CheckResult RunCheckInChild(const CheckDefinition& check, const CheckSettings& settings,
                            double timeLimitSeconds) {
  CheckResult result = NewResult(check, settings, CheckStatus::Crashed);
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(timeLimitSeconds));
  int channelPipe[2];
  int outputPipe[2];
  // Close-on-exec keeps the pipe ends from leaking into the program the child becomes. A write end
  // left open there would keep the parent from seeing the end of the pipe.
  if (pipe2(channelPipe, O_CLOEXEC) != 0) {
    result.reason = std::string("cannot start the check process: ") + std::strerror(errno);
    return result;
  }
  if (pipe2(outputPipe, O_CLOEXEC) != 0) {
    result.reason = std::string("cannot start the check process: ") + std::strerror(errno);
    close(channelPipe[0]);
    close(channelPipe[1]);
    return result;
  }
  // Everything the child needs is ready before the fork: after it, only calls that are safe
  // in a forked child.
  std::vector<std::string> arguments =
      CheckArguments(check, settings, std::to_string(channelPipe[1]));
  arguments.insert(arguments.begin(), "finalehost");
  std::vector<char*> argv;
  // These pointers lead into the strings of `arguments`, which must not be changed or destroyed
  // before execv.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  // Saved at once, as the close() calls below may overwrite errno.
  const int forkError = errno;
  if (child == 0) {
    // Done here and again in the parent, so the group exists whichever of the two runs first after
    // the fork.
    setpgid(0, 0);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) dup2(nothing, STDIN_FILENO);
    dup2(outputPipe[1], STDOUT_FILENO);
    dup2(outputPipe[1], STDERR_FILENO);
    fcntl(channelPipe[1], F_SETFD, 0);  // the channel stays open across exec
    execv("/proc/self/exe", argv.data());
    // _exit, unlike exit, runs no exit handlers and does not flush the stdio buffers copied from
    // the parent, whose text would otherwise appear twice.
    _exit(127);
  }
  // The parent gives up its write ends; while it held them, reading would never reach the end of
  // the pipes.
  close(channelPipe[1]);
  close(outputPipe[1]);
  if (child < 0) {
    close(channelPipe[0]);
    close(outputPipe[0]);
    result.reason = std::string("cannot start the check process: ") + std::strerror(forkError);
    return result;
  }
  setpgid(child, child);

  std::string channel;
  std::string output;
  bool timedOut = false;
  pollfd pipes[2] = {{channelPipe[0], POLLIN, 0}, {outputPipe[0], POLLIN, 0}};
  auto readPipes = [&](int waitMilliseconds) {
    // A timeout or an interrupted poll just returns; the loops that call this check the clock and
    // try again.
    if (poll(pipes, 2, waitMilliseconds) <= 0) return;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      // The channel is kept whole because the outcome comes at its end, while the output is cut at
      // kKeptOutputBytes.
      if (!ReadAvailable(pipes[i].fd, i == 0 ? channel : output,
                         i == 0 ? SIZE_MAX : kKeptOutputBytes)) {
        close(pipes[i].fd);
        pipes[i].fd = -1;  // poll skips it from now on
      }
    }
  };
  auto millisecondsLeft = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  };
  // Both pipes are drained while the child runs, so it cannot block on a full one. The loop ends
  // when both are at their end or the time is up.
  while (pipes[0].fd >= 0 || pipes[1].fd >= 0) {
    const auto left = millisecondsLeft();
    if (left <= 0) {
      StopChild(child);
      timedOut = true;
      break;
    }
    readPipes(static_cast<int>(std::min<int64_t>(left, 100)));
  }
  int status = 0;
  // The child may close its pipes and still run, so its end is awaited separately. WNOHANG gives 0
  // while it runs; after a kill the call blocks until the child is reaped, which leaves no zombie.
  while (waitpid(child, &status, timedOut ? 0 : WNOHANG) == 0) {
    if (millisecondsLeft() <= 0) {
      StopChild(child);
      timedOut = true;
    } else {
      usleep(10 * 1000);
    }
  }
  // What the child wrote before it ended; a process it started and left running may hold the
  // pipes open, so this waits a second at most.
  for (int round = 0; round < 20 && (pipes[0].fd >= 0 || pipes[1].fd >= 0); ++round) {
    // Twenty rounds of at most 50 ms make up the second.
    readPipes(50);
  }
  for (const pollfd& pipe : pipes) {
    if (pipe.fd >= 0) close(pipe.fd);
  }
  result.seconds = SecondsSince(start);

  std::string lastStep;
  CheckResult reported = result;
  const bool gotOutcome = ReadChannel(channel, reported, lastStep);
  // WIFEXITED is tested first, since the exit code has a meaning only for a process that was not
  // ended by a signal.
  const bool endedWell = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (gotOutcome && endedWell) {
    reported.seconds = result.seconds;
    return reported;
  }
  const std::string howItEnded =
      timedOut ? "no result within " + LimitText(timeLimitSeconds) + ", the process was stopped,"
               : EndDescription(status);
  result.notes = reported.notes;
  result.hung = timedOut;
  result.reason = CrashReason(howItEnded, gotOutcome, reported, lastStep, output);
  return result;
}

#endif

}  // namespace finalehost::validate
