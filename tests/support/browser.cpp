/*
 * Runs headless Chromium once per call and returns its exit code, its standard output and its
 * messages. DumpDom and Screenshot choose the switches and the page's URL; both go through
 * RunChromium, which adds the common switches and the temporary profile. Neither checks first that
 * the browser is there: Unavailable answers that and is meant to be asked beforehand.
 */
#include "tests/support/browser.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <vector>

#include "host/report/childprocess.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;
using finalehost::report::ProgramOutcome;
using finalehost::report::RunProgram;
using finalehost::report::TemporaryFolder;

constexpr size_t kLargestOutput = size_t{256} << 20;

// Where Debian installs it.
const char* const kChromium = "/usr/bin/chromium";

BrowserOutcome RunChromium(std::vector<std::string> arguments) {
  // A profile of its own for each run, so that no run sees what another left.
  const TemporaryFolder profile;
  // Only the profile's path goes into the command, so the folder object has to stay in scope until
  // RunProgram returns.
  std::vector<std::string> command = {kChromium,
                                      "--headless",
                                      "--disable-gpu",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--hide-scrollbars",
                                      "--user-data-dir=" + profile.Path().string()};
  // Chromium's sandbox refuses to start as root; a user keeps it.
  if (geteuid() == 0) command.push_back("--no-sandbox");
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ProgramOutcome run = RunProgram(command, kLargestOutput);
  BrowserOutcome outcome;
  // The -1 marks a run that did not start or that RunProgram reports as failed, keeping it apart
  // from an exit code of the browser's own.
  outcome.exitCode = run.started && run.failure.empty() ? run.exitCode : -1;
  outcome.output = run.output;
  outcome.said = run.errors + run.failure;
  return outcome;
}

}  // namespace

std::string FileUrl(const fs::path& file) {
  std::string url = "file://";
  for (const char c : fs::absolute(file).lexically_normal().string()) {
    // A plain char may be negative for bytes above 0x7F, which isalnum does not accept and %02X
    // would print too long.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += c;
    } else {
      // Room for the percent sign, two hex digits and the terminating null.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      url += escaped;
    }
  }
  return url;
}

std::string Browser::Unavailable() {
  if (access(kChromium, X_OK) != 0) {
    return std::string("Chromium is not installed (no ") + kChromium +
           "; scripts/install-deps.sh installs it)";
  }
  return {};
}

BrowserOutcome Browser::DumpDom(const fs::path& file) {
  return RunChromium({"--dump-dom", FileUrl(file)});
}

BrowserOutcome Browser::Screenshot(const fs::path& file, const fs::path& png, int width,
                                   int height) {
  return RunChromium({"--screenshot=" + png.string(),
                      "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                      FileUrl(file)});
}

}  // namespace testsupport
