#include "host/file/textfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace finalehost {

namespace {

namespace fs = std::filesystem;

// As many links in a row as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinksFollowed = 40;
// Unique names are drawn at random; a clash only costs another draw.
constexpr int kTemporaryNameAttempts = 100;

std::string SystemReason(int code) { return std::strerror(code); }

// The file that `path` names once the symbolic links at its end are followed: a link that points
// nowhere yet names the file that writing it creates. Links among the directories above need
// no following, a rename through them lands where the file is.
bool FollowLinks(const std::string& path, std::string& real, std::string& reason) {
  fs::path current(path);
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    std::error_code failure;
    if (!fs::is_symlink(fs::symlink_status(current, failure))) {
      real = current.string();
      return true;
    }
    const fs::path target = fs::read_symlink(current, failure);
    if (failure) {
      reason = failure.message();
      return false;
    }
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  reason = SystemReason(ELOOP);
  return false;
}

// A name for the temporary file beside `real`: hidden, and telling whose it is.
std::string TemporaryNameBeside(const std::string& real, std::mt19937& draw) {
  const fs::path file(real);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(draw()));
  std::string name = ".";
  name += file.filename().string();
  name += suffix;
  return (file.parent_path() / name).string();
}

// The clock joins the device in case a system's random device repeats itself.
std::mt19937 SeededDraw() {
  std::random_device device;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::seed_seq seed{device(), device(), static_cast<uint32_t>(now),
                     static_cast<uint32_t>(static_cast<uint64_t>(now) >> 32)};
  return std::mt19937(seed);
}

// The few file calls the write makes, each answering an empty text or the system's reason
// (creating answers the error number, 0 when created).
#if defined(_WIN32)

int CreateExclusively(const std::string& name, int& descriptor) {
  descriptor = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
  return descriptor < 0 ? errno : 0;
}

std::string WriteAll(int descriptor, std::string_view text) {
  for (size_t done = 0; done < text.size();) {
    const size_t chunk = std::min<size_t>(text.size() - done, 1u << 30);
    const int written = _write(descriptor, text.data() + done, static_cast<unsigned>(chunk));
    if (written < 0) return SystemReason(errno);
    done += static_cast<size_t>(written);
  }
  return {};
}

std::string FlushToDisk(int descriptor) {
  return _commit(descriptor) != 0 ? SystemReason(errno) : std::string();
}

std::string CloseFile(int descriptor) {
  return _close(descriptor) != 0 ? SystemReason(errno) : std::string();
}

std::string ReplaceFile(const std::string& temporary, const std::string& real) {
  if (MoveFileExA(temporary.c_str(), real.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return std::system_category().message(static_cast<int>(GetLastError()));
}

void RemoveFile(const std::string& name) { _unlink(name.c_str()); }

// Windows keeps no permission bits of the POSIX kind: the new file's attributes stand.
std::string KeepPermissionsOf(const std::string&, int) { return {}; }

void FlushDirectoryOf(const std::string&) {}

#else

int CreateExclusively(const std::string& name, int& descriptor) {
  // 0666: the system takes the umask off, as for any new file; O_EXCL never opens what exists,
  // a link included.
  descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return descriptor < 0 ? errno : 0;
}

std::string WriteAll(int descriptor, std::string_view text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t written = write(descriptor, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return SystemReason(errno);
    }
    done += static_cast<size_t>(written);
  }
  return {};
}

std::string FlushToDisk(int descriptor) {
  return fsync(descriptor) != 0 ? SystemReason(errno) : std::string();
}

std::string CloseFile(int descriptor) {
  return close(descriptor) != 0 ? SystemReason(errno) : std::string();
}

std::string ReplaceFile(const std::string& temporary, const std::string& real) {
  return std::rename(temporary.c_str(), real.c_str()) != 0 ? SystemReason(errno) : std::string();
}

void RemoveFile(const std::string& name) { unlink(name.c_str()); }

// The file replaced keeps its mode, and its owner and group where the user may give them.
std::string KeepPermissionsOf(const std::string& real, int descriptor) {
  struct stat existing {};
  if (stat(real.c_str(), &existing) != 0) return {};  // a new file: 0666 less the umask
  if (existing.st_uid != geteuid() || existing.st_gid != getegid()) {
    // Root may give the file back to its owner, anyone to a group of theirs; where the system
    // refuses, the file becomes the writer's, as any file written anew does.
    [[maybe_unused]] const int refused = fchown(descriptor, existing.st_uid, existing.st_gid);
  }
  return fchmod(descriptor, existing.st_mode & 07777) != 0 ? SystemReason(errno) : std::string();
}

// The rename itself reaches the disk with the directory's entry.
void FlushDirectoryOf(const std::string& real) {
  const fs::path parent = fs::path(real).parent_path();
  const int directory = open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_CLOEXEC);
  if (directory < 0) return;
  fsync(directory);
  close(directory);
}

#endif

}  // namespace

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
  std::error_code ignored;
  if (fs::is_directory(fs::path(path), ignored)) {
    error = path + ": cannot read: it is a directory";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": cannot open: " + SystemReason(errno);
    return false;
  }
  std::string contents;
  // The whole file in one buffer of its size: a text that grows as it is read would for a
  // moment hold its old buffer and one twice as large.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0) contents.reserve(static_cast<size_t>(size));
    std::rewind(file);
  }
  char buffer[1 << 16];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, read);
  const bool failed = std::ferror(file) != 0;
  const int reason = errno;
  std::fclose(file);
  if (failed) {
    error = path + ": cannot read: " + SystemReason(reason);
    return false;
  }
  text = std::move(contents);
  return true;
}

bool WriteTextFileAtomically(const std::string& path, const std::string& text,
                             std::string& error) {
  return WriteTextFileAtomically(
      path, [&text](const std::function<void(std::string_view)>& append) { append(text); }, error);
}

bool WriteTextFileAtomically(const std::string& path, const TextPieces& make, std::string& error) {
  std::string real;
  std::string reason;
  if (!FollowLinks(path, real, reason)) {
    error = path + ": cannot write: " + reason;
    return false;
  }
  // Messages name the path given, and the file written when a link led there.
  const std::string named = real == path ? path : path + " (a link to " + real + ")";
  std::error_code ignored;
  const fs::file_status existing = fs::status(fs::path(real), ignored);
  if (fs::is_directory(existing)) {
    error = named + ": cannot write: it is a directory";
    return false;
  }
  if (fs::exists(existing) && !fs::is_regular_file(existing)) {
    // A device or a pipe would be replaced by a plain file, not written.
    error = named + ": cannot write: it is not a regular file";
    return false;
  }

  std::mt19937 draw = SeededDraw();
  std::string temporary;
  int descriptor = -1;
  int created = EEXIST;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && created == EEXIST; ++attempt) {
    temporary = TemporaryNameBeside(real, draw);
    created = CreateExclusively(temporary, descriptor);
  }
  if (created != 0) {
    error = named + ": cannot create a temporary file beside it: " + SystemReason(created);
    return false;
  }

  reason = KeepPermissionsOf(real, descriptor);
  if (reason.empty()) {
    try {
      // After a failed write the pieces still come, and are dropped.
      make([&](std::string_view piece) {
        if (reason.empty()) reason = WriteAll(descriptor, piece);
      });
    } catch (...) {
      CloseFile(descriptor);
      RemoveFile(temporary);
      throw;
    }
  }
  if (reason.empty()) reason = FlushToDisk(descriptor);
  const std::string closing = CloseFile(descriptor);
  if (reason.empty()) reason = closing;
  if (!reason.empty()) {
    RemoveFile(temporary);
    error = named + ": cannot write " + temporary + ": " + reason;
    return false;
  }
  reason = ReplaceFile(temporary, real);
  if (!reason.empty()) {
    RemoveFile(temporary);
    error = named + ": cannot replace it with " + temporary + ": " + reason;
    return false;
  }
  // The file is replaced: the flush of its directory, which may fail, fails the write no more.
  try {
    FlushDirectoryOf(real);
  } catch (const std::bad_alloc&) {
  }
  return true;
}

}  // namespace finalehost
