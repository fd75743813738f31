// A report's section through its file, as each file's process of a run over many hands it to
// the one page: every field comes back, so the page is the one drawn in one process.
#include "host/report/sectionfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "tests/support/scratchdirectory.h"

namespace {

using finalehost::report::MeasureDrawing;
using finalehost::report::ReadSectionFile;
using finalehost::report::ReportHtml;
using finalehost::report::ReportRow;
using finalehost::report::ReportSection;
using finalehost::report::WriteSectionFile;

// A section whose every field holds something of its own, text that JSON escapes among it.
ReportSection FullSection() {
  ReportSection section;
  section.title = "lib/Sonata \"No. 1\".musicxml";
  section.summary = "Mivo Tuplets - Reset to Defaults: 2 tuplets changed";
  section.compared = true;
  section.rows.push_back({"m. 12, beat 2.5, Violin I, layer 1", "entry 18 at 2048, tuplet 0",
                          "changed", "placement above -> stem side", 12, "t-18-0", "t-18-0b"});
  section.rows.push_back({"m. 3, beat 1, staff 2, layer 2", "entry 4 at 0, tuplet 1", "added",
                          "ratio 3:2 <new>", 3, "", "t-4-1"});
  section.drawings.push_back({12, "m. 12", "<svg id=\"b\"><g/></svg>", "<svg id=\"a\"/>"});
  section.drawings.push_back({3, "m. 3", "", "<svg/>"});
  section.notes = {"Measures past 40 are not drawn.", "\xc3\xa9 and \\ and \n"};
  return section;
}

TEST(SectionFile, KeepsEveryFieldOfTheSection) {
  const std::filesystem::path directory = testsupport::FreshTestDirectory("section");
  const std::string path = (directory / "0.section").string();
  const ReportSection written = FullSection();
  std::string error;
  ASSERT_TRUE(WriteSectionFile(path, written, error)) << error;
  ReportSection read;
  ASSERT_TRUE(ReadSectionFile(path, read));
  EXPECT_EQ(read.title, written.title);
  EXPECT_EQ(read.summary, written.summary);
  EXPECT_EQ(read.compared, written.compared);
  ASSERT_EQ(read.rows.size(), written.rows.size());
  for (size_t i = 0; i < read.rows.size(); ++i) {
    const ReportRow& a = read.rows[i];
    const ReportRow& b = written.rows[i];
    EXPECT_EQ(std::tie(a.place, a.pluginPlace, a.change, a.what, a.measure, a.beforeId, a.afterId),
              std::tie(b.place, b.pluginPlace, b.change, b.what, b.measure, b.beforeId, b.afterId));
  }
  ASSERT_EQ(read.drawings.size(), written.drawings.size());
  for (size_t i = 0; i < read.drawings.size(); ++i) {
    const MeasureDrawing& a = read.drawings[i];
    const MeasureDrawing& b = written.drawings[i];
    EXPECT_EQ(std::tie(a.measure, a.label, a.before, a.after),
              std::tie(b.measure, b.label, b.before, b.after));
  }
  EXPECT_EQ(read.notes, written.notes);
  EXPECT_EQ(ReportHtml({read}), ReportHtml({written}));

  // No file, or one that holds no section, reads as none.
  ReportSection none;
  EXPECT_FALSE(ReadSectionFile((directory / "missing").string(), none));
  std::ofstream(directory / "cut.section") << "{\"title\": \"a\", \"rows\": [";
  EXPECT_FALSE(ReadSectionFile((directory / "cut.section").string(), none));
  std::filesystem::remove_all(directory);
}

}  // namespace
