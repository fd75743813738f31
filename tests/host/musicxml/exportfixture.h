// The MusicXML export's tests: documents built entry by entry in the host's current document,
// exported and read back element by element, and imported again for the round trips.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "boundary/tags.h"
#include "host/file/scorefile.h"
#include "host/musicxml/exporter.h"
#include "host/musicxml/importer.h"
#include "host/notation/tupletdisplay.h"
#include "tests/support/hostfixture.h"

namespace finalehost::exporttest {

namespace fs = std::filesystem;

struct N {
  int16_t displacement = 0;
  int16_t raiseLower = 0;
  bool tied = false;
};

class ExportTest : public testsupport::HostFixture {
 protected:
  // Staves in slot order and measure lengths of the host's current document.
  void Score(std::initializer_list<int16_t> staves, std::initializer_list<int32_t> lengths) {
    auto& list = Document().score.InstrumentList(kGlobalInstrumentList);
    list.assign(staves);
    for (int32_t length : lengths) Document().score.AddMeasure(length);
  }

  void Key(int16_t measure, uint16_t value) {
    std::vector<uint8_t> record(26);
    record[2] = static_cast<uint8_t>(value);
    record[3] = static_cast<uint8_t>(value >> 8);
    PutRecord(tags::kMeasure, ItemKey(static_cast<uint16_t>(measure)), record);
  }

  // An entry at a position; no notes makes a rest. Answers its index in the layer.
  size_t Add(int16_t staff, int16_t measure, int layer, int32_t position, int16_t duration,
             std::initializer_list<N> notes = {}) {
    auto& entries = Document().score.Layer(staff, measure, layer);
    EXENTRY entry{};
    entry.entryNumber = Document().score.TakeEntryNumber();
    entry.position = position;
    entry.duration = duration;
    entry.flags = notes.size() > 0 ? kEntryNote : 0;
    for (const N& given : notes) {
      EXNOTE& note = entry.notes[entry.noteCount];
      note.displacement = given.displacement;
      note.raiseLower = given.raiseLower;
      note.noteID = static_cast<int16_t>(entry.noteCount + 1);
      note.noteFlags =
          kNoteCreated | static_cast<uint32_t>(note.noteID) << 16 | (given.tied ? kNoteTie : 0);
      entry.noteCount = static_cast<int16_t>(entry.noteCount + 1);
    }
    entries.push_back(entry);
    return entries.size() - 1;
  }

  // A tuplet on an entry, as the next incidence.
  void Tuplet(int16_t staff, int16_t measure, int layer, size_t index, TupletRatio ratio,
              TupletStyles styles = {0, 1, 1, 0}, TupletRatio played = {}) {
    EXENTRY& entry = Document().score.Layer(staff, measure, layer)[index];
    entry.flags |= kEntryTuplet;
    EDTTuplet2005 tuplet{};
    StoreTupletRatio(ratio, tuplet);
    StorePlayedRatio(played, tuplet);
    EncodeTupletStyles(styles, tuplet);
    int16_t incidence = 0;
    while (FindRecord(tags::kTuplet, EntryKey(entry.entryNumber, incidence))) ++incidence;
    PutRecord(tags::kTuplet, EntryKey(entry.entryNumber, incidence), tuplet);
  }

  // Staff 1, measure 1: a triplet of quarters whose first quarter is a triplet of eighths; the
  // caller adds the two tuplets on the answered first entry (incidence 0 the outer).
  size_t NestedTriplets() {
    const size_t first = Add(1, 1, 0, 0, 512, {{0}});
    Add(1, 1, 0, 228, 512, {{1}});
    Add(1, 1, 0, 455, 512, {{2}});
    Add(1, 1, 0, 683, 1024, {{3}});
    Add(1, 1, 0, 1365, 1024, {{4}});
    return first;
  }

  void Use(finalehost::Document document) { Host().OpenDocument(std::move(document)); }

  // Opens a score file; `kept` keeps it as read, to compare with what comes back.
  void UseScoreFile(const std::string& path, finalehost::Document& kept) {
    std::string error;
    ASSERT_TRUE(ReadScoreFile(path, kept, error)) << error;
    Use(kept);
  }

  // Exports the current document and reads the text back as XML.
  const pugi::xml_node Exported() {
    std::string error;
    text_.clear();
    EXPECT_TRUE(ExportMusicXml(Document(), text_, error)) << error;
    const pugi::xml_parse_result parsed = xml_.load_string(text_.c_str(), pugi::parse_full);
    EXPECT_TRUE(parsed) << parsed.description();
    return xml_.child("score-partwise");
  }

  // The export imported again.
  finalehost::Document RoundTrip() {
    Exported();
    const fs::path path =
        fs::temp_directory_path() / ("export-" + std::to_string(getpid()) + ".musicxml");
    { std::ofstream(path, std::ios::binary) << text_; }
    finalehost::Document imported;
    std::string error;
    EXPECT_TRUE(ImportMusicXml(path.string(), imported, error)) << error;
    fs::remove(path);
    return imported;
  }

  std::string text_;
  pugi::xml_document xml_;
};

inline pugi::xml_node Measure(pugi::xml_node score, int part, int measure) {
  return score.find_child_by_attribute("part", "id", ("P" + std::to_string(part)).c_str())
      .find_child_by_attribute("measure", "number", std::to_string(measure).c_str());
}

inline std::vector<pugi::xml_node> Notes(pugi::xml_node measure, int voice = 0) {
  std::vector<pugi::xml_node> notes;
  for (pugi::xml_node note : measure.children("note")) {
    if (voice == 0 || note.child("voice").text().as_int() == voice) notes.push_back(note);
  }
  return notes;
}

// "C4", "F#4", "Bb3", or "rest".
inline std::string Name(pugi::xml_node note) {
  if (note.child("rest")) return "rest";
  pugi::xml_node pitch = note.child("pitch");
  std::string name = pitch.child_value("step");
  const int alter = pitch.child("alter").text().as_int();
  for (int i = 0; i < alter; ++i) name += "#";
  for (int i = 0; i > alter; --i) name += "b";
  return name + pitch.child_value("octave");
}

inline std::vector<std::string> Names(const std::vector<pugi::xml_node>& notes) {
  std::vector<std::string> names;
  for (pugi::xml_node note : notes) names.push_back((note.child("chord") ? "+" : "") + Name(note));
  return names;
}

inline std::vector<int> Durations(const std::vector<pugi::xml_node>& notes) {
  std::vector<int> durations;
  for (pugi::xml_node note : notes) durations.push_back(note.child("duration").text().as_int());
  return durations;
}

inline std::vector<std::string> Types(const std::vector<pugi::xml_node>& notes) {
  std::vector<std::string> types;
  for (pugi::xml_node note : notes) {
    std::string type = note.child_value("type");
    for (pugi::xml_node dot = note.child("dot"); dot; dot = dot.next_sibling("dot")) type += ".";
    types.push_back(type);
  }
  return types;
}

// "3:2" per note, empty without a time modification.
inline std::vector<std::string> Modifications(const std::vector<pugi::xml_node>& notes) {
  std::vector<std::string> ratios;
  for (pugi::xml_node note : notes) {
    pugi::xml_node modification = note.child("time-modification");
    ratios.push_back(modification ? std::string(modification.child_value("actual-notes")) + ":" +
                                        modification.child_value("normal-notes")
                                  : "");
  }
  return ratios;
}

// The tuplet notations per note: "<1" a start numbered 1, ">1" its stop.
inline std::vector<std::string> TupletMarks(const std::vector<pugi::xml_node>& notes) {
  std::vector<std::string> marks;
  for (pugi::xml_node note : notes) {
    std::string mark;
    for (pugi::xml_node tuplet : note.child("notations").children("tuplet")) {
      mark += (std::string_view(tuplet.attribute("type").value()) == "start" ? "<" : ">") +
              std::string(tuplet.attribute("number").value());
    }
    marks.push_back(mark);
  }
  return marks;
}

inline std::string Ties(pugi::xml_node note) {
  std::string ties;
  for (pugi::xml_node tie : note.children("tie"))
    ties += std::string("tie-") + tie.attribute("type").value() + " ";
  for (pugi::xml_node tied : note.child("notations").children("tied")) {
    ties += std::string("tied-") + tied.attribute("type").value() + " ";
  }
  return ties;
}

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// How a run of notes is written, column by column (see Names and the others); an empty column
// is not checked.
struct Written {
  Strings names = {};
  Ints durations = {};
  Strings types = {};
  Strings modifications = {};
  Strings marks = {};
};

inline void ExpectWritten(const std::vector<pugi::xml_node>& notes, const Written& expected) {
  if (!expected.names.empty()) {
    EXPECT_EQ(Names(notes), expected.names);
  }
  if (!expected.durations.empty()) {
    EXPECT_EQ(Durations(notes), expected.durations);
  }
  if (!expected.types.empty()) {
    EXPECT_EQ(Types(notes), expected.types);
  }
  if (!expected.modifications.empty()) {
    EXPECT_EQ(Modifications(notes), expected.modifications);
  }
  if (!expected.marks.empty()) {
    EXPECT_EQ(TupletMarks(notes), expected.marks);
  }
}

// Two staves in slots 3 and 1, two keys, a chord, a tie over the bar line, two voices, a
// quintuplet with its ratio and a triplet without, a rest and a null entry.
class SmallScoreTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    Score({3, 1}, {3072, 3072});
    Document().parts = {{0, "Score"}, {3, "Flute"}};
    Key(1, 0x0001);  // G major
    Key(2, 0x01FF);  // D minor
    Add(3, 1, 0, 0, 1024, {{0}});
    Add(3, 1, 0, 1024, 1024, {{2, -1}, {4}});
    Add(3, 1, 0, 2048, 1024, {{-1, 0, true}});
    const size_t quintuplet = Add(3, 1, 1, 0, 256, {{-7}});
    Add(3, 1, 1, 205, 256, {{-6}});
    Add(3, 1, 1, 410, 256, {{-5}});
    Add(3, 1, 1, 614, 256, {{-4}});
    Add(3, 1, 1, 819, 256, {{-3}});
    Add(3, 1, 1, 1024, 2048);
    Add(3, 1, 1, 3072, 0, {{0}});  // a null entry
    Tuplet(3, 1, 1, quintuplet, {5, 4}, {3, 2, 2, 1});
    Add(3, 2, 0, 0, 1024, {{2, 1}, {4}});
    const size_t triplet = Add(3, 2, 0, 1024, 512, {{0}});
    Add(3, 2, 0, 1365, 512, {{1}});
    Add(3, 2, 0, 1707, 512, {{2}});
    Add(3, 2, 0, 2048, 1024, {{5}});
    Tuplet(3, 2, 0, triplet, {}, {4, 0, 0, 2});
    Add(1, 1, 0, 0, 3072);
    Add(1, 2, 0, 0, 3072, {{-7}});
  }
};

}  // namespace finalehost::exporttest
