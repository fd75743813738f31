// A directory of the running test's own in the system's temporary folder, and the fixture of the
// command-line tests that work on a copy of the example score in one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Makes an empty directory named after `prefix`, this process and the running test (a test
// that failed before its clean-up leaves nothing another run trips over).
std::filesystem::path FreshTestDirectory(const std::string& prefix);

// A fresh directory with score.json in it, a copy of the shipped example score; removed
// afterwards.
class ExampleScoreCopy : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts the example back in score.json, as a command found it first.
  void RestoreScore() const;

  std::filesystem::path directory_;
  std::string score_;
  std::string original_;  // the example as shipped
};

}  // namespace testsupport
