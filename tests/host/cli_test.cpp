// The host's command line as its users run it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The exit code stays -1 when the shell could not be started, which no expected code matches.
struct Outcome {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

// The arguments reach a shell as they are, so a caller must quote whatever contains spaces.
// Standard input is /dev/null, so the host finds no terminal to ask and a test cannot hang on a
// question.
Outcome RunHost(const std::string& arguments) {
  const std::string command = std::string(HOST_PROGRAM) + " " + arguments + " 2>&1 </dev/null";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer;
  size_t read;
  // Reads to the end of the output before pclose waits; a host with more to say than the pipe
  // holds would otherwise never finish.
  while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    outcome.output.append(buffer.data(), read);
  }
  // pclose returns a wait status, not the exit code, so the code has to be taken out of it, and
  // only if the shell exited normally.
  const int status = pclose(pipe);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(CommandLine, ListsThePluginMenuForTheAnnouncedHostVersion) {
  Outcome listed = RunHost(std::string("list ") + TEST_PLUGIN_PATH);
  EXPECT_EQ(listed.exitCode, 0);
  // Without --host-version the host announces 0x11000000, and the plug-in offers its third
  // command, numbered 2 because the menu counts from 0.
  EXPECT_NE(listed.output.find("3 commands for host version 0x11000000"), std::string::npos);
  EXPECT_NE(listed.output.find("2  Mivo Tuplets - Change Defaults\n"
                               "   short title: Change Tuplet Defaults\n"
                               "   description: Change the Default Tuplet Definition to the "
                               "tuplet in the select\n"),
            std::string::npos)
      << listed.output;

  // One below 0x11000000, which is enough for Change Defaults to drop out and leave two commands.
  Outcome older = RunHost(std::string("list ") + TEST_PLUGIN_PATH + " --host-version 0x10FFFFFF");
  EXPECT_EQ(older.exitCode, 0);
  EXPECT_NE(older.output.find("2 commands for host version 0x10FFFFFF"), std::string::npos);
  EXPECT_EQ(older.output.find("Change Defaults"), std::string::npos);
}

TEST(CommandLine, RefusesWhatIsNotAPluginWithOneClearError) {
  struct Case {
    std::string arguments;
    std::string message;
  };
  // A library that loads but lacks the export, a file that is no library, and a path that does not
  // exist; the last two share one message.
  const Case cases[] = {
      {std::string("list ") + NOT_A_PLUGIN_PATH, "not a Finale plug-in: it lacks the export(s) "
                                                 "FinaleExtensionEnumerate"},
      {"list " + std::string(EXAMPLES_DIR) + "/triplet-etude.json", "not a plug-in library"},
      {"list /no/such/library.so", "not a plug-in library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome refused = RunHost(c.arguments);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("error: "), std::string::npos);
    EXPECT_NE(refused.output.find(c.message), std::string::npos) << refused.output;
  }
  EXPECT_NE(RunHost(std::string("list ") + TEST_PLUGIN_PATH + " --host-version 12x").exitCode, 0);
}

TEST(CommandLine, ShowsTheTupletsOfADocument) {
  Outcome shown = RunHost("show " + std::string(EXAMPLES_DIR) + "/triplet-etude.json");
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_NE(shown.output.find("2 staves, 4 measures"), std::string::npos);
  // The three that differ are those the reset in the run test below changes, so a change to the
  // example file affects both tests.
  EXPECT_NE(shown.output.find("Tuplets: 6, different from the definition: 3"), std::string::npos)
      << shown.output;
  EXPECT_NE(shown.output.find("differs from the definition in position only"), std::string::npos);
}

TEST(CommandLine, ADamagedDocumentIsNamedAndLeftUntouched) {
  // The process id keeps test processes running at the same time from sharing a file.
  const fs::path path = fs::temp_directory_path() / ("damaged-" + std::to_string(getpid()) + ".json");
  { std::ofstream(path) << "{\"format\": \"mivo-score\", \"version\": 1, \"staves\": [1,"; }
  // The stream above was a temporary, so the cut-off JSON is flushed and closed before the host
  // opens it.
  Outcome shown = RunHost("show " + path.string());
  EXPECT_EQ(shown.exitCode, 2);
  EXPECT_NE(shown.output.find(path.string() + ": line 1, column"), std::string::npos)
      << shown.output;

  // A run may write its document back, so it must stop at the damage before it does; the file is
  // compared whole afterwards.
  Outcome run = RunHost(std::string("run ") + TEST_PLUGIN_PATH + " " + path.string() + " -c 0");
  EXPECT_EQ(run.exitCode, 2);
  std::ifstream file(path);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\"format\": \"mivo-score\", \"version\": 1, \"staves\": [1,");
  fs::remove(path);
}

}  // namespace

namespace {

// A run writes to its score, so it gets a copy and the shared example stays as it is. A copy left
// from an earlier run is overwritten, and the caller removes the file.
std::string CopyOfExample(const std::string& name) {
  const fs::path copy = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()) + ".json");
  fs::copy_file(std::string(EXAMPLES_DIR) + "/triplet-etude.json", copy,
                fs::copy_options::overwrite_existing);
  return copy.string();
}

// The steps share one score and build on each other: the comparison sees the six tuplets before
// the reset changes three of them.
TEST(CommandLine, RunsACommandShowsItsAlertsAndWritesTheDocument) {
  const std::string score = CopyOfExample("run");
  const std::string plugin = TEST_PLUGIN_PATH;
  Outcome compare = RunHost("run " + plugin + " " + score + " -c 1");
  EXPECT_EQ(compare.exitCode, 0) << compare.output;
  EXPECT_NE(compare.output.find("[Tuplet Compare Info] (OK)\nTuplets in region: 6\n"),
            std::string::npos)
      << compare.output;
  const auto untouched = fs::last_write_time(score);

  // A command can be chosen by name as well as by number; the quotes are for the shell, as the
  // name has spaces.
  Outcome reset = RunHost("run " + plugin + " " + score + " -c \"Mivo Tuplets - Reset to Defaults\"");
  EXPECT_EQ(reset.exitCode, 0) << reset.output;
  EXPECT_NE(reset.output.find("Tuplets changed: 3\nDefault Tuplet Definition: unchanged\n"),
            std::string::npos)
      << reset.output;
  EXPECT_NE(reset.output.find("Written: " + score), std::string::npos);
  // Equal times pass too, since a file system's clock may be too coarse to tell two quick runs
  // apart.
  EXPECT_GE(fs::last_write_time(score), untouched);
  // A second process reads the file back, which shows that the reset reached the disk.
  EXPECT_NE(RunHost("show " + score).output.find("different from the definition: 0"),
            std::string::npos);

  // The question is answered from the command line; without an answer and a terminal the box
  // is closed (No).
  for (auto [option, verdict] : {std::pair<std::string, std::string>{"--answer yes", "-> Yes"},
                                 {"", "-> No"}}) {
    Outcome change = RunHost("run " + plugin + " " + score + " -c 2 --measures 3 --staves 1 " + option);
    // Answering No is a normal outcome, so both answers exit with 0.
    EXPECT_EQ(change.exitCode, 0);
    EXPECT_NE(change.output.find("[Copy Position?] (Yes, No)\n"), std::string::npos)
        << change.output;
    EXPECT_NE(change.output.find(verdict), std::string::npos) << change.output;
  }

  Outcome unknown = RunHost("run " + plugin + " " + score + " -c \"No Such Command\"");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.output.find("offers no command 'No Such Command'"), std::string::npos);
  // The example has four measures, so 3-9 starts inside the document and ends outside it; it is
  // refused, not cut down to 3-4.
  Outcome outside = RunHost("run " + plugin + " " + score + " -c 1 --measures 3-9");
  EXPECT_EQ(outside.exitCode, 2);
  EXPECT_NE(outside.output.find("reaches past"), std::string::npos) << outside.output;
  fs::remove(score);
}

TEST(CommandLine, ValidatesAPlugin) {
  Outcome valid = RunHost(std::string("validate ") + TEST_PLUGIN_PATH);
  EXPECT_EQ(valid.exitCode, 0) << valid.output;
  // The name is followed by the answer its question got, here No.
  EXPECT_NE(valid.output.find("Mivo Tuplets - Change Defaults (No)"), std::string::npos);
  EXPECT_NE(valid.output.find("Valid: nothing left behind"), std::string::npos);
  // Exit code 2, as list gives for the same library.
  EXPECT_EQ(RunHost(std::string("validate ") + NOT_A_PLUGIN_PATH).exitCode, 2);
}

}  // namespace
