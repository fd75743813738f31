#include "host/file/filelock.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace finalehost {

namespace {

std::string CannotLock(const std::string& path, const std::string& reason) {
  return path + ": cannot lock it: " + reason;
}

#if defined(_WIN32)

std::string SystemReason() {
  return std::system_category().message(static_cast<int>(GetLastError()));
}

// The name of the lock of the file at `path`: a Windows file open in another process cannot be
// renamed over, so the lock is a mutex of the session named by the file's full path (letters
// in one case, as the file system compares them), which ends with the process that holds it.
std::string MutexNameOf(const std::string& path) {
  std::error_code failure;
  std::filesystem::path full = std::filesystem::canonical(path, failure);
  if (failure) full = std::filesystem::absolute(path, failure);
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
  for (const char c : full.string()) {
    hash ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    hash *= 0x100000001b3u;
  }
  char name[64];
  std::snprintf(name, sizeof name, "Local\\finalehost-lock-%016llx",
                static_cast<unsigned long long>(hash));
  return name;
}

#else

// A file replaced this often while the lock was awaited is refused rather than chased forever.
constexpr int kLockAttempts = 1000;

#endif

// Only a plain file is locked; what is no file, or no plain one, the reader and the writer
// refuse with their own reasons.
bool IsPlainFile(const std::string& path) {
  std::error_code failure;
  return std::filesystem::is_regular_file(std::filesystem::status(path, failure));
}

}  // namespace

#if defined(_WIN32)

bool FileLock::Lock(const std::string& path, const std::function<void()>& waiting,
                    std::string& error) {
  Unlock();
  if (!IsPlainFile(path)) return true;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, MutexNameOf(path).c_str());
  if (mutex == nullptr) {
    error = CannotLock(path, SystemReason());
    return false;
  }
  // A mutex its holder left when it ended (abandoned) is this process's now all the same.
  DWORD taken = WaitForSingleObject(mutex, 0);
  if (taken == WAIT_TIMEOUT) {
    if (waiting) waiting();
    taken = WaitForSingleObject(mutex, INFINITE);
  }
  if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED) {
    error = CannotLock(path, SystemReason());
    CloseHandle(mutex);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(mutex);
  return true;
}

#else

bool FileLock::Lock(const std::string& path, const std::function<void()>& waiting,
                    std::string& error) {
  Unlock();
  bool waited = false;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    if (!IsPlainFile(path)) return true;
    // Never waits to open (a pipe put there meanwhile), never becomes a terminal's.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
      if (errno == ENOENT) continue;  // removed meanwhile: look again
      error = CannotLock(path, std::strerror(errno));
      return false;
    }
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) {
        error = CannotLock(path, std::strerror(errno));
        close(file);
        return false;
      }
      if (!waited && waiting) waiting();
      waited = true;
      while (flock(file, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error = CannotLock(path, std::strerror(errno));
        close(file);
        return false;
      }
    }
    // The lock holds the file that was opened: while this waited, a write may have renamed
    // another over it, and that one is the document now.
    struct stat held {};
    struct stat now {};
    if (fstat(file, &held) == 0 && stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
      handle_ = file;
      return true;
    }
    close(file);
  }
  error = CannotLock(path, "it was replaced again and again while this waited for it");
  return false;
}

#endif

void FileLock::Unlock() {
  if (handle_ == kNone) return;
#if defined(_WIN32)
  ReleaseMutex(reinterpret_cast<HANDLE>(handle_));
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
  close(static_cast<int>(handle_));  // and with it the lock
#endif
  handle_ = kNone;
}

}  // namespace finalehost
