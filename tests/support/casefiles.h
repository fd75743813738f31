// Test cases kept as files: each case in a folder with its expected result beside it, NAME.EXT and
// NAME_ref.EXT, so that adding a case is adding two files. RunCaseFiles runs a step on each case
// and compares what it gives with the _ref file, byte for byte; with UPDATE_GOLDEN_FILES=1 set it
// writes the _ref files instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace testsupport {

// The step answers false when it failed (and said why); its result is then not compared.
using CaseStep = std::function<bool(const std::filesystem::path& casePath, std::string& result)>;

inline std::filesystem::path RefFileOf(const std::filesystem::path& casePath) {
  return casePath.parent_path() /
         (casePath.stem().string() + "_ref" + casePath.extension().string());
}

// Runs the step on every file of the folder with the extension that is not a _ref file, in the
// order of their names. A case without its _ref file, a _ref file without its case and an empty
// folder fail.
inline void RunCaseFiles(const std::filesystem::path& folder, const std::string& extension,
                         const CaseStep& step) {
  namespace fs = std::filesystem;
  const std::string refSuffix = "_ref" + extension;
  std::vector<fs::path> cases;
  std::set<fs::path> refs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != extension) continue;
    if (name.size() > refSuffix.size() && name.ends_with(refSuffix)) {
      refs.insert(entry.path());
    } else {
      cases.push_back(entry.path());
    }
  }
  std::sort(cases.begin(), cases.end());
  ASSERT_FALSE(cases.empty()) << "no cases in " << folder;
  const bool update = std::getenv("UPDATE_GOLDEN_FILES") != nullptr;
  for (const fs::path& casePath : cases) {
    SCOPED_TRACE(casePath.filename().string());
    const fs::path ref = RefFileOf(casePath);
    refs.erase(ref);
    std::string result;
    if (!step(casePath, result)) continue;
    if (update) {
      std::ofstream(ref, std::ios::binary) << result;
      continue;
    }
    if (!fs::exists(ref)) {
      ADD_FAILURE() << "no " << ref << " (UPDATE_GOLDEN_FILES=1 writes it)";
      continue;
    }
    EXPECT_EQ(result, ReadText(ref)) << "differs from " << ref;
  }
  for (const fs::path& ref : refs) ADD_FAILURE() << ref << " has no case beside it";
}

}  // namespace testsupport
