/*
 * Gives a test a directory whose name holds the process number and the test's name, so that tests
 * running side by side do not share files. The fixture fills it with a copy of the example score
 * and deletes it afterwards.
 */
#include "tests/support/scratchdirectory.h"

#include <unistd.h>

#include "tests/support/files.h"

namespace testsupport {

namespace fs = std::filesystem;

fs::path FreshTestDirectory(const std::string& prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path directory =
      fs::temp_directory_path() / (prefix + "-" + std::to_string(getpid()) + "-" + test->name());
  // Process numbers are reused, so an earlier run may have left a directory of this name.
  fs::remove_all(directory);
  fs::create_directories(directory);
  return directory;
}

void ExampleScoreCopy::SetUp() {
  directory_ = FreshTestDirectory(std::string("cli-") +
                                  ::testing::UnitTest::GetInstance()->current_test_suite()->name());
  score_ = (directory_ / "score.json").string();
  RestoreScore();
  // Read after the copy, so that original_ holds the text the first command finds.
  original_ = ReadText(score_);
  ASSERT_FALSE(original_.empty()) << score_;
}

void ExampleScoreCopy::TearDown() { fs::remove_all(directory_); }

void ExampleScoreCopy::RestoreScore() const {
  fs::copy_file(std::string(EXAMPLES_DIR) + "/triplet-etude.json", score_,
                fs::copy_options::overwrite_existing);
}

}  // namespace testsupport
