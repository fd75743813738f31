// MusicXML files written back after the plug-in's commands ran on them: the same bytes when
// nothing changed, only the tuplet notations changed otherwise (added where the file had none),
// every data file's music kept, compressed files rewritten with only their score replaced, and
// the format of a file told by its content and its name.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/documentfile.h"
#include "host/file/mxlcontainer.h"
#include "host/musicxml/importer.h"
#include "host/musicxml/importtrace.h"
#include "host/musicxml/writeback.h"
#include "host/notation/tupletdisplay.h"
#include "host/notation/tuplettext.h"
#include "host/pluginlibrary.h"
#include "tests/host/musicxml/musicxmlscores.h"
#include "tests/host/musicxml/writtenmusicxml.h"
#include "tests/support/files.h"
#include "tests/support/hostfixture.h"
#include "tests/support/hostprogram.h"
#include "tests/support/scratchdirectory.h"

namespace {

using namespace finalehost;
using namespace musicxmlscores;
namespace fs = std::filesystem;
using testsupport::ReadText;
using writtenmusicxml::TupletOf;
using writtenmusicxml::WithoutTuplets;

// The number is the command's index: Run hands it to Invoke, and the command-line tests below pass
// the same number as text after "-c". Reset is the command that brings the tuplets to the
// definition.
constexpr uint32_t kResetCommand = 0;
// Compare reports through an alert and leaves the tuplets as they are. The tests use it wherever a
// command has to have run on the document and yet the file has to come out with its notations
// untouched.
constexpr uint32_t kCompareCommand = 1;
// Compared in full with the last alert that compare shows, so a change to the plug-in's wording
// fails the test that uses it.
const char* const kNoDifference = "No tuplet in the region is different to the Default Tuplet Definition.";

// Answers an empty list when the folder is missing, and the tests that need the data then skip
// themselves instead of failing. The list is sorted because a directory iterator gives its entries
// in no specified order, and the traces of a failing run should come in the same order on each
// machine.
std::vector<fs::path> DataFiles() {
  std::vector<fs::path> files;
  // directory_iterator throws on a folder that does not exist, so this check has to come first.
  if (!fs::is_directory(MUSICXML_DIR)) return files;
  for (const auto& file : fs::directory_iterator(MUSICXML_DIR)) {
    // The extension must be exactly ".xml", and the iterator does not descend: scores in
    // subfolders such as "corpus", which has a test of its own, are not in this list.
    if (file.path().extension() == ".xml") files.push_back(file.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Joins the name to the folder without looking whether the file is there; a test that calls it
// first checks that DataFiles() found something.
std::string DataFile(const char* name) { return std::string(MUSICXML_DIR) + "/" + name; }

// Compares the four style fields and nothing else. Two tuplets of different ratios or positions
// count as the same here, so the tests check those separately where they matter.
bool SameStyles(const TupletStyles& a, const TupletStyles& b) {
  return a.placement == b.placement && a.numberStyle == b.numberStyle &&
         a.shapeStyle == b.shapeStyle && a.appearance == b.appearance;
}

// A definition that no data file's tuplets carry: above, the ratio, a slur.
constexpr TupletStyles kDistinctDefinition{3, 2, 2, 0};

// Per <note> of the file, in order, its <tuplet> elements as "type number".
std::vector<std::vector<std::string>> TupletsByNote(const std::string& text) {
  // Parsed with pugixml directly, not through the importer, so that the tests see the notations as
  // they stand in the text and not as the importer understands them.
  pugi::xml_document xml;
  EXPECT_TRUE(xml.load_buffer(text.data(), text.size()));
  std::vector<std::vector<std::string>> notes;
  for (pugi::xpath_node note : xml.select_nodes("//note")) {
    std::vector<std::string> tuplets;
    for (pugi::xpath_node tuplet : note.node().select_nodes("notations/tuplet")) {
      // pugixml gives an empty string for an attribute that is not there, so a start without a
      // number reads "start " with the space at its end. The expectations below use that form to
      // tell an unnumbered tuplet from one with number="1".
      tuplets.push_back(std::string(tuplet.node().attribute("type").value()) + " " +
                        tuplet.node().attribute("number").value());
    }
    // A note without tuplets adds an empty entry, so the index into the result is the index of the
    // note in the file, chord notes and rests counted.
    notes.push_back(tuplets);
  }
  return notes;
}

// A test goes through Read, Run and WrittenBack in that order: Read loads a file, Run makes its
// document the host's and invokes a command on it, and WrittenBack writes the host's document into
// the scratch folder using the file that was read as the pattern. Run takes the file as const, so
// after the command its document still holds the records as they were read, and tests compare the
// reread result with them.
class WriteBack : public testsupport::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    folder_ = testsupport::FreshTestDirectory("mxl-writeback");
  }
  void TearDown() override {
    // The folder goes before the base fixture is torn down. The plug-in library is a member, so it
    // is closed later still, when the fixture object itself is destroyed.
    fs::remove_all(folder_);
    HostFixture::TearDown();
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    // Binary mode keeps "\r\n" and "\n" as they are given, which byte-for-byte comparisons need.
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before its path is returned.
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }

  DocumentFile Read(const std::string& path) {
    DocumentFile file;
    std::string error;
    // An EXPECT and not an ASSERT, since an ASSERT can only return from a void function. After a
    // failed read the test goes on with whatever the reader left in the file object.
    EXPECT_TRUE(ReadDocumentFile(path, file, error)) << error;
    return file;
  }

  // Makes the file's document the host's and runs a command of the plug-in on all of it.
  void Run(const DocumentFile& file, uint32_t command, const TupletStyles* definition = nullptr) {
    // The document has to be opened before the definition is set: SetDefinition edits the records
    // of the document the host has open, so the other way round it would change the previous
    // document and this one would keep its own definition.
    Host().OpenDocument(file.document);
    if (definition != nullptr) SetDefinition(*definition);
    std::string error;
    // The library is opened and started once for a test and kept for later calls of Run, so
    // several commands in one test go to the same running plug-in. A failed ASSERT here leaves Run
    // but not the test that called it.
    if (!plugin_) {
      plugin_ = PluginLibrary::Open(TEST_PLUGIN_PATH, error);
      ASSERT_TRUE(plugin_) << error;
      plugin_->StartUp(Host(), 0x11000000);
    }
    // The region covers the whole document and is set as the selection as well as passed to the
    // command, so both ways of learning the region agree.
    EREGION region = Document().WholeDocument();
    Document().selection = region;
    // The command has to answer 1, and afterwards no frame it loaded may still be held. A command
    // that leaves one outstanding fails here even if its edit is right.
    EXPECT_EQ(plugin_->Invoke(command, &region), 1u);
    EXPECT_EQ(Host().FramesOutstanding(), 0u);
  }

  void SetDefinition(const TupletStyles& styles) {
    // Starts from the definition already in the document, so the fields that the styles do not
    // cover keep their values. The record must exist, as the result of Find is dereferenced
    // unchecked; every document that the tests pass here has one.
    EDTTuplet2005 definition = TupletOf(*Records().Find(tags::kTupletPrefs, ItemKey(0)));
    EncodeTupletStyles(styles, definition);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&definition);
    // The record is stored as the plain bytes of the struct, the same form that TupletOf turns
    // back into a struct on reading.
    Records().Put(tags::kTupletPrefs, ItemKey(0), RecordBytes(bytes, bytes + sizeof definition));
  }

  // Writes the host's document back in the format of `file`; answers the text written. Unless
  // the document changed what a MusicXML file cannot take (`faithful` false), the score written
  // changes only tuplet notations and the definition, is no less balanced, and reads back as
  // the records say (writtenmusicxml.h).
  std::string WrittenBack(const DocumentFile& file, const std::string& name,
                          std::vector<std::string>* unwritten = nullptr, bool faithful = true) {
    std::string error;
    // The file passed in says how to write: its format, its original text and, for an archive,
    // which entry is the score. What is written comes from the host's document, so this must
    // follow the Run whose result is wanted.
    EXPECT_TRUE(WriteDocumentFile(Path(name), file, Document(), error, unwritten)) << error;
    // A score file has no MusicXML text to compare with, so the check is left out for it. For a
    // compressed file, Read(...).original is the score inside the archive, which lets the same
    // check serve both MusicXML formats.
    if (faithful && file.format != DocumentFormat::Score) {
      writtenmusicxml::ExpectFaithfulWriteBack(file.original, Read(Path(name)).original, Document());
    }
    // Returns the bytes of the file on disk. For a .mxl name that is the whole archive, not the
    // score in it; a test that wants the score reads the file again and takes its original.
    return ReadText(Path(name));
  }

  fs::path folder_;
  // Null until the first Run, which opens the library. Tests that work through the command line
  // alone, or only read files, leave it null.
  std::unique_ptr<PluginLibrary> plugin_;
};

TEST_F(WriteBack, AnUnchangedFileIsWrittenBackByteForByte) {
  const auto files = DataFiles();
  if (files.empty()) GTEST_SKIP() << "no " << MUSICXML_DIR;
  std::vector<std::string> inputs;
  for (const fs::path& path : files) inputs.push_back(path.string());
  // Line ends, comments and processing instructions of a file of its own.
  std::string crlf;
  // Puts a "\r" before each "\n", turning the file's line ends into "\r\n". An XML parser reports
  // either form as "\n", so a write-back that printed the parsed tree would lose the difference,
  // and this input would show it.
  for (char c : ReadText(DataFile("23b-Tuplets-Styles.xml"))) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  inputs.push_back(Write("crlf.musicxml", crlf));
  // Single quotes in the declaration, a comment and a processing instruction before the root are
  // things a reprinted file would easily change or drop.
  inputs.push_back(Write("implied.xml", "<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n"
                                        "<!-- a comment -->\n<?app keep me?>\n" + ImpliedTuplets()));
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const DocumentFile file = Read(input);
    // Compare leaves the records alone, so the write-back has nothing to edit and the output must
    // be the input to the last byte.
    Run(file, kCompareCommand);
    // The list starts with an entry in it: the writer has to clear what it is given, or the caller
    // would be told of something left out of an earlier write.
    std::vector<std::string> unwritten{"stale"};
    EXPECT_EQ(WrittenBack(file, "out.musicxml", &unwritten), ReadText(input));
    EXPECT_TRUE(unwritten.empty()) << unwritten.front();
  }
}

TEST_F(WriteBack, ResetOn23bWritesTheDefinitionIntoEveryTupletAndNothingElse) {
  if (DataFiles().empty()) GTEST_SKIP() << "no " << MUSICXML_DIR;
  const std::string input = DataFile("23b-Tuplets-Styles.xml");
  const std::string original = ReadText(input);
  const DocumentFile file = Read(input);
  // A definition that none of the file's tuplets carries means that each start has to be edited.
  // With the usual one, a tuplet that already agreed would pass without the write-back having done
  // anything.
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
  // The loop below pairs the tuplets of both texts by index, which holds only as long as none was
  // added or removed, so a difference in number ends the test here.
  ASSERT_EQ(tupletsAfter.size(), tupletsBefore.size()) << "23b states every tuplet";
  size_t starts = 0;
  for (size_t i = 0; i < tupletsAfter.size(); ++i) {
    const pugi::xml_node was = tupletsBefore[i].node();
    const pugi::xml_node now = tupletsAfter[i].node();
    // Index 0 takes the attributes from before, index 1 those from after. The five display
    // attributes are left out and the rest keep their order, so an attribute such as number that
    // moved, vanished or changed its value makes the lists differ.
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
    // A stop has no display attributes to compare with the definition; for it the check of the
    // kept attributes above is enough.
    if (std::string_view(now.attribute("type").value()) != "start") continue;
    ++starts;
    TupletAttributes said;
    // An attribute that is missing reads as an empty string here, so a display attribute that the
    // definition leaves out must also be absent from the tag, or empty, to compare equal.
    said.placement = now.attribute("placement").value();
    said.bracket = now.attribute("bracket").value();
    said.showNumber = now.attribute("show-number").value();
    said.showType = now.attribute("show-type").value();
    said.lineShape = now.attribute("line-shape").value();
    EXPECT_EQ(said, wanted) << "tuplet " << i;
  }
  // One start for each tuplet record. This also ties the loop to the document: if the starts were
  // not found at all, the comparisons above would have passed without checking anything.
  EXPECT_EQ(starts, file.document.records.CountOfTag(tags::kTuplet));
  EXPECT_EQ(WithoutTuplets(written), WithoutTuplets(original));
  // The declaration and the DOCTYPE, as they were.
  const size_t root = original.find("<score-partwise");
  EXPECT_EQ(written.substr(0, root), original.substr(0, root));

  // Read again, every tuplet carries the definition, and the compare command finds no tuplet
  // that differs from it.
  const DocumentFile again = Read(Path("reset.musicxml"));
  // Counted again from the file that was written, so that a tuplet lost in writing or in rereading
  // shows as a difference from the number of starts.
  size_t tuplets = 0;
  again.document.records.ForEach([&](uint32_t tag, const RecordKey&, const RecordBytes& bytes) {
    if (tag != tags::kTuplet) return;
    ++tuplets;
    EXPECT_TRUE(SameStyles(DecodeTupletStyles(TupletOf(bytes)), kDistinctDefinition));
  });
  EXPECT_EQ(tuplets, starts);
  // The definition is set again on the reread document, so compare works against the one the reset
  // used. With every tuplet carrying it, the last alert must be the one that finds no difference.
  Run(again, kCompareCommand, &kDistinctDefinition);
  ASSERT_FALSE(Host().Alerts().empty());
  EXPECT_EQ(Host().Alerts().back().text, kNoDifference);
}

TEST_F(WriteBack, TupletsTheFileOnlyImpliedGetStartAndStopOnTheirFirstAndLastNotes) {
  const std::string input = Write("implied.musicxml", ImpliedTuplets());
  const DocumentFile file = Read(input);
  Run(file, kResetCommand);
  const std::string written = WrittenBack(file, "written.musicxml");

  // Notes 1-3, 4-8 and 9-11 of measure 1, 12-14 and 15-17 of measure 2; in measure 3 the file's
  // own triplet, which already says the definition, around a quintuplet of number 2.
  std::vector<std::vector<std::string>> expected(26);
  // The pairs are zero-based indices of a tuplet's first and last note: {0, 2} is the triplet on
  // notes 1 to 3, and {3, 7} the quintuplet on notes 4 to 8. None of them overlap, so all five can
  // use the number 1.
  for (auto [first, last] : {std::pair{0, 2}, {3, 7}, {8, 10}, {11, 13}, {14, 16}}) {
    expected[first].push_back("start 1");
    expected[last].push_back("stop 1");
  }
  // The file's own triplet has no number attribute, so its entries end in a space with nothing
  // after it. They show that the write-back did not add a number to a tuplet it had no need to
  // touch.
  expected[18] = {"start "};
  // The added quintuplet lies inside the triplet, which is still open, so it needs another number.
  // The ratio of its notes is the product of both: 3:2 times 5:4 is 15:8. That is why the 5:4 has
  // to be stated in the tuplet itself.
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
  // With the tuplet notations taken out of both texts they must be equal, so nothing else moved,
  // and a <notations> made for an added tuplet counts as part of the addition.
  EXPECT_EQ(WithoutTuplets(written), WithoutTuplets(ReadText(input)));

  // Read again: the same tuplets with the same ratios, now showing the definition.
  const DocumentFile again = Read(Path("written.musicxml"));
  EXPECT_TRUE(again.warnings.empty()) << again.warnings.front();
  // The whole score is compared with ==, wrapped in EXPECT_TRUE so that no printer for the type is
  // needed.
  EXPECT_TRUE(again.document.score == file.document.score);
  EXPECT_EQ(again.document.records.CountOfTag(tags::kTuplet),
            file.document.records.CountOfTag(tags::kTuplet));
  const TupletStyles definition =
      DecodeTupletStyles(TupletOf(*file.document.records.Find(tags::kTupletPrefs, ItemKey(0))));
  // Walks the records as they were read and looks each one up under the same key in the reread
  // file. Together with the equal counts above, that means no tuplet was lost, added or moved to
  // another entry.
  file.document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag != tags::kTuplet) return;
    const RecordBytes* read = again.document.records.Find(tag, key);
    ASSERT_NE(read, nullptr);
    // The first eight bytes of the record are the ratio, and only they must be unchanged. The
    // styles after them were rewritten by the reset and are checked against the definition on the
    // next line.
    EXPECT_EQ(std::memcmp(read->data(), bytes.data(), 8), 0)
        << "the ratios, entry " << recordkey::EntryNumber(key);
    EXPECT_TRUE(SameStyles(DecodeTupletStyles(TupletOf(*read)), definition));
  });
}

// A <tuplet> restated keeps its tag: its other attributes, their order and quotes; a display
// attribute dropped goes with the space before it, one added comes after the last.
TEST_F(WriteBack, ARestatedTupletChangesOnlyItsDisplayAttributes) {
  const struct {
    std::string tag;
    const char* stop;
    // The third case shows an edit in place: bracket="no" becomes "yes" where it stands, the
    // double spaces stay, and only the missing show-type is added, after line-shape and before the
    // " />" that closes the tag. In the second, the quotes of the added attributes are single like
    // those around them, and the child elements stay.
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
  // Each case has its start and its stop in one <notations>, followed by the end of its measure
  // and the beginning of another. The last measure opened this way stays empty and is closed after
  // the loop.
  for (const auto& c : cases) {
    body += Modified(2, "quarter", 3, 2, "<notations>" + c.tag + c.stop + "</notations>") + "</measure><measure>";
  }
  body += "</measure>";
  const DocumentFile file = Read(Write("styles.musicxml", OnePart(body)));
  EXPECT_TRUE(file.warnings.empty()) << file.warnings.front();
  Run(file, kResetCommand);
  const std::string written = WrittenBack(file, "written.musicxml");
  std::string expected = OnePart(body);
  // The expected text is built from the input by exchanging the start tags alone, so any other
  // byte that changes makes the final comparison fail. Each tag occurs once in the text, which
  // lets a plain find pick the right place.
  for (const auto& c : cases) expected.replace(expected.find(c.tag), c.tag.size(), c.restated);
  EXPECT_EQ(written, expected);
}

// A file indented by pugixml's printer gets its additions indented as the printer would.
TEST_F(WriteBack, AddedNotationsAreIndentedLikeTheirNeighbours) {
  pugi::xml_document xml;
  const std::string compact = ImpliedTuplets();
  ASSERT_TRUE(xml.load_string(compact.c_str()));
  std::ostringstream indented;
  // Saving with two spaces lays the compact score out over lines, and that text, not the compact
  // one, is what the test reads and resets.
  xml.save(indented, "  ");
  const DocumentFile file = Read(Write("indented.musicxml", indented.str()));
  Run(file, kResetCommand);
  const std::string written = WrittenBack(file, "written.musicxml");
  // Makes sure that the reset added something. If it had not, the text would trivially equal its
  // own reprint and the test would prove nothing about indentation.
  ASSERT_NE(written, indented.str());
  pugi::xml_document again;
  ASSERT_TRUE(again.load_string(written.c_str()));
  std::ostringstream reprinted;
  // Parsing drops the white space between elements, and the printer lays it out anew. If the
  // additions were indented as their neighbours are, this reprint of the result gives back the
  // written text.
  again.save(reprinted, "  ");
  // The printer closes an empty element with " />", the write-back what it adds with "/>".
  const auto closed = [](std::string text) {
    // Both sides go through this, so an element that the input already closed with " />" and one
    // added with "/>" come out alike. The search resumes at the place of the erased space, where
    // the "/>" now starts.
    for (size_t at = text.find(" />"); at != std::string::npos; at = text.find(" />", at)) text.erase(at, 1);
    return text;
  };
  EXPECT_EQ(closed(written), closed(reprinted.str()));
}

TEST_F(WriteBack, EveryDataFileKeepsItsMusicThroughReset) {
  const auto files = DataFiles();
  if (files.empty()) GTEST_SKIP() << "no " << MUSICXML_DIR;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    const DocumentFile file = Read(path.string());
    Run(file, kResetCommand, &kDistinctDefinition);
    std::vector<std::string> unwritten;
    const std::string written = WrittenBack(file, "written.xml", &unwritten);
    // The definition has its place in the file too.
    EXPECT_TRUE(unwritten.empty()) << unwritten.front();
    // The written file also holds the new definition, so this helper has to leave that out as well
    // as the tuplets; the rest of the text must be as it was.
    EXPECT_EQ(WithoutTuplets(written), WithoutTuplets(ReadText(path)));
    const DocumentFile again = Read(Path("written.xml"));
    const RecordBytes* definition = again.document.records.Find(tags::kTupletPrefs, ItemKey(0));
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(SameStyles(DecodeTupletStyles(TupletOf(*definition)), kDistinctDefinition));
    // The same warnings, each at its element (the lines may have moved).
    const auto said = [](const std::vector<std::string>& warnings) {
      std::vector<std::string> what;
      // Cuts off the start of the message, up to the ": <" before the element it speaks of, as
      // line numbers shift when notations are added. A warning without ": <" would make substr
      // throw, so each warning of these files has to name its element in that form.
      for (const std::string& warning : warnings) what.push_back(warning.substr(warning.find(": <")));
      return what;
    };
    EXPECT_EQ(said(again.warnings), said(file.warnings));
    // Staves, measures, entries, notes, pitches, durations and layers.
    EXPECT_TRUE(again.document.score == file.document.score);
    // Counted while the original records are looked up in the reread file. The lookup finds
    // records that were lost, and the equal totals after the loop rule out extra ones.
    size_t tuplets = 0;
    file.document.records.ForEach(
        [&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
          if (tag != tags::kTuplet) return;
          ++tuplets;
          const RecordBytes* read = again.document.records.Find(tag, key);
          // Inside a lambda an ASSERT returns from the lambda only, so the check goes on with the
          // next record and reports each tuplet that is missing.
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
  // Compare leaves the document as read. The lines that follow then change it by hand in ways that
  // no command of this test makes: the length of a note, a tuplet more and a tuplet less.
  Run(file, kCompareCommand);
  SetDefinition(kDistinctDefinition);
  Document().score.Layer(1, 1, 0)[0].duration = 1;
  RecordKey added = EntryKey(2, 0);
  // Entry 2 lies inside the first triplet and starts no tuplet of its own; it gets a copy of the
  // record of entry 1. Entry 4 begins the second tuplet, which loses its record.
  Records().Put(tags::kTuplet, added, *Records().Find(tags::kTuplet, EntryKey(1, 0)));
  Records().Delete(tags::kTuplet, EntryKey(4, 0));
  std::vector<std::string> unwritten;
  // The definition is written; the rest is said.
  const std::string written = WrittenBack(file, "written.musicxml", &unwritten, false);
  // The text differs from the input although its music and its tuplet notations are as they were,
  // which leaves the definition as the thing that was written.
  EXPECT_NE(written, ReadText(input));
  EXPECT_EQ(WithoutTuplets(written), WithoutTuplets(ReadText(input)));
  // A tuplet that was added or removed in the document leaves the notations of the file alone; it
  // is reported and not written half way.
  EXPECT_EQ(TupletsByNote(written), TupletsByNote(ReadText(input)));
  const std::vector<std::string> said = {"the music changed", "a tuplet added on entry 2",
                                         "the tuplet of entry 4 was removed"};
  ASSERT_EQ(unwritten.size(), said.size());
  // rfind with position 0 asks whether the message begins with the expected words, so details
  // after them are free to change. The order is fixed: the music first, then the added tuplet,
  // then the removed one.
  for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(unwritten[i].rfind(said[i], 0), 0u) << unwritten[i];
}

// ---- Where the write-back edits ------------------------------------------------------------

std::string Fixture(const std::string& name) {
  return std::string(MUSICXML_FIXTURES_DIR) + "/" + name;
}

// Files whose tuplet notations the write-back adds next to others or into elements of an
// unusual form; each written back after Reset as its ".reset" file says, byte for byte, and
// read again it holds the same music and tuplets, now showing the definition.
TEST_F(WriteBack, AddedNotationsGoWhereTheyReadBackAsTheRecordsSay) {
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
      {"tuplet-on-every-note-of-a-chord", "one tuplet, restated on every note, and no stop added"},
      {"nested-tuplets-inner-listed-first", "the outer one nests the inner one: no stop added"},
      {"tuplet-on-grace-notes-inside-an-implied-tuplet",
       "the grace notes' tuplet kept; the added one numbered clear of it"},
      {"tuplet-showing-a-note-value-beside-its-number",
       "saved, it states the number alone that its record holds"},
      {"tuplet-moved-by-hand", "a reset with the position (0, 0) leaves the start no offsets"},
      {"definition-in-the-file",
       "the file's own definition, its position written as relative offsets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.what);
    // Copied into the scratch folder under one fixed name, so the path that is read does not
    // depend on the case and the fixture itself is not written to.
    const std::string input =
        Write("input.musicxml", ReadText(Fixture(std::string(c.name) + ".musicxml")));
    const DocumentFile file = Read(input);
    Run(file, kResetCommand);
    const std::string written = WrittenBack(file, "written.musicxml");
    EXPECT_EQ(written, ReadText(Fixture(std::string(c.name) + ".reset.musicxml")));
    // Every tuplet the write-back added or restated is balanced; only the file's own stray
    // stop stays.
    EXPECT_EQ(writtenmusicxml::UnbalancedByPart(written),
              std::vector<size_t>{std::string(c.name).find("stop-of-no-tuplet") != std::string::npos ? 1u : 0u});

    const DocumentFile again = Read(Path("written.musicxml"));
    EXPECT_TRUE(again.document.score == file.document.score);
    EXPECT_EQ(again.document.records.CountOfTag(tags::kTuplet),
              file.document.records.CountOfTag(tags::kTuplet));
    const TupletStyles definition =
        DecodeTupletStyles(TupletOf(*file.document.records.Find(tags::kTupletPrefs, ItemKey(0))));
    // The text has already been compared byte for byte. This asks the other question, whether that
    // text still means the same: a wrong expected file would pass the comparison but fail here.
    file.document.records.ForEach(
        [&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
          if (tag != tags::kTuplet) return;
          const RecordBytes* read = again.document.records.Find(tag, key);
          ASSERT_NE(read, nullptr) << "entry " << recordkey::EntryNumber(key);
          EXPECT_EQ(std::memcmp(read->data(), bytes.data(), 8), 0)
              << "the ratios, entry " << recordkey::EntryNumber(key) << ", incidence "
              << recordkey::Incidence(key, 2);
          EXPECT_TRUE(SameStyles(DecodeTupletStyles(TupletOf(*read)), definition));
        });
  }
}

// The real scores of the data folder's corpus: each one's Reset written back as the golden
// file beside it says, byte for byte (a score the Reset leaves as it is has none: it is written
// back as it was). UPDATE_GOLDEN_FILES=1 writes the golden files instead.
TEST_F(WriteBack, EachCorpusScoresResetIsWrittenBackAsItsGoldenFile) {
  const fs::path corpus = fs::path(MUSICXML_DIR) / "corpus";
  // The corpus may be absent from the data folder, in which case the test is skipped. A folder
  // that is there but holds no score is a failure instead.
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no " << corpus;
  std::vector<fs::path> scores;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    const fs::path extension = entry.path().extension();
    if (extension == ".mxl" || extension == ".xml" || extension == ".musicxml") scores.push_back(entry.path());
  }
  std::sort(scores.begin(), scores.end());
  ASSERT_FALSE(scores.empty());
  // The variable counts as set whatever its value, even an empty one. In that mode the golden
  // files are written and no comparison with them is made.
  const bool update = std::getenv("UPDATE_GOLDEN_FILES") != nullptr;
  for (const fs::path& score : scores) {
    SCOPED_TRACE(score.filename().string());
    const DocumentFile file = Read(score.string());
    Run(file, kResetCommand);
    // Written under the score's own extension, so a compressed score comes out as an archive. The
    // returned bytes would be that archive, so they are ignored and the next line takes the score
    // text from the file read again.
    WrittenBack(file, "written" + score.extension().string());
    const std::string written = Read(Path("written" + score.extension().string())).original;
    // The golden file has the name of the score without its extension, and it is plain MusicXML
    // also for a .mxl score. Two scores of the corpus therefore need different stems, not just
    // different extensions.
    const fs::path golden = fs::path(CORPUS_GOLDEN_DIR) / (score.stem().string() + ".reset.musicxml");
    if (update) {
      if (written != file.original) std::ofstream(golden, std::ios::binary) << written;
      continue;
    }
    // A score that the reset leaves alone must have no golden file. Without this check, one left
    // over from an earlier state would stay beside the corpus unnoticed.
    if (written == file.original) {
      EXPECT_FALSE(fs::exists(golden)) << "the Reset changes nothing, yet " << golden << " is there";
    } else {
      ASSERT_TRUE(fs::exists(golden)) << golden;
      // Compared inside EXPECT_TRUE, so a failure names the golden file instead of printing two
      // whole scores.
      EXPECT_TRUE(written == ReadText(golden)) << "differs from " << golden;
    }
  }
}

// The file of one line that Reset once wrote into XML nobody could read: through the command
// line, it is written back and shown again.
TEST_F(WriteBack, ResetOnAOneLineFileWritesAFileThatShowReads) {
  const std::string path =
      Write("one-line.musicxml", ReadText(Fixture("one-note-tuplet-never-stopped.musicxml")));
  // No "-o" is given, so the result goes into the input file itself, and the next check reads that
  // same path. The fixture was copied into the scratch folder for this reason.
  const testsupport::ShellOutcome run =
      testsupport::RunHost("run " + std::string(TEST_PLUGIN_PATH) + " " + path + " -c 0");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadText(path), ReadText(Fixture("one-note-tuplet-never-stopped.reset.musicxml")));
  // Reading the result through the program's own "show" proves that the written file is one the
  // importer takes.
  const testsupport::ShellOutcome show = testsupport::RunHost("show " + path);
  EXPECT_EQ(show.exitCode, 0) << show.output;
}

// --definition: the definition show compares with and run runs with (and writes into the
// result): settings by name, or another file's.
TEST_F(WriteBack, TheDefinitionOptionChoosesTheDefinitionOfShowAndRun) {
  const std::string moved = Write("moved.musicxml", ReadText(Fixture("tuplet-moved-by-hand.musicxml")));
  const struct {
    // Goes into a shell command as it is. Settings by name contain spaces and parentheses, so they
    // carry their own single quotes, while the paths need none.
    std::string definition;
    // 0 for a definition that could be read, 2 for one that is neither a file nor valid settings.
    // In the first case one of the two tuplets still differs, which means that the other one has
    // just the position (-12, 58).
    int exitCode;
    const char* said;
  } shown[] = {
      {"'position (-12, 58)'", 0, "Tuplets: 2, different from the definition: 1"},
      {"'placement above, number style ratio'", 0,
       "Default Tuplet Definition: placement above, number style ratio, shape bracket, appearance plain, "
       "position (0, 0)"},
      {Fixture("definition-in-the-file.musicxml"), 0,
       "Default Tuplet Definition: placement above, number style ratio, shape slur"},
      {std::string(EXAMPLES_DIR) + "/triplet-etude.json", 0, "Default Tuplet Definition: placement stem side"},
      {"'shape arc'", 2,
       "error: --definition: 'shape arc' is no file, nor settings by name as show prints them: 'shape arc': "
       "a shape is one of none, bracket, slur"},
  };
  for (const auto& c : shown) {
    SCOPED_TRACE(c.definition);
    const testsupport::ShellOutcome show = testsupport::RunHost("show " + moved + " --definition " + c.definition);
    EXPECT_EQ(show.exitCode, c.exitCode) << show.output;
    EXPECT_NE(show.output.find(c.said), std::string::npos) << show.output;
  }
  // A reset with a definition of its own: every tuplet takes it, and the file keeps it. A
  // compare, which changes nothing, writes the definition all the same.
  for (const char* command : {"0", "1"}) {
    SCOPED_TRACE(command);
    const std::string output = Path(std::string("run-") + command + ".musicxml");
    const testsupport::ShellOutcome run =
        testsupport::RunHost("run " + std::string(TEST_PLUGIN_PATH) + " " + moved + " -c " + command +
                             " --definition 'number style ratio, position (0, 24)' -o " + output);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const DocumentFile written = Read(output);
    const EDTTuplet2005 definition = TupletOf(*written.document.records.Find(tags::kTupletPrefs, ItemKey(0)));
    // The option names two settings and the definition in the file shows both. The placement reads
    // "manual" once a position is given, and the settings that were not named have their plain
    // values.
    EXPECT_EQ(DescribeTuplet(definition),
              "placement manual, number style ratio, shape bracket, appearance plain, position (0, 24), "
              "settings 0 0 0 0 0 0 0");
    written.document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
      if (tag != tags::kTuplet) return;
      const bool reset = std::string(command) == "0";
      // Number style 2 is the ratio that the option asks for, and 1 is what the tuplets of the
      // file have. The compare writes the new definition into the file but must leave the tuplets
      // at 1.
      EXPECT_EQ(DecodeTupletStyles(TupletOf(bytes)).numberStyle, reset ? 2 : 1) << recordkey::EntryNumber(key);
      if (reset) {
        // position2 is the upward part of the position, so the 24 of "position (0, 24)" arrives
        // here.
        EXPECT_EQ(TupletOf(bytes).position2, 24);
      }
    });
  }
}

// A file read is written back from the places its reading found (DocumentFile's trace), with
// no second parse: the same text as a write-back that parses and imports the file again, for
// every data file and fixture after Reset to another definition, and after a compare that
// changes nothing but the definition chosen before it ran (which the trace keeps apart from
// the file's own).
TEST_F(WriteBack, TheTraceOfTheReadingWritesWhatAFreshReadingWrites) {
  std::vector<fs::path> files = DataFiles();
  // The fixtures are taken whole, without a look at the extension, so the expected ".reset" files
  // serve as inputs too, and a file added to that folder has to be a score that reads.
  for (const auto& file : fs::directory_iterator(MUSICXML_FIXTURES_DIR)) files.push_back(file.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    for (const uint32_t command : {kResetCommand, kCompareCommand}) {
      SCOPED_TRACE(command);
      DocumentFile file = Read(path.string());
      ASSERT_NE(file.musicXmlTrace, nullptr);
      // For compare the definition goes into the document of the file itself before the command
      // runs. The document as read then no longer agrees with the text, and the write-back has to
      // notice from the trace that the definition in the file is another one. For reset, Run sets
      // it in the host's document only.
      if (command == kCompareCommand) {
        // As run --definition sets it: into the document read, before the command.
        Host().OpenDocument(file.document);
        SetDefinition(kDistinctDefinition);
        file.document = Document();
      }
      Run(file, command, command == kResetCommand ? &kDistinctDefinition : nullptr);
      std::string written;
      std::vector<std::string> notes;
      std::string error;
      // This overload gets the original text and no trace, so it has to parse and import the text
      // itself. Its result is what the traced write-back is measured against.
      ASSERT_TRUE(WriteBackMusicXml(file.original, path.string(), Document(), written, notes, error)) << error;
      std::vector<std::string> unwritten;
      // WrittenBack passes the file with its trace to WriteDocumentFile. Text and notes must both
      // agree with the fresh reading, as a difference in either would show a place that the trace
      // recorded wrongly.
      EXPECT_EQ(WrittenBack(file, "traced.xml", &unwritten), written);
      EXPECT_EQ(unwritten, notes);
    }
  }
}

// A file in UTF-16 reads as any other, but its tuplets have no places in its text: a command
// that changes none writes it as it was, one that changes a tuplet writes nothing and says why.
TEST_F(WriteBack, AFileInUtf16IsWrittenOnlyUnchanged) {
  const std::string utf8 = ReadText(Fixture("one-note-tuplet-never-stopped.musicxml"));
  std::string utf16 = "\xFF\xFE";  // little-endian, as its mark says
  for (const char c : utf8) {
    // Following each byte with a zero byte gives UTF-16 for ASCII characters alone. A fixture with
    // any other character would turn into wrong text, so the test stops there.
    ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << "the fixture is ASCII";
    // Low byte first, then the zero high byte, in the order that the mark FF FE announces.
    utf16 += c;
    utf16 += '\0';
  }
  const std::string path = Write("wide.musicxml", utf16);
  for (const uint32_t command : {kCompareCommand, kResetCommand}) {
    SCOPED_TRACE(command);
    DocumentFile file = Read(path);
    ASSERT_NE(file.musicXmlTrace, nullptr);
    // The trace exists but says that it has no places: its offsets would have to point into UTF-8
    // text. The write-back has to respect this flag, as an edit at such an offset would land in
    // the wrong bytes.
    EXPECT_FALSE(file.musicXmlTrace->placed);
    Run(file, command, command == kResetCommand ? &kDistinctDefinition : nullptr);
    std::string text;
    // Starts as true so that the false expected after compare must come from the call and is not
    // just the value it began with.
    bool changed = true;
    std::vector<std::string> notes;
    std::string error;
    WriteBackFailure failure = WriteBackFailure::kNone;
    const bool written = WriteBackMusicXml(file.original, path, file.document,
                                           *file.musicXmlTrace, Document(), text, changed, notes,
                                           error, &failure);
    if (command == kCompareCommand) {
      EXPECT_TRUE(written) << error;
      EXPECT_FALSE(changed);
    } else {
      EXPECT_FALSE(written);
      // The reason is checked as a value besides the message, so a caller can tell this refusal
      // from other failures without reading the text.
      EXPECT_EQ(failure, WriteBackFailure::kNotUtf8);
      EXPECT_NE(error.find("only a file in UTF-8 is written back with changed tuplets"),
                std::string::npos)
          << error;
    }
  }
}

// The proof every write-back gives before it is written: the text must import to the records
// the command left. Here they are those of the one-line file after Reset.
TEST(WriteBackProof, ATextThatReadsBackOtherwiseIsRefusedAndSaysWhat) {
  const std::string restated = ReadText(Fixture("one-note-tuplet-never-stopped.reset.musicxml"));
  MusicXmlImport expected;
  std::string error;
  ASSERT_TRUE(ImportMusicXmlText(restated, "restated", {}, expected, error)) << error;
  // Exchanges the first place where the words occur. If they are missing, the EXPECT says which
  // words they were before replace throws on the position.
  const auto replaced = [&](const std::string& what, const std::string& with) {
    std::string text = restated;
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return text.replace(at, what.size(), with);
  };
  const struct {
    const char* what;
    // Each text differs from the expected one in one respect. The added start lands on the note
    // that already starts and ends the tuplet, so it is incidence 1 of entry 1. The timewise case
    // cuts at the first ">" and at the last "</", so the fixture has to begin directly with its
    // root tag.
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
    // A null message marks the text that must pass. It comes first in the table and shows that the
    // refusals after it are due to the changes and not to the check itself.
    if (c.said == nullptr) {
      EXPECT_TRUE(proven) << error;
      continue;
    }
    EXPECT_FALSE(proven);
    EXPECT_EQ(
        error,
        std::string("out.musicxml: the text written back does not read back as the records say (") +
            c.said + "); nothing is written");
  }
}

// ---- What the file says of its tuplets ----------------------------------------------------

// A triplet eighth (divisions 3), with `inside` after its <time-modification>.
std::string Eighth(const std::string& inside, const std::string& pitch = "C") {
  // With three divisions to a quarter, a plain eighth would last 1.5 divisions; in a 3:2 triplet
  // it lasts two thirds of that, which is 1. The duration is therefore a whole number, and the
  // text inside stands where <notations> belongs.
  return "<note><pitch><step>" + pitch + "</step><octave>5</octave></pitch><duration>1</duration>"
         "<type>eighth</type><time-modification><actual-notes>3</actual-notes><normal-notes>2"
         "</normal-notes></time-modification>" + inside + "</note>";
}

// Three eighths of a triplet: `first`, `second` and `third` go into the notes.
std::string Triplet(const std::string& first, const std::string& second, const std::string& third) {
  // Three notes of one division each fill a quarter, which is the length of the triplet. An empty
  // string leaves its note without notations.
  return Eighth(first) + Eighth(second) + Eighth(third);
}

std::string Notations(const std::string& tuplets) { return "<notations>" + tuplets + "</notations>"; }

// Sets three divisions to a quarter, which the durations of Eighth and ChordNote rely on. A second
// measure with a rest of a quarter follows the notes under test.
std::string OneMeasure(const std::string& notes) {
  return "<score-partwise><part><measure><attributes><divisions>3</divisions></attributes>" + notes +
         "</measure><measure><note><rest/><duration>3</duration></note></measure></part></score-partwise>";
}

// Counts warnings that contain the words, not how often the words occur, so a warning that says
// "tuplet" twice still counts once.
size_t WarningsSaying(const DocumentFile& file, const std::string& what) {
  return static_cast<size_t>(std::count_if(file.warnings.begin(), file.warnings.end(), [&](const std::string& warning) {
    return warning.find(what) != std::string::npos;
  }));
}

// A chord note in place of a note: the same note with <chord/>, a third above.
std::string ChordNote(const std::string& inside) {
  // The pitch is fixed a third above the C that Eighth writes by default. The <chord/> makes it
  // sound with the note before it, so its duration adds nothing to the measure.
  return "<note><chord/><pitch><step>E</step><octave>5</octave></pitch><duration>1</duration><type>"
         "eighth</type><time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
         "</time-modification>" + inside + "</note>";
}

TEST_F(WriteBack, TupletNotationsAreReadAsTheTupletsTheyMean) {
  const std::string start = Notations("<tuplet type=\"start\"/>");
  const std::string stop = Notations("<tuplet type=\"stop\"/>");
  const std::string startTwo = Notations("<tuplet type=\"start\" number=\"2\"/>");
  const std::string stopTwo = Notations("<tuplet type=\"stop\" number=\"2\"/>");
  // The note is left open on purpose: each case adds its notations and the closing tag itself.
  const std::string grace =
      "<note><grace/><pitch><step>E</step><octave>5</octave></pitch><type>16th</type>";
  const auto eighth = [](const std::string& inside) { return Eighth(inside); };
  const char* const kPlaysNothing = "leaves no ratio for it: it plays the ratio it shows";
  const struct {
    const char* what;
    std::string notes;
    // The number of tuplet records in the document, not of starts in the text: three starts on the
    // notes of one chord make one tuplet, while starts of the numbers 1 and 2 make two. Of two on
    // the same 3:2 notes, one takes the whole ratio and 1:1 is left for the other, hence the
    // warning.
    size_t tuplets;
    const char* warning;  // what the one warning about a tuplet says, or null for no warning
  } cases[] = {
      {"a start and a stop on each note of a chord",
       eighth(start) + ChordNote(start) + eighth("") + eighth(stop) + ChordNote(stop), 1, nullptr},
      {"a start on each note of a chord, the stop on one",
       eighth(start) + ChordNote(start) + ChordNote(start) + eighth("") + eighth(stop), 1, nullptr},
      // The second tuplet on the triplet's notes plays what is left of their ratio: nothing.
      {"two numbers on the notes of a chord are two tuplets",
       eighth(start) + ChordNote(startTwo) + eighth("") + eighth(stop + stopTwo), 2, kPlaysNothing},
      {"two starts of a number on one note stay two",
       eighth(Notations("<tuplet type=\"start\"/><tuplet type=\"start\"/>")) + eighth("") +
           eighth(Notations("<tuplet type=\"stop\"/><tuplet type=\"stop\"/>")),
       2, kPlaysNothing},
      {"a tuplet of grace notes", grace + start + "</note>" + grace + stop + "</note>" + Triplet("", "", ""), 1,
       "a tuplet on grace notes: the document holds no tuplet for it; a MusicXML file written back keeps it as written"},
      {"a tuplet stopped on a grace note after its last note", Triplet(start, "", "") + grace + stop + "</note>", 1,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DocumentFile file = Read(Write("case.musicxml", OneMeasure(c.notes)));
    EXPECT_EQ(file.document.records.CountOfTag(tags::kTuplet), c.tuplets);
    // Grace notes are said of, each; of the tuplets, only the one on grace notes.
    EXPECT_EQ(WarningsSaying(file, "tuplet"), c.warning == nullptr ? 0u : 1u) << testing::PrintToString(file.warnings);
    if (c.warning != nullptr) {
      EXPECT_EQ(WarningsSaying(file, c.warning), 1u);
    }
    // A reset writes no stop or start that a chord note already gives, and no stop of a
    // tuplet that the file stops.
    Run(file, kResetCommand);
    const std::string written = WrittenBack(file, "written.musicxml");
    // Compared with the count of the input and not with zero: the write-back has to leave the
    // balance as the file had it, whatever that was.
    EXPECT_EQ(writtenmusicxml::UnbalancedByPart(written), writtenmusicxml::UnbalancedByPart(file.original));
  }
  // Two tuplets that start on one note, the inner one listed first: the outer one ends last.
  const DocumentFile nested = Read(Fixture("nested-tuplets-inner-listed-first.musicxml"));
  EXPECT_TRUE(nested.warnings.empty()) << nested.warnings.front();
  // Both tuplets are kept although they start on the same note, and no warning says that a ratio
  // was missing for one of them.
  EXPECT_EQ(nested.document.records.CountOfTag(tags::kTuplet), 2u);
}

// The offsets of a start are its position, in EVPUs (24 to a staff space) from tenths (10).
TEST_F(WriteBack, AStartsOffsetsAreItsPosition) {
  const struct {
    // One tenth is 2.4 EVPUs, and default and relative offsets are added before rounding. So
    // default-x 10 with relative-x 2.5 is 12.5 tenths, which is 30; default-y -10 with relative-y
    // 0.4 is -9.6 tenths, or -23.04, which rounds to -23; and 24 tenths are 57.6, which rounds to
    // 58. 20000 tenths would be 48000, beyond the 32767 of an int16_t.
    const char* offsets;
    int16_t across;
    int16_t up;
    const char* refused;  // null: read
  } cases[] = {
      {"", 0, 0, nullptr},
      {"default-y=\"24\" relative-x=\"-5\"", -12, 58, nullptr},
      {"default-x=\"10\" relative-x=\"2.5\" default-y=\"-10\" relative-y=\"0.4\"", 30, -23, nullptr},
      {"relative-y=\" 0.4 \"", 0, 1, nullptr},
      {"relative-x=\"abc\"", 0, 0, "<tuplet>: relative-x=\"abc\" is no number of tenths"},
      {"default-y=\"20000\"", 0, 0, "<tuplet>: its offsets up lie beyond what a tuplet's position holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offsets);
    const std::string text =
        OneMeasure(Triplet(Notations("<tuplet type=\"start\" " + std::string(c.offsets) + "/>"), "",
                           Notations("<tuplet type=\"stop\"/>")));
    MusicXmlImport imported;
    std::string error;
    // A refused offset fails the whole import and not just the tuplet, so the case ends with the
    // check of the message.
    const bool read = ImportMusicXmlText(text, "case", {}, imported, error);
    if (c.refused != nullptr) {
      EXPECT_FALSE(read);
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(read) << error;
    // The start is on the first note, so its record is the first tuplet of entry 1.
    const EDTTuplet2005 tuplet = TupletOf(*imported.document.records.Find(tags::kTuplet, EntryKey(1, 0)));
    EXPECT_EQ(tuplet.position1, c.across);
    EXPECT_EQ(tuplet.position2, c.up);
  }
  // Every position a record holds is written as tenths that read back as it.
  for (int32_t evpus = INT16_MIN; evpus <= INT16_MAX; ++evpus) {
    const std::string tenths = TenthsText(static_cast<int16_t>(evpus));
    // Multiplying back and rounding has to give the same number for all 65536 positions, so the
    // text needs enough digits for the error to stay below half an EVPU. An ASSERT, so that the
    // first wrong one ends the loop.
    ASSERT_EQ(std::lround(std::strtod(tenths.c_str(), nullptr) * kEvpuPerTenth), evpus) << tenths;
  }
}

// Compare counts a tuplet moved by hand as one that differs in its position only.
TEST_F(WriteBack, CompareCountsATupletMovedByHand) {
  const DocumentFile file = Read(Write("moved.musicxml", ReadText(Fixture("tuplet-moved-by-hand.musicxml"))));
  Run(file, kCompareCommand);
  ASSERT_FALSE(Host().Alerts().empty());
  // One of the two tuplets differs, and none does when the position is left aside, so the moved
  // one differs by nothing else. The text is compared in full, line breaks included.
  EXPECT_EQ(Host().Alerts().back().text,
            "Tuplets in region: 2\n\nTuplets different than the Default Tuplet Definition: 1\n\n"
            "Tuplets different than the Defaults (excluding position): 0");
}

// The definition the file keeps is the document's; a field that holds none is an error.
TEST_F(WriteBack, TheFilesOwnDefinitionIsTheDocuments) {
  const DocumentFile file = Read(Fixture("definition-in-the-file.musicxml"));
  const EDTTuplet2005 definition =
      TupletOf(*file.document.records.Find(tags::kTupletPrefs, ItemKey(0)));
  EXPECT_EQ(DescribeTuplet(definition),
            "placement above, number style ratio, shape slur, appearance plain, bracket full "
            "duration, avoid staff, style bits 8, position (12, -30), settings 96 0 0 0 0 0 0");
  const std::string field = "<miscellaneous-field name=\"mivo-score.defaultTuplet\">";
  const std::string text = ReadText(Fixture("definition-in-the-file.musicxml"));
  // Works on a copy of the fixture and exchanges the first occurrence, so each case differs from
  // the valid file in one place. The words have to be in the fixture, or replace throws after the
  // EXPECT has named them.
  const auto with = [&](const std::string& what, const std::string& replacement) {
    std::string changed = text;
    const size_t at = changed.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return changed.replace(at, what.size(), replacement);
  };
  const struct {
    const char* what;
    std::string text;
    const char* said;
  } refused[] = {
      {"a value out of range", with("\"numberStyle\": 2", "\"numberStyle\": 16"),
       "line 5: <miscellaneous-field>: holds no Default Tuplet Definition: /numberStyle: 16 is out of range 0 to 15"},
      {"a field the score format has not", with("\"appearance\": 0", "\"appearence\": 0"),
       "line 5: <miscellaneous-field>: holds no Default Tuplet Definition: /appearence: not a field of a tuplet"},
      {"no JSON", with("{\"placement\"", "placement"),
       "line 5: <miscellaneous-field>: holds no Default Tuplet Definition: line 1, column 1"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    MusicXmlImport imported;
    std::string error;
    EXPECT_FALSE(ImportMusicXmlText(c.text, "defined.musicxml", {}, imported, error));
    EXPECT_EQ(error.rfind(std::string("defined.musicxml: ") + c.said, 0), 0u) << error;
  }
  // A second field: the first one counts, with a warning.
  const std::string twice = with("</miscellaneous>", field + "{}</miscellaneous-field></miscellaneous>");
  MusicXmlImport imported;
  std::string error;
  ASSERT_TRUE(ImportMusicXmlText(twice, "twice.musicxml", {}, imported, error)) << error;
  // Compares all bytes of the record, so the position and the settings count here and not just the
  // styles.
  EXPECT_EQ(*imported.document.records.Find(tags::kTupletPrefs, ItemKey(0)),
            *file.document.records.Find(tags::kTupletPrefs, ItemKey(0)));
  ASSERT_EQ(imported.warnings.size(), 1u);
  EXPECT_NE(imported.warnings[0].find("a second field named mivo-score.defaultTuplet"), std::string::npos);
}

// Change Defaults writes the definition into the file: in its field where it has one, else in a
// field added to its <identification>, made where the file has none.
TEST_F(WriteBack, ChangeDefaultsWritesTheDefinitionIntoTheFile) {
  constexpr uint32_t kChangeCommand = 2;
  // The one tuplet: above, the number, no bracket.
  const std::string music =
      "<part id=\"P1\"><measure><attributes><divisions>3</divisions></attributes>" +
      Triplet(Notations("<tuplet type=\"start\" placement=\"above\" bracket=\"no\"/>"), "",
              Notations("<tuplet type=\"stop\"/>")) +
      "</measure></part>";
  const std::string partList = "<part-list><score-part id=\"P1\"><part-name>Flute</part-name></score-part></part-list>";
  // The exact text expected in the file, with its fields in this order and the spaces as shown,
  // since the result is compared as a string.
  const std::string changed =
      "{\"placement\": 3, \"numberStyle\": 1, \"shapeStyle\": 0, \"appearance\": 0, \"alwaysFlat\": false, "
      "\"bracketFullDuration\": false, \"centerUsingDuration\": false, \"avoidStaff\": false, \"styleBits\": [], "
      "\"position\": [0, 0], \"settings\": [0, 0, 0, 0, 0, 0, 0]}";
  const std::string field = "<miscellaneous-field name=\"mivo-score.defaultTuplet\">";
  const struct {
    const char* what;
    // Stands between the root tag and the part list, white space included. The cases without a
    // definition differ in how much of the way down to the field exists; what is missing is added,
    // on new lines where the neighbours have them and on the same line where they do not.
    std::string header;   // before the part list
    std::string written;  // the header written back
  } cases[] = {
      {"no identification, on one line", "",
       "<identification><miscellaneous>" + field + changed + "</miscellaneous-field></miscellaneous></identification>"},
      {"no identification, indented", "\n  <work><work-title>A</work-title></work>\n  ",
       "\n  <work><work-title>A</work-title></work>\n  <identification>\n    <miscellaneous>\n      " + field + changed +
           "</miscellaneous-field>\n    </miscellaneous>\n  </identification>\n  "},
      {"an identification without miscellaneous",
       "\n  <identification>\n    <encoding><software>X</software></encoding>\n  </identification>\n  ",
       "\n  <identification>\n    <encoding><software>X</software></encoding>\n    <miscellaneous>\n      " + field +
           changed + "</miscellaneous-field>\n    </miscellaneous>\n  </identification>\n  "},
      {"a miscellaneous with another field",
       "<identification><miscellaneous><miscellaneous-field name=\"description\">x</miscellaneous-field>"
       "</miscellaneous></identification>",
       "<identification><miscellaneous><miscellaneous-field name=\"description\">x</miscellaneous-field>" + field +
           changed + "</miscellaneous-field></miscellaneous></identification>"},
      {"the field itself",
       "<identification><miscellaneous>" + field + "  " + std::string(changed).replace(14, 1, "4") +
           "  </miscellaneous-field></miscellaneous></identification>",
       "<identification><miscellaneous>" + field + changed + "</miscellaneous-field></miscellaneous></identification>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same part list and music surround the header in the input and in the expected text, so
    // the comparison also shows that nothing outside the header changed.
    const std::string text = "<score-partwise version=\"4.0\">" + c.header + partList + music + "</score-partwise>";
    const DocumentFile file = Read(Write("defaults.musicxml", text));
    ASSERT_TRUE(file.warnings.empty()) << file.warnings.front();
    Run(file, kChangeCommand);
    std::vector<std::string> unwritten;
    const std::string written = WrittenBack(file, "written.musicxml", &unwritten);
    EXPECT_TRUE(unwritten.empty()) << unwritten.front();
    EXPECT_EQ(written, "<score-partwise version=\"4.0\">" + c.written + partList + music + "</score-partwise>");
    // Read again, the definition is the one the command made, and a reset leaves the tuplet as
    // it is.
    const DocumentFile again = Read(Path("written.musicxml"));
    const RecordBytes* definition = again.document.records.Find(tags::kTupletPrefs, ItemKey(0));
    ASSERT_NE(definition, nullptr);
    // The host still has the document that the command changed, as reading a file does not open it
    // there. The two records must agree byte for byte.
    EXPECT_EQ(*definition, *Records().Find(tags::kTupletPrefs, ItemKey(0)));
    // The tuplet already looks as the new definition says, so the reset has nothing to change, and
    // the output must be the same text again.
    Run(again, kResetCommand);
    EXPECT_EQ(WrittenBack(again, "reset.musicxml"), written);
  }
}

// The balance the write-back keeps: what a reader that pairs stops with starts finds wrong.
TEST(WriteBackBalance, EveryPartIsCountedAndAWriteBackThatBreaksItIsRefused) {
  const std::string start = "<notations><tuplet type=\"start\"/></notations>";
  const std::string stop = "<notations><tuplet type=\"stop\"/></notations>";
  // The voice is a parameter because the balance is kept for each voice apart; the case with a
  // start in voice 1 and its stop in voice 2 counts both as unpaired.
  const auto note = [](const std::string& inside, const std::string& voice = "1") {
    return "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><voice>" + voice +
           "</voice>" + inside + "</note>";
  };
  // Has no <voice>, and still its start is taken as a repetition of the one on the note it sounds
  // with, which the chord case expects to count as 0.
  const auto chordNote = [](const std::string& inside) {
    return "<note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration>" + inside + "</note>";
  };
  const auto score = [](const std::vector<std::string>& parts) {
    std::string text = "<score-partwise>";
    for (const std::string& part : parts) text += "<part><measure>" + part + "</measure></part>";
    return text + "</score-partwise>";
  };
  const struct {
    const char* what;
    std::string text;
    // One number for each part, in the order of the file: the starts and stops in it that pair
    // with none. A stop followed by a start gives 2, as order matters, and in the last case the
    // good first part gives 0 and the lone stop in the second gives 1.
    std::vector<size_t> unbalanced;
  } cases[] = {
      {"a start and its stop", score({note(start) + note(stop)}), {0}},
      {"a stop of no start, a start never stopped", score({note(stop) + note(start)}), {2}},
      {"a start of a number open", score({note(start) + note(start) + note(stop)}), {2}},
      {"a chord's notes repeat one start", score({note(start) + chordNote(start) + note(stop)}), {0}},
      {"voices pair apart", score({note(start, "1") + note(stop, "2")}), {2}},
      {"parts count apart", score({note(start) + note(stop), note(stop)}), {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(c.text.c_str()));
    EXPECT_EQ(UnbalancedTupletNotations(xml), c.unbalanced);
    // The tests have a count of their own beside the program's. Checking both against the same
    // numbers here lets the other tests use theirs as an independent measure.
    EXPECT_EQ(writtenmusicxml::UnbalancedByPart(c.text), c.unbalanced) << "the tests' own count";
  }
  // A text that reads back as the records say but has one more stop of no start than the file
  // it is written back from.
  const std::string original = score({note(start) + note(stop)});
  // The extra stop pairs with no start, so the importer makes the same records from this text as
  // from the original. A check of the records alone would let it through.
  const std::string written = score({note(start) + note(stop + stop)});
  MusicXmlImport expected;
  std::string error;
  ASSERT_TRUE(ImportMusicXmlText(original, "balanced", {}, expected, error)) << error;
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(original.c_str()));
  // The balance of the file before the write-back, {0} here. The proof refuses a text that has
  // more unpaired notations than that in some part; a file that already had stray ones may keep
  // them.
  const std::vector<size_t> before = UnbalancedTupletNotations(xml);
  EXPECT_TRUE(MusicXmlReadsBackAs(original, "out.musicxml", expected.document, error, &before)) << error;
  EXPECT_FALSE(MusicXmlReadsBackAs(written, "out.musicxml", expected.document, error, &before));
  EXPECT_EQ(error, "out.musicxml: the text written back would leave the tuplet notations of part 1 less "
                   "balanced than the file has them (1 starts or stops that pair with none, against 0); "
                   "nothing is written");
}

// ---- Compressed files ----------------------------------------------------------------------

struct ArchiveFile {
  // An entry as it should stand in the archive: its path inside it and its uncompressed contents.
  std::string name;
  std::string bytes;
};

std::string Archive(const std::vector<ArchiveFile>& files) {
  zip_error_t error;
  zip_error_init(&error);
  // A source without data that grows as the archive is written into it, so the archive is built in
  // memory and no temporary file is needed.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  // The archive owns the source and releases it in zip_close. This extra reference keeps the
  // buffer alive afterwards, so that the finished bytes can be read from it; zip_source_free below
  // gives it back.
  zip_source_keep(buffer);
  for (const ArchiveFile& file : files) {
    // The last argument 0 means that libzip neither copies nor frees the bytes. It reads them in
    // zip_close, so the strings have to live until then, which the caller's list does.
    zip_source_t* data = zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, file.name.c_str(), data, 0);
    // The entry named mimetype is stored without compression, and the others keep the default
    // method. A rewrite has to preserve this difference, and Unpacked reports the method so that a
    // test can check it.
    if (file.name == "mimetype") zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  // Here the archive is actually compressed and written into the buffer, so its size can be asked
  // for only after this.
  zip_close(archive);
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// The files of an archive by name, with their compression.
std::vector<std::pair<ArchiveFile, uint16_t>> Unpacked(const std::string& bytes) {
  // The source refers to the caller's bytes without copying them, so the string has to outlive the
  // archive opened on it. It does, as the archive is closed before the function returns.
  zip_source_t* buffer = zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr);
  zip_t* archive = zip_open_from_source(buffer, ZIP_RDONLY, nullptr);
  std::vector<std::pair<ArchiveFile, uint16_t>> files;
  EXPECT_NE(archive, nullptr);
  // Bytes that are no archive give an empty list after the failed check, so the calls below are
  // not made on a null pointer.
  if (archive == nullptr) return files;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    // The size from the stat is that of the uncompressed entry, which is what zip_fread delivers.
    std::string text(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    zip_fread(file, text.data(), stat.size);
    zip_fclose(file);
    files.push_back({{stat.name, text}, stat.comp_method});
  }
  // Closes the archive without writing anything and releases its source too, which suits an
  // archive that was opened for reading.
  zip_discard(archive);
  return files;
}

TEST_F(WriteBack, ACompressedFileIsReadAndRewrittenWithOnlyItsScoreReplaced) {
  if (DataFiles().empty()) GTEST_SKIP() << "no " << MUSICXML_DIR;
  const std::string score = ReadText(DataFile("23b-Tuplets-Styles.xml"));
  const std::string container =
      "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"scores/tuplets.musicxml\" "
      "media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>";
  // The score lies in a folder and not at the top, so it can be found only by following the path
  // in the container. The text file is there to show that an entry the program does not know is
  // kept.
  const std::string archive = Archive({{"mimetype", "application/vnd.recordare.musicxml"},
                                       {"META-INF/container.xml", container},
                                       {"notes.txt", "kept as it is"},
                                       {"scores/tuplets.musicxml", score}});
  const std::string input = Write("tuplets.mxl", archive);
  const DocumentFile file = Read(input);
  EXPECT_EQ(file.format, DocumentFormat::CompressedMusicXml);
  EXPECT_EQ(file.containerScore, "scores/tuplets.musicxml");
  EXPECT_EQ(file.original, score);
  const DocumentFile plain = Read(DataFile("23b-Tuplets-Styles.xml"));
  // Compares the contents without the paths, as the two documents come from different files: the
  // archive and the plain score must read as the same music and records.
  EXPECT_TRUE(file.document.SameContent(plain.document));

  Run(file, kCompareCommand);
  // When nothing changed, the archive itself is copied, not packed again: packing anew could
  // change times or compressed bytes, and the comparison covers each byte.
  EXPECT_EQ(WrittenBack(file, "unchanged.mxl"), archive);

  Run(file, kResetCommand, &kDistinctDefinition);
  const std::string rewritten = WrittenBack(file, "reset.mxl");
  // Writes the same host document in the format of the plain file. This works because both files
  // read as the same content, and it gives the text expected inside the archive.
  const std::string plainWritten = WrittenBack(plain, "reset.musicxml");
  // Without a real change the comparison of the score below would also pass for an archive that
  // had been copied as it was.
  ASSERT_NE(plainWritten, score);
  const auto before = Unpacked(archive);
  const auto after = Unpacked(rewritten);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(before[i].first.name);
    EXPECT_EQ(after[i].first.name, before[i].first.name);
    const bool isScore = before[i].first.name == "scores/tuplets.musicxml";
    EXPECT_EQ(after[i].first.bytes, isScore ? plainWritten : before[i].first.bytes);
    // The method is compared for the entries that were copied. The score was packed anew, so it is
    // left out of this check.
    if (!isScore) {
      EXPECT_EQ(after[i].second, before[i].second) << "stored as it was";
    }
  }
  EXPECT_EQ(after[0].second, ZIP_CM_STORE) << "the mimetype first and uncompressed";
}

TEST_F(WriteBack, ACompressedFileSaysThatItsOtherMusicXmlFilesAreCopiedUnchanged) {
  const std::string score = ImpliedTuplets();
  const std::string container =
      "<container><rootfiles><rootfile full-path=\"score.musicxml\"/></rootfiles></container>";
  const std::string archive = Archive({{"META-INF/container.xml", container},
                                       {"score.musicxml", score},
                                       {"parts/p1.musicxml", score},
                                       {"notes.txt", "x"},
                                       {"p2.xml", score}});
  const DocumentFile file = Read(Write("parts.mxl", archive));
  // The names come in the order of the archive. The container's own file ends in .xml too but is
  // not among them, nor is the text file or the score itself.
  EXPECT_EQ(file.containerOthers, (std::vector<std::string>{"parts/p1.musicxml", "p2.xml"}));
  std::vector<std::string> unwritten;
  Run(file, kCompareCommand);
  EXPECT_EQ(WrittenBack(file, "unchanged.mxl", &unwritten), archive);
  // When nothing changed there is nothing to say about the other files, so the message has to be
  // missing here and appear after the reset.
  EXPECT_TRUE(unwritten.empty()) << unwritten.front();
  Run(file, kResetCommand);
  const std::string rewritten = WrittenBack(file, "reset.mxl", &unwritten);
  ASSERT_EQ(unwritten.size(), 1u);
  EXPECT_EQ(unwritten[0], "the archive holds other MusicXML files besides its score (parts/p1.musicxml, "
                          "p2.xml): they are copied unchanged, and the changes are in score.musicxml only");
  for (const auto& [entry, method] : Unpacked(rewritten)) {
    // What is left after these exclusions is parts/p1.musicxml and p2.xml, which held the same
    // text as the score. They must still have it, though the score itself was changed.
    if (entry.name != "score.musicxml" && entry.name.find("META-INF") == std::string::npos && entry.name != "notes.txt") {
      EXPECT_EQ(entry.bytes, score) << entry.name;
    }
  }
}

TEST_F(WriteBack, CompressedFilesThatHoldNoScoreAreRefusedByName) {
  const std::string score = ImpliedTuplets();
  const struct {
    const char* what;
    std::string bytes;
    // Null for the one archive that reads: it has no container, and its score is found by looking
    // through the entries. For the others it is the text that has to follow the path at the
    // beginning of the message.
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
      // The entry under META-INF comes first in this archive and must not be taken for the score.
      EXPECT_EQ(file.containerScore, "music.xml");
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(error.rfind(path + c.said, 0), 0u) << error;
    }
  }
}

// ---- Formats -------------------------------------------------------------------------------

TEST_F(WriteBack, TheContentDecidesTheFormatAndTheNameWhenTheContentCannot) {
  // A score file that lacks its version. The reader's complaint about exactly that shows that the
  // score format was chosen, although the names end in .xml and .mxl.
  const std::string score = "{\"format\": \"mivo-score\"}";
  const struct {
    const char* name;
    // XML may follow a byte order mark and white space and is still recognised. Empty content and
    // "words" tell nothing, so the name decides there, and "words.MusicXML" shows that the case of
    // the extension does not matter.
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
      // The score holds five tuplets that its notes only imply, and in the last measure the
      // triplet with a quintuplet in it, which makes seven.
      EXPECT_EQ(file.document.records.CountOfTag(tags::kTuplet), 7u);
    } else {
      EXPECT_FALSE(read);
      EXPECT_NE(error.find(path + c.said), std::string::npos) << error;
    }
  }
  // A score file is written as one, whatever its name.
  const DocumentFile musicXml = Read(Write("x.json", ImpliedTuplets()));
  // A file object that was not read from anywhere stands for the score format, so the writer makes
  // a score of the MusicXML document although the name ends in .xml. Reading it back gives the
  // score format again, as its content decides.
  DocumentFile asScore;
  std::string error;
  ASSERT_TRUE(WriteDocumentFile(Path("score.xml"), asScore, musicXml.document, error)) << error;
  const DocumentFile reread = Read(Path("score.xml"));
  EXPECT_EQ(reread.format, DocumentFormat::Score);
  EXPECT_TRUE(reread.document.SameContent(musicXml.document));
}

}  // namespace
