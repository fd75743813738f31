// The host's command line as its users run it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/host/musicxml/musicxmlscores.h"
#include "tests/support/files.h"
#include "tests/support/hostprogram.h"
#include "tests/support/scratchdirectory.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::ShellOutcome;  // standard output and standard error
using testsupport::RunHost;

// The plug-in's menu depends on the host version it is told. The default run must announce
// 0x11000000 and get 3 commands; the second run passes 0x10FFFFFF, one less, and gets 2, which
// pins the version at which Change Defaults appears.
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
  // The count alone would not say which command went missing, so the title itself must be absent
  // from the older host's list.
  EXPECT_EQ(older.output.find("Change Defaults"), std::string::npos);
}

// Three ways of not being a plug-in: a library without the export, a file that is no library, and
// a path where nothing lies. The last two share one message. Each must exit with 2 and print an
// error line holding the expected reason.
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
  // A version with trailing text must not be read as 12. This line asks for some failure;
  // UsageErrorsExitWithTwo holds the run command to exactly 2 for the same value.
  EXPECT_NE(RunHost(std::string("list ") + TEST_PLUGIN_PATH + " --host-version 12x").exitCode, 0);
}

// The counts here are the baseline for other tests: of 6 tuplets 3 differ, so a Reset reports 3
// changed and leaves 0 different.
TEST(CommandLine, ShowsTheTupletsOfADocument) {
  Outcome shown = RunHost("show " + std::string(EXAMPLES_DIR) + "/triplet-etude.json");
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_NE(shown.output.find("2 staves, 4 measures"), std::string::npos);
  EXPECT_NE(shown.output.find("Tuplets: 6, different from the definition: 3"), std::string::npos)
      << shown.output;
  EXPECT_NE(shown.output.find("differs from the definition in position only"), std::string::npos);
}

// Each kind of verdict in the text's words and by its --json name, with the items that differ;
// a document without a definition names every setting of each tuplet.
TEST(CommandLine, ShowsEachVerdictInTextAndJson) {
  const std::string etude = std::string(EXAMPLES_DIR) + "/triplet-etude.json";
  // The document without a definition is made from the example by erasing one key, so its tuplets
  // are the same and the missing definition is all that can change the verdict.
  nlohmann::json undefined = nlohmann::json::parse(std::ifstream(etude));
  undefined.erase("defaultTuplet");
  // The process id in the name keeps test processes that run at the same time from writing each
  // other's file.
  const fs::path path =
      fs::temp_directory_path() / ("undefined-" + std::to_string(getpid()) + ".json");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the host program opens the file.
  std::ofstream(path) << undefined.dump(1);
  struct Case {
    std::string document;
    uint32_t entry;
    std::string line;  // after the place
    std::string verdict;
    std::vector<std::string> differences;
  };
  // The expected line is compared whole, so the order of the settings within it counts. The
  // difference names are compared as an ordered list too: entry 18 must give placement before
  // shape.
  const Case cases[] = {
      {etude, 1, "ratio 3:2 (assumed); matches the definition", "matches", {}},
      {etude,
       9,
       "ratio 3:2 (assumed); differs from the definition in number style ratio "
       "(definition: number)",
       "differs",
       {"number style"}},
      {etude,
       12,
       "ratio 3:2 (assumed); differs from the definition in position only: (0, 24) "
       "(definition: (0, 0))",
       "differs in position only",
       {"position"}},
      {etude,
       18,
       "ratio 3:2 (assumed); differs from the definition in placement above "
       "(definition: stem side), shape slur (definition: bracket)",
       "differs",
       {"placement", "shape"}},
      {path.string(),
       1,
       "ratio 3:2 (assumed), placement stem side, number style number, shape "
       "bracket, appearance plain, bracket full duration, avoid staff, style "
       "bits 8, position (0, 0), settings 96 0 0 0 0 0 0; no definition",
       "no definition",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document + " entry " + std::to_string(c.entry));
    const Outcome text = RunHost("show " + c.document);
    EXPECT_EQ(text.exitCode, 0) << text.output;
    // The closing " at " is part of the search so that entry 1 does not match entry 12 or 18.
    const std::string place = "(entry " + std::to_string(c.entry) + " at ";
    const size_t at = text.output.find(place);
    ASSERT_NE(at, std::string::npos) << text.output;
    // The verdict starts after the "): " that closes the place, three characters long, and runs to
    // the end of the line. Searching from the place onwards skips the tuplets listed before it.
    const size_t from = text.output.find("): ", at) + 3;
    EXPECT_EQ(text.output.substr(from, text.output.find('\n', from) - from), c.line);
    // Standard error is dropped here because a warning mixed into the output would keep it from
    // parsing as JSON.
    const Outcome json = RunHost("show " + c.document + " --json", testsupport::kErrorsDropped);
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object. The
    // next check then fails and prints what the program wrote, where a throw would hide it.
    const nlohmann::json shown = nlohmann::json::parse(json.output, nullptr, false);
    ASSERT_TRUE(shown.is_object()) << json.output;
    bool found = false;
    for (const nlohmann::json& tuplet : shown["tuplets"]) {
      if (tuplet["place"]["entry"] != c.entry) continue;
      // Without this flag a tuplet missing from the JSON would pass, since the loop would skip
      // every other entry and compare nothing.
      found = true;
      EXPECT_EQ(tuplet["verdict"], c.verdict);
      EXPECT_EQ(tuplet["differences"].get<std::vector<std::string>>(), c.differences);
    }
    EXPECT_TRUE(found) << json.output;
  }
  fs::remove(path);
}

// The document breaks off inside an array. Both a command that reads and one that would write must
// exit with 2, and the bytes on disk must stay as they were, so that the owner can still repair
// the file.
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
  // The extra parentheses around the first iterator keep the compiler from reading this line as
  // the declaration of a function named text.
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\"format\": \"mivo-score\", \"version\": 1, \"staves\": [1,");
  fs::remove(path);
}

}  // namespace

namespace {

// Gives the caller a private copy to change, since the example itself is shared by the tests. A
// leftover of the same name is overwritten, and the caller removes the copy when done.
std::string CopyOfExample(const std::string& name) {
  const fs::path copy = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()) + ".json");
  fs::copy_file(std::string(EXAMPLES_DIR) + "/triplet-etude.json", copy,
                fs::copy_options::overwrite_existing);
  return copy.string();
}

// The steps share one copy, and their order matters: Compare runs first and sees the example as it
// is, Reset then rewrites it, and show confirms the result. The later runs work on the document
// Reset left behind.
TEST(CommandLine, RunsACommandShowsItsAlertsAndWritesTheDocument) {
  const std::string score = CopyOfExample("run");
  const std::string plugin = TEST_PLUGIN_PATH;
  Outcome compare = RunHost("run " + plugin + " " + score + " -c 1");
  EXPECT_EQ(compare.exitCode, 0) << compare.output;
  EXPECT_NE(compare.output.find("[Tuplet Compare Info] (OK)\nTuplets in region: 6\n"),
            std::string::npos)
      << compare.output;
  // Taken after Compare and before Reset, so that it marks the time of the file before the run
  // that writes.
  const auto untouched = fs::last_write_time(score);

  // A command can be named by its full menu title as well as by its number. The quotes make the
  // shell pass the title as one argument.
  Outcome reset = RunHost("run " + plugin + " " + score + " -c \"Mivo Tuplets - Reset to Defaults\"");
  EXPECT_EQ(reset.exitCode, 0) << reset.output;
  // Each changed tuplet is listed between the count and the definition's line.
  EXPECT_NE(reset.output.find("Tuplets changed: 3\n  m. 2, beat 1, staff 1, layer 1 (entry 9 "),
            std::string::npos)
      << reset.output;
  EXPECT_NE(reset.output.find("\nDefault Tuplet Definition: unchanged\n"), std::string::npos)
      << reset.output;
  EXPECT_NE(reset.output.find("Written: " + score), std::string::npos);
  // Equal times are accepted because a file system's clock can be too coarse to tell two quick
  // writes apart. The show below is what proves that the new document arrived.
  EXPECT_GE(fs::last_write_time(score), untouched);
  EXPECT_NE(RunHost("show " + score).output.find("different from the definition: 0"),
            std::string::npos);

  // The question is answered from the command line; without an answer and a terminal the box
  // is closed (No).
  for (auto [option, verdict] : {std::pair<std::string, std::string>{"--answer yes", "-> Yes"},
                                 {"", "-> No"}}) {
    // Either answer is a normal end of the command, so both exit with 0 and the verdict printed
    // after the question is what tells them apart.
    Outcome change = RunHost("run " + plugin + " " + score + " -c 2 --measures 3 --staves 1 " + option);
    EXPECT_EQ(change.exitCode, 0);
    EXPECT_NE(change.output.find("[Copy Position?] (Yes, No)\n"), std::string::npos)
        << change.output;
    EXPECT_NE(change.output.find(verdict), std::string::npos) << change.output;
  }

  Outcome unknown = RunHost("run " + plugin + " " + score + " -c \"No Such Command\"");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.output.find("offers no command 'No Such Command'"), std::string::npos);
  // The example has 4 measures. A range of 3-9 that begins inside it is refused as a whole with
  // exit 2, and is not cut down to 3-4.
  Outcome outside = RunHost("run " + plugin + " " + score + " -c 1 --measures 3-9");
  EXPECT_EQ(outside.exitCode, 2);
  EXPECT_NE(outside.output.find("reaches past"), std::string::npos) << outside.output;
  fs::remove(score);
}

// Validation meets the plug-in's question too, and the No in the expected text shows how it was
// answered. A library that is not a plug-in gives exit 2, as it does for list.
TEST(CommandLine, ValidatesAPlugin) {
  Outcome valid = RunHost(std::string("validate ") + TEST_PLUGIN_PATH);
  EXPECT_EQ(valid.exitCode, 0) << valid.output;
  EXPECT_NE(valid.output.find("Mivo Tuplets - Change Defaults (No)"), std::string::npos);
  EXPECT_NE(valid.output.find("Valid: nothing left behind"), std::string::npos);
  EXPECT_EQ(RunHost(std::string("validate ") + NOT_A_PLUGIN_PATH).exitCode, 2);
}

}  // namespace

namespace {

using testsupport::ReadText;

// Each test on a copy of the example score of its own.
using RunCommandLine = testsupport::ExampleScoreCopy;

// The example has 2 staves and 4 measures of 4096 units. Compare changes nothing, so with -o
// it writes the output exactly when the command line was taken.
TEST_F(RunCommandLine, TakesOnlySelectionsThatACellCanSatisfy) {
  struct Case {
    std::string options;
    std::string refusal;  // empty: taken
  };
  // The pairs mark the limits. 2147483647, the largest 32-bit signed integer, is a position and
  // 2147483648 is not. In a measure of 4096 units a start of 4095 is taken and 4096 refused, while
  // an end may lie past the measure. Over measures 2-3, start 5000 and end 10 are no
  // contradiction, because they apply to different measures.
  const Case cases[] = {
      {"--end-pos 12abc", "--end-pos: '12abc' is not a position"},
      {"--end-pos 2147483648", "--end-pos: '2147483648' is not a position"},
      {"--end-pos -1", "--end-pos: '-1' is not a position"},
      {"--start-pos 12abc", "--start-pos: '12abc' is not a position"},
      {"--start-pos +3", "--start-pos: '+3' is not a position"},
      {"--start-pos 99999999999", "--start-pos: '99999999999' is not a position"},
      {"--measures 2x", "--measures: '2x' is not a measure"},
      {"--measures +3", "--measures: '+3' is not a measure"},
      {"--measures ' 3'", "--measures: ' 3' is not a measure"},
      {"--measures 3-2", "--measures: '3-2' is not a measure"},
      {"--staves 1-2", ""},
      {"--staves 0", "--staves: '0' is not a slot"},
      {"--staves 2-1", "--staves: '2-1' is not a slot"},
      // Anything but digits and dashes is a staff's name, which this score gives none.
      {"--staves 1-2x", "--staves: the score names no staff, so '1-2x' names none"},
      {"--measures 5", "the selection reaches past the document's 4 measures and 2 staves"},
      {"--staves 2-3", "the selection reaches past the document's 4 measures and 2 staves"},
      {"--measures 2 --start-pos 100 --end-pos 50",
       "the start position 100 is after the end position 50 in measure 2"},
      {"--measures 2 --start-pos 4096", "the start position 4096 is past the end of measure 2"},
      {"--measures 2 --start-pos 4095 --end-pos 4095", ""},
      {"--measures 2-3 --start-pos 5000 --end-pos 10", ""},
      {"--measures 04 --staves 2 --end-pos end", ""},
      {"--measures 4 --start-pos 0 --end-pos 2147483647", ""},
  };
  const std::string output = (directory_ / "out.json").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // The output's existence is the evidence for each case, so a file from the case before must be
    // gone first. Removing a file that is not there is no error.
    fs::remove(output);
    const Outcome run =
        RunHost(std::string("run ") + TEST_PLUGIN_PATH + " " + score_ + " -c 1 -o " + output +
                " " + c.options);
    if (c.refusal.empty()) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
      EXPECT_TRUE(fs::exists(output));
    } else {
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_NE(run.output.find("error: " + c.refusal), std::string::npos) << run.output;
      // Exit 2 could also come from a failure after the command. The missing alert title shows
      // that the selection was refused before Compare ran.
      EXPECT_EQ(run.output.find("Tuplet Compare Info"), std::string::npos) << "the command ran";
      EXPECT_FALSE(fs::exists(output));
    }
  }
  EXPECT_EQ(ReadText(score_), original_);
}

TEST_F(RunCommandLine, UsageErrorsExitWithTwo) {
  const std::string run = std::string("run ") + TEST_PLUGIN_PATH + " " + score_;
  // Each line spoils one thing: no command, an unknown option, a bad value, an option without its
  // value, an unknown subcommand, and no arguments at all.
  const std::string refused[] = {
      run,  // no command
      run + " -c 1 --no-such-option",
      run + " -c 1 --answer maybe",
      run + " -c 1 --host-version 12x",
      run + " -c 1 --measures",
      "no-such-subcommand",
      "",
  };
  for (const std::string& arguments : refused) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(RunHost(arguments).exitCode, 2);
  }
  EXPECT_EQ(RunHost("--help").exitCode, 0);
  // Help must win over the missing document and command, which would otherwise be usage errors
  // with exit 2.
  const Outcome help = RunHost("run --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--write-anyway"), std::string::npos) << help.output;
  EXPECT_EQ(ReadText(score_), original_);
}

TEST_F(RunCommandLine, AFileThatCannotBeReadOrWrittenSaysWhy) {
  struct Case {
    std::string arguments;
    std::string message;
  };
  const std::string dir = directory_.string();
  const std::string missing = (directory_ / "missing.json").string();
  // The parent folder does not exist. The message speaks of a temporary file because the output is
  // first written beside its target, so the folder must be there before anything else.
  const std::string unwritable = (directory_ / "no-such-folder" / "out.json").string();
  // A folder is walked for the score files in it: one that holds none is refused.
  const std::string empty = (directory_ / "empty").string();
  std::filesystem::create_directory(empty);
  // The write failures use command 0, which does change tuplets, with an output elsewhere. The
  // check after the loop shows that the failed write did not fall back on the source document.
  const Case cases[] = {
      {"show " + empty, empty + ": the folder holds no score file"},
      {std::string("run ") + TEST_PLUGIN_PATH + " " + empty + " -c 1",
       empty + ": the folder holds no score file"},
      {"show " + missing, missing + ": cannot open: No such file or directory"},
      {std::string("run ") + TEST_PLUGIN_PATH + " " + score_ + " -c 0 -o " + unwritable,
       unwritable + ": cannot create a temporary file beside it: No such file or directory"},
      {std::string("run ") + TEST_PLUGIN_PATH + " " + score_ + " -c 0 -o " + dir,
       dir + ": cannot write: it is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome refused = RunHost(c.arguments);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("error: " + c.message), std::string::npos) << refused.output;
  }
  EXPECT_EQ(ReadText(score_), original_);
}

// Reset changes the example's tuplets in place: through a link it changes the file linked to.
TEST_F(RunCommandLine, WritesThroughALinkAndKeepsTheLink) {
  const fs::path link = directory_ / "link.json";
  fs::create_symlink(score_, link);
  const Outcome reset =
      RunHost(std::string("run ") + TEST_PLUGIN_PATH + " " + link.string() + " -c 0");
  EXPECT_EQ(reset.exitCode, 0) << reset.output;
  // is_symlink looks at the link itself and does not follow it, so this fails if the new document
  // was renamed over the link instead of over the file behind it.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(ReadText(score_), original_);
  EXPECT_NE(RunHost("show " + score_).output.find("different from the definition: 0"),
            std::string::npos);
}

// A link that points to no file yet still stands for a file: import replaces it only with
// --force, and then writes the file it points to.
TEST_F(RunCommandLine, ImportCountsALinkAsThereEvenWhenItPointsNowhere) {
  const fs::path music = directory_ / "one-note.xml";
  std::ofstream(music) << musicxmlscores::kOneNote;
  const fs::path link = directory_ / "link.json";
  const fs::path linkedTo = directory_ / "not-yet.json";
  fs::create_symlink(linkedTo, link);
  const std::string import = "import " + music.string() + " -o " + link.string();
  const Outcome refused = RunHost(import);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.output.find(link.string() + ": already exists"), std::string::npos)
      << refused.output;
  // exists follows the link, so this asks whether the file pointed to was created. The refusal
  // must leave it absent.
  EXPECT_FALSE(fs::exists(linkedTo));

  const Outcome forced = RunHost(import + " --force");
  EXPECT_EQ(forced.exitCode, 0) << forced.output;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(RunHost("show " + linkedTo.string()).output.find("1 staff, 1 measure"),
            std::string::npos);
}

// The leftovers plug-in moves a tuplet and then leaves its edit open (command 0), a frame
// unfreed (command 1) or a frame freed twice (command 2).
TEST_F(RunCommandLine, WritesNothingAfterLeftoversUnlessAskedTo) {
  struct Case {
    std::string command;
    std::string leftover;
  };
  const Case cases[] = {
      {"0", "1 edits open"}, {"1", "1 frames unfreed"}, {"2", "1 frames freed twice"}};
  const std::string output = (directory_ / "out.json").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leftover);
    // Each leftover is tried twice, writing in place with an empty target and writing to another
    // file with -o, since the refusal must hold for both.
    for (const std::string& target : {std::string(), " -o " + output}) {
      SCOPED_TRACE(target);
      const std::string run =
          std::string("run ") + LEFTOVERS_PLUGIN_PATH + " " + score_ + " -c " + c.command + target;
      const Outcome refused = RunHost(run);
      EXPECT_EQ(refused.exitCode, 3);
      // The change is counted and reported although it is not written, and exit 3 tells this state
      // apart from the usage and input errors that exit with 2.
      EXPECT_NE(refused.output.find("Tuplets changed: 1"), std::string::npos) << refused.output;
      EXPECT_NE(refused.output.find("Nothing written: the plug-in left " + c.leftover),
                std::string::npos)
          << refused.output;
      EXPECT_NE(refused.output.find("--write-anyway"), std::string::npos);
      EXPECT_EQ(refused.output.find("Written:"), std::string::npos) << refused.output;
      EXPECT_EQ(ReadText(score_), original_);
      EXPECT_FALSE(fs::exists(output));

      const Outcome asked = RunHost(run + " --write-anyway");
      // --write-anyway changes what is written but not the verdict: the exit code stays 3, so a
      // script still learns that the plug-in left something behind.
      EXPECT_EQ(asked.exitCode, 3);
      EXPECT_NE(asked.output.find("warning: the plug-in left " + c.leftover), std::string::npos)
          << asked.output;
      EXPECT_NE(asked.output.find("Written: "), std::string::npos) << asked.output;
      EXPECT_NE(ReadText(target.empty() ? score_ : output), original_);
      // The run in place has just changed the score, and the next round compares it with the
      // original, so it must be put back. The output goes too, or the next refusal would find it
      // there.
      RestoreScore();
      fs::remove(output);
    }
  }
}

// The leftovers plug-in's command 3 refuses itself with an error alert after it moved a tuplet
// and left its edit open: the document is in doubt all the same, exit 3 and nothing written.
TEST_F(RunCommandLine, ARefusalThatLeavesAnEditOpenWritesNothing) {
  const std::string output = (directory_ / "out.json").string();
  for (const std::string& target : {std::string(), " -o " + output}) {
    SCOPED_TRACE(target);
    const std::string run =
        std::string("run ") + LEFTOVERS_PLUGIN_PATH + " " + score_ + " -c 3" + target;
    const Outcome refused = RunHost(run);
    EXPECT_EQ(refused.exitCode, 3) << refused.output;
    // The plug-in's own alert must still be shown, along with the note that it refused the
    // command. Neither may hide the open edit, which is what decides the exit code.
    EXPECT_NE(refused.output.find("[Too Few Notes] (OK)"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("refused the command with an error alert"), std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("Nothing written: the plug-in left 1 edits open"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(refused.output.find("Written:"), std::string::npos) << refused.output;
    EXPECT_EQ(ReadText(score_), original_);
    EXPECT_FALSE(fs::exists(output));

    const Outcome asked = RunHost(run + " --write-anyway");
    EXPECT_EQ(asked.exitCode, 3) << asked.output;
    EXPECT_NE(asked.output.find("Written: "), std::string::npos) << asked.output;
    EXPECT_NE(ReadText(target.empty() ? score_ : output), original_);
    RestoreScore();
    fs::remove(output);
  }
}

// A plug-in left out is the one installed beside the program: in the build tree, the plug-in
// of the build (lib/mivo/ beside host/). One name is the document; a lone plug-in library is a
// usage error, not a document that cannot be read.
TEST_F(RunCommandLine, APluginLeftOutIsTheOneInstalledBesideTheProgram) {
  const std::string named = (directory_ / "named.json").string();
  const std::string installed = (directory_ / "installed.json").string();
  // Both runs write elsewhere, so they start from the same unchanged score and their outputs can
  // be compared byte for byte.
  const Outcome withPlugin =
      RunHost(std::string("run ") + TEST_PLUGIN_PATH + " " + score_ + " -c 0 -o " + named);
  ASSERT_EQ(withPlugin.exitCode, 0) << withPlugin.output;
  const Outcome without = RunHost("run " + score_ + " -c 0 -o " + installed);
  ASSERT_EQ(without.exitCode, 0) << without.output;
  EXPECT_NE(without.output.find("Tuplets changed: 3\n"), std::string::npos) << without.output;
  EXPECT_EQ(ReadText(installed), ReadText(named));
  // Two untouched copies would be equal as well, so this makes sure that the command really
  // changed something.
  EXPECT_NE(ReadText(installed), original_);

  const Outcome json = RunHost("run " + score_ + " -c 1 --json", testsupport::kErrorsDropped);
  ASSERT_EQ(json.exitCode, 0) << json.output;
  const nlohmann::json report = nlohmann::json::parse(json.output);
  // equivalent asks whether two paths lead to the same file, since the program may spell the path
  // to its plug-in differently from the build.
  EXPECT_TRUE(fs::equivalent(report["plugin"].get<std::string>(), TEST_PLUGIN_PATH));
  EXPECT_EQ(report["document"], score_);

  const Outcome listed = RunHost("list");
  EXPECT_EQ(listed.exitCode, 0) << listed.output;
  EXPECT_NE(listed.output.find("3 commands for host version 0x11000000"), std::string::npos)
      << listed.output;

  struct Case {
    std::string arguments;
    std::string refusal;
  };
  // The test creates no other.DLL, so the name alone must mark it as a library, with the extension
  // in capitals too. With no name at all, the complaint is about the document, as the plug-in may
  // be left out.
  const Case refused[] = {
      {std::string("run ") + TEST_PLUGIN_PATH + " -c 0",
       std::string("'") + TEST_PLUGIN_PATH + "' is a plug-in library; name the document"},
      {"run other.DLL -c 0", "'other.DLL' is a plug-in library"},
      {"run -c 0", "document is required"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome = RunHost(c.arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.output.find(c.refusal), std::string::npos) << outcome.output;
  }
  EXPECT_EQ(ReadText(score_), original_);
}

// A program with no plug-in beside it says where it looked and runs nothing; named, the plug-in
// runs all the same.
TEST_F(RunCommandLine, WithoutAPluginBesideItTheProgramSaysWhereItLooked) {
  const fs::path prefix = directory_ / "prefix";
  const fs::path alone = testsupport::CopyOfHostWithoutPlugin(prefix);
  // The path in the message is worked out from the copied program's prefix, so the message must
  // name the place beside this copy and not beside the program of the build.
  const std::string looked = "error: no plug-in is installed beside the program (looked for " +
                             (prefix / "lib" / "mivo" / "TestExtension.so").string() +
                             "); name the plug-in\n";
  for (const std::string& arguments :
       {"run " + score_ + " -c 0", "run " + score_ + " -c 0 --json", std::string("list")}) {
    SCOPED_TRACE(arguments);
    const Outcome refused = testsupport::RunHostAt(alone, arguments);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find(looked), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("Tuplets changed"), std::string::npos) << refused.output;
  }
  EXPECT_EQ(ReadText(score_), original_);
  // The same lone copy succeeds once the plug-in is named, which shows that the refusals came from
  // the search and not from the copy being broken.
  const Outcome named =
      testsupport::RunHostAt(alone, std::string("run ") + TEST_PLUGIN_PATH + " " + score_ + " -c 0");
  EXPECT_EQ(named.exitCode, 0) << named.output;
  EXPECT_NE(ReadText(score_), original_);
}

// The position of the tuplet of entry 1, which the slow plug-in moves by one each run.
int FirstTupletPosition(const std::string& score) {
  const Outcome shown = RunHost("show " + score + " --json", testsupport::kErrorsDropped);
  const nlohmann::json json = nlohmann::json::parse(shown.output, nullptr, false);
  // Returns -1 for output that is not JSON and also when entry 1 is not found. The tests expect 0
  // or more, so a failed reading cannot pass for a position.
  if (json.is_discarded()) return -1;
  for (const nlohmann::json& tuplet : json["tuplets"]) {
    if (tuplet["place"]["entry"] == 1) return tuplet["tuplet"]["position"][0].get<int>();
  }
  return -1;
}

// Runs started together on one document once lost all but one run's change, every one of them
// exiting with 0: they take turns at the file, each reading what the one before wrote. They
// start 100 ms apart, so that some wait for the file as it was read, and some come when a run
// before them has already renamed its document over it.
TEST_F(RunCommandLine, RunsAtOnceOnOneDocumentTakeTurns) {
  ASSERT_EQ(FirstTupletPosition(score_), 0);
  constexpr int kRuns = 6;
  // The shell script starts every run in the background, gathers the process ids, then waits for
  // each id by itself. A plain wait would return 0 whatever the runs did; waiting by id lets one
  // failed run make the whole script exit with 1.
  std::string together = "pids=''; for run in";
  for (int run = 1; run <= kRuns; ++run) together += " " + std::to_string(run);
  together += "; do " + std::string(HOST_PROGRAM) + " run " + SLOW_PLUGIN_PATH + " " + score_ +
              " -c 0 >/dev/null 2>&1 </dev/null & pids=\"$pids $!\"; sleep 0.1; done; "
              "failed=0; for pid in $pids; do wait $pid || failed=1; done; exit $failed";
  const Outcome ran = testsupport::RunShellCommand(together);
  EXPECT_EQ(ran.exitCode, 0) << ran.output;
  // Each run adds one to what it read. Had two runs read the same document, one step would be lost
  // and the position would end below 6, even with every exit code 0.
  EXPECT_EQ(FirstTupletPosition(score_), kRuns);
}

// A run waits while another program holds the document's lock (the system's flock, which any
// program can take), says so, and writes once it has it.
TEST_F(RunCommandLine, ARunWaitsWhileAnotherProgramHoldsTheDocumentsLock) {
  // A flock belongs to the open file, and a child that inherits the descriptor shares it.
  // O_CLOEXEC keeps the program started below from holding the lock it is waiting for, which
  // closing the descriptor here would then not release.
  const int held = open(score_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The notice may come on standard error, so both streams go into the pipe. Standard input is
  // empty, so the run cannot stop to ask a terminal.
  const std::string run = std::string(HOST_PROGRAM) + " run " + SLOW_PLUGIN_PATH + " " + score_ +
                          " -c 0 2>&1 </dev/null";
  FILE* running = popen(run.c_str(), "r");
  ASSERT_NE(running, nullptr);
  char line[512] = {};
  // This read blocks until the run prints a line, so no sleep is needed: once the notice is here,
  // the run has met the lock and the document can be checked while it waits.
  const bool said = std::fgets(line, sizeof line, running) != nullptr;
  EXPECT_EQ(std::string(line), "Waiting for another program to finish with " + score_ +
                                   " (it holds its lock)\n");
  EXPECT_EQ(ReadText(score_), original_);
  // Closing the last descriptor releases the lock. It must come before the rest of the output is
  // read, or the test would wait for the run and the run for the test.
  close(held);
  std::string rest;
  while (std::fgets(line, sizeof line, running) != nullptr) rest += line;
  const int status = pclose(running);
  // Checked this late on purpose: an ASSERT leaves the test at once, and by now the lock is
  // released and the child has been waited for.
  ASSERT_TRUE(said);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rest;
  EXPECT_NE(rest.find("Written: " + score_), std::string::npos) << rest;
  EXPECT_EQ(FirstTupletPosition(score_), 1);
}

}  // namespace
