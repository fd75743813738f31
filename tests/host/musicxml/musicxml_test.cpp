// MusicXML import: the real files of the data folder as score documents, their pitches, the
// plug-in's compare command on an imported score, and one clear error for a file that is not one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/file/scorefile.h"
#include "host/musicxml/importer.h"
#include "host/pluginlibrary.h"
#include "tests/support/files.h"
#include "tests/support/scratchdirectory.h"
#include "tests/support/hostfixture.h"
#include "tests/support/hostprogram.h"

namespace {

using namespace finalehost;
namespace fs = std::filesystem;

using testsupport::ReadText;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and so
// must expand inside the test body. Use it as the first statement of a test that reads the data
// folder. Tests that write their own input do not need it.
#define SKIP_WITHOUT_DATA()                                                       \
  if (!fs::is_directory(MUSICXML_DIR)) GTEST_SKIP() << "no " << MUSICXML_DIR

// Where the tags named `name` start in `text` (the name followed by a space, '>' or '/').
std::vector<size_t> TagsNamed(const std::string& text, const std::string& name,
                              size_t from = 0, size_t to = std::string::npos) {
  std::vector<size_t> found;
  const std::string open = "<" + name;
  // The search steps on by one character after each hit, and find's npos ends it, since npos is
  // less than no value of `to`, not even the default npos. A tag that starts at `to` or later is
  // left out, so neighbouring ranges do not count a tag twice.
  for (size_t at = text.find(open, from); at < to; at = text.find(open, at + 1)) {
    // The character after the name separates "<part " from "<part-list>" and "<tuplet " from
    // "<tuplet-actual>". A name at the very end of the text gives '\0' and is not counted. A line
    // break after the name counts too, as attributes may follow on the next line.
    const char next = at + open.size() < text.size() ? text[at + open.size()] : '\0';
    if (next == ' ' || next == '>' || next == '/' || next == '\n') found.push_back(at);
  }
  return found;
}

// The file's counts, by searching its text.
struct FileCounts {
  size_t tupletStarts = 0;
  size_t staves = 0;
  int measures = 0;
};

// Counts by plain text search, without the importer, so that the tests compare two independent
// readings of a file. Staves add up over the parts, while the measure count is that of the longest
// part, since the parts run side by side.
FileCounts CountInText(const std::string& text) {
  FileCounts counts;
  for (size_t at : TagsNamed(text, "tuplet")) {
    // The tag's text up to its '>', so that the type is looked for in this tag alone. Stops are
    // passed over: a tuplet counts once, at its start.
    const std::string tag = text.substr(at, text.find('>', at) - at);
    if (tag.find("type=\"start\"") != std::string::npos) ++counts.tupletStarts;
  }
  const std::vector<size_t> parts = TagsNamed(text, "part");
  for (size_t i = 0; i < parts.size(); ++i) {
    // A part reaches to the start of the next one, and the last part to the end of the text.
    const size_t end = i + 1 < parts.size() ? parts[i + 1] : std::string::npos;
    // A part that states no <staves> has one staff. One that states it several times counts with
    // its largest number, so a part with 2 and later 3 adds 3.
    size_t staves = 1;
    for (size_t at = text.find("<staves>", parts[i]); at < end; at = text.find("<staves>", at + 1)) {
      // The number begins after the 8 characters of "<staves>", and stoul stops at the '<' that
      // follows it.
      staves = std::max<size_t>(staves, std::stoul(text.substr(at + 8)));
    }
    counts.staves += staves;
    counts.measures = std::max(counts.measures,
                               static_cast<int>(TagsNamed(text, "measure", parts[i], end).size()));
  }
  return counts;
}

// Sorted, because the directory iterator gives the files in no fixed order and the tests should go
// through them in the same one on every run.
std::vector<fs::path> MusicXmlFiles() {
  std::vector<fs::path> files;
  for (const auto& file : fs::directory_iterator(MUSICXML_DIR)) {
    if (file.path().extension() == ".xml") files.push_back(file.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Imports a file of the data folder by its bare name. An ASSERT cannot stand in a function that
// returns a value, so a failed import is reported and the document is returned all the same;
// callers check what they look up in it.
Document Imported(const std::string& name) {
  Document document;
  std::string error;
  EXPECT_TRUE(ImportMusicXml(std::string(MUSICXML_DIR) + "/" + name, document, error)) << error;
  return document;
}

TEST(MusicXmlImport, EveryFileGivesItsTupletsStavesAndMeasuresAndRoundTrips) {
  SKIP_WITHOUT_DATA();
  const auto files = MusicXmlFiles();
  ASSERT_FALSE(files.empty());
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    // The expected numbers come from the file's text and are taken before the import, so an
    // element that the importer drops shows as a difference.
    const FileCounts expected = CountInText(ReadText(path));
    Document document;
    std::string error;
    ASSERT_TRUE(ImportMusicXml(path.string(), document, error)) << error;
    EXPECT_EQ(document.records.CountOfTag(tags::kTuplet), expected.tupletStarts);
    EXPECT_EQ(document.score.GlobalStaves().size(), expected.staves);
    EXPECT_EQ(document.score.MeasureCount(), expected.measures);
    // Every tuplet sits on an entry that has the tuplet flag, and every flag has its tuplet;
    // every entry starts within its measure, and in a layer without tuplets, where durations
    // are what the notes sound, ends within it too.
    size_t tupletsOnEntries = 0;
    for (const auto& [cell, music] : document.score.Cells()) {
      for (const auto& layer : music.layers) {
        // Decided for the whole layer: a single entry with the tuplet flag is enough to leave out
        // the check of the ends, for the entries outside the tuplet as well.
        const bool sounding = std::none_of(layer.begin(), layer.end(), [](const EXENTRY& entry) {
          return (entry.flags & kEntryTuplet) != 0;
        });
        for (const EXENTRY& entry : layer) {
          size_t tuplets = 0;
          // An entry's tuplets are numbered from 0 without gaps, so the first incidence not found
          // ends the count. A record beyond a gap would go uncounted here and show in the total
          // below.
          while (document.records.Find(
              tags::kTuplet, EntryKey(entry.entryNumber, static_cast<int16_t>(tuplets)))) {
            ++tuplets;
          }
          // The unary plus in these checks hands over a value: the macros take their arguments by
          // reference, which a packed field cannot give.
          EXPECT_EQ((entry.flags & kEntryTuplet) != 0, tuplets > 0) << "entry " << +entry.entryNumber;
          tupletsOnEntries += tuplets;
          EXPECT_GE(+entry.position, 0);
          // The end may pass the measure's duration by one unit. In a layer with tuplets 0 is
          // added, so only the start is checked.
          EXPECT_LE(+entry.position + (sounding ? entry.duration : 0),
                    document.score.MeasureDuration(cell.second) + 1)
              << "entry " << +entry.entryNumber << " of measure " << cell.second;
        }
      }
    }
    // All tuplet records were counted above by their tag, here only those reached through an
    // entry. Both must equal the file's starts, so a record whose key belongs to no entry fails
    // here.
    EXPECT_EQ(tupletsOnEntries, expected.tupletStarts);

    // Written as text and read back, the document must have the same content, and written once
    // more the same text. The second comparison also finds differences in form that a comparison
    // of content would pass over.
    const std::string text = FormatScore(document);
    Document read;
    ASSERT_TRUE(ParseScore(text, path.string(), read, error)) << error;
    EXPECT_TRUE(read.SameContent(document));
    const EREGION empty{};
    EXPECT_EQ(std::memcmp(&document.selection, &empty, sizeof empty), 0) << "no selection";
    EXPECT_EQ(document.score.ShownLayers(), 0x0F);
    EXPECT_EQ(FormatScore(read), text);
  }
}

TEST(MusicXmlImport, TupletStylesAndTheDefinition) {
  SKIP_WITHOUT_DATA();
  const Document document = Imported("23b-Tuplets-Styles.xml");
  // Returns a zeroed tuplet when the record is missing, so the failure is reported and the other
  // cases still run.
  auto styleOf = [&](uint32_t tag, const RecordKey& key) {
    EDTTuplet2005 tuplet{};
    const RecordBytes* bytes = document.records.Find(tag, key);
    EXPECT_NE(bytes, nullptr);
    if (bytes != nullptr) std::memcpy(&tuplet, bytes->data(), sizeof tuplet);
    return tuplet;
  };
  // The default definition is the record under item 0. The first case below, whose file states no
  // style, expects this same value on its own tuplet.
  EXPECT_EQ(styleOf(tags::kTupletPrefs, ItemKey(0)).styleFlags, 0x2001);
  // Entry, style flags, ratio: measure 1 unstated, show-number none, both; measure 3
  // bracket="no"; measure 4 a 4:3 placed below with show-number both.
  const struct {
    uint32_t entry;
    uint16_t styleFlags;
    uint8_t actual;
    uint8_t normal;
  } cases[] = {{1, 0x2001, 3, 2}, {4, 0x2000, 3, 2}, {7, 0x2002, 3, 2}, {31, 0x0001, 3, 2},
               {46, 0x2042, 4, 3}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.entry);
    const EDTTuplet2005 tuplet = styleOf(tags::kTuplet, EntryKey(expected.entry));
    EXPECT_EQ(+tuplet.styleFlags, expected.styleFlags);
    // Each number of the ratio takes two bytes, the low one first: 4:3 is 4, 0, 3, 0.
    const uint8_t ratio[4] = {expected.actual, 0, expected.normal, 0};
    EXPECT_EQ(std::memcmp(tuplet.reserved, ratio, sizeof ratio), 0) << "actual and normal notes";
    EXPECT_EQ(+tuplet.optionFlags, 0);
  }
}

// The displacement counts steps of the scale from the tonic, and the alteration is measured
// against the key signature, not against the natural note. In A minor C4 lies five steps below the
// tonic A4, so it is -5 and unaltered. In E sharp major it lies two steps below E4's line and the
// key has C double sharp, so a plain C is -2 with -2.
TEST(MusicXmlImport, PitchesAsDisplacementFromTheTonicAndAlterationAgainstTheKey) {
  SKIP_WITHOUT_DATA();
  const struct {
    const char* file;
    int16_t measure;
    size_t entry;
    int16_t displacement;
    int16_t raiseLower;
  } cases[] = {
      {"01a-Pitches-Pitches.xml", 1, 0, -10, 0},    // G2 in C major
      {"01a-Pitches-Pitches.xml", 1, 3, -7, 0},     // C3
      {"01a-Pitches-Pitches.xml", 9, 0, -10, 1},    // G#2
      {"01a-Pitches-Pitches.xml", 17, 0, -10, -1},  // Gb2
      {"01a-Pitches-Pitches.xml", 23, 0, 14, -1},   // Cb6
      {"13a-KeySignatures.xml", 1, 0, -5, 1},       // C4 in A double-flat major (C flat)
      {"13a-KeySignatures.xml", 2, 0, -3, 1},       // C4 in F flat minor
      {"13a-KeySignatures.xml", 23, 0, 0, 0},       // C4 in C major
      {"13a-KeySignatures.xml", 24, 0, -5, 0},      // C4 in A minor
      {"13a-KeySignatures.xml", 45, 0, -2, -2},     // C4 in E sharp major (C double sharp)
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(std::string(expected.file) + " measure " + std::to_string(expected.measure));
    const Document document = Imported(expected.file);
    const auto* layer = document.score.FindLayer(1, expected.measure, 0);
    // These stop the test before a missing layer is dereferenced or an entry past its end is read.
    ASSERT_NE(layer, nullptr);
    ASSERT_GT(layer->size(), expected.entry);
    const EXENTRY& entry = (*layer)[expected.entry];
    ASSERT_EQ(+entry.noteCount, 1);
    EXPECT_EQ(+entry.notes[0].displacement, expected.displacement);
    EXPECT_EQ(+entry.notes[0].raiseLower, expected.raiseLower);
    EXPECT_EQ(+entry.notes[0].noteFlags, 0x80010000u);
  }
}

class ImportedScoreCommands : public testsupport::HostFixture {};

TEST_F(ImportedScoreCommands, CompareCountsTheImportedTuplets) {
  SKIP_WITHOUT_DATA();
  const std::string path = std::string(MUSICXML_DIR) + "/23a-Tuplets.xml";
  const size_t tuplets = CountInText(ReadText(path)).tupletStarts;
  std::string error;
  // Imported straight into the fixture's document, the one the plug-in works on through the host.
  ASSERT_TRUE(ImportMusicXml(path, Document(), error)) << error;
  auto plugin = PluginLibrary::Open(TEST_PLUGIN_PATH, error);
  ASSERT_TRUE(plugin) << error;
  plugin->StartUp(Host(), 0x11000000);
  EREGION region = Document().WholeDocument();
  Document().selection = region;

  // Tuplets with no style of their own carry the imported definition.
  EXPECT_EQ(plugin->Invoke(1, &region), 1u);
  ASSERT_EQ(Host().Alerts().size(), 1u);
  EXPECT_EQ(Host().Alerts()[0].text,
            "No tuplet in the region is different to the Default Tuplet Definition.");

  // With the definition placed above, every one of them differs, and the report counts them.
  RecordBytes definition = *Records().Find(tags::kTupletPrefs, ItemKey(0));
  definition[18] |= 0x30;
  Records().Put(tags::kTupletPrefs, ItemKey(0), definition);
  EXPECT_EQ(plugin->Invoke(1, &region), 1u);
  // The alerts add up over both calls: the first report is still at index 0 and the new one at 1.
  ASSERT_EQ(Host().Alerts().size(), 2u);
  const std::string count = std::to_string(tuplets);
  EXPECT_EQ(Host().Alerts()[1].text,
            "Tuplets in region: " + count + "\n\nTuplets different than the Default Tuplet "
            "Definition: " + count + "\n\nTuplets different than the Defaults (excluding "
            "position): " + count);
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
}

// Appends to `output` instead of replacing it, so a caller that searches the text of one run must
// clear it before.
int RunHost(const std::string& arguments, std::string& output) {
  const testsupport::ShellOutcome ran = testsupport::RunHost(arguments);
  output += ran.output;
  return ran.exitCode;
}

TEST(MusicXmlImport, AFileThatIsNotAPartwiseScoreGetsOneErrorAndNoOutput) {
  const fs::path folder = fs::temp_directory_path() / ("musicxml-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const struct {
    const char* name;
    const char* content;
    const char* said;
  } cases[] = {
      {"broken.xml", "<score-partwise>\n<part id=\"P1\"><measure>\n</part>", ": line 3, column"},
      {"timewise.xml", "<score-timewise version=\"4.0\"/>", ": line 1: <score-timewise>: a timewise"},
      {"other.xml", "<html/>", ": line 1: <html>: not a MusicXML score"},
      {"packed.mxl", "PK\x03\x04 zipped", ": a compressed MusicXML file"},
      {"bad-duration.xml",
       "<score-partwise><part id=\"P1\"><measure>\n<note><rest/><duration>x</duration></note>"
       "</measure></part></score-partwise>",
       ": line 2: <duration>: expected a number"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.name);
    const fs::path input = folder / bad.name;
    { std::ofstream(input, std::ios::binary) << bad.content; }
    Document document;
    // A measure of an unusual length put in beforehand shows that a failed import leaves the
    // caller's document alone, neither emptied nor half filled.
    document.score.AddMeasure(1234);
    std::string error;
    EXPECT_FALSE(ImportMusicXml(input.string(), document, error));
    // rfind from position 0 matches at the start only: the message must begin with the path and
    // the expected words, and may go on after them, as with the column number.
    EXPECT_EQ(error.rfind(input.string() + bad.said, 0), 0u) << error;
    EXPECT_EQ(document.score.MeasureDurations(), std::vector<int32_t>{1234}) << "left unchanged";

    std::string output;
    // The same file through the command line: exit code 2, the same message in the output, and no
    // .json beside the input.
    EXPECT_EQ(RunHost("import " + input.string(), output), 2);
    EXPECT_NE(output.find(input.string() + bad.said), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(fs::path(input).replace_extension(".json")));
  }
  fs::remove_all(folder);
}

// An entry's key numbers its tuplets 0 to 32767, and a frame counts 32767 entries and 32767
// tuplets of a layer: past that the counts wrapped, and a note with 65,536 tuplet starts made
// the import hang. Line 2 of the file holds the note with the tuplets, line 3 further notes.
class ImportCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::FreshTestDirectory("musicxml");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Score(size_t tupletStarts, size_t furtherNotes) const {
    const fs::path input = folder_ / "counts.xml";
    std::string text = "<score-partwise><part id=\"P1\"><measure>\n<note><rest/><duration>1</duration>"
                       "<notations>";
    for (size_t i = 0; i < tupletStarts; ++i) text += "<tuplet type=\"start\"/>";
    text += "</notations></note>\n";
    for (size_t i = 0; i < furtherNotes; ++i) text += "<note><rest/><duration>1</duration></note>";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(input, std::ios::binary) << text << "\n</measure></part></score-partwise>";
    return input.string();
  }

  fs::path folder_;
};

TEST_F(ImportCounts, MoreThanTheCountsNumberIsRefused) {
  const struct {
    const char* fault;
    size_t tupletStarts;
    size_t furtherNotes;
    const char* said;
  } cases[] = {
      {"65,536 tuplets on one note", 65536, 0,
       ": line 2: <note>: 65536 tuplets start on one entry; its key numbers 32768 (incidences 0 "
       "to 32767)"},
      {"32,769 tuplets on one note", 32769, 0,
       ": line 2: <note>: 32769 tuplets start on one entry; its key numbers 32768 (incidences 0 "
       "to 32767)"},
      {"32,768 tuplets in one layer", 32768, 0,
       ": line 2: <note>: 32768 tuplets in one layer of a measure, more than a frame counts (32767)"},
      {"32,768 entries in one layer", 0, 32767,
       ": line 3: <note>: a layer of a measure holds at most 32767 entries, what a frame counts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    const std::string input = Score(c.tupletStarts, c.furtherNotes);
    Document document;
    std::string error;
    EXPECT_FALSE(ImportMusicXml(input, document, error));
    EXPECT_EQ(error, input + c.said);
  }
}

// Up to the counts the file imports (the score reader takes as many, see scorereader_test).
TEST_F(ImportCounts, AsManyAsTheCountsNumberImport) {
  // Both counts at their limit at once: 32767 tuplets on the first note, and 32766 further notes
  // that make 32767 entries with it.
  const std::string input = Score(32767, 32766);
  Document document;
  std::string error;
  ASSERT_TRUE(ImportMusicXml(input, document, error)) << error;
  EXPECT_EQ(document.records.CountOfTag(tags::kTuplet), 32767u);
  // Incidences start at 0, so the last of 32767 tuplets has the number 32766.
  EXPECT_NE(document.records.Find(tags::kTuplet, EntryKey(1, 32766)), nullptr);
  EXPECT_EQ(document.score.FindLayer(1, 1, 0)->size(), 32767u);
}

TEST(MusicXmlImport, TheCommandLineWritesBesideTheInputAndKeepsAnExistingOutput) {
  SKIP_WITHOUT_DATA();
  const fs::path folder = fs::temp_directory_path() / ("musicxml-cli-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path input = folder / "tuplets.xml";
  // The import writes beside its input, so it works on a copy and the data folder stays as it is.
  fs::copy_file(std::string(MUSICXML_DIR) + "/23a-Tuplets.xml", input);
  const fs::path output = folder / "tuplets.json";
  std::string said;
  EXPECT_EQ(RunHost("import " + input.string(), said), 0) << said;
  Document written;
  std::string error;
  ASSERT_TRUE(ReadScoreFile(output.string(), written, error)) << error;
  EXPECT_TRUE(written.SameContent(Imported("23a-Tuplets.xml")));

  { std::ofstream(output) << "mine"; }
  said.clear();
  // The output exists now, so the import is refused with exit code 2, names the option that would
  // overwrite it, and leaves the text as it was.
  EXPECT_EQ(RunHost("import " + input.string(), said), 2);
  EXPECT_NE(said.find("--force"), std::string::npos) << said;
  EXPECT_EQ(ReadText(output), "mine");
  const fs::path other = folder / "elsewhere.json";
  // With -o the existing tuplets.json is not in the way, as the result goes elsewhere.
  EXPECT_EQ(RunHost("import " + input.string() + " -o " + other.string(), said), 0);
  EXPECT_EQ(RunHost("import " + input.string() + " --force", said), 0) << said;
  // Both runs read the same input, so equal texts show that --force replaced "mine" with a whole
  // new score.
  EXPECT_EQ(ReadText(output), ReadText(other));
  fs::remove_all(folder);
}

}  // namespace
