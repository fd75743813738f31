#include "host/file/textfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <dirent.h>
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

// The temporary file is new: never a file or a link already at its name (O_EXCL refuses both,
// O_NOFOLLOW says so once more), and not inherited by a plug-in's child processes.
#if defined(_WIN32)
constexpr int kNewFileFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT;
constexpr int kNewFileMode = _S_IREAD | _S_IWRITE;
#else
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
// The system takes the umask off, as for any new file.
constexpr int kNewFileMode = 0666;
#endif

std::string SystemReason(int code) { return std::strerror(code); }

}  // namespace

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

namespace {

// The temporary files of one file are named ".finalehost.HASH.PID.RANDOM.tmp": HASH (of the
// file's name) says whose they are, PID which process made them. The name is short whatever the
// file's, so that a name near the system's limit (255 bytes) still has room beside it.
constexpr const char* kTemporaryStart = ".finalehost.";
constexpr const char* kTemporaryEnd = ".tmp";
constexpr size_t kRandomDigits = 8;

// FNV-1a over the name's bytes: 64 bits make two files of one directory that share a hash
// unlikely enough to be ignored.
uint64_t NameHash(const std::string& name) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

// ".finalehost.HASH." for the file at `real`.
std::string TemporaryPrefixOf(const fs::path& real) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(NameHash(real.filename().string())));
  return std::string(kTemporaryStart) + hash + ".";
}

std::string TemporaryNameBeside(const std::string& real, std::mt19937& draw) {
  const fs::path file(real);
  char rest[32];
  std::snprintf(rest, sizeof rest, "%lu.%08lx%s", static_cast<unsigned long>(CurrentProcessId()),
                static_cast<unsigned long>(draw()), kTemporaryEnd);
  return (file.parent_path() / (TemporaryPrefixOf(file) + rest)).string();
}

// The process that made a temporary file named `name`, when it is one of the file whose
// temporaries start with `prefix`.
bool TemporaryOwner(const std::string& name, const std::string& prefix, uint32_t& owner) {
  const size_t end = std::strlen(kTemporaryEnd);
  if (name.size() <= prefix.size() + 1 + kRandomDigits + end || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - end, end, kTemporaryEnd) != 0) {
    return false;
  }
  const size_t dot = name.size() - end - kRandomDigits - 1;
  if (name[dot] != '.') return false;
  for (size_t i = dot + 1; i < dot + 1 + kRandomDigits; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  uint64_t number = 0;
  for (size_t i = prefix.size(); i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9' || number > UINT32_MAX / 10) return false;
    number = number * 10 + static_cast<uint64_t>(name[i] - '0');
  }
  if (dot == prefix.size() || number > UINT32_MAX) return false;
  owner = static_cast<uint32_t>(number);
  return true;
}

// A plain file of this user's (a link or another user's file is never a temporary of ours).
bool IsOwnPlainFile(const fs::path& path) {
#if defined(_WIN32)
  std::error_code failure;
  return fs::is_regular_file(fs::symlink_status(path, failure));
#else
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid();
#endif
}

// What a write of the same file left when its process ended before it was done: its temporary
// files whose process is no longer running. Those of running writes and of other files stay.
void RemoveStaleTemporaries(const std::string& real, FileCalls& calls) {
  const fs::path file(real);
  const fs::path directory = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string prefix = TemporaryPrefixOf(file);
  const auto consider = [&](const std::string& name) {
    uint32_t owner = 0;
    if (!TemporaryOwner(name, prefix, owner)) return;
    if (owner == CurrentProcessId() || ProcessIsRunning(owner)) return;
    const fs::path stale = file.parent_path() / name;
    if (IsOwnPlainFile(stale)) calls.Remove(stale.string());
  };
#if defined(_WIN32)
  std::error_code failure;
  for (fs::directory_iterator entry(directory, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    consider(entry->path().filename().string());
  }
#else
  // Listed with readdir: the library's directory iterator allocates where it may not throw, so
  // that running out of memory there would end the program instead of failing the write.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing.get())) consider(entry->d_name);
#endif
}

// The clock joins the device in case a system's random device repeats itself.
std::mt19937 SeededDraw() {
  std::random_device device;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::seed_seq seed{device(), device(), static_cast<uint32_t>(now),
                     static_cast<uint32_t>(static_cast<uint64_t>(now) >> 32)};
  return std::mt19937(seed);
}

std::string TooLarge(const std::string& name, uint64_t largest) {
  return name + ": cannot read: larger than " + std::to_string(largest) +
         " bytes, the most a document may have";
}

// Reads `file` to its end, refusing more than `largest` bytes. `expected` is the size the file
// says it has (0 for a stream): so much is read in one call straight into the text, then the
// rest, should the file have grown, piece by piece.
bool ReadToEnd(std::FILE* file, const std::string& name, uint64_t expected, uint64_t largest,
               std::string& text, std::string& error) {
  std::string contents;
  const auto sized = static_cast<size_t>(std::min(expected, largest));
  contents.reserve(sized + 1);
  if (sized > 0) {
    // No buffer of the stream's own between the file and the text.
    std::setvbuf(file, nullptr, _IONBF, 0);
    contents.resize(sized);
    size_t filled = 0;
    while (filled < sized) {
      const size_t got = std::fread(contents.data() + filled, 1, sized - filled, file);
      if (got == 0) break;
      filled += got;
    }
    contents.resize(filled);
  }
  char buffer[1 << 16];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    if (contents.size() + read > largest) {
      error = TooLarge(name, largest);
      return false;
    }
    // Grown by doubling, never past the limit: a stream at the limit costs its size and a half.
    if (contents.size() + read > contents.capacity()) {
      contents.reserve(static_cast<size_t>(std::min<uint64_t>(
          std::max<uint64_t>(contents.capacity() * 2, contents.size() + read), largest)));
    }
    contents.append(buffer, read);
  }
  if (std::ferror(file) != 0) {
    error = name + ": cannot read: " + SystemReason(errno);
    return false;
  }
  text = std::move(contents);
  return true;
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string& text, std::string& error,
                  uint64_t largest) {
  std::error_code failure;
  const fs::file_status status = fs::status(fs::path(path), failure);
  if (fs::is_directory(status)) {
    error = path + ": cannot read: it is a directory";
    return false;
  }
  // A plain file says its size: one too large is refused before any of it is read.
  uint64_t size = 0;
  if (fs::is_regular_file(status)) {
    size = fs::file_size(fs::path(path), failure);
    if (failure) size = 0;
    if (size > largest) {
      error = TooLarge(path, largest);
      return false;
    }
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": cannot open: " + SystemReason(errno);
    return false;
  }
  const bool read = ReadToEnd(file, path, size, largest, text, error);
  std::fclose(file);
  return read;
}

bool ReadStandardInput(std::string& text, std::string& error, uint64_t largest) {
#if defined(_WIN32)
  // The bytes as they are: no line ends translated.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  return ReadToEnd(stdin, "standard input", 0, largest, text, error);
}

bool WriteTextFileAtomically(const std::string& path, const std::string& text, std::string& error,
                             FileCalls& calls) {
  return WriteTextFileAtomically(
      path, [&text](const std::function<void(std::string_view)>& append) { append(text); }, error,
      calls);
}

bool WriteTextFileAtomically(const std::string& path, const TextPieces& make, std::string& error,
                             FileCalls& calls) {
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

  RemoveStaleTemporaries(real, calls);
  std::mt19937 draw = SeededDraw();
  std::string temporary;
  int descriptor = -1;
  int created = EEXIST;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && created == EEXIST; ++attempt) {
    temporary = TemporaryNameBeside(real, draw);
    descriptor = calls.Open(temporary, kNewFileFlags, kNewFileMode, created);
    if (descriptor >= 0) created = 0;
  }
  if (created != 0) {
    error = named + ": cannot create a temporary file beside it: " + SystemReason(created);
    return false;
  }

  reason = calls.KeepPermissionsOf(real, descriptor);
  if (reason.empty()) {
    try {
      // After a failed write the pieces still come, and are dropped.
      make([&](std::string_view piece) {
        if (reason.empty()) reason = calls.Write(descriptor, piece.data(), piece.size());
      });
    } catch (...) {
      calls.Close(descriptor);
      calls.Remove(temporary);
      throw;
    }
  }
  // On the disk before it replaces the file: a crash then leaves the old file or the new one.
  if (reason.empty()) reason = calls.Sync(descriptor);
  const std::string closing = calls.Close(descriptor);
  if (reason.empty()) reason = closing;
  if (!reason.empty()) {
    calls.Remove(temporary);
    error = named + ": cannot write " + temporary + ": " + reason;
    return false;
  }
  reason = calls.Rename(temporary, real);
  if (!reason.empty()) {
    calls.Remove(temporary);
    error = named + ": cannot replace it with " + temporary + ": " + reason;
    return false;
  }
  // The file is replaced: the flush of its directory, which may fail, fails the write no more.
  try {
    calls.SyncDirectoryOf(real);
  } catch (const std::bad_alloc&) {
  }
  return true;
}

}  // namespace finalehost
