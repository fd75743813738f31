// Programs the report runs get their arguments as they are, with no shell between: a name
// with shell syntax in it stays a name. What they print is kept up to a limit.
#include "host/report/childprocess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using finalehost::report::ProgramOutcome;
using finalehost::report::RunProgram;
using finalehost::report::TemporaryFolder;

TEST(RunProgram, ArgumentsReachTheProgramAsTheyAre) {
  const TemporaryFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const fs::path planted = folder.Path() / "planted";
  // Holds both kinds of quote, a semicolon, a $( ) substitution and backticks. A shell that parsed
  // it could run one of the touch commands and create the planted file, which is what the last
  // check looks for.
  const std::string hostile = "a'b\" $(touch " + planted.string() + "); touch " +
                              planted.string() + " `touch " + planted.string() + "`";
  // The bar in the format shows where one argument ends, so "two words" must arrive as one
  // argument, not two.
  const ProgramOutcome run = RunProgram({"printf", "%s|%s", hostile, "two words"}, 1024);
  EXPECT_TRUE(run.started) << run.failure;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, hostile + "|two words");
  EXPECT_FALSE(fs::exists(planted)) << "no shell ran the argument";
}

TEST(RunProgram, ExitCodesAndStandardErrorAreKeptApart) {
  // The shell here is the program under test, named by the caller. Exit code 3 still leaves
  // failure empty: a program that ran and returned nonzero is told by its exitCode alone.
  const ProgramOutcome run = RunProgram({"sh", "-c", "echo out; echo err >&2; exit 3"}, 1024);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output, "out\n");
  EXPECT_EQ(run.errors, "err\n");
  EXPECT_TRUE(run.failure.empty());
}

TEST(RunProgram, StandardInputIsEmpty) {
  // With no file named, cat copies its standard input until the end, so it returns with nothing
  // only if that input is at its end from the start.
  const ProgramOutcome run = RunProgram({"cat"}, 1024);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
}

TEST(RunProgram, OutputPastTheLimitEndsTheProgram) {
  // /dev/zero has no end, so this call returns only because the limit stops the program. The
  // outcome then has started true and a failure text as well.
  const ProgramOutcome run = RunProgram({"cat", "/dev/zero"}, 100000);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.failure, "the program wrote more than 100000 bytes");
  EXPECT_EQ(run.exitCode, -1) << "ended by a signal";
}

TEST(RunProgram, AProgramThatIsNotThereSaysSo) {
  // A failed start is told by started being false, with the system's reason in failure. An empty
  // argument list has its own message, as there is no name to report.
  const ProgramOutcome run = RunProgram({"/nonexistent/program", "x"}, 1024);
  EXPECT_FALSE(run.started);
  EXPECT_EQ(run.failure, "cannot run /nonexistent/program: No such file or directory");
  EXPECT_EQ(RunProgram({}, 1024).failure, "no program to run");
}

TEST(TemporaryFolder, GoesWithEverythingInIt) {
  // Declared outside the block so that the path outlives the folder object, whose destructor does
  // the removal.
  fs::path kept;
  {
    const TemporaryFolder folder;
    kept = folder.Path();
    ASSERT_TRUE(fs::is_directory(kept));
    // A file two levels down makes the removal recursive: a plain directory removal fails on a
    // folder that is not empty.
    fs::create_directories(kept / "a" / "b");
    std::FILE* file = std::fopen((kept / "a" / "b" / "c").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
