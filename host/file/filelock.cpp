#include "host/file/filelock.h"

#include <cerrno>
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

// A file replaced this often while the lock was awaited is refused rather than chased forever.
constexpr int kLockAttempts = 1000;

std::string CannotLock(const std::string& path, const std::string& reason) {
  return path + ": cannot lock it: " + reason;
}

#if defined(_WIN32)

std::string SystemReason() {
  return std::system_category().message(static_cast<int>(GetLastError()));
}

HANDLE OpenShared(const std::string& path, DWORD access) {
  // Shared every way, delete included, so that the file can still be read and renamed over.
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool SameFile(HANDLE held, const std::string& path) {
  HANDLE now = OpenShared(path, 0);
  if (now == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const bool same = GetFileInformationByHandle(held, &a) && GetFileInformationByHandle(now, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(now);
  return same;
}

// The byte locked lies far beyond any data: a Windows lock keeps other handles from the bytes
// it covers, and the file's own bytes must stay readable, by this process too.
OVERLAPPED LockedByte() {
  OVERLAPPED at{};
  at.Offset = 0;
  at.OffsetHigh = 0x7FFFFFFF;
  return at;
}

#endif

}  // namespace

bool FileLock::Lock(const std::string& path, const std::function<void()>& waiting,
                    std::string& error) {
  Unlock();
  bool waited = false;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    // Only a plain file is locked; what is no file, or no plain one, the reader and the writer
    // refuse with their own reasons.
    std::error_code failure;
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, failure))) return true;
#if defined(_WIN32)
    HANDLE file = OpenShared(path, GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_NOT_FOUND) continue;  // removed meanwhile: look again
      error = CannotLock(path, SystemReason());
      return false;
    }
    OVERLAPPED at = LockedByte();
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      if (!waited && waiting) waiting();
      waited = true;
      at = LockedByte();
      if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
        error = CannotLock(path, SystemReason());
        CloseHandle(file);
        return false;
      }
    }
    if (SameFile(file, path)) {
      handle_ = reinterpret_cast<intptr_t>(file);
      return true;
    }
    CloseHandle(file);
#else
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
#endif
  }
  error = CannotLock(path, "it was replaced again and again while this waited for it");
  return false;
}

void FileLock::Unlock() {
  if (handle_ == kNone) return;
#if defined(_WIN32)
  // Closing the handle ends its lock.
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
  close(static_cast<int>(handle_));  // and with it the lock
#endif
  handle_ = kNone;
}

}  // namespace finalehost
