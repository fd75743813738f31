// cmake --install puts the program, the plug-in and the report's engraver under a prefix where
// the program finds them from its own path; the build tree lays the same places out beside
// its program. The installed program runs the installed plug-in (also when none is named), and
// the installed engraver draws.
#include "host/installation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/report/childprocess.h"
#include "host/report/engraver.h"
#include "tests/support/engraver.h"
#include "tests/support/files.h"
#include "tests/support/scratchdirectory.h"

namespace {

namespace fs = std::filesystem;
using finalehost::DataDirectory;
using finalehost::InstalledPluginPath;
using finalehost::report::ProgramOutcome;
using finalehost::report::RunProgram;

constexpr size_t kOutputLimit = size_t{16} << 20;

// The places the program looks at are its own, whatever the environment says.
class Installation : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("MIVO_DATA_DIR"); }
};

TEST_F(Installation, TheProgramKnowsItsOwnFile) {
  EXPECT_EQ(finalehost::ExecutablePath(), fs::canonical("/proc/self/exe"));
}

TEST_F(Installation, ThePlacesFollowFromTheProgramsPath) {
  const fs::path program = "/opt/mivo/bin/finalehost";
  EXPECT_EQ(InstalledPluginPath(program), "/opt/mivo/lib/mivo/TestExtension.so");
  EXPECT_EQ(DataDirectory(program), "/opt/mivo/share/mivo");
  setenv("MIVO_DATA_DIR", "/srv/mivo-data", 1);
  EXPECT_EQ(DataDirectory(program), "/srv/mivo-data") << "a configured folder comes first";
  setenv("MIVO_DATA_DIR", "", 1);
  EXPECT_EQ(DataDirectory(program), "/opt/mivo/share/mivo") << "an empty one is none";
}

TEST_F(Installation, TheBuildTreeLaysOutThePlacesBesideItsProgram) {
  const fs::path program = HOST_PROGRAM;
  EXPECT_TRUE(fs::equivalent(InstalledPluginPath(program), TEST_PLUGIN_PATH));
  const fs::path script = DataDirectory(program) / "engraver" / "engraver.mjs";
  EXPECT_TRUE(fs::equivalent(script, fs::path(ENGRAVER_DIR) / "engraver.mjs"));
}

TEST_F(Installation, AProgramWithoutAPluginBesideItSaysWhereItLooked) {
  // This test program lies in the build tree's tests/host/, where no lib/mivo/ is.
  fs::path plugin;
  std::string error;
  EXPECT_FALSE(finalehost::FindInstalledPlugin(plugin, error));
  const fs::path looked = InstalledPluginPath(finalehost::ExecutablePath());
  EXPECT_EQ(error, "no plug-in is installed beside the program (looked for " + looked.string() +
                       "); name the plug-in");
  EXPECT_TRUE(plugin.empty());
}

TEST_F(Installation, AnInstallUnderAPrefixPutsEverythingWhereTheProgramLooks) {
  if (!std::filesystem::is_directory(MUSICXML_DIR)) GTEST_SKIP() << "no " << MUSICXML_DIR;
  const fs::path prefix = testsupport::FreshTestDirectory("install-prefix");
  const ProgramOutcome install = RunProgram(
      {CMAKE_PROGRAM, "--install", BUILD_DIR, "--prefix", prefix.string()}, kOutputLimit);
  ASSERT_EQ(install.exitCode, 0) << install.output << install.errors << install.failure;

  const fs::path program = prefix / "bin" / "finalehost";
  ASSERT_TRUE(fs::is_regular_file(program)) << install.output;
  EXPECT_EQ(access(program.c_str(), X_OK), 0);
  const fs::path plugin = InstalledPluginPath(program);
  EXPECT_EQ(plugin, prefix / "lib" / "mivo" / "TestExtension.so");
  ASSERT_TRUE(fs::is_regular_file(plugin)) << install.output;
  EXPECT_FALSE(fs::is_symlink(plugin)) << "the installed plug-in is a file of its own";
  finalehost::report::EngraverSetup engraver;
  engraver.script = DataDirectory(program) / "engraver" / "engraver.mjs";
  EXPECT_TRUE(fs::is_regular_file(engraver.script)) << install.output;
  for (const char* file : {"engraving.mjs", "scorefile.mjs", "package.json", "package-lock.json"}) {
    EXPECT_TRUE(fs::is_regular_file(engraver.script.parent_path() / file)) << file;
  }

  // The installed program runs the installed plug-in.
  const ProgramOutcome list = RunProgram({program.string(), "list", plugin.string()}, kOutputLimit);
  EXPECT_EQ(list.exitCode, 0) << list.errors;
  EXPECT_NE(list.output.find("Mivo Tuplets - Reset to Defaults"), std::string::npos) << list.output;

  // Without the plug-in named, the installed program runs the installed plug-in: Reset on a
  // score of the corpus, its page drawn by the installed engraver.
  const fs::path score = prefix / "dichterliebe.musicxml";
  fs::copy_file(fs::path(MUSICXML_DIR) / "corpus" / "schumann_robert_dichterliebe_no2.xml", score);
  const std::string original = testsupport::ReadText(score);
  const fs::path page = prefix / "dichterliebe.html";
  const ProgramOutcome reset = RunProgram(
      {program.string(), "run", score.string(), "-c", "0", "--quiet", "--report", page.string()},
      kOutputLimit);
  EXPECT_EQ(reset.exitCode, 0) << reset.output << reset.errors;
  EXPECT_NE(reset.output.find("Tuplets changed: 1\n  m. 14, beat 2, "), std::string::npos)
      << reset.output;
  EXPECT_NE(reset.output.find("Written: " + score.string()), std::string::npos) << reset.output;
  EXPECT_NE(testsupport::ReadText(score), original);
  const ProgramOutcome shown =
      RunProgram({program.string(), "show", score.string(), "--quiet"}, kOutputLimit);
  EXPECT_NE(shown.output.find("Tuplets: 1, different from the definition: 0"), std::string::npos)
      << shown.output;
  const std::string html = testsupport::ReadText(page);
  EXPECT_NE(html.find("Mivo Tuplets - Reset to Defaults: 1 tuplet changed"), std::string::npos);

  // Where the machine installed the engraver's packages, the install carries them along, and
  // the installed engraver draws.
  const std::string unavailable = testsupport::Engraver::Unavailable();
  if (unavailable.empty()) {
    EXPECT_NE(html.find("<h3>Before</h3><svg "), std::string::npos) << "drawn by the program";
    EXPECT_NE(html.find("<h3>After</h3><svg "), std::string::npos);
    EXPECT_EQ(finalehost::report::EngraverUnavailable(engraver), "");
    const std::string score = testsupport::ReadText(fs::path(MUSICXML_DIR) / "corpus" /
                                                    "schumann_robert_dichterliebe_no2.xml");
    finalehost::report::EngravedMeasures drawn;
    std::string error;
    EXPECT_TRUE(finalehost::report::EngraveMeasures(engraver, score, {1}, drawn, error)) << error;
    EXPECT_NE(drawn.svg[1].find("<svg"), std::string::npos);
  } else if (testsupport::RunsInCi()) {
    ADD_FAILURE() << unavailable << " (required in CI)";
  }
  fs::remove_all(prefix);
}

}  // namespace
