// The HTML report end to end: the reset command run by the plug-in of the build on a score
// document and on scores of the corpus, the sections made as run and show make them, drawn by
// the verovio engraver, and the page opened in headless Chromium: one highlighted tuplet per
// change in each engraving, both engravings of every measure there, nothing but the page
// itself loaded, every text from a score escaped. Screenshots stay in the test's output
// folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/commandrun.h"
#include "host/documentfile.h"
#include "host/host.h"
#include "host/musicxml/scorelabels.h"
#include "host/pluginlibrary.h"
#include "host/report/engraver.h"
#include "host/report/htmlreport.h"
#include "host/report/placenames.h"
#include "tests/support/browser.h"
#include "tests/support/engraver.h"
#include "tests/support/files.h"
#include "tests/support/scratchdirectory.h"

namespace {

namespace fs = std::filesystem;
using finalehost::CommandRun;
using finalehost::DocumentFile;
using finalehost::Host;
using finalehost::PluginLibrary;
using finalehost::report::EngraverSetup;
using finalehost::report::ReportHtml;
using finalehost::report::ReportOptions;
using finalehost::report::ReportSection;
using finalehost::report::RunReportSection;
using finalehost::report::ShowReportSection;
using testsupport::Browser;
using testsupport::ReadText;

const fs::path kExample = fs::path(EXAMPLES_DIR) / "triplet-etude.json";
const fs::path kCorpus = fs::path(MUSICXML_DIR) / "corpus";
const fs::path kOutput = REPORT_OUTPUT_DIR;
constexpr uint32_t kReset = 0;
const char* const kResetText = "Mivo Tuplets - Reset to Defaults";

ReportOptions Options() {
  ReportOptions options;
  options.engraver.script = fs::path(ENGRAVER_DIR) / "engraver.mjs";
  return options;
}

DocumentFile Read(const fs::path& path) {
  DocumentFile file;
  std::string error;
  EXPECT_TRUE(finalehost::ReadDocumentFile(path.string(), file, error)) << error;
  return file;
}

// Runs the reset command on the whole of `file`'s document as run does, and makes its section.
ReportSection ResetSection(const DocumentFile& file) {
  Host& host = Host::Current();
  host.Reset();
  finalehost::Document document = file.document;
  document.selection = document.WholeDocument();
  host.OpenDocument(document);
  CommandRun run(host, document);
  std::string error;
  auto library = PluginLibrary::Open(TEST_PLUGIN_PATH, error);
  EXPECT_TRUE(library) << error;
  if (!library) return {};
  library->StartUp(host, Host::kAnnouncedVersion);
  EREGION selection = document.selection;
  run.Invoke(*library, kReset, &selection);
  library->Terminate();
  return RunReportSection(file, run.Before(), run.After(), kResetText, Options());
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The ids the page's style sheet highlights.
std::vector<std::string> HighlightedIds(const std::string& html) {
  std::vector<std::string> ids;
  const size_t start = html.find("/* the tuplets listed */");
  if (start == std::string::npos) return ids;
  const size_t end = html.find('{', start);
  const std::string selectors = html.substr(start, end - start);
  const std::regex id("#([A-Za-z0-9_-]+)");
  for (auto it = std::sregex_iterator(selectors.begin(), selectors.end(), id);
       it != std::sregex_iterator(); ++it) {
    ids.push_back((*it)[1]);
  }
  return ids;
}

// What each section of a page must show: per drawn row a highlighted tuplet in each of its
// engravings, each id in the page once, and the engravings of every measure listed.
void ExpectHighlights(const std::vector<ReportSection>& sections, const std::string& page) {
  const std::vector<std::string> ids = HighlightedIds(page);
  size_t expected = 0;
  for (size_t s = 0; s < sections.size(); ++s) {
    for (const auto& row : sections[s].rows) {
      expected += !row.beforeId.empty();
      expected += !row.afterId.empty();
      const std::string section = "s" + std::to_string(s + 1) + "-";
      const std::string measure = "-m" + std::to_string(row.measure) + "-";
      if (!row.beforeId.empty()) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), section + "before" + measure + row.beforeId),
                  ids.end())
            << row.place;
      }
      if (!row.afterId.empty()) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), section + "after" + measure + row.afterId),
                  ids.end())
            << row.place;
      }
    }
  }
  EXPECT_EQ(ids.size(), expected);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  for (const std::string& id : ids) {
    EXPECT_EQ(Count(page, "id=\"" + id + "\""), 1u) << id << " is the id of one drawn tuplet";
    EXPECT_NE(page.find("id=\"" + id + "\" class=\"tuplet\""), std::string::npos) << id;
  }
}

class ReportPage : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGRAVER();
    fs::create_directories(kOutput);
  }
  void TearDown() override { Host::Current().Reset(); }

  // Writes the page into the output folder.
  fs::path WritePage(const std::string& name, const std::vector<ReportSection>& sections) {
    const fs::path page = kOutput / name;
    std::string error;
    EXPECT_TRUE(finalehost::report::WriteHtmlReport(page.string(), sections, error)) << error;
    return page;
  }
};

TEST_F(ReportPage, AResetOfTheExampleListsAndDrawsEachChangeBeforeAndAfter) {
  const ReportSection section = ResetSection(Read(kExample));
  EXPECT_EQ(section.summary, std::string(kResetText) + ": 3 tuplets changed");
  EXPECT_TRUE(section.compared);
  EXPECT_TRUE(section.notes.empty()) << section.notes.front();
  ASSERT_EQ(section.rows.size(), 3u);
  const struct {
    const char* place;
    const char* pluginPlace;
    const char* what;
    const char* beforeId;
  } rows[] = {
      {"m. 2, beat 1, staff 1, layer 1", "entry 9 at 0, tuplet 0", "number style ratio -> number",
       "tuplet-m2-s1-l1-1"},
      {"m. 2, beat 2, staff 1, layer 1", "entry 12 at 1024, tuplet 0", "position (0, 24) -> (0, 0)",
       "tuplet-m2-s1-l1-2"},
      {"m. 3, beat 3, staff 1, layer 1", "entry 18 at 2048, tuplet 0",
       "placement above -> stem side, shape slur -> bracket", "tuplet-m3-s1-l1-1"},
  };
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(section.rows[i].place, rows[i].place);
    EXPECT_EQ(section.rows[i].pluginPlace, rows[i].pluginPlace);
    EXPECT_EQ(section.rows[i].change, "changed");
    EXPECT_EQ(section.rows[i].what, rows[i].what);
    EXPECT_EQ(section.rows[i].beforeId, rows[i].beforeId);
    EXPECT_EQ(section.rows[i].afterId, rows[i].beforeId) << "the export keeps every tuplet";
  }
  ASSERT_EQ(section.drawings.size(), 2u);
  for (const auto& drawing : section.drawings) {
    EXPECT_NE(drawing.before.find("<svg"), std::string::npos) << drawing.label;
    EXPECT_NE(drawing.after.find("<svg"), std::string::npos) << drawing.label;
  }
  EXPECT_EQ(section.drawings[0].label, "m. 2");
  // The ratio 3:2 becomes its number alone. (Measure 3's tuplet moves from above to the stem
  // side, its stems up: the engraver draws the same.)
  EXPECT_NE(section.drawings[0].before, section.drawings[0].after) << "the change is drawn";
  const std::string page = ReportHtml({section});
  ExpectHighlights({section}, page);
  EXPECT_EQ(HighlightedIds(page).size(), 6u);
}

TEST_F(ReportPage, ShowDrawsTheDifferingTupletsAsTheScoreIs) {
  const ReportSection section = ShowReportSection(Read(kExample), Options());
  EXPECT_EQ(section.summary, "6 tuplets, 3 different from the Default Tuplet Definition");
  EXPECT_FALSE(section.compared);
  ASSERT_EQ(section.rows.size(), 3u);
  EXPECT_EQ(section.rows[2].what,
            "placement above (definition: stem side), shape slur (definition: bracket)");
  for (const auto& row : section.rows) {
    EXPECT_FALSE(row.beforeId.empty()) << row.place;
    EXPECT_TRUE(row.afterId.empty());
  }
  for (const auto& drawing : section.drawings) EXPECT_TRUE(drawing.after.empty());
  const std::string page = ReportHtml({section});
  ExpectHighlights({section}, page);
  EXPECT_EQ(Count(page, "<h3>As the score is</h3>"), 2u);
  EXPECT_EQ(Count(page, "<h3>After</h3>"), 0u);
}

TEST_F(ReportPage, ScoresOfTheCorpusAreDrawnFromTheirOwnTextAndTheTextWrittenBack) {
  if (!std::filesystem::is_directory(MUSICXML_DIR)) GTEST_SKIP() << "no " << MUSICXML_DIR;
  std::vector<ReportSection> sections;
  size_t named = 0;
  for (const char* name : {"handel_rinaldo_Lascia_chio_pianga.mxl",
                           "schumann_robert_dichterliebe_no2.xml", "verdi_laDonnaEMobile.mxl"}) {
    const DocumentFile file = Read(kCorpus / name);
    sections.push_back(ResetSection(file));
    const ReportSection& section = sections.back();
    EXPECT_TRUE(section.notes.empty()) << name << ": " << section.notes.front();
    EXPECT_FALSE(section.rows.empty()) << name;
    size_t drawnBoth = 0;
    const finalehost::report::PlaceNames names(file.document);
    for (const auto& row : section.rows) {
      drawnBoth += !row.beforeId.empty() && !row.afterId.empty();
      // Where the score names its parts, places say them.
      for (int16_t slot = 1; slot <= 3; ++slot) {
        const std::string staff = finalehost::StaffName(file.document, slot);
        if (!staff.empty() &&
            row.place.find(", " + names.Staff(slot) + ", ") != std::string::npos) {
          ++named;
        }
      }
    }
    EXPECT_EQ(drawnBoth, section.rows.size()) << name << ": every change is drawn both ways";
  }
  // One of Handel's three is in the piano (the others in the voice, which has no name), and
  // Schumann's in a part named "MusicXML Part"; Verdi names no part.
  EXPECT_EQ(named, 2u);
  const std::string page = ReportHtml(sections);
  ExpectHighlights(sections, page);
  EXPECT_EQ(Count(page, "<section class=\"score\""), 3u) << "one section per file";
}

TEST_F(ReportPage, EveryTextFromAScoreIsEscaped) {
  const fs::path directory = testsupport::FreshTestDirectory("report-escape");
  // A file named like markup, whose staff is named like markup.
  const fs::path named = directory / "<b>bold&'x'.json";
  fs::copy_file(kExample, named);
  DocumentFile file = Read(named);
  finalehost::StoreStaffName(file.document, 1, "<i>Violin</i> & \"Viola\"");
  const std::string page = ReportHtml({ShowReportSection(file, Options())});
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;bold&amp;&#39;x&#39;.json"), std::string::npos);
  EXPECT_NE(page.find("m. 2, beat 1, &lt;i&gt;Violin&lt;/i&gt; &amp; &quot;Viola&quot;, layer 1"),
            std::string::npos);
  fs::remove_all(directory);
}

TEST_F(ReportPage, AnEngraverThatCannotRunIsANoteAndTheTableStays) {
  ReportOptions options = Options();
  options.engraver.script = "/nonexistent/engraver.mjs";
  const ReportSection section = ShowReportSection(Read(kExample), options);
  EXPECT_EQ(section.rows.size(), 3u);
  ASSERT_EQ(section.notes.size(), 1u);
  EXPECT_EQ(section.notes[0],
            "The score could not be drawn: the engraver is not installed (no "
            "/nonexistent/engraver.mjs)");
  for (const auto& row : section.rows) EXPECT_TRUE(row.beforeId.empty());
  const std::string page = ReportHtml({section});
  EXPECT_TRUE(HighlightedIds(page).empty());
  EXPECT_EQ(Count(page, "<svg"), 0u);
  EXPECT_EQ(Count(page, "tuplet undrawn"), 3u);
}

// ---- In a real browser ----

// The DOM Chromium built from the page.
std::string BrowserDom(const fs::path& page) {
  const testsupport::BrowserOutcome dom = Browser::DumpDom(page);
  EXPECT_EQ(dom.exitCode, 0) << dom.said;
  return dom.output;
}

void ExpectScreenshot(const fs::path& page, const fs::path& png) {
  fs::remove(png);
  const testsupport::BrowserOutcome shot = Browser::Screenshot(page, png, 1400, 1800);
  EXPECT_EQ(shot.exitCode, 0) << shot.said;
  const std::string image = ReadText(png);
  ASSERT_GT(image.size(), 10000u) << png << " holds a picture of the page";
  EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ReportPage, InABrowserEachChangeIsHighlightedInBothEngravings) {
  SKIP_WITHOUT_BROWSER();
  const ReportSection section = ResetSection(Read(kExample));
  const fs::path page = WritePage("reset-example.html", {section});
  const std::string dom = BrowserDom(page);
  ASSERT_NE(dom.find("<body>"), std::string::npos) << dom.substr(0, 2000);
  // The browser built the drawings as elements: each highlighted id is one tuplet group.
  const std::vector<std::string> ids = HighlightedIds(dom);
  EXPECT_EQ(ids.size(), 2 * section.rows.size()) << "one highlighted tuplet per change, twice";
  for (const std::string& id : ids) {
    EXPECT_EQ(Count(dom, "id=\"" + id + "\""), 1u) << id;
    EXPECT_NE(dom.find("<g id=\"" + id + "\" class=\"tuplet\">"), std::string::npos) << id;
  }
  // Both engravings of each measure, each a drawing.
  EXPECT_EQ(Count(dom, "<h3>Before</h3><svg"), section.drawings.size());
  EXPECT_EQ(Count(dom, "<h3>After</h3><svg"), section.drawings.size());
  EXPECT_EQ(Count(dom, "<tr class=\"tuplet\">"), section.rows.size());
  // Nothing outside the page: no script, no link, no source, and a policy that lets none run
  // or load.
  EXPECT_NE(dom.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                     "style-src 'unsafe-inline'; img-src data:\">"),
            std::string::npos);
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  EXPECT_EQ(dom.find("<link"), std::string::npos);
  EXPECT_EQ(dom.find("src="), std::string::npos);
  ExpectScreenshot(page, kOutput / "reset-example.png");
}

TEST_F(ReportPage, InABrowserOnePageHoldsASectionPerFile) {
  if (!std::filesystem::is_directory(MUSICXML_DIR)) GTEST_SKIP() << "no " << MUSICXML_DIR;
  SKIP_WITHOUT_BROWSER();
  std::vector<ReportSection> sections;
  sections.push_back(ResetSection(Read(kExample)));
  sections.push_back(ResetSection(Read(kCorpus / "verdi_laDonnaEMobile.mxl")));
  sections.push_back(
      ShowReportSection(Read(kCorpus / "schoenberg_opus19_movement6.mxl"), Options()));
  const fs::path page = WritePage("many-files.html", sections);
  const std::string dom = BrowserDom(page);
  EXPECT_EQ(Count(dom, "<section class=\"score\""), 3u);
  size_t highlighted = 0;
  for (const auto& section : sections) {
    for (const auto& row : section.rows) {
      highlighted += !row.beforeId.empty();
      highlighted += !row.afterId.empty();
    }
  }
  EXPECT_GT(highlighted, 0u);
  const std::vector<std::string> ids = HighlightedIds(dom);
  EXPECT_EQ(ids.size(), highlighted);
  for (const std::string& id : ids) EXPECT_EQ(Count(dom, "id=\"" + id + "\""), 1u) << id;
  ExpectScreenshot(page, kOutput / "many-files.png");
}

}  // namespace
