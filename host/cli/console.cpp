/*
 * Reports errors on standard error and finds out whether printed output really arrived.
 */
#include "host/cli/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/file/messagequotes.h"

namespace finalehost::cli {

std::string PrintError(const std::string& message) {
  const std::string shortened = ShortenQuotes(message);
  std::fprintf(stderr, "error: %s\n", shortened.c_str());
  return shortened;
}

bool FlushStandardOutput(std::string& error) {
  // Cleared so that a stale errno is not given as the reason; ferror also catches a write that
  // failed before this flush.
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
  error = "standard output: cannot be written";
  if (errno != 0) error += std::string(": ") + std::strerror(errno);
  return false;
}

}  // namespace finalehost::cli
