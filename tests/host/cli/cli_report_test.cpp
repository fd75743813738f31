// run --report and show --report through the host program as its users run it: the page of
// the tuplets changed (or differing), at their places as musicians name them, drawn by the
// engraver installed beside the program (in the build tree, tools/engraver), written where the
// one rule of every file written lets it, and never over the document.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/engraver.h"
#include "tests/support/files.h"
#include "tests/support/hostprogram.h"
#include "tests/support/scratchdirectory.h"
#include "tests/support/text.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testsupport::ReadText;

const fs::path kCorpus = fs::path(MUSICXML_DIR) / "corpus";

using Outcome = testsupport::HostOutcome;
using testsupport::Contains;

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// What a page shows: the places of its table's rows, and of the drawings the highlighted
// tuplets and the engravings before and after (or as the score is).
struct Page {
  std::vector<std::string> places;
  size_t highlightedBefore = 0;
  size_t highlightedAfter = 0;
  size_t engravings = 0;  // drawings under their headings
  std::vector<std::string> notes;
};

Page ReadPage(const std::string& html) {
  Page page;
  const std::regex place("<td class=\"place\">(?:<a [^>]*>)?([^<]*)");
  for (auto found = std::sregex_iterator(html.begin(), html.end(), place);
       found != std::sregex_iterator(); ++found) {
    page.places.push_back((*found)[1]);
  }
  // The highlight rules stand in the style sheet, one selector a tuplet and a drawing.
  const std::string style = html.substr(0, html.find("</style>"));
  page.highlightedBefore = Count(style, "\n#s1-before-");
  page.highlightedAfter = Count(style, "\n#s1-after-");
  page.engravings = Count(html, "</h3><svg ");
  const std::regex note("<p class=\"note\">([^<]*)");
  for (auto found = std::sregex_iterator(html.begin(), html.end(), note);
       found != std::sregex_iterator(); ++found) {
    page.notes.push_back((*found)[1]);
  }
  return page;
}

// Whether the engraver draws here; where it cannot, the pages hold their tables alone, and on
// a CI machine, where it is installed, that is a failure.
bool EngraverDraws() {
  const std::string unavailable = testsupport::Engraver::Unavailable();
  if (unavailable.empty()) return true;
  if (testsupport::RunsInCi()) ADD_FAILURE() << unavailable << " (required in CI)";
  return false;
}

class ReportOption : public testsupport::ExampleScoreCopy {
 protected:
  Outcome Host(const std::string& arguments) {
    return testsupport::RunHostErrorsApart(arguments, directory_ / "stderr.txt");
  }
  std::string Path(const std::string& name) const { return (directory_ / name).string(); }
  std::string RunOn(const std::string& document) const {
    return std::string("run ") + TEST_PLUGIN_PATH + " " + document;
  }
};

// Reset on the example changes entries 9, 12 (measure 2) and 18 (measure 3): a row each, and
// each drawn and highlighted before and after.
TEST_F(ReportOption, RunWritesThePageOfTheTupletsItChanged) {
  const std::string page = Path("reset.html");
  const Outcome reset = Host(RunOn(score_) + " -c 0 --report " + page);
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  EXPECT_TRUE(Contains(reset.out, "\nReport: " + page + "\nWritten: " + score_)) << reset.out;
  EXPECT_NE(ReadText(score_), original_) << "the document is written as ever";
  const std::string html = ReadText(page);
  ASSERT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << html.substr(0, 200);
  EXPECT_TRUE(Contains(html, "Mivo Tuplets - Reset to Defaults: 3 tuplets changed"));
  const Page shown = ReadPage(html);
  EXPECT_EQ(shown.places, (std::vector<std::string>{"m. 2, beat 1, staff 1, layer 1",
                                                    "m. 2, beat 2, staff 1, layer 1",
                                                    "m. 3, beat 3, staff 1, layer 1"}));
  if (EngraverDraws()) {
    EXPECT_EQ(shown.notes, std::vector<std::string>{});
    EXPECT_EQ(shown.engravings, 4u) << "measures 2 and 3, before and after";
    EXPECT_EQ(shown.highlightedBefore, 3u);
    EXPECT_EQ(shown.highlightedAfter, 3u);
  }

  // --json says where the page went; a command that changes nothing has a page too.
  const std::string compared = Path("compare.html");
  const Outcome compare = Host(RunOn(score_) + " -c 1 --json --report " + compared);
  ASSERT_EQ(compare.exitCode, 0) << compare.err;
  EXPECT_EQ(Json::parse(compare.out)["report"], compared);
  EXPECT_TRUE(Contains(ReadText(compared), "0 tuplets changed"));
  EXPECT_EQ(ReadPage(ReadText(compared)).places, std::vector<std::string>{});

  // A dry run writes the page, and no document.
  RestoreScore();
  const std::string dry = Path("dry.html");
  const Outcome dryRun = Host(RunOn(score_) + " -c 0 --dry-run --report " + dry);
  ASSERT_EQ(dryRun.exitCode, 0) << dryRun.err;
  EXPECT_EQ(ReadText(score_), original_);
  EXPECT_EQ(ReadPage(ReadText(dry)).places.size(), 3u) << dryRun.out;

  // "-" is standard output, and the text goes to standard error.
  const Outcome piped = Host(RunOn(score_) + " -c 0 -o " + Path("piped.json") + " --report -");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out.rfind("<!DOCTYPE html>", 0), 0u) << piped.out.substr(0, 200);
  EXPECT_EQ(piped.out.find("Tuplets changed"), std::string::npos);
  EXPECT_TRUE(Contains(piped.err, "\nTuplets changed: 3\n")) << piped.err;
  EXPECT_TRUE(Contains(piped.err, "\nReport: standard output\nWritten: ")) << piped.err;
  EXPECT_EQ(ReadPage(piped.out).places.size(), 3u);
}

// A score of the corpus, run without the plug-in named: the page is drawn from the score's own
// text and from the text written back, and names the staff by the part's name.
TEST_F(ReportOption, RunOnAScoreOfTheCorpus) {
  if (!std::filesystem::is_directory(MUSICXML_DIR)) GTEST_SKIP() << "no " << MUSICXML_DIR;
  const std::string music = Path("dichterliebe.xml");
  fs::copy_file(kCorpus / "schumann_robert_dichterliebe_no2.xml", music);
  const std::string page = Path("dichterliebe.html");
  const Outcome reset = Host("run " + music + " -c 0 --quiet --report " + page);
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  const Page shown = ReadPage(ReadText(page));
  ASSERT_EQ(shown.places.size(), 1u) << reset.out;
  EXPECT_EQ(shown.places[0], "m. 14, beat 2, MusicXML Part (staff 1 of 3), layer 1");
  if (EngraverDraws()) {
    EXPECT_EQ(shown.notes, std::vector<std::string>{});
    EXPECT_EQ(shown.engravings, 2u);
    EXPECT_EQ(shown.highlightedBefore, 1u);
    EXPECT_EQ(shown.highlightedAfter, 1u);
  }
}

// show's page lists the tuplets that differ among those it counts: --measures and --staves
// choose them for the page as for the text.
TEST_F(ReportOption, ShowWritesThePageOfTheTupletsThatDiffer) {
  struct Case {
    std::string options;
    std::string summary;
    std::vector<std::string> places;
  };
  const Case cases[] = {
      {"", "6 tuplets, 3 different from the Default Tuplet Definition",
       {"m. 2, beat 1, staff 1, layer 1", "m. 2, beat 2, staff 1, layer 1",
        "m. 3, beat 3, staff 1, layer 1"}},
      {"--measures 2", "3 tuplets, 2 different from the Default Tuplet Definition",
       {"m. 2, beat 1, staff 1, layer 1", "m. 2, beat 2, staff 1, layer 1"}},
      {"--staves 2", "1 tuplet, 0 different from the Default Tuplet Definition", {}},
      // Against the definition --definition chooses, as the text compares them.
      {"--staves 2 --definition 'shape slur'",
       "1 tuplet, 1 different from the Default Tuplet Definition",
       {"m. 2, beat 1, staff 2, layer 1"}},
  };
  const bool draws = EngraverDraws();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string page = Path("show.html");
    fs::remove(page);
    const Outcome shown = Host("show " + score_ + " " + c.options + " --report " + page);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_TRUE(Contains(shown.out, "\nReport: " + page + "\n")) << shown.out;
    const std::string html = ReadText(page);
    EXPECT_TRUE(Contains(html, c.summary)) << html.substr(0, 3000);
    const Page read = ReadPage(html);
    EXPECT_EQ(read.places, c.places);
    if (draws) {
      EXPECT_EQ(read.highlightedBefore, c.places.size());
      EXPECT_EQ(read.highlightedAfter, 0u) << "show draws the score as it is";
    }
  }
  EXPECT_EQ(ReadText(score_), original_);

  // "-" is standard output, and the text goes to standard error.
  const Outcome piped = Host("show " + score_ + " --report -");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out.rfind("<!DOCTYPE html>", 0), 0u) << piped.out.substr(0, 200);
  EXPECT_TRUE(Contains(piped.err, "Tuplets: 6, different from the definition: 3")) << piped.err;
  EXPECT_TRUE(Contains(piped.err, "Report: standard output")) << piped.err;
  EXPECT_EQ(ReadPage(piped.out).places.size(), 3u);
}

// The page follows the rule of every file written: an existing file or link is replaced only
// with --force; refused, nothing runs and nothing is written.
TEST_F(ReportOption, ThePageReplacesAFileOnlyWithForce) {
  const fs::path existing = directory_ / "existing.html";
  const fs::path dangling = directory_ / "dangling.html";
  fs::create_symlink(directory_ / "nowhere.html", dangling);
  for (const std::string& command : {RunOn(score_) + " -c 0", "show " + score_}) {
    for (const fs::path& target : {existing, dangling}) {
      SCOPED_TRACE(command + " --report " + target.string());
      std::ofstream(existing) << "mine";
      fs::remove(directory_ / "nowhere.html");
      const Outcome refused = Host(command + " --report " + target.string());
      EXPECT_EQ(refused.exitCode, 2) << refused.err;
      EXPECT_TRUE(Contains(refused.err, "error: " + target.string() +
                                            ": already exists; give --force to replace it"))
          << refused.err;
      EXPECT_EQ(refused.out, "") << "nothing ran";
      EXPECT_EQ(ReadText(existing), "mine");
      EXPECT_FALSE(fs::exists(directory_ / "nowhere.html"));
      EXPECT_EQ(ReadText(score_), original_);

      const Outcome forced = Host(command + " --report " + target.string() + " --force");
      EXPECT_EQ(forced.exitCode, 0) << forced.err;
      EXPECT_EQ(ReadText(target).rfind("<!DOCTYPE html>", 0), 0u);
      EXPECT_TRUE(target == existing || fs::is_symlink(dangling)) << "written through the link";
      RestoreScore();
    }
  }
}

// What the page may not be: the document, read or written, even with --force; an empty name;
// standard output where something else goes there. Each a usage or input error before the
// command runs. A page that cannot be written stops the run before the document is written.
TEST_F(ReportOption, APageInTheWayOfAnotherOutputIsRefused) {
  const std::string written = Path("out.json");
  fs::create_directory(directory_ / "folder.html");
  struct Case {
    std::string arguments;
    std::string refusal;
  };
  const Case cases[] = {
      {RunOn(score_) + " -c 0 --force --report " + score_,
       score_ + ": the report would replace the document"},
      {RunOn(score_) + " -c 0 --force -o " + written + " --report " + written,
       written + ": the report would replace the document"},
      {"show " + score_ + " --force --report " + score_,
       score_ + ": the report would replace the document"},
      {RunOn(score_) + " -c 0 --report ''", "an empty name names no file"},
      {"show " + score_ + " --report ''", "an empty name names no file"},
      {RunOn(score_) + " -c 0 -o - --report -",
       "the document and the report would both go to standard output"},
      {RunOn(score_) + " -c 0 --json --report -",
       "--json and the report would both go to standard output"},
      {"show " + score_ + " --json --report -",
       "--json and the report would both go to standard output"},
      {RunOn(score_) + " -c 0 --report " + Path("folder.html"),
       Path("folder.html") + ": cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome refused = Host(c.arguments);
    EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
    EXPECT_TRUE(Contains(refused.err, c.refusal)) << refused.err;
    EXPECT_FALSE(Contains(refused.out + refused.err, "Written: ")) << refused.out;
    EXPECT_EQ(ReadText(score_), original_);
    EXPECT_FALSE(fs::exists(written));
  }
}

}  // namespace
