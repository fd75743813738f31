#include "host/cli/commands.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace finalehost::cli {

namespace {
int exitCode = 0;
}  // namespace

int ExitCode() { return exitCode; }
void SetExitCode(int code) { exitCode = code; }

bool ParseWholeNumber(const std::string& text, uint32_t largest, uint32_t& number) {
  if (text.empty()) return false;
  uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + static_cast<uint64_t>(digit - '0');
    if (value > largest) return false;
  }
  number = static_cast<uint32_t>(value);
  return true;
}

bool ParseVersion(const std::string& text, uint32_t& version) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || value > UINT32_MAX) return false;
  version = static_cast<uint32_t>(value);
  return true;
}

CLI::Validator VersionValidator() {
  return CLI::Validator(
      [](std::string& text) {
        uint32_t version = 0;
        return ParseVersion(text, version)
                   ? std::string()
                   : "'" + text + "' is not a version (a 32-bit number, for example 0x11000000)";
      },
      "VERSION");
}

}  // namespace finalehost::cli
