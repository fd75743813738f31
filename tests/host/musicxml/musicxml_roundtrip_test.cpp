// MusicXML round trips: a document exported and imported again holds the same music, its
// tuplets' ratios and positions, its pitches in every key; imported scores come back as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "boundary/tags.h"
#include "host/musicxml/importer.h"
#include "host/notation/tupletdisplay.h"
#include "tests/host/musicxml/exportfixture.h"
#include "tests/support/casefiles.h"

namespace {

using namespace finalehost;
using namespace finalehost::exporttest;

const std::string kExampleScore = std::string(EXAMPLES_DIR) + "/triplet-etude.json";

// The music of a document, by slot, measure and layer: what the MusicXML carries of it.
struct HeardEntry {
  int32_t position;
  std::vector<std::tuple<int16_t, int16_t, bool>> notes;  // displacement, raise/lower, tied
  std::vector<TupletRatio> tuplets;
  bool operator==(const HeardEntry&) const = default;
};
using Music = std::map<std::tuple<size_t, int16_t, int>, std::vector<HeardEntry>>;

std::ostream& operator<<(std::ostream& out, const HeardEntry& entry) {
  out << "@" << entry.position << " [";
  for (const auto& [displacement, raiseLower, tied] : entry.notes) {
    out << displacement << "/" << raiseLower << (tied ? "~" : "") << " ";
  }
  out << "]";
  for (const TupletRatio& ratio : entry.tuplets) out << " " << ratio.actual << ":" << ratio.normal;
  return out;
}

Music MusicOf(const finalehost::Document& document) {
  Music music;
  const auto& staves = document.score.GlobalStaves();
  for (size_t slot = 0; slot < staves.size(); ++slot) {
    for (int16_t measure = 1; measure <= document.score.MeasureCount(); ++measure) {
      for (int layer = 0; layer < kHostLayers; ++layer) {
        const auto* entries = document.score.FindLayer(staves[slot], measure, layer);
        if (entries == nullptr) continue;
        for (const EXENTRY& entry : *entries) {
          if (entry.duration <= 0) continue;
          HeardEntry heard{entry.position, {}, {}};
          const uint32_t flags = entry.flags;
          for (int i = 0; (flags & kEntryNote) != 0 && i < entry.noteCount; ++i) {
            const EXNOTE note = entry.notes[i];  // packed fields, read as values
            const uint32_t noteFlags = note.noteFlags;
            const int16_t displacement = note.displacement;
            const int16_t raiseLower = note.raiseLower;
            heard.notes.emplace_back(displacement, raiseLower, (noteFlags & kNoteTie) != 0);
          }
          for (int16_t incidence = 0;; ++incidence) {
            const RecordBytes* bytes =
                document.records.Find(tags::kTuplet, EntryKey(entry.entryNumber, incidence));
            if (bytes == nullptr) break;
            EDTTuplet2005 tuplet{};
            std::memcpy(&tuplet, bytes->data(), std::min(bytes->size(), sizeof tuplet));
            heard.tuplets.push_back(PlayedTupletRatio(tuplet));
          }
          music[{slot, measure, layer}].push_back(heard);
        }
      }
    }
  }
  return music;
}

void ExpectSameMusic(const finalehost::Document& original, const finalehost::Document& back) {
  EXPECT_EQ(back.score.GlobalStaves().size(), original.score.GlobalStaves().size());
  EXPECT_EQ(back.score.MeasureDurations(), original.score.MeasureDurations());
  const Music expected = MusicOf(original);
  const Music found = MusicOf(back);
  for (const auto& [cell, entries] : expected) {
    const auto [slot, measure, layer] = cell;
    SCOPED_TRACE("slot " + std::to_string(slot + 1) + ", measure " + std::to_string(measure) +
                 ", layer " + std::to_string(layer + 1));
    const auto there = found.find(cell);
    ASSERT_NE(there, found.end());
    EXPECT_EQ(there->second, entries);
  }
  EXPECT_EQ(found.size(), expected.size());
}

TEST_F(ExportTest, TheExampleScoreComesBackNoteForNote) {
  finalehost::Document etude;
  ASSERT_NO_FATAL_FAILURE(UseScoreFile(kExampleScore, etude));
  ExpectSameMusic(etude, RoundTrip());
}

TEST_F(SmallScoreTest, ComesBackNoteForNote) {
  const finalehost::Document original = Document();
  const finalehost::Document back = RoundTrip();
  ExpectSameMusic(original, back);
  EXPECT_EQ(back.records.CountOfTag(tags::kTuplet), 2u);
}

TEST_F(ExportTest, NestedTupletsComeBackWithTheirOwnRatios) {
  Score({1}, {4096});
  const size_t first = NestedTriplets();
  Tuplet(1, 1, 0, first, {});
  Tuplet(1, 1, 0, first, {3, 2});
  const finalehost::Document original = Document();
  ExpectSameMusic(original, RoundTrip());
}

// A tuplet's position is written as its start's relative offsets in tenths (2.4 EVPUs each),
// where it is not 0, and comes back as it was.
TEST_F(ExportTest, ATupletsPositionComesBack) {
  Score({1}, {4096});
  const struct {
    int16_t across;
    int16_t up;
    const char* relativeX;  // empty: not written
    const char* relativeY;
  } cases[] = {{0, 0, "", ""}, {0, 24, "", "10"}, {-12, 1, "-5", "0.4"}, {7, -30, "3", "-12.5"}};
  const size_t first = NestedTriplets();
  Tuplet(1, 1, 0, first, {3, 2});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.across) + ", " + std::to_string(c.up));
    const RecordKey key = EntryKey(Document().score.Layer(1, 1, 0)[first].entryNumber, 0);
    EDTTuplet2005 tuplet{};
    std::memcpy(&tuplet, FindRecord(tags::kTuplet, key)->data(), sizeof tuplet);
    tuplet.position1 = c.across;
    tuplet.position2 = c.up;
    PutRecord(tags::kTuplet, key, tuplet);
    const pugi::xml_node start = Exported().select_node("//tuplet[@type='start']").node();
    EXPECT_STREQ(start.attribute("relative-x").value(), c.relativeX);
    EXPECT_STREQ(start.attribute("relative-y").value(), c.relativeY);
    EXPECT_FALSE(start.attribute("default-x") || start.attribute("default-y"));
    const finalehost::Document back = RoundTrip();
    const RecordBytes* read = back.records.Find(tags::kTuplet, EntryKey(1, 0));
    ASSERT_NE(read, nullptr);
    EDTTuplet2005 again{};
    std::memcpy(&again, read->data(), sizeof again);
    EXPECT_EQ(again.position1, c.across);
    EXPECT_EQ(again.position2, c.up);
  }
}

// A tuplet that shows one ratio (3:2) and plays another (5:4): the notes play the one, the
// notation shows the other, and the import keeps both.
TEST_F(ExportTest, ATupletShowsOneRatioAndPlaysAnother) {
  Score({1}, {4096});
  const size_t first = Add(1, 1, 0, 0, 512, {{0}});
  for (int32_t position : {410, 819, 1229, 1638}) Add(1, 1, 0, position, 512, {{1}});
  Add(1, 1, 0, 2048, 2048, {{3}});
  Tuplet(1, 1, 0, first, {3, 2}, {0, 1, 1, 0}, {5, 4});
  const auto notes = Notes(Measure(Exported(), 1, 1));
  ExpectWritten(notes, {.modifications = {"5:4", "5:4", "5:4", "5:4", "5:4", ""},
                        .marks = {"<1", "", "", "", ">1", ""}});
  const pugi::xml_node start = notes[0].child("notations").child("tuplet");
  EXPECT_STREQ(start.child("tuplet-actual").child_value("tuplet-number"), "3");
  EXPECT_STREQ(start.child("tuplet-normal").child_value("tuplet-number"), "2");
  const finalehost::Document original = Document();
  const finalehost::Document back = RoundTrip();
  ExpectSameMusic(original, back);
  const RecordBytes* tuplet = back.records.Find(
      tags::kTuplet, EntryKey(back.score.FindLayer(1, 1, 0)->front().entryNumber));
  ASSERT_NE(tuplet, nullptr);
  const uint8_t ratios[8] = {3, 0, 2, 0, 5, 0, 4, 0};
  EXPECT_EQ(std::memcmp(tuplet->data(), ratios, sizeof ratios), 0);
}

// The framework names the pitches, the import reads them back: both must agree in every key,
// those with the tonic A or B included.
TEST_F(ExportTest, PitchesComeBackInEveryKey) {
  const uint16_t keys[] = {0x0000, 0x0001, 0x00FF, 0x0003, 0x0005, 0x0007, 0x00F9,
                           0x00FE, 0x0100, 0x0102, 0x0103, 0x01FF, 0x01FE, 0x01F9};
  constexpr int kEntries = 21 * 5;
  Score({1}, {});
  for (size_t m = 0; m < std::size(keys); ++m) {
    const auto measure = static_cast<int16_t>(m + 1);
    Document().score.AddMeasure(kEntries * 1024);
    Key(measure, keys[m]);
    int32_t position = 0;
    for (int16_t displacement = -10; displacement <= 10; ++displacement) {
      for (int16_t raiseLower = -2; raiseLower <= 2; ++raiseLower) {
        Add(1, measure, 0, position, 1024, {{displacement, raiseLower}});
        position += 1024;
      }
    }
  }
  const finalehost::Document original = Document();
  ExpectSameMusic(original, RoundTrip());
  // And the names are those of the key: one step below the tonic of G major is F#4, the tonic
  // of A minor A4, of B minor B4; in D minor the displacement 5 is Bb4.
  const pugi::xml_node score = xml_.child("score-partwise");
  auto nameAt = [&](int measure, int displacement, int raiseLower) {
    return Name(Notes(
        Measure(score, 1, measure))[static_cast<size_t>((displacement + 10) * 5 + raiseLower + 2)]);
  };
  EXPECT_EQ(nameAt(1, 0, 0), "C4");
  EXPECT_EQ(nameAt(1, -7, 0), "C3");
  EXPECT_EQ(nameAt(2, -1, 0), "F#4");
  EXPECT_EQ(nameAt(2, -1, -1), "F4");
  EXPECT_EQ(nameAt(9, 0, 0), "A4");
  EXPECT_EQ(nameAt(9, 2, 0), "C5");
  EXPECT_EQ(nameAt(10, 0, 0), "B4");
  EXPECT_EQ(nameAt(12, 5, 0), "Bb4");
  EXPECT_EQ(nameAt(12, 5, 1), "B4");
}

// Scores the import made (their durations as they sound) come back exactly: every entry, note
// and tuplet record, byte for byte.
TEST_F(ExportTest, ImportedScoresComeBackAsTheyWere) {
  if (!fs::is_directory(MUSICXML_DIR)) GTEST_SKIP() << "no " << MUSICXML_DIR;
  std::vector<fs::path> files;
  for (const auto& file : fs::directory_iterator(MUSICXML_DIR)) {
    if (file.path().extension() == ".xml") files.push_back(file.path());
  }
  ASSERT_FALSE(files.empty());
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    finalehost::Document imported;
    std::string error;
    ASSERT_TRUE(ImportMusicXml(path.string(), imported, error)) << error;
    Use(imported);
    const finalehost::Document back = RoundTrip();
    EXPECT_EQ(back.score, imported.score);
    EXPECT_EQ(back.records, imported.records);
  }
}

// The pitches of every measure, as the file names them (grace and cue notes aside), in any
// order: what a musician reads, whatever the layers and parts.
std::vector<std::multiset<std::string>> PitchesByMeasure(pugi::xml_node score) {
  std::vector<std::multiset<std::string>> measures;
  for (pugi::xml_node part : score.children("part")) {
    size_t index = 0;
    for (pugi::xml_node measure : part.children("measure")) {
      if (measures.size() <= index) measures.resize(index + 1);
      for (pugi::xml_node note : measure.children("note")) {
        if (note.child("grace") || note.child("cue") || !note.child("pitch")) continue;
        measures[index].insert(Name(note));
      }
      ++index;
    }
  }
  return measures;
}

// The <fifths> in effect in each measure of the first part.
std::vector<int> FifthsByMeasure(pugi::xml_node score) {
  std::vector<int> fifths;
  int current = 0;
  for (pugi::xml_node measure : score.child("part").children("measure")) {
    if (pugi::xml_node key = measure.child("attributes").child("key").child("fifths")) {
      current = key.text().as_int();
    }
    fifths.push_back(current);
  }
  return fifths;
}

// Exported again, every imported file names the same pitches under the same keys: the keys
// travel in the measure records.
TEST_F(ExportTest, ImportedScoresKeepTheirPitchNamesAndKeys) {
  if (!fs::is_directory(MUSICXML_DIR)) GTEST_SKIP() << "no " << MUSICXML_DIR;
  size_t files = 0;
  for (const auto& file : fs::directory_iterator(MUSICXML_DIR)) {
    if (file.path().extension() != ".xml") continue;
    ++files;
    SCOPED_TRACE(file.path().filename().string());
    finalehost::Document imported;
    std::string error;
    ASSERT_TRUE(ImportMusicXml(file.path().string(), imported, error)) << error;
    pugi::xml_document source;
    ASSERT_TRUE(source.load_file(file.path().c_str()));
    Use(imported);
    const pugi::xml_node exported = Exported();
    EXPECT_EQ(PitchesByMeasure(exported), PitchesByMeasure(source.child("score-partwise")));
    EXPECT_EQ(FifthsByMeasure(exported), FifthsByMeasure(source.child("score-partwise")));
  }
  EXPECT_GT(files, 0u);
}

// A document of the host's own stores the written durations of tuplet notes (a triplet eighth
// is 512). FAILS until the import stores them so too: today it keeps the sounding durations
// (341), what <duration> says, instead of <duration> x actual / normal.
TEST_F(ExportTest, TupletNotesComeBackWithTheirWrittenDurations) {
  finalehost::Document etude;
  ASSERT_NO_FATAL_FAILURE(UseScoreFile(kExampleScore, etude));
  const finalehost::Document back = RoundTrip();
  std::string changed;
  size_t entries = 0;
  for (const auto& [cell, music] : etude.score.Cells()) {
    for (int layer = 0; layer < kHostLayers; ++layer) {
      const auto* found = back.score.FindLayer(cell.first, cell.second, layer);
      ASSERT_EQ(found != nullptr ? found->size() : 0u, music.layers[layer].size());
      for (size_t i = 0; i < music.layers[layer].size(); ++i, ++entries) {
        const int16_t written = music.layers[layer][i].duration;
        const int16_t read = (*found)[i].duration;
        if (read == written) continue;
        changed += "\n  staff " + std::to_string(cell.first) + ", measure " +
                   std::to_string(cell.second) + ", entry " + std::to_string(i + 1) + ": " +
                   std::to_string(written) + " came back as " + std::to_string(read);
      }
    }
  }
  EXPECT_EQ(entries, 38u);
  EXPECT_TRUE(changed.empty()) << "durations changed:" << changed;
}

// The cases of roundtrip/: each MusicXML file, imported and exported, is written as the
// NAME_ref.musicxml beside it says, and the export imports again to the same music and records.
TEST_F(ExportTest, EachRoundTripCaseIsExportedAsItsRefFileAndComesBack) {
  testsupport::RunCaseFiles(ROUNDTRIP_CASES_DIR, ".musicxml",
                            [&](const fs::path& casePath, std::string& result) {
                              ResetHost();
                              finalehost::Document imported;
                              std::string error;
                              if (!ImportMusicXml(casePath.string(), imported, error)) {
                                ADD_FAILURE() << error;
                                return false;
                              }
                              Use(imported);
                              const finalehost::Document back = RoundTrip();
                              result = text_;
                              EXPECT_EQ(back.score, imported.score);
                              EXPECT_EQ(back.records, imported.records);
                              return true;
                            });
}

}  // namespace
