// MusicXML files written back after the plug-in's commands ran on them: the same bytes when
// nothing changed, only the tuplet notations changed otherwise (added where the file had none),
// every data file's music kept, compressed files rewritten with only their score replaced, and
// the format of a file told by its content and its name.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/file/documentfile.h"
#include "host/file/mxlcontainer.h"
#include "host/file/tuplettext.h"
#include "host/musicxml/importer.h"
#include "host/musicxml/tupletdisplay.h"
#include "host/musicxml/writeback.h"
#include "host/pluginlibrary.h"
#include "tests/host/musicxmlscores.h"
#include "tests/support/files.h"
#include "tests/support/hostfixture.h"
#include "tests/support/hostprogram.h"
#include "tests/support/scratchdirectory.h"

namespace {

using namespace finalehost;
using namespace musicxmlscores;
namespace fs = std::filesystem;
using testsupport::ReadText;

// Commands are picked by index. This one is also the "-c 0" that the command-line test below
// passes to the host program.
constexpr uint32_t kResetCommand = 0;
constexpr uint32_t kCompareCommand = 1;
// Compared as a whole with the text of the host's last alert, so the wording, the spaces and the
// full stop must match the plug-in's message exactly.
const char* const kNoDifference = "No tuplet in the region is different to the Default Tuplet Definition.";

// A missing directory gives an empty list rather than an error, and the tests that need the data
// skip themselves on it. Directory iteration has no defined order, so the paths are sorted to keep
// the runs and their traces alike from one machine to the next. The extension must be exactly
// ".xml".
std::vector<fs::path> DataFiles() {
  std::vector<fs::path> files;
  if (!fs::is_directory(MUSICXML_DIR)) return files;
  for (const auto& file : fs::directory_iterator(MUSICXML_DIR)) {
    if (file.path().extension() == ".xml") files.push_back(file.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string DataFile(const char* name) { return std::string(MUSICXML_DIR) + "/" + name; }

// Copies no more than the shorter of record and struct: a short record leaves the rest of the
// struct zero, a long one is cut off. Copying the bytes also avoids reading the struct through a
// pointer to bytes that may not be aligned for it.
EDTTuplet2005 TupletOf(const RecordBytes& bytes) {
  EDTTuplet2005 tuplet{};
  std::memcpy(&tuplet, bytes.data(), std::min(bytes.size(), sizeof tuplet));
  return tuplet;
}

// Only the look of a tuplet is compared here. The tests that care about the ratios compare the
// leading bytes of the records separately.
bool SameStyles(const TupletStyles& a, const TupletStyles& b) {
  return a.placement == b.placement && a.numberStyle == b.numberStyle &&
         a.shapeStyle == b.shapeStyle && a.appearance == b.appearance;
}

// A definition that no data file's tuplets carry: above, the ratio, a slur.
constexpr TupletStyles kDistinctDefinition{3, 2, 2, 0};

// The text of `file` as a tree without its <tuplet> elements and the <notations> they leave
// empty: what must not change when only tuplets do.
std::string WithoutTuplets(const std::string& text) {
  pugi::xml_document xml;
  // pugixml's default parsing drops the declaration, the DOCTYPE, comments and processing
  // instructions. Asking for them makes the loss of one show up as a difference. Text of nothing
  // but white space is still dropped, so indentation around added elements does not count.
  const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                           pugi::parse_comments | pugi::parse_pi;
  EXPECT_TRUE(xml.load_buffer(text.data(), text.size(), options));
  std::vector<pugi::xml_node> tuplets;
  for (pugi::xpath_node found : xml.select_nodes("//tuplet")) tuplets.push_back(found.node());
  for (pugi::xml_node tuplet : tuplets) tuplet.parent().remove_child(tuplet);
  std::vector<pugi::xml_node> empty;
  // This query has to come after the tuplets are removed, because a <notations> that held only
  // tuplets matches not(node()) only then. One that was empty from the start goes too, which does
  // no harm because both texts of a comparison pass through here.
  for (pugi::xpath_node found : xml.select_nodes("//notations[not(node())]")) empty.push_back(found.node());
  for (pugi::xml_node notations : empty) notations.parent().remove_child(notations);
  std::ostringstream out;
  // The flag only stops pugixml from adding a declaration of its own to a text that has none. A
  // declaration that was parsed is a node of the tree and is still printed, so it takes part in
  // the comparison.
  xml.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

// Per <note> of the file, in order, its <tuplet> elements as "type number".
std::vector<std::vector<std::string>> TupletsByNote(const std::string& text) {
  pugi::xml_document xml;
  EXPECT_TRUE(xml.load_buffer(text.data(), text.size()));
  std::vector<std::vector<std::string>> notes;
  for (pugi::xpath_node note : xml.select_nodes("//note")) {
    std::vector<std::string> tuplets;
    for (pugi::xpath_node tuplet : note.node().select_nodes("notations/tuplet")) {
      // A tuplet without a number attribute gives "start " with the space at its end, because
      // pugixml answers an empty string for a missing attribute. The expected lists below rely on
      // this to tell a missing number from number 1.
      tuplets.push_back(std::string(tuplet.node().attribute("type").value()) + " " +
                        tuplet.node().attribute("number").value());
    }
    notes.push_back(tuplets);
  }
  return notes;
}

// The tests share one path: Write or a data file gives the input, Read imports it, Run opens it in
// the host and lets the plug-in work on it, and WrittenBack turns the host's document into text
// again. The DocumentFile stays as it was read, so it serves afterwards as the state to compare
// with.
class WriteBack : public testsupport::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    folder_ = testsupport::FreshTestDirectory("mxl-writeback");
  }
  void TearDown() override {
    fs::remove_all(folder_);
    HostFixture::TearDown();
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // Binary mode keeps line ends as given, which the byte comparisons depend on. The stream is a
  // temporary, so it is flushed and closed at the end of this statement, before a caller opens the
  // path.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }

  // A failed read is reported but does not end the test, since gtest's fatal assertions cannot be
  // used in a function that returns a value. The caller then goes on with whatever the file object
  // holds.
  DocumentFile Read(const std::string& path) {
    DocumentFile file;
    std::string error;
    EXPECT_TRUE(ReadDocumentFile(path, file, error)) << error;
    return file;
  }

  // Makes the file's document the host's and runs a command of the plug-in on all of it.
  void Run(const DocumentFile& file, uint32_t command, const TupletStyles* definition = nullptr) {
    // The order matters: the definition is a record of the open document, so it can be set only
    // after the document is opened, and it must be in place before the command reads it.
    Host().OpenDocument(file.document);
    if (definition != nullptr) SetDefinition(*definition);
    std::string error;
    // The library is opened and started by the first Run of a test and reused by the later ones.
    // The ASSERT inside leaves only this method; the calling test carries on.
    if (!plugin_) {
      plugin_ = PluginLibrary::Open(TEST_PLUGIN_PATH, error);
      ASSERT_TRUE(plugin_) << error;
      plugin_->StartUp(0x11000000);
    }
    EREGION region = Document().WholeDocument();
    // The region is given twice, as the document's selection and as the argument of the call, so
    // that both say the whole document.
    Document().selection = region;
    EXPECT_EQ(plugin_->Invoke(command, &region), 1u);
    EXPECT_EQ(Host().FramesOutstanding(), 0u);
  }

  // Starts from the record already there and encodes the styles over it, so whatever
  // EncodeTupletStyles leaves alone keeps its value. The document must already hold a definition,
  // because the result of Find is used without a test for null.
  void SetDefinition(const TupletStyles& styles) {
    EDTTuplet2005 definition = TupletOf(*Records().Find(tags::kTupletPrefs, ItemKey(0)));
    EncodeTupletStyles(styles, definition);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&definition);
    Records().Put(tags::kTupletPrefs, ItemKey(0), RecordBytes(bytes, bytes + sizeof definition));
  }

  // Writes the host's document back in the format of `file`; answers the text written.
  std::string WrittenBack(const DocumentFile& file, const std::string& name,
                          std::vector<std::string>* unwritten = nullptr) {
    // The two sources are easy to confuse: `file` says what was read and in which format, while
    // the records come from the document now open in the host. Run must therefore have opened the
    // matching document last.
    std::string error;
    EXPECT_TRUE(WriteDocumentFile(Path(name), file, Document(), error, unwritten)) << error;
    return ReadText(Path(name));
  }

  fs::path folder_;
  // Empty until the first Run. It is destroyed with the fixture object, which gtest does after
  // TearDown has finished.
  std::unique_ptr<PluginLibrary> plugin_;
};

TEST_F(WriteBack, AnUnchangedFileIsWrittenBackByteForByte) {
  const auto files = DataFiles();
  if (files.empty()) GTEST_SKIP() << "no " << MUSICXML_DIR;
  std::vector<std::string> inputs;
  for (const fs::path& path : files) inputs.push_back(path.string());
  // Line ends, comments and processing instructions of a file of its own.
  std::string crlf;
  // Turns each "\n" into "\r\n", so the same music is also tried with the other kind of line end.
  // An XML parser turns "\r\n" into "\n", so these bytes can only come back if the original text
  // is kept.
  for (char c : ReadText(DataFile("23b-Tuplets-Styles.xml"))) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  inputs.push_back(Write("crlf.musicxml", crlf));
  inputs.push_back(Write("implied.xml", "<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n"
                                        "<!-- a comment -->\n<?app keep me?>\n" + ImpliedTuplets()));
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const DocumentFile file = Read(input);
    Run(file, kCompareCommand);
    // The list starts with an entry of its own, so the check that it is empty afterwards also
    // proves that the write clears what an earlier call left.
    std::vector<std::string> unwritten{"stale"};
    EXPECT_EQ(WrittenBack(file, "out.musicxml", &unwritten), ReadText(input));
    // The message is built only when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(unwritten.empty()) << unwritten.front();
  }
}

// The result is checked in three ways: attribute by attribute on each tuplet, as a tree with the
// tuplets taken out, and by importing it again. The first finds a wrong display, the second damage
// elsewhere, the third a text that looks right but reads differently.
TEST_F(WriteBack, ResetOn23bWritesTheDefinitionIntoEveryTupletAndNothingElse) {
  if (DataFiles().empty()) GTEST_SKIP() << "no " << MUSICXML_DIR;
  const std::string input = DataFile("23b-Tuplets-Styles.xml");
  const std::string original = ReadText(input);
  const DocumentFile file = Read(input);
  Run(file, kResetCommand, &kDistinctDefinition);
  const std::string written = WrittenBack(file, "reset.musicxml");

  // Every <tuplet type="start"> says the definition, as the display table writes it; every
  // other attribute of a tuplet stays, in its order.
  const TupletAttributes wanted = WriteTupletDisplay(kDistinctDefinition);
  pugi::xml_document before;
  pugi::xml_document after;
  ASSERT_TRUE(before.load_string(original.c_str()));
  ASSERT_TRUE(after.load_string(written.c_str()));
  const pugi::xpath_node_set tupletsBefore = before.select_nodes("//tuplet");
  const pugi::xpath_node_set tupletsAfter = after.select_nodes("//tuplet");
  // Equal counts are what allow the loop to pair old and new elements by position. With an element
  // added or lost, the pairs after it would not belong together.
  ASSERT_EQ(tupletsAfter.size(), tupletsBefore.size()) << "23b states every tuplet";
  size_t starts = 0;
  for (size_t i = 0; i < tupletsAfter.size(); ++i) {
    const pugi::xml_node was = tupletsBefore[i].node();
    const pugi::xml_node now = tupletsAfter[i].node();
    // Index 0 collects from the original and index 1 from the written file. The five display
    // attributes are left out, so an attribute such as type or number that was lost, moved or
    // altered makes the two lists differ.
    std::vector<std::string> kept[2];
    for (int side = 0; side < 2; ++side) {
      for (pugi::xml_attribute attribute : (side == 0 ? was : now).attributes()) {
        const std::string name = attribute.name();
        if (name != "placement" && name != "bracket" && name != "show-number" && name != "show-type" && name != "line-shape") {
          kept[side].push_back(name + "=" + attribute.value());
        }
      }
    }
    EXPECT_EQ(kept[1], kept[0]);
    // A stop carries no display, so only its kept attributes are compared. The starts are counted
    // to be matched with the imported records below.
    if (std::string_view(now.attribute("type").value()) != "start") continue;
    ++starts;
    TupletAttributes said;
    said.placement = now.attribute("placement").value();
    said.bracket = now.attribute("bracket").value();
    said.showNumber = now.attribute("show-number").value();
    said.showType = now.attribute("show-type").value();
    said.lineShape = now.attribute("line-shape").value();
    EXPECT_EQ(said, wanted) << "tuplet " << i;
  }
  // The import makes one record for each start, so this shows that the loop above covered every
  // tuplet the plug-in could have changed.
  EXPECT_EQ(starts, file.document.records.CountOfTag(tags::kTuplet));
  EXPECT_EQ(WithoutTuplets(written), WithoutTuplets(original));
  // The declaration and the DOCTYPE, as they were.
  const size_t root = original.find("<score-partwise");
  // Compared as raw text, because the tree comparison above would not notice different quotes or
  // spacing inside the declaration.
  EXPECT_EQ(written.substr(0, root), original.substr(0, root));

  // Read again, every tuplet carries the definition, and the compare command finds no tuplet
  // that differs from it.
  const DocumentFile again = Read(Path("reset.musicxml"));
  size_t tuplets = 0;
  again.document.records.ForEach([&](uint32_t tag, const RecordKey&, const RecordBytes& bytes) {
    if (tag != tags::kTuplet) return;
    ++tuplets;
    EXPECT_TRUE(SameStyles(DecodeTupletStyles(TupletOf(bytes)), kDistinctDefinition));
  });
  EXPECT_EQ(tuplets, starts);
  // The definition has to be set again because MusicXML has no place for it. Without it the
  // tuplets would be compared with the definition the import supplies, and the alert could differ.
  Run(again, kCompareCommand, &kDistinctDefinition);
  // Fatal, since back() on an empty list is undefined.
  ASSERT_FALSE(Host().Alerts().empty());
  EXPECT_EQ(Host().Alerts().back().text, kNoDifference);
}

TEST_F(WriteBack, TupletsTheFileOnlyImpliedGetStartAndStopOnTheirFirstAndLastNotes) {
  // ImpliedTuplets has tuplets that show only in the <time-modification> of their notes, so here
  // the write-back must add elements and choose their notes and numbers, not just restate
  // attributes.
  const std::string input = Write("implied.musicxml", ImpliedTuplets());
  const DocumentFile file = Read(input);
  Run(file, kResetCommand);
  const std::string written = WrittenBack(file, "written.musicxml");

  // Notes 1-3, 4-8 and 9-11 of measure 1, 12-14 and 15-17 of measure 2; in measure 3 the file's
  // own triplet, which already says the definition, around a quintuplet of number 2.
  std::vector<std::vector<std::string>> expected(26);
  // The pairs are positions counted from 0, so notes 4 to 8 are {3, 7}. They do not overlap, which
  // is why each can have number 1. The positions that stay empty matter too: a tuplet landing on a
  // note in the middle would fail the comparison.
  for (auto [first, last] : {std::pair{0, 2}, {3, 7}, {8, 10}, {11, 13}, {14, 16}}) {
    expected[first].push_back("start 1");
    expected[last].push_back("stop 1");
  }
  // The file's own triplet states no number, hence the space with nothing after it, and the
  // write-back must not add one. It runs from position 18 to 24.
  expected[18] = {"start "};
  // The added quintuplet covers positions 19 to 23, inside the triplet. A missing number counts as
  // 1, so the inner tuplet takes 2; with 1 as well, its stop could be taken for the stop of the
  // outer one.
  expected[19] = {"start 2"};
  expected[23] = {"stop 2"};
  expected[24] = {"stop "};
  EXPECT_EQ(TupletsByNote(written), expected);
  // The added one shows its own ratio, which the notes' <time-modification> (15:8) does not.
  EXPECT_NE(written.find("<tuplet type=\"start\" number=\"2\" bracket=\"yes\" show-number=\"actual\" "
                         "show-type=\"none\" line-shape=\"straight\"><tuplet-actual><tuplet-number>5"
                         "</tuplet-number></tuplet-actual><tuplet-normal><tuplet-number>4</tuplet-number>"
                         "</tuplet-normal></tuplet>"),
            std::string::npos);
  EXPECT_NE(written.find("</time-modification><notations><tuplet type=\"start\" number=\"1\" "
                         "bracket=\"yes\" show-number=\"actual\" show-type=\"none\" "
                         "line-shape=\"straight\"/></notations><lyric><text>la</text></lyric></note>"),
            std::string::npos)
      << "a <notations> of its own, after the <time-modification> and before the <lyric>";
  EXPECT_NE(written.find("</time-modification><notations><tuplet type=\"stop\" number=\"1\"/></notations></note>"),
            std::string::npos)
      << "after the note's last element";
  EXPECT_EQ(WithoutTuplets(written), WithoutTuplets(ReadText(input)));

  // Read again: the same tuplets with the same ratios, now showing the definition.
  const DocumentFile again = Read(Path("written.musicxml"));
  EXPECT_TRUE(again.warnings.empty()) << again.warnings.front();
  // Holds the music alone to account: writing the tuplets out must not move a duration or a pitch
  // when the file is imported again.
  EXPECT_TRUE(again.document.score == file.document.score);
  EXPECT_EQ(again.document.records.CountOfTag(tags::kTuplet),
            file.document.records.CountOfTag(tags::kTuplet));
  // Taken from the document as it was read. That is the definition Reset applied, since Run was
  // given no other.
  const TupletStyles definition =
      DecodeTupletStyles(TupletOf(*file.document.records.Find(tags::kTupletPrefs, ItemKey(0))));
  file.document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag != tags::kTuplet) return;
    const RecordBytes* read = again.document.records.Find(tag, key);
    // A fatal check in a lambda returns only from the lambda. A missing record is reported and the
    // remaining ones are still compared.
    ASSERT_NE(read, nullptr);
    // Only the first 8 bytes must stay the same. The display further on in the record was changed
    // by Reset and is compared as styles instead.
    EXPECT_EQ(std::memcmp(read->data(), bytes.data(), 8), 0)
        << "the ratios, entry " << recordkey::EntryNumber(key);
    EXPECT_TRUE(SameStyles(DecodeTupletStyles(TupletOf(*read)), definition));
  });
}

// A <tuplet> restated keeps its tag: its other attributes, their order and quotes; a display
// attribute dropped goes with the space before it, one added comes after the last.
TEST_F(WriteBack, ARestatedTupletChangesOnlyItsDisplayAttributes) {
  // The first tag loses placement and gains four attributes after number. The second keeps its
  // single quotes, has bracket and show-number changed in place, and gets the two it lacks in
  // single quotes as well. In the third, the double spaces and the space before "/>" stay, "no"
  // becomes "yes", and show-type is the only attribute added.
  const struct {
    std::string tag;
    const char* stop;
    std::string restated;
  } cases[] = {
      {"<tuplet type=\"start\" placement=\"below\" number=\"1\"/>", "<tuplet type=\"stop\" number=\"1\"/>",
       "<tuplet type=\"start\" number=\"1\" bracket=\"yes\" show-number=\"actual\" show-type=\"none\" "
       "line-shape=\"straight\"/>"},
      {"<tuplet number='2' type='start' bracket='no' show-number='none'><tuplet-actual><tuplet-number>3"
       "</tuplet-number></tuplet-actual></tuplet>", "<tuplet type='stop' number='2'/>",
       "<tuplet number='2' type='start' bracket='yes' show-number='actual' show-type='none' "
       "line-shape='straight'><tuplet-actual><tuplet-number>3</tuplet-number></tuplet-actual></tuplet>"},
      {"<tuplet  type=\"start\" show-number=\"actual\"  bracket=\"no\" line-shape=\"straight\" />",
       "<tuplet type=\"stop\"/>",
       "<tuplet  type=\"start\" show-number=\"actual\"  bracket=\"yes\" line-shape=\"straight\" "
       "show-type=\"none\" />"},
  };
  std::string body = Opening(3, 1, 4);
  for (const auto& c : cases) {
    // Start and stop share one <notations>, so each case is a tuplet of its own on a single note.
    // Every pass closes a measure and opens the next, which leaves one open after the loop for the
    // line below it to close.
    body += Modified(2, "quarter", 3, 2, "<notations>" + c.tag + c.stop + "</notations>") + "</measure><measure>";
  }
  body += "</measure>";
  const DocumentFile file = Read(Write("styles.musicxml", OnePart(body)));
  EXPECT_TRUE(file.warnings.empty()) << file.warnings.front();
  Run(file, kResetCommand);
  const std::string written = WrittenBack(file, "written.musicxml");
  std::string expected = OnePart(body);
  // Replaces the first match, in a text the earlier passes have already restated. The tags of the
  // cases must therefore differ from each other and from every restated form before them.
  for (const auto& c : cases) expected.replace(expected.find(c.tag), c.tag.size(), c.restated);
  EXPECT_EQ(written, expected);
}

// A file indented by pugixml's printer gets its additions indented as the printer would.
TEST_F(WriteBack, AddedNotationsAreIndentedLikeTheirNeighbours) {
  // The input is printed by pugixml with two spaces per level. After the write-back the result is
  // parsed and printed the same way; parsing drops white space between elements, so the two agree
  // only if the additions were indented as the printer does it.
  pugi::xml_document xml;
  const std::string compact = ImpliedTuplets();
  ASSERT_TRUE(xml.load_string(compact.c_str()));
  std::ostringstream indented;
  xml.save(indented, "  ");
  const DocumentFile file = Read(Write("indented.musicxml", indented.str()));
  Run(file, kResetCommand);
  const std::string written = WrittenBack(file, "written.musicxml");
  // Guards against an empty success: if nothing had been added, the text would equal its own
  // reprint and the comparison at the end would prove nothing.
  ASSERT_NE(written, indented.str());
  pugi::xml_document again;
  ASSERT_TRUE(again.load_string(written.c_str()));
  std::ostringstream reprinted;
  again.save(reprinted, "  ");
  // The printer closes an empty element with " />", the write-back what it adds with "/>".
  const auto closed = [](std::string text) {
    // The search goes on from where the space was removed, so "<rest />" becomes "<rest/>" and the
    // next match is looked for after it. Both texts are treated this way, so the difference in
    // style cancels out.
    for (size_t at = text.find(" />"); at != std::string::npos; at = text.find(" />", at)) text.erase(at, 1);
    return text;
  };
  EXPECT_EQ(closed(written), closed(reprinted.str()));
}

// Widens the check on one file to the whole directory. Reset runs with a definition that no data
// file uses, so a tuplet that was skipped is sure to show a wrong style when the file is read
// again.
TEST_F(WriteBack, EveryDataFileKeepsItsMusicThroughReset) {
  const auto files = DataFiles();
  if (files.empty()) GTEST_SKIP() << "no " << MUSICXML_DIR;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    const DocumentFile file = Read(path.string());
    Run(file, kResetCommand, &kDistinctDefinition);
    std::vector<std::string> unwritten;
    const std::string written = WrittenBack(file, "written.xml", &unwritten);
    // The definition is what the file has no place for.
    ASSERT_EQ(unwritten.size(), 1u);
    // Exactly one item may be unwritten. A second one would mean that a tuplet or some music had
    // no way back into the file.
    EXPECT_NE(unwritten[0].find("Default Tuplet Definition"), std::string::npos) << unwritten[0];
    EXPECT_EQ(WithoutTuplets(written), WithoutTuplets(ReadText(path)));
    const DocumentFile again = Read(Path("written.xml"));
    // The same warnings, each at its element (the lines may have moved).
    const auto said = [](const std::vector<std::string>& warnings) {
      std::vector<std::string> what;
      for (const std::string& warning : warnings) what.push_back(warning.substr(warning.find(": <")));
      return what;
    };
    EXPECT_EQ(said(again.warnings), said(file.warnings));
    // Staves, measures, entries, notes, pitches, durations and layers.
    EXPECT_TRUE(again.document.score == file.document.score);
    // Counted on the side of the file as read. Looking up each of its records finds tuplets that
    // were lost, and comparing this count with the new file's total finds tuplets that were added.
    size_t tuplets = 0;
    file.document.records.ForEach(
        [&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
          if (tag != tags::kTuplet) return;
          ++tuplets;
          const RecordBytes* read = again.document.records.Find(tag, key);
          ASSERT_NE(read, nullptr) << "entry " << recordkey::EntryNumber(key);
          EXPECT_EQ(std::memcmp(read->data(), bytes.data(), 8), 0)
              << "the ratios, entry " << recordkey::EntryNumber(key);
          EXPECT_TRUE(SameStyles(DecodeTupletStyles(TupletOf(*read)), kDistinctDefinition));
        });
    EXPECT_EQ(again.document.records.CountOfTag(tags::kTuplet), tuplets);
  }
}

TEST_F(WriteBack, WhatAFileHasNoPlaceForIsSaidAndTheRestWritten) {
  const std::string input = Write("implied.musicxml", ImpliedTuplets());
  const DocumentFile file = Read(input);
  Run(file, kCompareCommand);
  SetDefinition(kDistinctDefinition);
  // Compare leaves the document as it was read, so the four edits from here on are the only
  // changes: the definition just set, a duration, a tuplet copied from entry 1 to entry 2, and the
  // tuplet of entry 4 deleted.
  Document().score.Layer(1, 1, 0)[0].duration = 1;
  RecordKey added = EntryKey(2, 0);
  Records().Put(tags::kTuplet, added, *Records().Find(tags::kTuplet, EntryKey(1, 0)));
  Records().Delete(tags::kTuplet, EntryKey(4, 0));
  std::vector<std::string> unwritten;
  // None of these edits can be expressed as a restated display, so the text must come back
  // unaltered, with each edit named in the list instead of being dropped silently.
  EXPECT_EQ(WrittenBack(file, "written.musicxml", &unwritten), ReadText(input));
  const std::vector<std::string> said = {"the music changed", "the Default Tuplet Definition changed",
                                         "a tuplet added on entry 2", "the tuplet of entry 4 was removed"};
  ASSERT_EQ(unwritten.size(), said.size());
  // rfind with position 0 can match only at the start, so this tests for a prefix. The messages
  // are compared in order: music, definition, then the tuplets by entry.
  for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(unwritten[i].rfind(said[i], 0), 0u) << unwritten[i];
}

// ---- Where the write-back edits ------------------------------------------------------------

std::string Fixture(const std::string& name) {
  return std::string(MUSICXML_FIXTURES_DIR) + "/" + name;
}

// What a reader that takes <tuplet> elements in file order finds wrong: how many stops stop
// no open tuplet of their number, and how many starts are never stopped.
size_t UnbalancedTuplets(const std::string& text) {
  pugi::xml_document xml;
  EXPECT_TRUE(xml.load_buffer(text.data(), text.size()));
  // The numbers of the tuplets started and not yet stopped, the latest last.
  std::vector<std::string> open;
  size_t unbalanced = 0;
  for (pugi::xpath_node found : xml.select_nodes("//tuplet")) {
    const pugi::xml_node tuplet = found.node();
    const std::string number =
        tuplet.attribute("number") ? tuplet.attribute("number").value() : "1";
    if (std::string_view(tuplet.attribute("type").value()) == "start") {
      open.push_back(number);
      continue;
    }
    // Searches from the back, so a stop ends the most recently started tuplet of its number, even
    // when tuplets with other numbers were started after it.
    const auto at = std::find(open.rbegin(), open.rend(), number);
    if (at == open.rend()) {
      ++unbalanced;
    } else {
      // The base of a reverse iterator points one past its element, so the step with next is
      // needed to erase the element itself. With {"1", "2", "1"} and a stop of number 1, this
      // removes the last "1" and leaves {"1", "2"}.
      open.erase(std::next(at).base());
    }
  }
  // Both kinds of fault are added up: a lone stop of number 1 followed by a start of number 2 that
  // is never stopped gives 1 + 1 = 2.
  return unbalanced + open.size();
}

// Files whose tuplet notations the write-back adds next to others or into elements of an
// unusual form; each written back after Reset as its ".reset" file says, byte for byte, and
// read again it holds the same music and tuplets, now showing the definition.
TEST_F(WriteBack, AddedNotationsGoWhereTheyReadBackAsTheRecordsSay) {
  // The name stands for two fixtures: name.musicxml is the input and name.reset.musicxml is what
  // Reset must make of it. A new case needs both files and a line here.
  const struct {
    const char* name;
    const char* what;
  } cases[] = {
      {"one-note-tuplet-never-stopped",
       "the stop of a tuplet of one note follows its restated start"},
      {"one-note-tuplet-after-a-slur", "the same where the start is not the first notation"},
      {"implied-tuplet-inside-a-start", "a start added after the start its note gives, inside it"},
      {"tuplet-never-stopped-before-an-empty-note", "a stop added into a note written <note/>"},
      {"tuplet-number-with-an-ampersand", "the number of an added stop written as an attribute"},
      {"implied-tuplet-with-empty-notations", "a start added into <notations id=\"first\" />"},
      {"implied-tuplet-over-a-stop-of-no-tuplet", "an added number that no stop on its notes ends"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.what);
    // Works on a copy in the test's own folder, so the fixture itself is never opened for writing.
    const std::string input =
        Write("input.musicxml", ReadText(Fixture(std::string(c.name) + ".musicxml")));
    const DocumentFile file = Read(input);
    Run(file, kResetCommand);
    const std::string written = WrittenBack(file, "written.musicxml");
    EXPECT_EQ(written, ReadText(Fixture(std::string(c.name) + ".reset.musicxml")));
    // Every tuplet the write-back added or restated is balanced; only the file's own stray
    // stop stays.
    EXPECT_EQ(UnbalancedTuplets(written), std::string(c.name).find("stop-of-no-tuplet") != std::string::npos ? 1u : 0u);

    const DocumentFile again = Read(Path("written.musicxml"));
    EXPECT_TRUE(again.document.score == file.document.score);
    EXPECT_EQ(again.document.records.CountOfTag(tags::kTuplet),
              file.document.records.CountOfTag(tags::kTuplet));
    const TupletStyles definition =
        DecodeTupletStyles(TupletOf(*file.document.records.Find(tags::kTupletPrefs, ItemKey(0))));
    file.document.records.ForEach(
        [&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
          if (tag != tags::kTuplet) return;
          // The key holds the incidence as well as the entry, so where an entry has several
          // tuplets each is compared with its own counterpart, and a change in their nesting order
          // is found.
          const RecordBytes* read = again.document.records.Find(tag, key);
          ASSERT_NE(read, nullptr) << "entry " << recordkey::EntryNumber(key);
          EXPECT_EQ(std::memcmp(read->data(), bytes.data(), 8), 0)
              << "the ratios, entry " << recordkey::EntryNumber(key) << ", incidence "
              << recordkey::Incidence(key, 2);
          EXPECT_TRUE(SameStyles(DecodeTupletStyles(TupletOf(*read)), definition));
        });
  }
}

// The file of one line that Reset once wrote into XML nobody could read: through the command
// line, it is written back and shown again.
TEST_F(WriteBack, ResetOnAOneLineFileWritesAFileThatShowReads) {
  const std::string path =
      Write("one-line.musicxml", ReadText(Fixture("one-note-tuplet-never-stopped.musicxml")));
  // The host program writes the result over the file it read, so the path is read again below. The
  // command number is that of kResetCommand.
  const testsupport::ShellOutcome run =
      testsupport::RunHost("run " + std::string(TEST_PLUGIN_PATH) + " " + path + " -c 0");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadText(path), ReadText(Fixture("one-note-tuplet-never-stopped.reset.musicxml")));
  const testsupport::ShellOutcome show = testsupport::RunHost("show " + path);
  EXPECT_EQ(show.exitCode, 0) << show.output;
}

// The proof every write-back gives before it is written: the text must import to the records
// the command left. Here they are those of the one-line file after Reset.
TEST(WriteBackProof, ATextThatReadsBackOtherwiseIsRefusedAndSaysWhat) {
  const std::string restated = ReadText(Fixture("one-note-tuplet-never-stopped.reset.musicxml"));
  // Importing the correct text gives the records to hold the variants against, so no plug-in or
  // host is needed here.
  MusicXmlImport expected;
  std::string error;
  ASSERT_TRUE(ImportMusicXmlText(restated, "restated", {}, expected, error)) << error;
  // Works on a copy, so each case differs from the correct text in one place only. The first match
  // is replaced, and `what` must occur: replace throws when given npos.
  const auto replaced = [&](const std::string& what, const std::string& with) {
    std::string text = restated;
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return text.replace(at, what.size(), with);
  };
  // Each variant fails at a different step: parsing, a tuplet's display, the number of tuplets,
  // the music, the kind of score. The added tuplet is reported as incidence 1 because entry 1
  // already has incidence 0. The second case's message names a column, so its text cannot be
  // altered without changing that too. The timewise case keeps what lies between the first ">" and
  // the last "</", which requires the fixture to begin with its root tag.
  const struct {
    const char* what;
    std::string text;
    const char* said;  // null: it reads back as the records say
  } cases[] = {
      {"the text itself", restated, nullptr},
      {"the old write-back's text, tags after the root",
       "<score-partwise><part><measure><note><notations><tuplet show-number=\"actual\" "
       "type=\"start\" "
       "bracket=\"yes\" show-type=\"none\" "
       "line-shape=\"straight\"/></notations></note></measure></part>"
       "</score-partwise><tuplet type=\"stop\" number=\"1\"/><tuplet show-number=\"both\" "
       "type=\"start\"/>"
       "</notations></note></measure></part></score-partwise>",
       "it is no XML: out.musicxml: line 1, column 273: not a MusicXML file: Start-end tags "
       "mismatch"},
      {"a number style the record does not have",
       replaced("show-number=\"actual\"", "show-number=\"both\""),
       "the tuplet of entry 1 (incidence 0) reads back otherwise"},
      {"a tuplet more",
       replaced("<tuplet type=\"stop\"",
                "<tuplet type=\"start\" number=\"2\"/><tuplet type=\"stop\""),
       "the tuplet of entry 1 (incidence 1) is one too many"},
      {"a rest for the note", replaced("<note>", "<note><rest/>"),
       "the music reads back otherwise"},
      {"a timewise score",
       "<score-timewise" +
           restated.substr(restated.find('>'), restated.rfind("</") - restated.find('>')) +
           "</score-timewise>",
       "its import fails: out.musicxml: line 1: <score-timewise>: a timewise score; only "
       "score-partwise files are imported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool proven = MusicXmlReadsBackAs(c.text, "out.musicxml", expected.document, error);
    if (c.said == nullptr) {
      EXPECT_TRUE(proven) << error;
      continue;
    }
    EXPECT_FALSE(proven);
    // The whole message is compared, so a refusal for the wrong reason fails as well.
    EXPECT_EQ(
        error,
        std::string("out.musicxml: the text written back does not read back as the records say (") +
            c.said + "); nothing is written");
  }
}

// ---- Compressed files ----------------------------------------------------------------------

struct ArchiveFile {
  std::string name;
  std::string bytes;
};

// Builds the zip in memory, with the entries in the order of the list. That order matters to the
// compressed-file test, which expects mimetype to be first.
std::string Archive(const std::vector<ArchiveFile>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // ZIP_TRUNCATE starts a new archive, since the empty buffer is not a valid zip to open.
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  // The archive takes over the source and releases it when it closes. This extra reference keeps
  // the buffer alive so the finished bytes can be read from it.
  zip_source_keep(buffer);
  for (const ArchiveFile& file : files) {
    // The last argument 0 means libzip neither owns nor frees the bytes. It reads them only while
    // closing the archive, so `files` must stay unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, file.name.c_str(), data, 0);
    // Only mimetype is stored uncompressed; the other entries get the default method. The
    // difference lets the test see whether a rewrite keeps each entry's compression.
    if (file.name == "mimetype") zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  // The entries are compressed and written here, so the size asked for next is known only after
  // this call.
  zip_close(archive);
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  // Gives back the reference taken by zip_source_keep, the last one, which frees the buffer.
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// The files of an archive by name, with their compression.
std::vector<std::pair<ArchiveFile, uint16_t>> Unpacked(const std::string& bytes) {
  // The archive reads straight from `bytes` without copying, so it must be closed before the
  // caller's string goes away.
  zip_source_t* buffer = zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr);
  zip_t* archive = zip_open_from_source(buffer, ZIP_RDONLY, nullptr);
  std::vector<std::pair<ArchiveFile, uint16_t>> files;
  // Reports the failure and returns an empty list, so the libzip calls below never get a null
  // archive. The caller's check on the number of entries then fails as well.
  EXPECT_NE(archive, nullptr);
  if (archive == nullptr) return files;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    // The size given by zip_stat is that of the uncompressed content, so the text has room for the
    // whole entry.
    std::string text(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    zip_fread(file, text.data(), stat.size);
    zip_fclose(file);
    // The name is copied into a string here because stat.name points to memory that belongs to the
    // archive.
    files.push_back({{stat.name, text}, stat.comp_method});
  }
  // Closes without writing anything, which is enough for an archive opened to be read, and
  // releases the source with it.
  zip_discard(archive);
  return files;
}

TEST_F(WriteBack, ACompressedFileIsReadAndRewrittenWithOnlyItsScoreReplaced) {
  if (DataFiles().empty()) GTEST_SKIP() << "no " << MUSICXML_DIR;
  const std::string score = ReadText(DataFile("23b-Tuplets-Styles.xml"));
  const std::string container =
      "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"scores/tuplets.musicxml\" "
      "media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>";
  // Besides the score, the archive holds three entries that a rewrite must carry over. The score
  // lies in a folder, so it can be found only through the path the container gives.
  const std::string archive = Archive({{"mimetype", "application/vnd.recordare.musicxml"},
                                       {"META-INF/container.xml", container},
                                       {"notes.txt", "kept as it is"},
                                       {"scores/tuplets.musicxml", score}});
  const std::string input = Write("tuplets.mxl", archive);
  const DocumentFile file = Read(input);
  EXPECT_EQ(file.format, DocumentFormat::CompressedMusicXml);
  EXPECT_EQ(file.containerScore, "scores/tuplets.musicxml");
  // What is kept as the original is the unpacked score, not the bytes of the archive.
  EXPECT_EQ(file.original, score);
  const DocumentFile plain = Read(DataFile("23b-Tuplets-Styles.xml"));
  EXPECT_TRUE(file.document.SameContent(plain.document));

  Run(file, kCompareCommand);
  // The whole archive is compared, not just its entries: compressing it again could change bytes
  // even with the same content, so an unchanged document must give back the original archive.
  EXPECT_EQ(WrittenBack(file, "unchanged.mxl"), archive);

  Run(file, kResetCommand, &kDistinctDefinition);
  const std::string rewritten = WrittenBack(file, "reset.mxl");
  // The host still holds the document after Reset. Writing it in the format of the plain file
  // gives the text expected inside the archive, so both formats are held to the same result.
  const std::string plainWritten = WrittenBack(plain, "reset.musicxml");
  // Makes sure Reset did change the score; otherwise the comparison below would also pass with the
  // old entry left in place.
  ASSERT_NE(plainWritten, score);
  const auto before = Unpacked(archive);
  const auto after = Unpacked(rewritten);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(before[i].first.name);
    EXPECT_EQ(after[i].first.name, before[i].first.name);
    const bool isScore = before[i].first.name == "scores/tuplets.musicxml";
    EXPECT_EQ(after[i].first.bytes, isScore ? plainWritten : before[i].first.bytes);
    // The replaced score may be compressed in another way than before, so its method is not
    // compared.
    if (!isScore) {
      EXPECT_EQ(after[i].second, before[i].second) << "stored as it was";
    }
  }
  EXPECT_EQ(after[0].second, ZIP_CM_STORE) << "the mimetype first and uncompressed";
}

TEST_F(WriteBack, CompressedFilesThatHoldNoScoreAreRefusedByName) {
  const std::string score = ImpliedTuplets();
  // The first case succeeds: without a container, the score is found among the entries by itself.
  // The others fail at different stages: no score to find, a container that names an absent entry,
  // bytes that start like a zip but hold no archive, and a score that does not parse.
  const struct {
    const char* what;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"no container, a score", Archive({{"META-INF/other.txt", "x"}, {"music.xml", score}}), nullptr},
      {"no container, no score", Archive({{"readme.txt", "x"}}),
       ": a compressed MusicXML file without META-INF/container.xml or a score in it"},
      {"a container naming nothing there",
       Archive({{"META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"gone.xml\"/></rootfiles></container>"}}),
       ": META-INF/container.xml names gone.xml, which the archive does not hold"},
      {"a damaged archive", std::string("PK\x03\x04 and then nothing"), ": a compressed MusicXML file whose archive does not open"},
      {"a damaged score", Archive({{"music.xml", "<score-partwise><part>"}}), ": music.xml: line 1, column"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("case.mxl", c.bytes);
    DocumentFile file;
    std::string error;
    const bool read = ReadDocumentFile(path, file, error);
    if (c.said == nullptr) {
      EXPECT_TRUE(read) << error;
      EXPECT_EQ(file.containerScore, "music.xml");
    } else {
      EXPECT_FALSE(read);
      // The message must begin with the path of the .mxl file. For the damaged score, the name of
      // the entry inside the archive comes after it.
      EXPECT_EQ(error.rfind(path + c.said, 0), 0u) << error;
    }
  }
}

// ---- Formats -------------------------------------------------------------------------------

TEST_F(WriteBack, TheContentDecidesTheFormatAndTheNameWhenTheContentCannot) {
  // Enough JSON to be taken for a score file but without a version, so the read fails with a
  // message that only the score reader gives.
  const std::string score = "{\"format\": \"mivo-score\"}";
  // Where a read fails, the message shows which reader was chosen. The JSON text is refused for
  // its missing version even when named .xml or .mxl, while "words" is refused as XML or as JSON
  // according to its name alone, and the odd capitals in ".MusicXML" make no difference. A byte
  // order mark and white space before the first tag do not hide that a file is XML.
  const struct {
    const char* name;
    std::string content;
    DocumentFormat format;
    const char* said;  // null: it reads
  } cases[] = {
      {"xml-in.json", ImpliedTuplets(), DocumentFormat::MusicXml, nullptr},
      {"padded.musicxml", "\xEF\xBB\xBF \n" + ImpliedTuplets(), DocumentFormat::MusicXml, nullptr},
      {"json-in.xml", score, DocumentFormat::Score, ": /: missing \"version\""},
      {"json-in.mxl", score, DocumentFormat::Score, ": /: missing \"version\""},
      {"empty.mxl", "", DocumentFormat::CompressedMusicXml, ": a compressed MusicXML file"},
      {"words.MusicXML", "words", DocumentFormat::MusicXml, ": line 1, column 6: not a MusicXML file"},
      {"words.json", "words", DocumentFormat::Score, ": line 1, column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.content);
    DocumentFile file;
    std::string error;
    const bool read = ReadDocumentFile(path, file, error);
    if (c.said == nullptr) {
      ASSERT_TRUE(read) << error;
      EXPECT_EQ(file.format, c.format);
      EXPECT_EQ(file.document.path, path);
      // Five tuplets implied in measures 1 and 2, and the triplet and the quintuplet in measure 3:
      // 5 + 2 = 7.
      EXPECT_EQ(file.document.records.CountOfTag(tags::kTuplet), 7u);
    } else {
      EXPECT_FALSE(read);
      EXPECT_NE(error.find(path + c.said), std::string::npos) << error;
    }
  }
  // A score file is written as one, whatever its name.
  const DocumentFile musicXml = Read(Write("x.json", ImpliedTuplets()));
  // Left as constructed, which selects the score format. The .xml name given to the written file
  // must not turn it into MusicXML, and reading it back must go by its content again.
  DocumentFile asScore;
  std::string error;
  ASSERT_TRUE(WriteDocumentFile(Path("score.xml"), asScore, musicXml.document, error)) << error;
  const DocumentFile reread = Read(Path("score.xml"));
  EXPECT_EQ(reread.format, DocumentFormat::Score);
  EXPECT_TRUE(reread.document.SameContent(musicXml.document));
}

}  // namespace
