// A real browser for the tests of pages the host writes: Debian's headless Chromium, each run
// with a new empty profile, no network services of its own, and the page opened from its file.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/engraver.h"

namespace testsupport {

struct BrowserOutcome {
  int exitCode = -1;
  std::string output;  // --dump-dom: the page's DOM as the browser built it
  std::string said;    // the browser's standard error
};

class Browser {
 public:
  // Why Chromium cannot run here (not installed: scripts/install-deps.sh installs it), or
  // empty.
  static std::string Unavailable();
  // The DOM of the page in `file` once loaded.
  static BrowserOutcome DumpDom(const std::filesystem::path& file);
  // A PNG of the page in `file` in a window `width` by `height` pixels.
  static BrowserOutcome Screenshot(const std::filesystem::path& file,
                                   const std::filesystem::path& png, int width, int height);
};

// A file's URL: file:// and its absolute path, every byte but letters, digits and -._~/
// percent-encoded.
std::string FileUrl(const std::filesystem::path& file);

}  // namespace testsupport

// Skips the running test when Chromium cannot run here; on a CI machine (CI=true), where
// scripts/install-deps.sh has installed it, its absence fails the test instead.
#define SKIP_WITHOUT_BROWSER()                                                     \
  do {                                                                             \
    const std::string unavailable = ::testsupport::Browser::Unavailable();         \
    if (!unavailable.empty()) {                                                    \
      if (::testsupport::RunsInCi()) FAIL() << unavailable << " (required in CI)"; \
      GTEST_SKIP() << unavailable;                                                 \
    }                                                                              \
  } while (false)
