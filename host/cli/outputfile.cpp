#include "host/cli/outputfile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/file/filelock.h"

namespace finalehost::cli {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code failed;
  return a == b || std::filesystem::equivalent(a, b, failed);
}

}  // namespace

bool MayWrite(const std::string& target, bool force, const std::string& writtenBack,
              std::string& error) {
  namespace fs = std::filesystem;
  if (force || target == "-") return true;
  std::error_code failed;
  if (!fs::exists(fs::symlink_status(target, failed)) || fs::is_directory(target, failed)) {
    return true;
  }
  if (!writtenBack.empty() && SameFile(target, writtenBack)) return true;
  error = target + ": already exists; give --force to replace it";
  return false;
}

bool LockForWriting(const std::string& target, FileLock& lock, std::string& error) {
  if (target == "-") return true;
  return lock.Lock(
      target,
      [&target] {
        std::fprintf(stderr, "Waiting for another program to finish with %s (it holds its lock)\n",
                     target.c_str());
      },
      error);
}

}  // namespace finalehost::cli
