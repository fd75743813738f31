// validate as its users run it: the real plug-in and the small reference plug-in pass every
// check, each small plug-in with one fault fails the check that names the fault (and the run goes
// on past a crash, and past a hang when told to), the seed reproduces the random cases, and
// mistakes on the command line exit with 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/validate/check.h"
#include "tests/support/hostprogram.h"
#include "tests/support/scratchdirectory.h"

namespace {

using Json = nlohmann::json;
using finalehost::validate::AllChecks;
using finalehost::validate::FindCheck;

using Outcome = testsupport::ShellOutcome;

// Runs the host program; `withErrors` adds its standard error to the output.
Outcome RunHost(const std::string& arguments, bool withErrors = true) {
  // Messages about mistakes are looked for in the joined output; callers that parse the output
  // drop the errors instead.
  const testsupport::ShellOutcome ran = testsupport::RunHost(
      arguments, withErrors ? testsupport::kErrorsJoined : testsupport::kErrorsDropped);
  return {ran.exitCode, ran.output};
}

// MINI_PLUGIN_DIR is defined by the build; the name is the library's base name without its suffix.
std::string MiniPlugin(const std::string& name) {
  return std::string(MINI_PLUGIN_DIR) + "/" + name + ".so";
}

// The exit code stays apart from the JSON, so that a test can still judge a run whose output could
// not be parsed.
struct Report {
  int exitCode = -1;
  Json json;
};

// validate with a JSON report, seed 7 unless the arguments give one.
Report ValidateAsJson(const std::string& plugin, const std::string& arguments) {
  // The argument text is searched for "--seed", so a test that gives its own is not given a second
  // one. The fixed default makes the random cases the same in each run.
  const std::string seed = arguments.find("--seed") == std::string::npos ? " --seed 7 " : " ";
  // Standard error is dropped because a single line of it among the output would make the JSON
  // unreadable.
  const Outcome outcome = RunHost("validate " + plugin + " --json" + seed + arguments, false);
  // With exceptions turned off, parse answers a discarded value for text that is not JSON. Callers
  // check is_discarded() before they index the report, since a discarded value has no members.
  Report report{outcome.exitCode, Json::parse(outcome.output, nullptr, false)};
  return report;
}

// Gives the first check of that name, which in a repeated run is the one of the first repetition,
// or null. The pointer leads into the report passed in and is valid only while that report lives.
const Json* CheckNamed(const Json& report, const std::string& name) {
  for (const Json& check : report["checks"]) {
    if (check["name"] == name) return &check;
  }
  return nullptr;
}

// Counts from the program's own list, so a check added there needs no new number here. At
// strictness 1 it gives the seven checks that the text report test below adds up as 6 passed and 1
// failed.
size_t ChecksUpTo(int strictness) {
  size_t count = 0;
  for (const auto& check : AllChecks()) count += check.fromStrictness <= strictness ? 1 : 0;
  return count;
}

// The parameter is a short name and not a path because it also becomes the test's name, where
// slashes are not allowed.
class PassingPlugin : public testing::TestWithParam<const char*> {};

TEST_P(PassingPlugin, PassesEveryCheckOfTheDefaultStrictness) {
  const std::string plugin =
      std::string(GetParam()) == "TestExtension" ? TEST_PLUGIN_PATH : MiniPlugin(GetParam());
  const Report report = ValidateAsJson(plugin, "");
  ASSERT_FALSE(report.json.is_discarded());
  EXPECT_EQ(report.exitCode, 0) << report.json.dump(1);
  // No strictness is given on the command line, so this also pins down the default level.
  ASSERT_EQ(report.json["checks"].size(), ChecksUpTo(finalehost::validate::kDefaultStrictness));
  for (const Json& check : report.json["checks"]) {
    EXPECT_EQ(check["status"], "PASSED") << check.dump(1);
    EXPECT_EQ(check["seed"], 7);
    EXPECT_GE(check["seconds"].get<double>(), 0.0);
  }
  // Passed equal to the number of checks leaves no room for skipped ones, which a look at "failed"
  // alone would let through.
  EXPECT_EQ(report.json["passed"], report.json["checks"].size());
  EXPECT_EQ(report.json["failed"], 0);
}

INSTANTIATE_TEST_SUITE_P(Validate, PassingPlugin, testing::Values("TestExtension", "mini_plugin"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// From strictness 7 on the random documents hold their staves out of staff-number order: the
// plug-in's walks reach the selected slots only there too.
TEST(ValidateTestExtension, PassesTheRandomDocumentsWithStavesOutOfOrder) {
  // Level 7 is the first with staves out of order and 10 is the highest level accepted.
  for (const char* strictness : {"7", "10"}) {
    const Report report = ValidateAsJson(
        TEST_PLUGIN_PATH, std::string("--check fuzz-documents --strictness ") + strictness);
    ASSERT_FALSE(report.json.is_discarded());
    EXPECT_EQ(report.exitCode, 0) << strictness << ": " << report.json.dump(1);
    EXPECT_EQ(report.json["failed"], 0) << strictness;
  }
}

// One small plug-in with one fault, the check that must catch it and what it must say (and, for
// a fault with more than one sign, what it must note besides).
struct BrokenCase {
  // Both the base name of the library and the name of the test, so it may hold only letters,
  // digits and underscores.
  const char* plugin;
  const char* check;
  const char* status;
  // A part of the reason; the texts around it often hold measured figures that differ from run to
  // run.
  const char* reason;
  // Added after the strictness on the command line. An entry that sets a note must give this too,
  // even if empty, because the fields are filled in order.
  const char* arguments = "";
  // Null when no note is expected.
  const char* note = nullptr;
};

// The numbers follow from the faults in the mini plug-in. One file opened per start gives 90
// handles over 90 loads; a 30-byte tuplet saved one byte short has 29; clearing the 64-byte menu
// text writes bytes 0 to 63; a start that sleeps 2500 ms exceeds the budget of 2000 ms; 64 blocks
// of 64 MB are far beyond the 256 MB allowed. Change a fault there and its text here must follow.
const BrokenCase kBrokenCases[] = {
    {"broken_terminate_elsewhere", "exports", "FAILED",
     "FinaleExtensionTerminate resolves outside the library"},
    {"broken_leaks_frame", "balance", "FAILED", "frame(s) not given back"},
    {"broken_writes_outside", "scope", "FAILED",
     "'MINI' record of item 1 (incidence 0) added: a tuplet command may change only tuplets"},
    {"broken_writes_past_menu", "menu-enumerate", "FAILED",
     "answered 0 but wrote bytes 0 to 63 of the record"},
    {"broken_crashes_on_null", "null-selection", "CRASHED",
     "while running Mini Tuplets - Flatten (answering Yes) on a null selection (no region record)"},
    {"broken_hangs_on_reversed", "odd-selections", "CRASHED",
     "no result within 15 s, the process was stopped, while running Mini Tuplets - Flatten "
     "(answering Yes) on a reversed selection",
     "--timeout 15"},
    {"broken_clock_dependent", "determinism", "FAILED", "twice: the documents differ"},
    {"broken_overwrites_selection", "selection-unwritten", "FAILED",
     "the selection record passed in was written"},
    {"broken_leaks_on_load", "load-unload", "FAILED",
     "90 more open handles over the last 90 loads"},
    {"broken_leaks_memory_on_load", "load-unload", "FAILED", "the heap grew by"},
    {"broken_state_from_init", "call-order", "CRASHED",
     "while invoking menu index 0 before the version is told"},
    {"broken_status_writes", "menu-status", "FAILED",
     "a status call changed the document: 'MENU' record of item 1"},
    {"broken_off_thread", "thread", "FAILED",
     "host call(s) came from another thread than the one that called the plug-in"},
    {"broken_slow_startup", "startup", "FAILED", "(budget 2000.0 ms)", "--check startup"},
    {"broken_short_tuplet", "round-trip", "FAILED",
     "its score file: /records/0/bytes: a tuplet record has 30 bytes, not 29 (it does not read "
     "back)"},
    {"broken_unstable_menu", "menu-stable", "FAILED", "two enumerations at host version"},
    {"broken_takes_memory_in_invoke", "memory", "FAILED",
     "MB of address space (at most 256 MB beyond what the process held)"},
    {"broken_maps_block_on_load", "load-unload", "FAILED", "the process's address space grew by",
     "", "the process's resident memory grew by"},
    {"broken_frees_frame_twice", "balance", "FAILED",
     "frame(s) freed twice or never handed out (the host refused the free)"},
    {"broken_crashes_late", "null-selection", "CRASHED",
     "after the check had finished, a late death (the check itself: PASSED: "},
    {"broken_writes_menu_index_7", "menu-enumerate", "FAILED",
     "index 7 answered 0 but wrote bytes 192 to 193 of the record"},
    {"broken_writes_beyond_menu_record", "menu-enumerate", "FAILED",
     "index 7: wrote past the end of the 196-byte menu item record"},
};

// Shows the plug-in's name in a failure instead of the bytes of the struct.
void PrintTo(const BrokenCase& broken, std::ostream* out) { *out << broken.plugin; }

class BrokenPlugin : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenPlugin, FailsTheCheckThatNamesItsFault) {
  const BrokenCase& broken = GetParam();
  const auto* check = FindCheck(broken.check);
  // Null means that the case names a check the program does not have; without this stop the next
  // line would read through the null pointer.
  ASSERT_NE(check, nullptr) << broken.check;
  // At the lowest strictness that runs the check, so that the run stays short.
  const std::string strictness = std::to_string(check->fromStrictness);
  const Report report = ValidateAsJson(MiniPlugin(broken.plugin),
                                       "--strictness " + strictness + " " + broken.arguments);
  ASSERT_FALSE(report.json.is_discarded()) << broken.plugin;
  // 1 says that a check failed, as opposed to 2 for input that could not be used.
  EXPECT_EQ(report.exitCode, 1);
  const Json* found = CheckNamed(report.json, broken.check);
  ASSERT_NE(found, nullptr) << report.json.dump(1);
  EXPECT_EQ((*found)["status"], broken.status) << found->dump(1);
  EXPECT_NE((*found)["reason"].get<std::string>().find(broken.reason), std::string::npos)
      << found->dump(1);
  if (broken.note != nullptr) {
    const Json& notes = (*found)["notes"];
    // The place of the note among the others does not matter, only that one of them holds the
    // text.
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const Json& note) {
      return note.get<std::string>().find(broken.note) != std::string::npos;
    })) << found->dump(1);
  }
  // The library itself is fine, and every check planned is reported: the run went on past the
  // fault (or, after a hang, skipped the checks left).
  if (std::string(broken.check) != "exports") {
    // The result can be looked up without a null test because exports is reported even when
    // --check names another check.
    EXPECT_EQ((*CheckNamed(report.json, "exports"))["status"], "PASSED");
  }
  // Choosing one check still runs exports before it: "--check startup" reports exports and
  // startup, hence 2. Otherwise the full number for the strictness is expected, also after a hang,
  // where the checks left appear as skipped.
  const bool oneCheck = std::string(broken.arguments).find("--check") != std::string::npos;
  EXPECT_EQ(report.json["checks"].size(), oneCheck ? 2 : ChecksUpTo(check->fromStrictness));
}

INSTANTIATE_TEST_SUITE_P(Validate, BrokenPlugin, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                           return std::string(info.param.plugin);
                         });

TEST(Validate, TheTextReportHasALinePerCheckAndCountsCrashesWithFailures) {
  const Outcome outcome =
      RunHost("validate " + MiniPlugin("broken_crashes_on_null") + " --strictness 1 --seed 7");
  EXPECT_EQ(outcome.exitCode, 1);
  // The status is padded to a common width, so "PASSED" is followed by three spaces and "CRASHED"
  // by two before the name.
  EXPECT_NE(outcome.output.find("PASSED   exports  "), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("CRASHED  null-selection  "), std::string::npos);
  EXPECT_NE(outcome.output.find(" s  seed 7: "), std::string::npos);
  EXPECT_NE(outcome.output.find("PASSED   scope  "), std::string::npos);
  // The crash is one of the failures, not an eighth result: 6 + 1 are the seven checks of
  // strictness 1. The line breaks on both sides make sure that the summary is a whole line.
  EXPECT_NE(outcome.output.find("\n6 passed, 1 failed (1 crashed)\n"), std::string::npos);
  // The report names the arguments that run the failed check again by itself with the same seed.
  EXPECT_NE(outcome.output.find("--seed 7 --check null-selection"), std::string::npos);
}

// A hang costs the whole time limit, so the run stops at the first one (the checks left, of
// every repetition, are skipped) unless told to keep going.
TEST(Validate, StopsAfterTheFirstHangUnlessToldToKeepGoing) {
  const std::string plugin = MiniPlugin("broken_hangs_on_reversed");
  // The short limit keeps the test quick, as the hanging check uses up the whole of it in each of
  // the two runs below.
  const std::string checks = "--check odd-selections,selection-unwritten --timeout 5";
  const Report stopped = ValidateAsJson(plugin, checks + " --repeat 2");
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_EQ(stopped.json["stoppedAfterHang"], "odd-selections");
  // Two repetitions of three checks, since exports joins the two that were named. The hang in the
  // first repetition also cancels the second one entirely, its exports included.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"exports", "PASSED"},  {"odd-selections", "CRASHED"}, {"selection-unwritten", "SKIPPED"},
      {"exports", "SKIPPED"}, {"odd-selections", "SKIPPED"}, {"selection-unwritten", "SKIPPED"}};
  ASSERT_EQ(stopped.json["checks"].size(), expected.size()) << stopped.json.dump(1);
  for (size_t i = 0; i < expected.size(); ++i) {
    const Json& check = stopped.json["checks"][i];
    EXPECT_EQ(check["name"], expected[i].first);
    EXPECT_EQ(check["status"], expected[i].second) << check.dump(1);
    if (expected[i].second == "SKIPPED") {
      EXPECT_EQ(check["reason"],
                "not run: the check odd-selections hung before it (--keep-going runs the checks "
                "after a hang)");
    }
  }
  // One check left in the first repetition and three in the second.
  EXPECT_EQ(stopped.json["skipped"], 4);

  const Report going = ValidateAsJson(plugin, checks + " --keep-going");
  EXPECT_EQ(going.exitCode, 1);
  // The key must be there with a null value: indexing a constant JSON object does not add a key
  // that is missing.
  EXPECT_TRUE(going.json["stoppedAfterHang"].is_null());
  EXPECT_EQ((*CheckNamed(going.json, "odd-selections"))["status"], "CRASHED");
  // The same check that was skipped above now runs and passes, so the earlier hang leaves nothing
  // behind that disturbs it.
  EXPECT_EQ((*CheckNamed(going.json, "selection-unwritten"))["status"], "PASSED");
}

TEST(Validate, SkipsTheCommandChecksOfAPluginWithoutCommands) {
  const Report report = ValidateAsJson(MiniPlugin("broken_no_commands"), "--strictness 1");
  EXPECT_EQ(report.exitCode, 1);
  // Offering no command is itself a failure, and it is reported once, here; the checks that need a
  // command are skipped and do not repeat it.
  EXPECT_EQ((*CheckNamed(report.json, "startup"))["status"], "FAILED");
  for (const char* check : {"null-selection", "balance", "memory", "scope"}) {
    const Json* found = CheckNamed(report.json, check);
    ASSERT_NE(found, nullptr) << check;
    EXPECT_EQ((*found)["status"], "SKIPPED") << check;
    EXPECT_EQ((*found)["reason"], "the plug-in offers no command to run");
  }
  // The four checks named above are therefore the only ones skipped at this strictness.
  EXPECT_EQ(report.json["skipped"], 4);
}

TEST(Validate, TheSeedReproducesTheRandomCases) {
  // The notes of each random check (which tell its first cases) for a seed.
  auto notes = [](const std::string& seed) {
    const Report report =
        ValidateAsJson(TEST_PLUGIN_PATH, "--check fuzz-selections,fuzz-documents --seed " + seed);
    // Joins the notes of a check into one text, so that a single comparison covers both their
    // content and their order. A check without notes gets no key, and at() below then throws.
    std::map<std::string, std::string> byCheck;
    for (const Json& check : report.json["checks"]) {
      for (const Json& note : check["notes"])
        byCheck[check["name"]] += note.get<std::string>() + "\n";
    }
    return byCheck;
  };
  // Two runs with the same seed must agree, and a run with the next seed must not. Neighbouring
  // seeds are the telling case because --repeat counts them up by one.
  const auto first = notes("1234");
  const auto again = notes("1234");
  const auto other = notes("1235");
  for (const char* check : {"fuzz-selections", "fuzz-documents"}) {
    // Makes sure that the notes really tell random cases; otherwise two equal texts would prove
    // nothing about the seed.
    ASSERT_NE(first.at(check).find("random "), std::string::npos) << first.at(check);
    EXPECT_EQ(again.at(check), first.at(check)) << check;
    EXPECT_NE(other.at(check), first.at(check)) << check;
  }
}

TEST(Validate, RepeatsTheChecksWithSeedsCountingUp) {
  const Report report =
      ValidateAsJson(TEST_PLUGIN_PATH, "--check menu-enumerate --repeat 3 --seed 40");
  // Three repetitions of two checks, exports and menu-enumerate.
  ASSERT_EQ(report.json["checks"].size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const Json& check = report.json["checks"][i];
    // Dividing by 2 gives the repetition's index: checks 0 and 1 are repetition 1 with seed 40,
    // checks 2 and 3 repetition 2 with seed 41, checks 4 and 5 repetition 3 with seed 42.
    EXPECT_EQ(check["repetition"], 1 + i / 2);
    EXPECT_EQ(check["seed"], 40 + i / 2);
  }
}

TEST(Validate, RunsTheCommandsOnTheUsersDocument) {
  const std::string document = std::string(EXAMPLES_DIR) + "/tuplet-styles.json";
  // The document goes along with the plug-in's path, which places it directly after the plug-in on
  // the command line.
  const Report report =
      ValidateAsJson(std::string(TEST_PLUGIN_PATH) + " " + document, "--check scope,determinism");
  EXPECT_EQ(report.exitCode, 0) << report.json.dump(1);
  EXPECT_EQ(report.json["document"], document);
  const Json* scope = CheckNamed(report.json, "scope");
  ASSERT_NE(scope, nullptr);
  EXPECT_EQ((*scope)["status"], "PASSED");
  ASSERT_FALSE((*scope)["notes"].empty());
  // The user's document is run in addition to the empty and the generated one, not in their place.
  EXPECT_EQ((*scope)["notes"][0], "on the empty document, the document " + document +
                                      ", the generated document of 50 measures");
}

TEST(Validate, ListsItsChecks) {
  const Outcome outcome = RunHost("validate --list-checks");
  EXPECT_EQ(outcome.exitCode, 0);
  for (const auto& check : AllChecks()) {
    // The line break before and the space after the name tie the match to a whole name at the
    // start of a line, so a mention inside another check's description does not count.
    EXPECT_NE(outcome.output.find(std::string("\n") + check.name + " "), std::string::npos)
        << check.name;
  }
}

TEST(Validate, MistakesOnTheCommandLineAndUnusableInputExitWith2) {
  const std::string plugin = TEST_PLUGIN_PATH;
  // The message is a part of the output expected, enough to show that the mistake was recognised
  // for what it is.
  struct Case {
    std::string arguments;
    std::string message;
  };
  // The strictness is tried just outside both ends of its range, 0 and 11, and with a word that is
  // no number. Of the two libraries, one loads but lacks the exports and the other does not exist;
  // both count as unusable input, not as a failed check.
  const Case cases[] = {
      {plugin + " --strictness 0", "--strictness: '0' is not a level from 1 to 10"},
      {plugin + " --strictness 11", "--strictness: '11' is not a level from 1 to 10"},
      {plugin + " --strictness five", "--strictness: 'five'"},
      {plugin + " --repeat 0", "--repeat: '0'"},
      {plugin + " --timeout 0", "--timeout: '0'"},
      {plugin + " --seed -3", "--seed: '-3'"},
      {plugin + " --check no-such-check", "there is no check 'no-such-check'"},
      {plugin + " --frobnicate", "frobnicate"},
      {NOT_A_PLUGIN_PATH, "not a Finale plug-in: it lacks the export(s)"},
      {"/no/such/library.so", "not a plug-in library"},
      {plugin + " /no/such/score.json", "/no/such/score.json"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunHost("validate " + c.arguments);
    EXPECT_EQ(outcome.exitCode, 2) << c.arguments << "\n" << outcome.output;
    EXPECT_NE(outcome.output.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                 << outcome.output;
  }

  // No plug-in named is the one installed beside the program; a program with none beside it
  // says where it looked, with or without a document.
  const std::filesystem::path prefix = testsupport::FreshTestDirectory("validate-alone");
  // The copy has to run from a directory of its own: started from the build tree, the program
  // would find the build's plug-in and report no error.
  const std::filesystem::path alone = testsupport::CopyOfHostWithoutPlugin(prefix);
  const std::string looked = "no plug-in is installed beside the program (looked for " +
                             (prefix / "lib" / "mivo" / "TestExtension.so").string() +
                             "); name the plug-in";
  // The empty text stands for no argument at all, the other for a document alone; in both the
  // plug-in is left unnamed.
  for (const std::string& arguments :
       {std::string(), std::string(EXAMPLES_DIR) + "/triplet-etude.json"}) {
    SCOPED_TRACE(arguments);
    const testsupport::ShellOutcome outcome = testsupport::RunHostAt(alone, "validate " + arguments);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
    EXPECT_NE(outcome.output.find("error: " + looked), std::string::npos) << outcome.output;
  }
  // Reached even after a failure above, since the loop uses expectations that let the test go on.
  std::filesystem::remove_all(prefix);
}

// One argument is the plug-in when its name says a library (.so, .dll), else the document, run
// on the plug-in installed beside the program (in the build tree, the plug-in of the build).
TEST(Validate, OneArgumentIsThePluginByItsNameElseTheDocument) {
  const std::string document = std::string(EXAMPLES_DIR) + "/triplet-etude.json";
  const Report named = ValidateAsJson(TEST_PLUGIN_PATH, "--check exports");
  EXPECT_EQ(named.exitCode, 0) << named.json.dump(1);
  // A plug-in that was named is reported exactly as it was written on the command line.
  EXPECT_EQ(named.json["plugin"], TEST_PLUGIN_PATH);
  const Report alone = ValidateAsJson(document, "--check exports");
  EXPECT_EQ(alone.exitCode, 0) << alone.json.dump(1);
  EXPECT_EQ(alone.json["document"], document);
  // Stops here if no plug-in was reported, because get<std::string>() throws on a value that is
  // not a string.
  ASSERT_TRUE(alone.json["plugin"].is_string()) << alone.json.dump(1);
  // Compares the files and not the spelling of their paths, as the program works out this path
  // itself and may write it differently.
  EXPECT_TRUE(std::filesystem::equivalent(alone.json["plugin"].get<std::string>(),
                                          TEST_PLUGIN_PATH));
}

}  // namespace
