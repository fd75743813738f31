// Score files: exact round trips, every byte kept, and one clear error for a bad file.
#include "host/file/scorefile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "boundary/tags.h"
#include "tests/support/files.h"
#include "tests/support/hostfixture.h"

namespace {

using namespace finalehost;
namespace fs = std::filesystem;

using testsupport::ReadText;

// The text is compared whole, so an example file must be laid out exactly as FormatScore writes
// it; one edited by hand with other spacing reads well and still fails here.
TEST(ScoreFile, EveryExampleReadsAndWritesBackByteForByte) {
  int examples = 0;
  for (const auto& file : fs::directory_iterator(EXAMPLES_DIR)) {
    if (file.path().extension() != ".json") continue;
    SCOPED_TRACE(file.path().string());
    const std::string text = ReadText(file.path());
    Document document;
    std::string error;
    ASSERT_TRUE(ParseScore(text, file.path().string(), document, error)) << error;
    EXPECT_EQ(FormatScore(document), text);
    ++examples;
  }
  // With no .json file in the folder the loop checks nothing, and without this the test would
  // pass.
  EXPECT_GT(examples, 0);
}

// A document whose records use every byte the host never interprets.
Document DocumentWithEveryByte() {
  Document document;
  document.score.InstrumentList(kGlobalInstrumentList) = {3, 7};
  document.score.InstrumentList(2) = {7};
  document.score.AddMeasure(4096);
  document.score.AddMeasure(3072);
  document.score.SetShownLayers(0x05);
  // Instrument list 0, slots 1 to 2, from measure 1 at 512 to measure 2 at 100. The reader refuses
  // a selection outside the document, so this needs the two staves and two measures set above.
  document.selection = {0, 1, 1, 512, 0, 2, 2, 100};
  document.window = {true, 150, 3};
  document.parts = {{0, "Score"}, {1, "Flute"}};
  document.currentPart = 1;
  EXENTRY entry{};
  std::memset(&entry, 0xA5, sizeof entry);  // reserved bytes and spare note slots included
  // The fill alone does not set the flag: 0xA5 is 1010 0101, which lacks the 0x08 bit that
  // 0x00080000 needs. The later entries reuse this variable and so carry the flag as well.
  entry.flags |= kEntryTuplet;  // entry 9 has tuplets, and an entry with tuplets has the flag
  entry.entryNumber = 9;
  entry.noteCount = 2;
  document.score.Layer(7, 2, 3).push_back(entry);
  entry.entryNumber = 10;
  entry.noteCount = -3;  // a count the host never hands out still survives the file
  document.score.Layer(3, 1, 0).push_back(entry);
  entry.entryNumber = 11;
  entry.noteCount = 12;  // every slot a note: no spare slots
  document.score.Layer(3, 2, 1).push_back(entry);
  entry.entryNumber = 12;
  entry.noteCount = 13;  // past the slots: twelve notes and the count
  document.score.Layer(3, 2, 2).push_back(entry);
  // One past the highest entry number used above, 12; the reader refuses a next number that an
  // entry already has.
  document.score.SetNextEntryNumber(13);
  EDTTuplet2005 tuplet;
  std::memset(&tuplet, 0xFF, sizeof tuplet);  // patterns no style value stands for
  // This points into tuplet itself, so the flags changed below show up in the records put after
  // them.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
  document.records.Put(tags::kTuplet, EntryKey(9, 0), RecordBytes(bytes, bytes + sizeof tuplet));
  tuplet.styleFlags = 0x3000;  // both shape bits
  tuplet.optionFlags = 0x0010;  // the appearance option bit alone
  document.records.Put(tags::kTuplet, EntryKey(9, 1), RecordBytes(bytes, bytes + sizeof tuplet));
  // No layer holds entry 77, so this tuplet has no entry to be written under and must still come
  // back.
  document.records.Put(tags::kTuplet, EntryKey(77, 0), RecordBytes(bytes, bytes + sizeof tuplet));
  document.records.Put(tags::kTupletPrefs, ItemKey(0), RecordBytes(bytes, bytes + sizeof tuplet));
  // Only 12 of the 30 bytes, under key 1: the full size that the reader demands of the definition
  // at key 0 must not be demanded here.
  document.records.Put(tags::kTupletPrefs, ItemKey(1), RecordBytes(bytes, bytes + 12));
  document.records.Put(tags::kMeasure, ItemKey(2), RecordBytes(26, 0x3C));
  return document;
}

TEST(ScoreFile, KeepsEveryByteOfEveryRecord) {
  const Document original = DocumentWithEveryByte();
  const std::string text = FormatScore(original);
  Document read;
  std::string error;
  ASSERT_TRUE(ParseScore(text, "test", read, error)) << error;
  EXPECT_TRUE(read.records == original.records);
  EXPECT_TRUE(read.score == original.score);
  EXPECT_EQ(std::memcmp(&read.selection, &original.selection, sizeof(EREGION)), 0);
  EXPECT_TRUE(read.window == original.window);
  EXPECT_TRUE(read.parts == original.parts);
  EXPECT_EQ(read.currentPart, 1);
  // Writing what was read must give the same text again, so repeated saves do not drift.
  EXPECT_EQ(FormatScore(read), text);
}

TEST(ScoreFile, NamesTheTupletFields) {
  const std::string text = FormatScore(DocumentWithEveryByte());
  // The quotes are part of each search, so a name counts only when it stands whole.
  for (const char* name : {"\"placement\"", "\"numberStyle\"", "\"shapeStyle\"", "\"appearance\"",
                           "\"alwaysFlat\"", "\"styleBits\"", "\"position\"", "\"settings\"",
                           "\"defaultTuplet\"", "\"tuplets\""}) {
    EXPECT_NE(text.find(name), std::string::npos) << name;
  }
}

TEST(ScoreFile, ABadFileGetsOneErrorThatNamesThePlace) {
  const std::string good = FormatScore(DocumentWithEveryByte());
  struct Case {
    std::string text;
    std::string place;
  };
  // The first duration in the text belongs to the first entry of the first cell, hence the path
  // /cells/0/entries/0. The value is replaced up to the next comma with 99999, above the 32767
  // that a duration can hold.
  std::string badDuration = good;
  const size_t number = badDuration.find("\"duration\": ") + std::strlen("\"duration\": ");
  badDuration.replace(number, badDuration.find(',', number) - number, "99999");
  const Case cases[] = {
      {"{\n  \"format\": \"mivo-score\",\n  oops\n}", "score.json: line 3, column 3"},
      {"", "score.json: line 1, column 1"},
      {"[1, 2]", "score.json: /: expected a score document object"},
      {"{\"format\": \"other\"}", "score.json: /format: not a mivo-score document"},
      {"{\"format\": \"mivo-score\", \"version\": 2}", "/version: version 2 is newer"},
      {badDuration, "/cells/0/entries/0/duration: 99999 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    Document document;
    // A marker: the text with the bad duration has two measures, so a failed read that stored its
    // measures would change the count of 1 checked below.
    document.score.AddMeasure(7);
    std::string error;
    EXPECT_FALSE(ParseScore(c.text, "score.json", document, error));
    EXPECT_NE(error.find(c.place), std::string::npos) << error;
    EXPECT_EQ(document.score.MeasureCount(), 1) << "the document is left as it was";
  }
}

TEST(ScoreFile, WritingReplacesTheFileAndAFailedWriteLeavesItUntouched) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("scorefile-" + std::to_string(getpid()));
  // A failed ASSERT returns before the cleanup at the end, so a folder of this name may remain
  // from an earlier run.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path path = folder / "score.json";
  std::string error;
  Document document = DocumentWithEveryByte();
  ASSERT_TRUE(WriteScoreFile(path.string(), document, error)) << error;
  EXPECT_EQ(ReadText(path), FormatScore(document));
  // Counts everything in the folder, so a temporary file left by the write would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
      << "nothing is left beside the file";

  // The file cannot be written (a folder stands in its place): the folder stays as it was.
  const fs::path taken = folder / "taken.json";
  fs::create_directory(taken);
  { std::ofstream(taken / "inside") << "kept"; }
  EXPECT_FALSE(WriteScoreFile(taken.string(), document, error));
  EXPECT_NE(error.find(taken.string()), std::string::npos);
  EXPECT_TRUE(fs::is_directory(taken));
  // The folder is given a file so that removing and recreating it would not go unnoticed.
  EXPECT_EQ(ReadText(taken / "inside"), "kept");
  fs::remove_all(folder);
}

}  // namespace
