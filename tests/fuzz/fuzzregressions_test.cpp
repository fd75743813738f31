// Every input that a fuzz target found a fault with, run through that target's own checks
// (fuzz/harness.h): each must come out clean. The inputs are kept in fuzz/regressions/<target>/,
// the large ones made in the build tree by fuzz/regressions/generate.sh. An input whose name
// has ".refused." must be refused with a clear error: the fault it shows was a wrong success.
// A MusicXML input whose name has ".written." shows restyled tuplets the write-back once
// refused to write: its proof may not refuse them now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTargets[] = {"score_reader", "commands", "musicxml_import"};

struct RegressionInput {
  std::string target;
  fs::path path;
};

void PrintTo(const RegressionInput& input, std::ostream* out) { *out << input.path; }

// The inputs of every target, kept and made, in name order.
std::vector<RegressionInput> Inputs() {
  std::vector<RegressionInput> inputs;
  for (const char* root : {FUZZ_REGRESSIONS_DIR, GENERATED_REGRESSIONS_DIR}) {
    for (const char* target : kTargets) {
      const fs::path folder = fs::path(root) / target;
      if (!fs::is_directory(folder)) continue;
      std::vector<fs::path> files;
      for (const auto& file : fs::directory_iterator(folder)) {
        if (file.is_regular_file()) files.push_back(file.path());
      }
      std::sort(files.begin(), files.end());
      for (const fs::path& file : files) inputs.push_back({target, file});
    }
  }
  return inputs;
}

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool MustBeRefused(const fs::path& path) {
  return path.filename().string().find(".refused.") != std::string::npos;
}

bool MustBeWritten(const fs::path& path) {
  return path.filename().string().find(".written.") != std::string::npos;
}

class FuzzRegression : public ::testing::TestWithParam<RegressionInput> {};

TEST_P(FuzzRegression, ComesOutClean) {
  const RegressionInput& input = GetParam();
  const std::string bytes = Contents(input.path);
  ASSERT_FALSE(bytes.empty()) << input.path << " cannot be read";
  const fuzzharness::Outcome outcome =
      fuzzharness::CheckTarget(input.target, bytes, TEST_PLUGIN_PATH, !MustBeWritten(input.path));
  EXPECT_FALSE(outcome.problem) << input.path << ": " << outcome.problem.value_or("");
  if (MustBeRefused(input.path)) {
    EXPECT_TRUE(outcome.refusal) << input.path << " was taken; it must be refused";
  }
}

std::string TestName(const ::testing::TestParamInfo<RegressionInput>& info) {
  std::string name = info.param.target + "_" + info.param.path.stem().string();
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(Inputs()), TestName);

// Without this a wrong folder would leave nothing to run, and nothing would fail.
TEST(FuzzRegressionInputs, EveryTargetHasSome) {
  const std::vector<RegressionInput> inputs = Inputs();
  for (const char* target : kTargets) {
    EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(),
                            [&](const RegressionInput& input) { return input.target == target; }))
        << "no regression input for " << target;
  }
}

// The checks themselves: an example score runs every command cleanly, and a plug-in that does
// not load is a problem, never a silent pass that would leave the commands unchecked.
TEST(FuzzHarness, RunsEveryCommandOnAnExampleAndNeedsThePlugin) {
  const std::string example = Contents(fs::path(EXAMPLES_DIR) / "triplet-etude.json");
  ASSERT_FALSE(example.empty());
  const fuzzharness::Outcome clean =
      fuzzharness::CheckTarget("commands", example, TEST_PLUGIN_PATH);
  EXPECT_FALSE(clean.problem) << clean.problem.value_or("");
  EXPECT_FALSE(clean.refusal) << clean.refusal.value_or("");

  for (const char* plugin : {NOT_A_PLUGIN_PATH, "/nonexistent/TestExtension.so"}) {
    const fuzzharness::Outcome outcome = fuzzharness::CheckTarget("commands", example, plugin);
    ASSERT_TRUE(outcome.problem) << plugin;
    EXPECT_NE(outcome.problem->find("does not load"), std::string::npos) << *outcome.problem;
  }
}

}  // namespace
