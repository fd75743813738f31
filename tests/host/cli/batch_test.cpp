// run and show over many files through the host program: the files found in folders (hidden
// ones left out, a link loop walked once, a pattern, sorted), a failing file among good ones
// (each kind), the table and its totals, the exit code (the worst of the files'), output never
// interleaved while the runs overlap, -o FOLDER keeping the tree, --json lines, one page for
// all, and the corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/hostprogram.h"
#include "tests/support/scratchdirectory.h"
#include "tests/support/shellcommand.h"
#include "tests/support/text.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testsupport::ReadText;

const fs::path kExample = fs::path(EXAMPLES_DIR) / "triplet-etude.json";
// Change Defaults on measure 3 of staff 1 takes the etude's one tuplet there; the styles score
// holds several there, and the plug-in refuses with its error alert.
const fs::path kStyles = fs::path(EXAMPLES_DIR) / "tuplet-styles.json";
const fs::path kCorpus = fs::path(MUSICXML_DIR) / "corpus";

using Outcome = testsupport::HostOutcome;
using testsupport::Contains;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Batch : public ::testing::Test {
 protected:
  void SetUp() override { directory_ = testsupport::FreshTestDirectory("batch"); }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  Outcome Host(const std::string& arguments) {
    return testsupport::RunHostErrorsApart(arguments, directory_ / "stderr.txt");
  }
  std::string Path(const std::string& name) const { return (directory_ / name).string(); }
  // Puts a copy of `from` at `name` within the test's folder, folders made as needed.
  std::string Put(const fs::path& from, const std::string& name) const {
    const fs::path to = directory_ / name;
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to.string();
  }
  std::string PutText(const std::string& text, const std::string& name) const {
    const fs::path to = directory_ / name;
    fs::create_directories(to.parent_path());
    std::ofstream(to, std::ios::binary) << text;
    return to.string();
  }
  // The last line of --json output: the object of the whole run.
  static Json Summary(const std::string& out) {
    const std::vector<std::string> lines = Lines(out);
    if (lines.empty()) return Json();
    return Json::parse(lines.back(), nullptr, false);
  }
  static std::vector<std::string> Documents(Json summary) {
    std::vector<std::string> documents;
    if (!summary.is_object()) return documents;
    for (Json& file : summary["files"]) documents.push_back(file["document"]);
    return documents;
  }

  fs::path directory_;
};

// The files a folder holds as the walk finds them: score files in their subfolders, sorted,
// hidden ones left out, a folder reached again through a link walked once, a file named twice
// once; a pattern chooses among them.
TEST_F(Batch, FindsTheScoreFilesOfFoldersInOrder) {
  const std::string lib = Path("lib");
  Put(kExample, "lib/b.json");
  Put(kExample, "lib/a/z.json");
  Put(kExample, "lib/a/y.JSON");
  Put(kExample, "lib/.hidden/x.json");
  Put(kExample, "lib/.dot.json");
  PutText("not a score", "lib/notes.txt");
  fs::create_directory_symlink("..", directory_ / "lib/a/up");
  struct Case {
    std::string names;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {lib, {lib + "/a/y.JSON", lib + "/a/z.json", lib + "/b.json"}},
      {lib + " --pattern 'z*'", {lib + "/a/z.json"}},
      {lib + " --pattern 'a/*'", {lib + "/a/y.JSON", lib + "/a/z.json"}},
      {lib + "/b.json " + lib + " " + lib + "/b.json",
       {lib + "/a/y.JSON", lib + "/a/z.json", lib + "/b.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    const Outcome shown = Host("show " + c.names + " --json");
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(Documents(Summary(shown.out)), c.found) << shown.out;
  }
  const Outcome none = Host("show " + lib + " --pattern 'q*'");
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_TRUE(Contains(none.err, "error: " + lib + ": the folder holds no score file")) << none.err;
}

// Good files and failing ones of each kind in one run: each file gets its own lines, the table
// its row with the reason, the totals add up, and the exit code is the worst of the files'.
TEST_F(Batch, AFailingFileDoesNotStopTheOthers) {
  const std::string good = Put(kExample, "lib/good.json");
  const std::string refused = Put(kStyles, "lib/refused.json");
  const std::string broken = PutText("{\"format\": ", "lib/broken.json");
  const std::string missing = Path("missing.json");
  const std::string styles = std::string(TEST_PLUGIN_PATH) + " ";
  struct Case {
    std::string names;
    int exitCode;
    std::map<std::string, std::string> outcomes;  // file: outcome
  };
  const Case cases[] = {
      // A file named twice is one file, yet a run over many: it ends with the table.
      {good + " " + good, 0, {{good, "written"}}},
      {good + " " + refused, 1, {{good, "written"}, {refused, "refused"}}},
      {Path("lib") + " " + missing,
       2,
       {{good, "written"}, {refused, "refused"}, {broken, "failed"}, {missing, "failed"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    Put(kExample, "lib/good.json");
    const std::string run =
        "run " + styles + c.names + " -c 2 --measures 3 --staves 1 --answer yes";
    const Outcome json = Host(run + " --json --dry-run");
    EXPECT_EQ(json.exitCode, c.exitCode) << json.err;
    Json summary = Summary(json.out);
    ASSERT_TRUE(summary.is_object()) << json.out;
    EXPECT_EQ(summary["exitCode"], c.exitCode);
    ASSERT_EQ(summary["files"].size(), c.outcomes.size()) << json.out;
    // One object a file before the summary, each the file's own.
    EXPECT_EQ(Lines(json.out).size(), c.outcomes.size() + 1) << json.out;
    int tuplets = 0;
    for (Json& file : summary["files"]) {
      const std::string document = file["document"];
      const std::string expected = c.outcomes.at(document);
      EXPECT_EQ(file["outcome"], expected == "written" ? "not written" : expected) << document;
      tuplets += std::max(file["tuplets"].get<int>(), 0);
      if (expected == "failed") {
        EXPECT_FALSE(file["reason"].get<std::string>().empty());
      }
    }
    EXPECT_EQ(summary["totals"]["tuplets"], tuplets);
    EXPECT_EQ(summary["totals"]["files"], c.outcomes.size());

    const Outcome text = Host(run);
    EXPECT_EQ(text.exitCode, c.exitCode) << text.err;
    for (const auto& [file, outcome] : c.outcomes) {
      bool found = false;
      for (const std::string& line : Lines(text.out)) {
        if (line.rfind(file + " ", 0) == 0) {
          found = true;
          EXPECT_TRUE(Contains(line, "  " + outcome)) << line;
        }
      }
      EXPECT_TRUE(found) << file << " has no row:\n" << text.out;
    }
    EXPECT_TRUE(Contains(text.out, "\nTotal ")) << text.out;
  }
  // Written by the good run, and only there; the refused file left as it was.
  EXPECT_NE(ReadText(good), ReadText(kExample));
  EXPECT_EQ(ReadText(refused), ReadText(kStyles));
  // The row of the broken file says why, without its name again.
  const Outcome text = Host("show " + Path("lib"));
  EXPECT_EQ(text.exitCode, 2);
  EXPECT_TRUE(Contains(text.out, "failed: line 1")) << text.out;
  EXPECT_TRUE(Contains(text.err, "error: " + broken + ": line 1")) << text.err;
}

// What the plug-in left behind outweighs every other outcome: exit code 3.
TEST_F(Batch, LeftoversAreTheWorstOutcome) {
  const std::string good = Put(kExample, "a.json");
  const std::string broken = PutText("{", "b.json");
  const Outcome run = Host(std::string("run ") + LEFTOVERS_PLUGIN_PATH + " " + good + " " + broken +
                           " -c 0 --json");
  EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
  Json summary = Summary(run.out);
  ASSERT_TRUE(summary.is_object()) << run.out;
  EXPECT_EQ(summary["exitCode"], 3);
  EXPECT_EQ(summary["files"][0]["outcome"], "not written");
  EXPECT_EQ(summary["files"][1]["outcome"], "failed");
}

// Runs that overlap (the slow plug-in takes 200 ms a file, six at once) print each file's
// lines together, in the files' order, text and --json alike.
TEST_F(Batch, OverlappingRunsPrintEachFileWhole) {
  std::vector<std::string> files;
  for (char name = 'a'; name <= 'f'; ++name) {
    files.push_back(Put(kExample, std::string("lib/") + name + ".json"));
  }
  const std::string run =
      std::string("run ") + SLOW_PLUGIN_PATH + " " + Path("lib") + " -c 0 --jobs 6";
  const Outcome text = Host(run);
  EXPECT_EQ(text.exitCode, 0) << text.err;
  // Each file's block: from its first line to the next file's, or to the table.
  const std::vector<std::string> lines = Lines(text.out);
  std::vector<size_t> starts;
  for (size_t at = 0; at < lines.size(); ++at) {
    if (Contains(lines[at], ": Move the First Tuplet Slowly")) starts.push_back(at);
    if (lines[at].rfind("Files: ", 0) == 0) starts.push_back(at);
  }
  ASSERT_EQ(starts.size(), files.size() + 1) << text.out;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(lines[starts[i]].rfind(files[i] + ": ", 0), 0u) << text.out;
    bool written = false;
    for (size_t at = starts[i]; at < starts[i + 1]; ++at) {
      for (const std::string& other : files) {
        if (other != files[i]) {
          EXPECT_FALSE(Contains(lines[at], other)) << lines[at];
        }
      }
      written = written || lines[at] == "Written: " + files[i];
    }
    EXPECT_TRUE(written) << text.out;
  }
  // No progress bar in a pipe.
  EXPECT_FALSE(Contains(text.err, "\r")) << text.err;
  EXPECT_FALSE(Contains(text.err, "running")) << text.err;

  const Outcome json = Host(run + " --json");
  EXPECT_EQ(json.exitCode, 0) << json.err;
  const std::vector<std::string> objects = Lines(json.out);
  ASSERT_EQ(objects.size(), files.size() + 1) << json.out;
  for (size_t i = 0; i < files.size(); ++i) {
    Json object = Json::parse(objects[i], nullptr, false);
    ASSERT_TRUE(object.is_object()) << objects[i];
    EXPECT_EQ(object["document"], files[i]);
    EXPECT_EQ(object["written"], files[i]);
  }
  Json summary = Json::parse(objects.back(), nullptr, false);
  EXPECT_EQ(summary["summary"], true);
  EXPECT_EQ(summary["totals"]["changed"], 6);  // the first tuplet of each
  EXPECT_EQ(summary["totals"]["outcomes"]["written"], 6);
}

// On a terminal the progress bar stands on standard error while the files run (script(1) gives
// the run one), and is cleared before each file's lines.
TEST_F(Batch, AProgressBarOnATerminal) {
  if (testsupport::RunShellCommand("command -v script >/dev/null").exitCode != 0) {
    GTEST_SKIP() << "no script(1) to give the run a terminal";
  }
  for (char name = 'a'; name <= 'f'; ++name) {
    Put(kExample, std::string("lib/") + name + ".json");
  }
  const std::string run = std::string(HOST_PROGRAM) + " run " + SLOW_PLUGIN_PATH + " " +
                          Path("lib") + " -c 0 --jobs 2 --dry-run";
  const testsupport::ShellOutcome terminal = testsupport::RunShellCommand(
      "script -qec '" + run + " >/dev/null' /dev/null </dev/null 2>&1");
  EXPECT_EQ(terminal.exitCode, 0) << terminal.output;
  EXPECT_TRUE(Contains(terminal.output, "\r\033[K[")) << terminal.output;
  // How many are done at each drawing depends on how the runs fall; that a bar counts the six
  // files and those running does not.
  EXPECT_TRUE(std::regex_search(terminal.output, std::regex(R"(\] [0-5]/6 files, [12] running)")))
      << terminal.output;
  // The bar is gone at the end: cleared after its last drawing.
  const std::string& drawn = terminal.output;
  EXPECT_TRUE(Contains(drawn.substr(drawn.rfind(" running")), "\r\033[K")) << drawn;
  // The same run in a pipe: nothing of it.
  const Outcome pipe =
      Host(std::string("run ") + SLOW_PLUGIN_PATH + " " + Path("lib") + " -c 0 --jobs 2 --dry-run");
  EXPECT_EQ(pipe.exitCode, 0);
  EXPECT_FALSE(Contains(pipe.err, "files")) << pipe.err;
}

// -o FOLDER writes each file at its place in the same tree, each as the run of that file alone
// writes it; the files read stay as they were, and what the folder holds is not walked again.
TEST_F(Batch, OutputFolderKeepsTheTree) {
  Put(kExample, "lib/a.json");
  Put(kExample, "lib/part/b.json");
  Put(kExample, "lib/part/deeper/c.json");
  const std::string alone = Put(kExample, "alone.json");
  ASSERT_EQ(Host(std::string("run ") + TEST_PLUGIN_PATH + " " + alone + " -c 0").exitCode, 0);
  const std::string reset = ReadText(alone);
  const std::string out = Path("lib/out");
  const Outcome run =
      Host(std::string("run ") + TEST_PLUGIN_PATH + " " + Path("lib") + " -c 0 -o " + out);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  for (const std::string name : {"a.json", "part/b.json", "part/deeper/c.json"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadText(out + "/" + name), reset);
    EXPECT_EQ(ReadText(Path("lib/" + name)), ReadText(kExample));
  }
  // Again: the results in lib/out are no inputs, and need --force to be replaced.
  const Outcome again =
      Host(std::string("run ") + TEST_PLUGIN_PATH + " " + Path("lib") + " -c 0 -o " + out);
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_FALSE(Contains(again.out, out + "/a.json ")) << again.out;
  // Several names: each folder's files under its own name; two at one place are refused.
  Put(kExample, "other/a.json");
  const Outcome two = Host(std::string("run ") + TEST_PLUGIN_PATH + " " + Path("lib/part") + " " +
                           Path("other") + " -c 0 -o " + Path("two"));
  EXPECT_EQ(two.exitCode, 0) << two.err;
  EXPECT_EQ(ReadText(Path("two/part/deeper/c.json")), reset);
  EXPECT_EQ(ReadText(Path("two/other/a.json")), reset);
  const Outcome clash = Host(std::string("run ") + TEST_PLUGIN_PATH + " " + Path("lib/a.json") +
                             " " + Path("other/a.json") + " -c 0 -o " + Path("three"));
  EXPECT_EQ(clash.exitCode, 2);
  EXPECT_TRUE(Contains(clash.err, "would both be written to")) << clash.err;
  const Outcome file =
      Host(std::string("run ") + TEST_PLUGIN_PATH + " " + Path("lib") + " -c 0 -o " + alone);
  EXPECT_EQ(file.exitCode, 2);
  EXPECT_TRUE(Contains(file.err, "-o names a folder")) << file.err;
}

// --report of many files: one page, a section a file, the failed one's with its reason.
TEST_F(Batch, OnePageWithASectionAFile) {
  Put(kExample, "lib/a.json");
  Put(kExample, "lib/b.json");
  PutText("{", "lib/c.json");
  const std::string page = Path("page.html");
  const Outcome run = Host(std::string("run ") + TEST_PLUGIN_PATH + " " + Path("lib") +
                           " -c 0 --dry-run --report " + page);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_TRUE(Contains(run.out, "Report: " + page)) << run.out;
  const std::string html = ReadText(page);
  size_t sections = 0;
  for (size_t at = html.find("<section class=\"score\""); at != std::string::npos;
       at = html.find("<section class=\"score\"", at + 1)) {
    ++sections;
  }
  EXPECT_EQ(sections, 3u);
  for (const std::string name : {"a.json", "b.json", "c.json"}) {
    EXPECT_TRUE(Contains(html, Path("lib/" + name))) << name;
  }
  EXPECT_TRUE(Contains(html, "Nothing to show: failed")) << html.substr(0, 2000);
  const Outcome toStandardOutput = Host(std::string("show ") + Path("lib") + " --report -");
  EXPECT_EQ(toStandardOutput.exitCode, 2);
}

// The summary of a run counts the tuplets of each file as show counts the whole document, and
// those that differ from the definition run with: a tuplet record of an entry that no cell
// holds, or one past a missing incidence, is no tuplet a frame hands the plug-in; without a
// definition none differs.
TEST_F(Batch, TheSummaryCountsTheTuplets) {
  Json odd = Json::parse(ReadText(kExample));
  const std::string tuplet(60, '0');
  odd["records"] = Json::array({{{"tag", "0x45035450"}, {"key", {100, 0, 0, 0}}, {"bytes", tuplet}},
                                {{"tag", "0x45035450"}, {"key", {1, 0, 2, 0}}, {"bytes", tuplet}}});
  PutText(odd.dump(1), "lib/odd.json");
  Json undefined = Json::parse(ReadText(kExample));
  undefined.erase("defaultTuplet");
  PutText(undefined.dump(1), "lib/undefined.json");
  Put(kExample, "lib/etude.json");
  Put(kStyles, "lib/styles.json");
  Put(fs::path(MUSICXML_FIXTURES_DIR) / "definition-in-the-file.musicxml", "lib/defined.musicxml");
  struct Case {
    std::string options;
    int exitCode;  // the file without a definition is refused where none is given
    std::map<std::string, std::pair<int, int>> counts;  // file: tuplets, different
  };
  const Case cases[] = {
      {"",
       1,
       {{"etude.json", {6, 3}},
        {"odd.json", {6, 3}},
        {"undefined.json", {6, 0}},
        {"styles.json", {17, 16}},
        {"defined.musicxml", {2, 2}}}},
      {" --definition 'placement above'",
       0,
       {{"etude.json", {6, 6}},
        {"odd.json", {6, 6}},
        {"undefined.json", {6, 6}},
        {"styles.json", {17, 17}},
        {"defined.musicxml", {2, 2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Outcome run = Host(std::string("run ") + TEST_PLUGIN_PATH + " " + Path("lib") +
                             " -c reset --dry-run --json --quiet" + c.options);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    Json summary = Summary(run.out);
    ASSERT_TRUE(summary.is_object()) << run.out;
    ASSERT_EQ(summary["files"].size(), c.counts.size()) << run.out;
    for (Json& file : summary["files"]) {
      const std::string document = file["document"];
      SCOPED_TRACE(document);
      const auto [tuplets, different] = c.counts.at(fs::path(document).filename().string());
      EXPECT_EQ(file["tuplets"], tuplets);
      EXPECT_EQ(file["different"], different);
      // As show counts them in the file alone.
      const Outcome shown = Host("show " + document + " --json --quiet" + c.options);
      Json alone = Json::parse(shown.out, nullptr, false);
      ASSERT_TRUE(alone.is_object()) << shown.out << shown.err;
      EXPECT_EQ(file["tuplets"], alone["counted"]);
      EXPECT_EQ(file["different"], alone["different"]);
    }
  }
}

// Every score of the corpus, shown and reset into another folder at once.
TEST_F(Batch, TheCorpus) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no " << kCorpus;
  size_t scores = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kCorpus)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".mxl" || extension == ".musicxml" || extension == ".xml") ++scores;
  }
  const Outcome show = Host("show " + kCorpus.string() + " --json --quiet");
  EXPECT_EQ(show.exitCode, 0) << show.err;
  Json shown = Summary(show.out);
  ASSERT_TRUE(shown.is_object()) << show.out;
  EXPECT_EQ(shown["totals"]["files"], scores);
  EXPECT_EQ(shown["totals"]["outcomes"]["shown"], scores);
  const Outcome run = Host(std::string("run ") + TEST_PLUGIN_PATH + " " + kCorpus.string() +
                           " -c 0 --quiet --json -o " + Path("reset"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  Json reset = Summary(run.out);
  ASSERT_TRUE(reset.is_object()) << run.out;
  EXPECT_EQ(reset["totals"]["changed"], shown["totals"]["different"]);
  for (Json& file : reset["files"]) {
    const fs::path written =
        Path("reset") / fs::path(file["document"].get<std::string>()).lexically_relative(kCorpus);
    EXPECT_TRUE(file["outcome"] == "written") << file;
    EXPECT_TRUE(fs::is_regular_file(written)) << written;
  }
}

}  // namespace

namespace {

// Each file's process gets every option given, valued ones and flags alike: a run over a
// folder prints for each file what the run of that file alone prints with the same options.
TEST_F(Batch, EachFileGetsTheOptionsGiven) {
  const std::string etude = Put(kExample, "lib/a.json");
  const std::string styles = Put(kStyles, "lib/b.json");
  // Measure 1 of the etude matches the definition: --differs leaves it out.
  const std::string options = " --measures 1-3 --staves 1 --differs";
  const Outcome many = Host("show " + Path("lib") + options);
  ASSERT_EQ(many.exitCode, 0) << many.err;
  for (const std::string& file : {etude, styles}) {
    const Outcome alone = Host("show " + file + options);
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_TRUE(Contains(many.out, alone.out)) << many.out << "\nshould hold\n" << alone.out;
  }
  const Outcome run = Host(std::string("run ") + TEST_PLUGIN_PATH + " " + Path("lib") +
                           " -c compare --measures=2 --staves=1 --answer no --dry-run --json");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> ran = Lines(run.out);
  ASSERT_EQ(ran.size(), 3u) << run.out;
  const Outcome runAlone = Host(std::string("run ") + TEST_PLUGIN_PATH + " " + etude +
                                " -c compare --measures=2 --staves=1 --answer no --dry-run --json");
  EXPECT_EQ(ran[0] + "\n", runAlone.out);
}

}  // namespace
