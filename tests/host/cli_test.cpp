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

struct Outcome {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

Outcome RunHost(const std::string& arguments) {
  const std::string command = std::string(HOST_PROGRAM) + " " + arguments + " 2>&1 </dev/null";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer;
  size_t read;
  while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    outcome.output.append(buffer.data(), read);
  }
  const int status = pclose(pipe);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(CommandLine, ListsThePluginMenuForTheAnnouncedHostVersion) {
  Outcome listed = RunHost(std::string("list ") + TEST_PLUGIN_PATH);
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_NE(listed.output.find("3 commands for host version 0x11000000"), std::string::npos);
  EXPECT_NE(listed.output.find("2  Mivo Tuplets - Change Defaults\n"
                               "   short title: Change Tuplet Defaults\n"
                               "   description: Change the Default Tuplet Definition to the "
                               "tuplet in the select\n"),
            std::string::npos)
      << listed.output;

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
  EXPECT_NE(shown.output.find("Tuplets: 6, different from the definition: 3"), std::string::npos)
      << shown.output;
  EXPECT_NE(shown.output.find("differs from the definition in position only"), std::string::npos);
}

TEST(CommandLine, ADamagedDocumentIsNamedAndLeftUntouched) {
  const fs::path path = fs::temp_directory_path() / ("damaged-" + std::to_string(getpid()) + ".json");
  { std::ofstream(path) << "{\"format\": \"mivo-score\", \"version\": 1, \"staves\": [1,"; }
  Outcome shown = RunHost("show " + path.string());
  EXPECT_EQ(shown.exitCode, 2);
  EXPECT_NE(shown.output.find(path.string() + ": line 1, column"), std::string::npos)
      << shown.output;

  Outcome run = RunHost(std::string("run ") + TEST_PLUGIN_PATH + " " + path.string() + " -c 0");
  EXPECT_EQ(run.exitCode, 2);
  std::ifstream file(path);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\"format\": \"mivo-score\", \"version\": 1, \"staves\": [1,");
  fs::remove(path);
}

}  // namespace
