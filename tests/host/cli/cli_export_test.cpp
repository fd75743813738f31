// The export command: it writes a score document as MusicXML, replaces a file only when forced,
// refuses what it cannot write, and reads standard input to standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "boundary/tags.h"
#include "host/musicxml/importer.h"
#include "tests/support/files.h"
#include "tests/support/hostprogram.h"

namespace {

using namespace finalehost;
namespace fs = std::filesystem;

using Outcome = testsupport::ShellOutcome;  // standard output and standard error
using testsupport::RunHost;

// Runs the built host through the shell again and again in one scratch directory, and the order
// matters. The first export's bytes are kept in `text`, and both the forced replacement and the
// piped run must reproduce them exactly. The checks are all EXPECT, so a failed one does not stop
// the later steps.
TEST(ExportCommand, WritesAScoreAndReplacesOneOnlyWhenForced) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path directory =
      fs::temp_directory_path() / ("export-command-" + std::to_string(getpid()));
  fs::create_directories(directory);
  const std::string etude = std::string(EXAMPLES_DIR) + "/triplet-etude.json";
  const fs::path output = directory / "etude.musicxml";

  const Outcome written = RunHost("export " + etude + " -o " + output.string());
  EXPECT_EQ(written.exitCode, 0) << written.output;
  EXPECT_NE(written.output.find("2 staves, 4 measures, 6 tuplets"), std::string::npos)
      << written.output;
  const std::string text = testsupport::ReadText(output);
  // rfind from position 0 can match only at the very start, so 0 means the file begins with the
  // XML declaration.
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  finalehost::Document imported;
  std::string error;
  // Reading the file back counts the tuplets in the document itself, independently of the summary
  // the command printed.
  EXPECT_TRUE(ImportMusicXml(output.string(), imported, error)) << error;
  EXPECT_EQ(imported.records.CountOfTag(tags::kTuplet), 6u);

  { std::ofstream(output) << "mine"; }
  // The stream above is a temporary, closed at the end of its statement, so "mine" is on disk
  // before the host starts.
  const Outcome refused = RunHost("export " + etude + " -o " + output.string());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.output.find("already exists; give --force"), std::string::npos)
      << refused.output;
  EXPECT_EQ(testsupport::ReadText(output), "mine");
  const Outcome forced = RunHost("export " + etude + " -o " + output.string() + " --force");
  EXPECT_EQ(forced.exitCode, 0) << forced.output;
  EXPECT_EQ(testsupport::ReadText(output), text);

  const fs::path other = directory / "other.musicxml";
  const Outcome missing =
      RunHost("export " + (directory / "none.json").string() + " -o " + other.string());
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.output.find("error: "), std::string::npos);
  // A failed read must not leave an empty or partial output behind.
  EXPECT_FALSE(fs::exists(other));
  EXPECT_EQ(RunHost("export " + etude).exitCode, 2) << "-o is required";
  EXPECT_FALSE(fs::exists(directory / "triplet-etude.musicxml"));
  const Outcome compressed = RunHost("export " + etude + " -o " + (directory / "e.mxl").string());
  EXPECT_EQ(compressed.exitCode, 2);
  EXPECT_NE(compressed.output.find("uncompressed MusicXML"), std::string::npos)
      << compressed.output;
  EXPECT_FALSE(fs::exists(directory / "e.mxl"));

  // Standard input to standard output: the same score, the summary on standard error.
  const testsupport::ShellOutcome piped = testsupport::RunShellCommand(
      "cat " + etude + " | " + HOST_PROGRAM + " export - -o - 2>" + (directory / "err").string());
  // A shell pipeline reports the status of its last command, here the host and not cat.
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.output, text);
  // The match spans the newline, so the two lines must be adjacent and in this order.
  EXPECT_NE(testsupport::ReadText(directory / "err")
                .find("standard input: 2 staves, 4 measures, 6 tuplets\nWritten: standard output"),
            std::string::npos);
  fs::remove_all(directory);
}

}  // namespace
