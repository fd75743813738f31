#include "host/file/filecalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace finalehost {

namespace {

std::string SystemReason(int code) { return std::strerror(code); }

#if defined(_WIN32)

class SystemCalls final : public FileCalls {
 public:
  int Open(const std::string& name, int flags, int mode, int& failure) override {
    const int descriptor = _open(name.c_str(), flags, mode);
    failure = descriptor < 0 ? errno : 0;
    return descriptor;
  }
  std::string Write(int descriptor, const char* data, size_t size) override {
    for (size_t done = 0; done < size;) {
      const size_t chunk = std::min<size_t>(size - done, 1u << 30);
      const int written = _write(descriptor, data + done, static_cast<unsigned>(chunk));
      if (written < 0) return SystemReason(errno);
      done += static_cast<size_t>(written);
    }
    return {};
  }
  std::string Sync(int descriptor) override {
    return _commit(descriptor) != 0 ? SystemReason(errno) : std::string();
  }
  std::string Close(int descriptor) override {
    return _close(descriptor) != 0 ? SystemReason(errno) : std::string();
  }
  std::string Rename(const std::string& from, const std::string& to) override {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return {};
    }
    return std::system_category().message(static_cast<int>(GetLastError()));
  }
  std::string Remove(const std::string& name) override {
    return _unlink(name.c_str()) != 0 ? SystemReason(errno) : std::string();
  }
  // Windows keeps no permission bits of the POSIX kind: the new file's attributes stand.
  std::string KeepPermissionsOf(const std::string&, int) override { return {}; }
  // MOVEFILE_WRITE_THROUGH has the rename on the disk when it returns.
  void SyncDirectoryOf(const std::string&) override {}
};

#else

class SystemCalls final : public FileCalls {
 public:
  int Open(const std::string& name, int flags, int mode, int& failure) override {
    const int descriptor = open(name.c_str(), flags, static_cast<mode_t>(mode));
    failure = descriptor < 0 ? errno : 0;
    return descriptor;
  }
  std::string Write(int descriptor, const char* data, size_t size) override {
    for (size_t done = 0; done < size;) {
      const ssize_t written = write(descriptor, data + done, size - done);
      if (written < 0) {
        if (errno == EINTR) continue;
        return SystemReason(errno);
      }
      done += static_cast<size_t>(written);
    }
    return {};
  }
  std::string Sync(int descriptor) override {
    return fsync(descriptor) != 0 ? SystemReason(errno) : std::string();
  }
  std::string Close(int descriptor) override {
    return close(descriptor) != 0 ? SystemReason(errno) : std::string();
  }
  std::string Rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) != 0 ? SystemReason(errno) : std::string();
  }
  std::string Remove(const std::string& name) override {
    return unlink(name.c_str()) != 0 ? SystemReason(errno) : std::string();
  }
  // The file replaced keeps its mode, and its owner and group where the user may give them.
  std::string KeepPermissionsOf(const std::string& real, int descriptor) override {
    struct stat existing {};
    if (stat(real.c_str(), &existing) != 0) return {};  // a new file: 0666 less the umask
    if (existing.st_uid != geteuid() || existing.st_gid != getegid()) {
      // Root may give the file back to its owner, anyone to a group of theirs; where the
      // system refuses, the file becomes the writer's, as any file written anew does.
      [[maybe_unused]] const int refused = fchown(descriptor, existing.st_uid, existing.st_gid);
    }
    return fchmod(descriptor, existing.st_mode & 07777) != 0 ? SystemReason(errno) : std::string();
  }
  void SyncDirectoryOf(const std::string& real) override {
    const std::filesystem::path parent = std::filesystem::path(real).parent_path();
    const int directory = open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_CLOEXEC);
    if (directory < 0) return;
    fsync(directory);
    close(directory);
  }
};

#endif

}  // namespace

FileCalls& SystemFileCalls() {
  static SystemCalls calls;
  return calls;
}

#if defined(_WIN32)

uint32_t CurrentProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

bool ProcessIsRunning(uint32_t processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  // No such process answers an invalid parameter; any other refusal is of a process there.
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) == 0 || code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

#else

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

bool ProcessIsRunning(uint32_t processId) {
  if (processId == 0 || processId > static_cast<uint32_t>(INT32_MAX)) return false;
  // Signal 0 asks only whether the process is there; EPERM: there, another user's.
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

#endif

}  // namespace finalehost
