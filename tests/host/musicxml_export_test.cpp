// MusicXML export: the tuplet display table both ways, what the export writes for the example
// score and for small documents, element by element, the command line, and the round trip
// through the import.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "boundary/tags.h"
#include "host/file/scorefile.h"
#include "host/musicxml/exporter.h"
#include "host/musicxml/importer.h"
#include "host/musicxml/scorelabels.h"
#include "host/notation/tupletdisplay.h"
#include "host/notation/tuplettext.h"
#include "tests/support/files.h"
#include "tests/support/hostfixture.h"
#include "tests/support/hostprogram.h"

namespace {

using namespace finalehost;
namespace fs = std::filesystem;

// ---- The tuplet display table ------------------------------------------------------------

int& SettingOf(TupletStyles& styles, TupletSetting setting) {
  // The reference answered lets the table test both assign a setting and read it back. Appearance
  // leaves the switch by its break and is answered by the return below, so that every path out of
  // the function ends in a return.
  switch (setting) {
    case TupletSetting::Placement: return styles.placement;
    case TupletSetting::NumberStyle: return styles.numberStyle;
    case TupletSetting::Shape: return styles.shapeStyle;
    case TupletSetting::Appearance: break;
  }
  return styles.appearance;
}

// A name that is not in the list fails the running test and answers an empty view. The failure
// matters: the table test also asks for attributes it expects to be empty, and a misspelt name
// would otherwise satisfy that check.
std::string_view AttributeOf(const TupletAttributes& attributes, std::string_view name) {
  if (name == "placement") return attributes.placement;
  if (name == "bracket") return attributes.bracket;
  if (name == "show-number") return attributes.showNumber;
  if (name == "show-type") return attributes.showType;
  if (name == "line-shape") return attributes.lineShape;
  ADD_FAILURE() << "no attribute " << name;
  return {};
}

// The attributes each setting speaks through.
std::vector<std::string_view> AttributesOfSetting(TupletSetting setting) {
  // Appearance answers an empty list, so the check for unstated attributes in the table test has
  // nothing to go through for it. Number style and shape speak through two attributes each, and a
  // row may state one of them and leave the other out.
  switch (setting) {
    case TupletSetting::Placement: return {"placement"};
    case TupletSetting::NumberStyle: return {"show-number", "show-type"};
    case TupletSetting::Shape: return {"bracket", "line-shape"};
    case TupletSetting::Appearance: break;
  }
  return {};
}

// The first loop proves coverage and the second behaviour. The upper bounds are inclusive, so
// placement and number style have five values each, shape and appearance three each: 16 values,
// each of which must have exactly one row. A value added to a setting needs its bound raised here,
// or a missing row for it goes unnoticed.
TEST(TupletDisplayTable, EveryRecordValueHasOneRowThatWritesAndReadsBackAsItSays) {
  const std::pair<TupletSetting, int> ranges[] = {{TupletSetting::Placement, 4},
                                                   {TupletSetting::NumberStyle, 4},
                                                   {TupletSetting::Shape, 2},
                                                   {TupletSetting::Appearance, 2}};
  for (const auto& [setting, highest] : ranges) {
    for (int value = 0; value <= highest; ++value) {
      size_t rows = 0;
      // Both comparisons give a bool that is added as 0 or 1, so a missing row shows as 0 and a
      // doubled one as 2.
      for (const TupletValueRow& row : TupletValueRows()) rows += row.setting == setting && row.value == value;
      EXPECT_EQ(rows, 1u) << "setting " << static_cast<int>(setting) << " value " << value;
    }
  }
  for (const TupletValueRow& row : TupletValueRows()) {
    SCOPED_TRACE(row.name);
    // One setting is changed per row and the others keep their initial values, so what the row
    // claims is tested apart from the rest.
    TupletStyles styles{};
    SettingOf(styles, row.setting) = row.value;
    const TupletAttributes written = WriteTupletDisplay(styles);
    // The row's attributes, and no other attribute of its setting.
    std::vector<std::string_view> stated;
    // A row has room for two attributes, and a null name marks a place it does not use. The name
    // is tested before the value is compared, since the value of an unused place means nothing.
    for (const auto& [name, value] : {std::pair{row.attribute, row.attributeValue},
                                      std::pair{row.secondAttribute, row.secondAttributeValue}}) {
      if (name == nullptr) continue;
      EXPECT_EQ(AttributeOf(written, name), value) << name;
      stated.emplace_back(name);
    }
    // The opposite direction: an attribute that belongs to the setting but is not stated by the
    // row must come out empty. Without this the writer could add a show-type, say, that the table
    // does not mention.
    for (std::string_view attribute : AttributesOfSetting(row.setting)) {
      if (std::find(stated.begin(), stated.end(), attribute) == stated.end()) {
        EXPECT_TRUE(AttributeOf(written, attribute).empty()) << attribute;
      }
    }
    // The reading is done for notes without a beam, so the row's readBack holds for that case. The
    // beam matters to the shape where no bracket is stated, as the checks of the defaults in the
    // next test show.
    TupletDisplayReading read = ReadTupletDisplay(written, false);
    EXPECT_EQ(SettingOf(read.styles, row.setting), row.readBack);
    EXPECT_EQ(row.lost != nullptr, row.readBack != row.value) << "a loss is said exactly when there is one";
    EXPECT_TRUE(read.notes.empty()) << read.notes.front();
    EXPECT_STRNE(TupletValueName(row.setting, row.value), "?");
  }
  // Two fixed points outside the loops: a known name, and "?" as the answer for a value beyond the
  // range. The loop above relies on that "?" to tell that each value of a row has a real name.
  EXPECT_STREQ(TupletValueName(TupletSetting::Placement, 3), "above");
  EXPECT_STREQ(TupletValueName(TupletSetting::Shape, 5), "?");
}

// Goes through the whole space of valid statements: 3 placements, 3 x 3 number statements and 3 x
// 2 x 2 shape statements, the last factor being the beam. The empty string stands for an attribute
// that is not written. The count of matching rows catches both a gap and two rows that contradict
// each other.
TEST(TupletDisplayTable, EveryMusicXmlStatementHasOneRowAndReadsAsItSays) {
  for (std::string_view placement : {"", "above", "below"}) {
    size_t rows = 0;
    for (const PlacementReadRow& row : PlacementReadRows()) {
      if (row.placement != placement) continue;
      ++rows;
      // The designated initializer leaves the other attributes empty, so the notes counted below
      // can come from the placement alone. A row with a nearest text is an approximation and must
      // give exactly one note; an exact row must give none.
      const TupletDisplayReading read = ReadTupletDisplay({.placement = placement}, false);
      EXPECT_EQ(read.styles.placement, row.value) << placement;
      EXPECT_EQ(read.notes.size(), row.nearest != nullptr ? 1u : 0u) << placement;
    }
    EXPECT_EQ(rows, 1u) << placement;
  }
  for (std::string_view number : {"actual", "both", "none"}) {
    for (std::string_view type : {"actual", "both", "none"}) {
      SCOPED_TRACE(std::string(number) + "/" + std::string(type));
      size_t rows = 0;
      for (const NumberReadRow& row : NumberReadRows()) {
        if (row.showNumber != number || row.showType != type) continue;
        ++rows;
        const TupletDisplayReading read =
            ReadTupletDisplay({.showNumber = number, .showType = type}, false);
        EXPECT_EQ(read.styles.numberStyle, row.value);
        EXPECT_EQ(read.notes.size(), row.nearest != nullptr ? 1u : 0u);
        // A statement the record holds is what the record writes again.
        if (row.nearest == nullptr) {
          // Only exact rows are written again and compared. For an approximated statement the
          // record holds something else than was said, so the text could not come back the same.
          const TupletAttributes again = WriteTupletDisplay(read.styles);
          EXPECT_EQ(again.showNumber, number);
          EXPECT_EQ(again.showType, type);
        }
      }
      EXPECT_EQ(rows, 1u);
    }
  }
  for (std::string_view bracket : {"", "yes", "no"}) {
    for (std::string_view shape : {"straight", "curved"}) {
      for (bool beamed : {false, true}) {
        SCOPED_TRACE(std::string(bracket) + "/" + std::string(shape) + (beamed ? " beamed" : ""));
        size_t rows = 0;
        for (const ShapeReadRow& row : ShapeReadRows()) {
          if (row.bracket != bracket || row.lineShape != shape || row.beamed != beamed) continue;
          ++rows;
          const TupletDisplayReading read =
              ReadTupletDisplay({.bracket = bracket, .lineShape = shape}, beamed);
          EXPECT_EQ(read.styles.shapeStyle, row.value);
          EXPECT_EQ(read.notes.size(), row.nearest != nullptr ? 1u : 0u);
          // Unlike the number statements, every shape is read, written and read again,
          // approximated or not. The wording may change on the way, but the shape must settle at
          // the first reading. A beamed group without a bracket attribute, for example, reads as
          // shape 0, is written as bracket "no", and must read as 0 again.
          const TupletDisplayReading again = ReadTupletDisplay(WriteTupletDisplay(read.styles), beamed);
          EXPECT_EQ(again.styles.shapeStyle, row.value);
        }
        EXPECT_EQ(rows, 1u);
      }
    }
  }
  // Attributes not written read as MusicXML's defaults.
  EXPECT_EQ(ReadTupletDisplay({}, false).styles.numberStyle, 1);
  EXPECT_EQ(ReadTupletDisplay({.showNumber = "both"}, false).styles.numberStyle, 2);
  EXPECT_EQ(ReadTupletDisplay({.bracket = "yes"}, false).styles.shapeStyle, 1);
  // With no bracket stated the beam decides: beamed notes read as shape 0, unbeamed ones as shape
  // 1. Number style does not depend on it.
  EXPECT_EQ(ReadTupletDisplay({}, true).styles.shapeStyle, 0);
  EXPECT_EQ(ReadTupletDisplay({}, false).styles.shapeStyle, 1);
}

// Five wrong values must give five notes, one for each attribute, and the reading goes on with the
// defaults rather than stopping at the first. The search asks for position 0, so each note has to
// open with the attribute as the file wrote it; the order of the notes is left free.
TEST(TupletDisplayTable, ValuesThatAreNoMusicXmlValuesReadAsTheDefaultAndSaySo) {
  const TupletAttributes nonsense{.placement = "sideways", .bracket = "maybe",
                                  .showNumber = "all", .showType = "some", .lineShape = "wavy"};
  const TupletDisplayReading read = ReadTupletDisplay(nonsense, false);
  EXPECT_EQ(read.styles.placement, 0);
  EXPECT_EQ(read.styles.numberStyle, 1);
  EXPECT_EQ(read.styles.shapeStyle, 1);
  EXPECT_EQ(read.styles.appearance, 0);
  ASSERT_EQ(read.notes.size(), 5u);
  for (const char* said : {"placement=\"sideways\"", "bracket=\"maybe\"", "show-number=\"all\"",
                           "show-type=\"some\"", "line-shape=\"wavy\""}) {
    EXPECT_NE(std::find_if(read.notes.begin(), read.notes.end(),
                           [&](const std::string& note) { return note.find(said) == 0; }),
              read.notes.end())
        << said;
  }
}

// All 5 x 5 x 3 x 3 = 225 combinations are encoded, so two settings whose bits overlap would show
// as one of them decoding to a wrong value.
TEST(TupletDisplayTable, StylesEncodeIntoTheirOwnBitsAndDecodeBack) {
  for (int placement = 0; placement <= 4; ++placement) {
    for (int number = 0; number <= 4; ++number) {
      for (int shape = 0; shape <= 2; ++shape) {
        for (int appearance = 0; appearance <= 2; ++appearance) {
          EDTTuplet2005 tuplet{};
          // The foreign bits are set before encoding because an encoder that assigned the whole
          // word would otherwise pass. 0x4F80 is bit 14 and bits 7 to 11; 0xFFEF is every bit but
          // bit 4. Both masks must still be full after the call.
          tuplet.styleFlags = 0x4F80;    // the single flags, all set
          tuplet.optionFlags = 0xFFEF;  // everything but the appearance bit
          const TupletStyles styles{placement, number, shape, appearance};
          EncodeTupletStyles(styles, tuplet);
          const TupletStyles decoded = DecodeTupletStyles(tuplet);
          EXPECT_EQ(decoded.placement, placement);
          EXPECT_EQ(decoded.numberStyle, number);
          EXPECT_EQ(decoded.shapeStyle, shape);
          EXPECT_EQ(decoded.appearance, appearance);
          EXPECT_EQ(tuplet.styleFlags & 0x4F80, 0x4F80);
          EXPECT_EQ(tuplet.optionFlags & 0xFFEF, 0xFFEF);
        }
      }
    }
  }
  EDTTuplet2005 tuplet{};
  // Starting from all ones shows exactly which bits the styles own. Each value out of range is
  // encoded as 0, which clears the setting's bits: 0xFFFF becomes 0x4F80 in one word and 0xFFEF in
  // the other, and what remains is what the encoder must not touch.
  tuplet.styleFlags = 0xFFFF;
  tuplet.optionFlags = 0xFFFF;
  EncodeTupletStyles({9, -1, 7, 5}, tuplet);  // out of range: 0 each
  EXPECT_EQ(tuplet.styleFlags, 0x4F80);
  EXPECT_EQ(tuplet.optionFlags, 0xFFEF);
}

TEST(TupletDisplayTable, TheRatiosLiveInTheFirstEightBytes) {
  EDTTuplet2005 tuplet{};
  tuplet.optionFlags = 0xEEEE;
  // The values above 255 bring out the byte order: 0x0105 is stored as 05 01. The eight bytes are
  // four 16-bit numbers, low byte first: shown actual, shown normal, played actual, played normal.
  // With the last two at zero there is no played ratio, and the shown one is used for playing too.
  StoreTupletRatio({0x0105, 4}, tuplet);
  const uint8_t shownOnly[8] = {0x05, 0x01, 0x04, 0x00, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(tuplet.reserved, shownOnly, sizeof shownOnly), 0);
  EXPECT_EQ(StoredTupletRatio(tuplet), (TupletRatio{0x0105, 4}));
  EXPECT_EQ(PlayedTupletRatio(tuplet), (TupletRatio{0x0105, 4})) << "plays what it shows";
  StorePlayedRatio({3, 0x0102}, tuplet);
  const uint8_t both[8] = {0x05, 0x01, 0x04, 0x00, 0x03, 0x00, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(tuplet.reserved, both, sizeof both), 0);
  EXPECT_EQ(StoredPlayedRatio(tuplet), (TupletRatio{3, 0x0102}));
  EXPECT_EQ(PlayedTupletRatio(tuplet), (TupletRatio{3, 0x0102}));
  EXPECT_EQ(StoredTupletRatio(tuplet), (TupletRatio{0x0105, 4}));
  // The flags were set to a pattern at the start to prove that neither store writes past the eight
  // bytes of ratios.
  EXPECT_EQ(tuplet.optionFlags, 0xEEEE);
  // A ratio with a zero in it is none: the one shown plays, and without it a triplet.
  StorePlayedRatio({0, 2}, tuplet);
  EXPECT_FALSE(StoredPlayedRatio(tuplet).Held());
  EXPECT_EQ(PlayedTupletRatio(tuplet), (TupletRatio{0x0105, 4}));
  StoreTupletRatio({5, 0}, tuplet);
  EXPECT_FALSE(StoredTupletRatio(tuplet).Held());
  // By now neither ratio is held: the played one has a zero actual, the shown one a zero normal.
  // That leaves 3:2, the same answer as for a record of zeros. Tests below use this when they pass
  // an empty ratio and expect a triplet.
  EXPECT_EQ(PlayedTupletRatio(tuplet), (TupletRatio{3, 2}));
  EXPECT_EQ(PlayedTupletRatio(EDTTuplet2005{}), (TupletRatio{3, 2}));
}

// ---- Documents to export ---------------------------------------------------------------

struct N {
  // One note for Add. The displacement counts scale steps from the key's tonic and raiseLower
  // alters that step by semitones. In G major {2, -1} goes two steps up from G to B and lowers it,
  // which is exported as Bb4. The defaults allow {0} for an untied tonic.
  int16_t displacement = 0;
  int16_t raiseLower = 0;
  bool tied = false;
};

// Builds a document in the host and looks at it through its export. Score lays out staves and
// measures, Key and Add fill them, and Tuplet then needs an entry that exists already. All of them
// write to the host's current document, which is also the one Exported and RoundTrip export, so a
// document read or imported elsewhere must first go through Use.
class ExportTest : public testsupport::HostFixture {
 protected:
  // Staves in slot order and measure lengths of the host's current document.
  void Score(std::initializer_list<int16_t> staves, std::initializer_list<int32_t> lengths) {
    // The staves are replaced but the measures are appended. A second call on the same document
    // therefore adds measures after those already there, and a test that wants a fresh score has
    // to reset the host first.
    auto& list = Document().score.InstrumentList(kGlobalInstrumentList);
    list.assign(staves);
    for (int32_t length : lengths) Document().score.AddMeasure(length);
  }

  // The key is a 16-bit value at bytes 2 and 3 of the measure record, low byte first. Its low byte
  // is a signed number of fifths and its high byte the mode, 0 for major and 1 for minor: 0x01FF
  // is stored as FF 01 and means one flat, minor, which is D minor.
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
    // The number comes from the document, so it is not used twice there. Tuplet records are keyed
    // by it, and a shared number would hang one entry's tuplets on another.
    entry.entryNumber = Document().score.TakeEntryNumber();
    entry.position = position;
    entry.duration = duration;
    // The note flag tells a rest from notes. A null entry is made by passing a duration of 0, with
    // or without notes.
    entry.flags = notes.size() > 0 ? kEntryNote : 0;
    for (const N& given : notes) {
      // The count is also the index of the next free note and is raised after the note has been
      // filled in. The notes live in an array inside the entry, so a caller must not pass more of
      // them than it holds.
      EXNOTE& note = entry.notes[entry.noteCount];
      note.displacement = given.displacement;
      note.raiseLower = given.raiseLower;
      note.noteID = static_cast<int16_t>(entry.noteCount + 1);
      // The ID is stored twice, in its own field and from bit 16 up in the flags. The second note
      // of a chord has ID 2 and so 0x00020000 in its flags. Both places must agree when a note is
      // built by hand.
      note.noteFlags = kNoteCreated | static_cast<uint32_t>(note.noteID) << 16 | (given.tied ? kNoteTie : 0);
      entry.noteCount = static_cast<int16_t>(entry.noteCount + 1);
    }
    entries.push_back(entry);
    // The index stays right while later calls append to the same layer, so a test may keep it and
    // add its tuplet after all the entries are in place.
    return entries.size() - 1;
  }

  // A tuplet on an entry, as the next incidence.
  void Tuplet(int16_t staff, int16_t measure, int layer, size_t index, TupletRatio ratio,
              TupletStyles styles = {0, 1, 1, 0}, TupletRatio played = {}) {
    EXENTRY& entry = Document().score.Layer(staff, measure, layer)[index];
    // The flag on the entry and the record under its number belong together: the flag says that
    // the entry starts a tuplet, the record says which.
    entry.flags |= kEntryTuplet;
    EDTTuplet2005 tuplet{};
    // An empty ratio leaves the numbers at zero, and a record without numbers plays as 3:2. An
    // empty played ratio makes the tuplet play the ratio it shows.
    StoreTupletRatio(ratio, tuplet);
    StorePlayedRatio(played, tuplet);
    EncodeTupletStyles(styles, tuplet);
    // The loop below stops at the first free incidence. A second call for the same entry therefore
    // lands on incidence 1, and the order of the calls decides the nesting: the outer tuplet has
    // to be added first.
    int16_t incidence = 0;
    while (FindRecord(tags::kTuplet, EntryKey(entry.entryNumber, incidence))) ++incidence;
    PutRecord(tags::kTuplet, EntryKey(entry.entryNumber, incidence), tuplet);
  }

  // Staff 1, measure 1: a triplet of quarters whose first quarter is a triplet of eighths; the
  // caller adds the two tuplets on the answered first entry (incidence 0 the outer).
  size_t NestedTriplets() {
    // The durations are the written ones and the positions the sounding ones. A quarter of the
    // outer triplet lasts 1024 x 2/3 = 682.67, hence 683 and 1365. An eighth of the inner one
    // lasts 512 x 2/3 x 2/3 = 227.56, hence 228 and 455.
    const size_t first = Add(1, 1, 0, 0, 512, {{0}});
    Add(1, 1, 0, 228, 512, {{1}});
    Add(1, 1, 0, 455, 512, {{2}});
    Add(1, 1, 0, 683, 1024, {{3}});
    Add(1, 1, 0, 1365, 1024, {{4}});
    return first;
  }

  // The document is taken by value and moved into the host. A caller that passes a named document
  // keeps its own copy, which the round trip tests later compare with what comes back.
  void Use(finalehost::Document document) { Host().OpenDocument(std::move(document)); }

  // Opens the shipped example score; `etude` keeps it as read, to compare with what comes back.
  void UseExample(finalehost::Document& etude) {
    // A fatal assertion in a helper ends only the helper, not the test that called it. Callers
    // wrap this one in ASSERT_NO_FATAL_FAILURE, or they would go on to check an empty document.
    std::string error;
    ASSERT_TRUE(ReadScoreFile(std::string(EXAMPLES_DIR) + "/triplet-etude.json", etude, error))
        << error;
    Use(etude);
  }

  // Exports the current document and reads the text back as XML.
  const pugi::xml_node Exported() {
    std::string error;
    text_.clear();
    EXPECT_TRUE(ExportMusicXml(Document(), text_, error)) << error;
    // The full parse keeps the declaration, the document type and comments as nodes too, so the
    // score is looked up by its name and not taken as the first child. If parsing fails the answer
    // is a null node, whose children and values read as empty, and the checks that follow fail
    // without a crash.
    const pugi::xml_parse_result parsed = xml_.load_string(text_.c_str(), pugi::parse_full);
    EXPECT_TRUE(parsed) << parsed.description();
    return xml_.child("score-partwise");
  }

  // The export imported again.
  finalehost::Document RoundTrip() {
    // The import reads from a path, so the text goes through a temporary file. The process ID in
    // its name keeps test processes that run side by side apart, and the inner braces close the
    // stream so that everything is on disk before the import opens it. The imported document is
    // answered only; the host's current one stays as it was.
    Exported();
    const fs::path path = fs::temp_directory_path() / ("export-" + std::to_string(getpid()) + ".musicxml");
    { std::ofstream(path, std::ios::binary) << text_; }
    finalehost::Document imported;
    std::string error;
    EXPECT_TRUE(ImportMusicXml(path.string(), imported, error)) << error;
    fs::remove(path);
    return imported;
  }

  // Both members hold the last export. Nodes answered by Exported point into xml_, so the next
  // call of Exported or RoundTrip makes earlier nodes unusable.
  std::string text_;
  pugi::xml_document xml_;
};

// The measure is looked up by its printed number, not by its place. A part or measure that is
// missing gives a null node, which counts as false, and the tests use that to show that there is
// no fifth measure.
pugi::xml_node Measure(pugi::xml_node score, int part, int measure) {
  return score.find_child_by_attribute("part", "id", ("P" + std::to_string(part)).c_str())
      .find_child_by_attribute("measure", "number", std::to_string(measure).c_str());
}

// Voice 0 takes the notes of all voices. The order is that of the file, chord notes and rests
// included, while backup and forward are left out, so an index into the result counts notes and
// not entries.
std::vector<pugi::xml_node> Notes(pugi::xml_node measure, int voice = 0) {
  std::vector<pugi::xml_node> notes;
  for (pugi::xml_node note : measure.children("note")) {
    if (voice == 0 || note.child("voice").text().as_int() == voice) notes.push_back(note);
  }
  return notes;
}

// "C4", "F#4", "Bb3", or "rest".
std::string Name(pugi::xml_node note) {
  if (note.child("rest")) return "rest";
  pugi::xml_node pitch = note.child("pitch");
  std::string name = pitch.child_value("step");
  // A missing alter reads as 0 and adds nothing. One of the two loops runs at most: 1 gives "F#4"
  // and -2 gives two flats before the octave.
  const int alter = pitch.child("alter").text().as_int();
  for (int i = 0; i < alter; ++i) name += "#";
  for (int i = 0; i > alter; --i) name += "b";
  return name + pitch.child_value("octave");
}

std::vector<std::string> Names(const std::vector<pugi::xml_node>& notes) {
  std::vector<std::string> names;
  // The plus sign marks a note that sounds together with the one before it, so "C3", "+G3" is one
  // chord and not two notes in a row.
  for (pugi::xml_node note : notes) names.push_back((note.child("chord") ? "+" : "") + Name(note));
  return names;
}

std::vector<int> Durations(const std::vector<pugi::xml_node>& notes) {
  std::vector<int> durations;
  for (pugi::xml_node note : notes) durations.push_back(note.child("duration").text().as_int());
  return durations;
}

std::vector<std::string> Types(const std::vector<pugi::xml_node>& notes) {
  std::vector<std::string> types;
  for (pugi::xml_node note : notes) {
    std::string type = note.child_value("type");
    // The loop adds one full stop for each dot element, so a dotted half is "half." and a double
    // dot would give two stops.
    for (pugi::xml_node dot = note.child("dot"); dot; dot = dot.next_sibling("dot")) type += ".";
    types.push_back(type);
  }
  return types;
}

// "3:2" per note, empty without a time modification.
std::vector<std::string> Modifications(const std::vector<pugi::xml_node>& notes) {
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
std::vector<std::string> TupletMarks(const std::vector<pugi::xml_node>& notes) {
  std::vector<std::string> marks;
  for (pugi::xml_node note : notes) {
    // Marks of one note are joined in file order, which makes nesting visible: "<1<2" opens the
    // outer tuplet before the inner, ">2>1" closes the inner one first. A type other than "start"
    // is shown as a stop.
    std::string mark;
    for (pugi::xml_node tuplet : note.child("notations").children("tuplet")) {
      mark += (std::string_view(tuplet.attribute("type").value()) == "start" ? "<" : ">") +
              std::string(tuplet.attribute("number").value());
    }
    marks.push_back(mark);
  }
  return marks;
}

// The sounding ties come first and the drawn ones after them, each followed by a space. A note
// that starts a tie in both ways gives "tie-start tied-start " with the space at the end, and the
// expected texts must have it too.
std::string Ties(pugi::xml_node note) {
  std::string ties;
  for (pugi::xml_node tie : note.children("tie")) ties += std::string("tie-") + tie.attribute("type").value() + " ";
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

// Since an empty column is skipped, this cannot express that a measure has no notes; such a check
// needs its own expectation. The columns are compared as whole lists, so a missing or extra note
// fails as well as a wrong one.
void ExpectWritten(const std::vector<pugi::xml_node>& notes, const Written& expected) {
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

TEST_F(ExportTest, TheExampleScore) {
  finalehost::Document etude;
  ASSERT_NO_FATAL_FAILURE(UseExample(etude));
  const pugi::xml_node score = Exported();
  // Searching backwards from position 0 can only match at the very start, so this tests a prefix:
  // nothing may stand before the declaration.
  EXPECT_EQ(text_.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 "
                        "Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n",
                        0),
            0u)
      << text_.substr(0, 300);
  EXPECT_STREQ(score.attribute("version").value(), "4.0");
  pugi::xml_node partList = score.child("part-list");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P1").child_value("part-name"), "Staff 1");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P2").child_value("part-name"), "Staff 2");
  for (int part = 1; part <= 2; ++part) {
    EXPECT_TRUE(Measure(score, part, 4)) << part;
    EXPECT_FALSE(Measure(score, part, 5)) << part;
  }

  const pugi::xml_node first = Measure(score, 1, 1);
  pugi::xml_node attributes = first.child("attributes");
  EXPECT_EQ(attributes.child("divisions").text().as_int(), 1024);  // 341 has no coarser unit
  EXPECT_STREQ(attributes.child("time").child_value("beats"), "4");
  EXPECT_STREQ(attributes.child("time").child_value("beat-type"), "4");
  EXPECT_FALSE(Measure(score, 1, 2).child("attributes")) << "nothing changes in measure 2";

  // Two triplets of eighths, written 512, sounding from the positions.
  const auto notes = Notes(first);
  // What is written as duration is the distance to the next position, not the stored 512. The
  // three notes add up to the quarter exactly, 341 + 341 + 342 = 1024, while the type still says
  // eighth because that comes from the written value.
  ExpectWritten(notes, {.names = {"C4", "D4", "E4", "F4", "E4", "D4", "C4", "B3"},
                        .durations = {341, 341, 342, 341, 341, 342, 1024, 1024},
                        .types = {"eighth", "eighth", "eighth", "eighth", "eighth", "eighth",
                                  "quarter", "quarter"},
                        .modifications = {"3:2", "3:2", "3:2", "3:2", "3:2", "3:2", "", ""},
                        .marks = {"<1", "", ">1", "<1", "", ">1", "", ""}});
  // Placement 1 (stem side) has no MusicXML placement; number style 1 and shape 1.
  const pugi::xml_node start = notes[0].child("notations").child("tuplet");
  EXPECT_FALSE(start.attribute("placement"));
  EXPECT_STREQ(start.attribute("show-number").value(), "actual");
  EXPECT_STREQ(start.attribute("bracket").value(), "yes");
  EXPECT_FALSE(start.child("tuplet-actual")) << "the record holds no ratio";
  // Number style 2: the ratio.
  EXPECT_STREQ(Notes(Measure(score, 1, 2))[0].child("notations").child("tuplet").attribute("show-number").value(), "both");
  EXPECT_EQ(Names(Notes(Measure(score, 1, 2)))[1], "F#4");

  // A rest between a quarter and a triplet.
  const auto third = Notes(Measure(score, 1, 3));
  EXPECT_EQ(Names(third), (Strings{"E4", "rest", "G4", "A4", "B4", "C5"}));
  EXPECT_EQ(Types(third)[1], "quarter");
  EXPECT_EQ(TupletMarks(third), (Strings{"", "", "<1", "", ">1", ""}));

  // Chords of two notes; a quarter triplet of chords, its notations on the first note only.
  const auto chords = Notes(Measure(score, 2, 1));
  EXPECT_EQ(Names(chords), (Strings{"C3", "+G3", "C3", "+G3", "C3", "+G3", "C3", "+G3"}));
  const auto triplet = Notes(Measure(score, 2, 2));
  // A chord repeats its duration, type and ratio on each of its notes, so the columns hold every
  // value twice. The triplet fills a half note: 683 + 683 + 682 = 2048.
  ExpectWritten(triplet, {.names = {"C3", "+E3", "C3", "+E3", "C3", "+E3", "B2", "+F3"},
                          .durations = {683, 683, 683, 683, 682, 682, 2048, 2048},
                          .types = {"quarter", "quarter", "quarter", "quarter", "quarter",
                                    "quarter", "half", "half"},
                          .modifications = {"3:2", "3:2", "3:2", "3:2", "3:2", "3:2", "", ""},
                          .marks = {"<1", "", "", "", ">1", "", "", ""}});
  EXPECT_FALSE(Measure(score, 2, 1).child("backup")) << "one layer only";
}

// The same triplets stored as they sound, as the MusicXML import stores them.
TEST_F(ExportTest, DurationsStoredAsTheySoundAreWrittenAsTheyAre) {
  Score({1}, {4096});
  // The second entry starts 341 after the first, which is just the stored duration, so this
  // document stores what sounds. The written value is found by undoing the ratio: 341 x 3/2 =
  // 511.5, an eighth. Had 341 been taken as written, the notes would come out shorter by a third.
  const size_t first = Add(1, 1, 0, 0, 341, {{0}});
  Add(1, 1, 0, 341, 341, {{1}});
  Add(1, 1, 0, 683, 341, {{2}});
  Add(1, 1, 0, 1024, 3072, {{3}});
  Tuplet(1, 1, 0, first, {3, 2});
  const auto notes = Notes(Measure(Exported(), 1, 1));
  ExpectWritten(notes, {.durations = {341, 341, 341, 3072},
                        .types = {"eighth", "eighth", "eighth", "half."},
                        .modifications = {"3:2", "3:2", "3:2", ""},
                        .marks = {"<1", "", ">1", ""}});
  // The rounding of the positions is kept exactly: 341 + 341 is 682, the third is at 683.
  const pugi::xml_node forward = notes[1].next_sibling();
  EXPECT_STREQ(forward.name(), "forward");
  EXPECT_EQ(forward.child("duration").text().as_int(), 1);
  EXPECT_EQ(forward.child("voice").text().as_int(), 1);
}

// Two staves in slots 3 and 1, two keys, a chord, a tie over the bar line, two voices, a
// quintuplet with its ratio and a triplet without, a rest and a null entry.
class SmallScoreTest : public ExportTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, since the calls after it write into the document it sets up.
    ExportTest::SetUp();
    // Slot order and staff numbers differ on purpose: staff 3 stands in the first slot and becomes
    // part P1, staff 1 becomes P2. Staff 1 has no name among the parts and falls back to "Staff
    // 1".
    Score({3, 1}, {3072, 3072});
    Document().parts = {{0, "Score"}, {3, "Flute"}};
    Key(1, 0x0001);  // G major
    Key(2, 0x01FF);  // D minor
    // In G major displacement 0 is G4. The chord {2, -1}, {4} is Bb4 and D5, and -1 is the F#4
    // below the tonic, tied over the bar line.
    Add(3, 1, 0, 0, 1024, {{0}});
    Add(3, 1, 0, 1024, 1024, {{2, -1}, {4}});
    Add(3, 1, 0, 2048, 1024, {{-1, 0, true}});
    // A sixteenth in 5:4 sounds 256 x 4/5 = 204.8, which gives the positions 205, 410, 614 and 819
    // and ends the group at 1024. The distances are thus 205, 205, 204, 205 and 205.
    const size_t quintuplet = Add(3, 1, 1, 0, 256, {{-7}});
    Add(3, 1, 1, 205, 256, {{-6}});
    Add(3, 1, 1, 410, 256, {{-5}});
    Add(3, 1, 1, 614, 256, {{-4}});
    Add(3, 1, 1, 819, 256, {{-3}});
    Add(3, 1, 1, 1024, 2048);
    Add(3, 1, 1, 3072, 0, {{0}});  // a null entry
    Tuplet(3, 1, 1, quintuplet, {5, 4}, {3, 2, 2, 1});
    // The tie continues here under another key. In D minor displacement 2 is F, raised to F#4, the
    // pitch that was displacement -1 in G major. The tie has to be matched by sounding pitch, as
    // the displacements differ.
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

TEST_F(SmallScoreTest, ElementByElement) {
  const pugi::xml_node score = Exported();
  pugi::xml_node partList = score.child("part-list");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P1").child_value("part-name"), "Flute");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P2").child_value("part-name"), "Staff 1");

  const pugi::xml_node first = Measure(score, 1, 1);
  EXPECT_STREQ(first.child("attributes").child("key").child_value("fifths"), "1");
  EXPECT_STREQ(first.child("attributes").child("key").child_value("mode"), "major");
  EXPECT_STREQ(first.child("attributes").child("time").child_value("beats"), "3");
  EXPECT_STREQ(first.child("attributes").child("time").child_value("beat-type"), "4");
  const int divisions = first.child("attributes").child("divisions").text().as_int();
  EXPECT_EQ(divisions, 1024);

  const auto voice1 = Notes(first, 1);
  ExpectWritten(voice1,
                {.names = {"G4", "Bb4", "+D5", "F#4"}, .durations = {1024, 1024, 1024, 1024}});
  EXPECT_EQ(Ties(voice1[3]), "tie-start tied-start ");
  EXPECT_EQ(Ties(voice1[0]), "");

  // Voice 2 after a backup over the whole of voice 1; the null entry is not written.
  const pugi::xml_node backup = voice1.back().next_sibling();
  EXPECT_STREQ(backup.name(), "backup");
  EXPECT_EQ(backup.child("duration").text().as_int(), 3072);
  const auto voice2 = Notes(first, 2);
  ExpectWritten(voice2, {.names = {"G3", "A3", "B3", "C4", "D4", "rest"},
                         .durations = {205, 205, 204, 205, 205, 2048},
                         .types = {"16th", "16th", "16th", "16th", "16th", "half"},
                         .modifications = {"5:4", "5:4", "5:4", "5:4", "5:4", ""},
                         .marks = {"<1", "", "", "", ">1", ""}});
  const pugi::xml_node quintuplet = voice2[0].child("notations").child("tuplet");
  EXPECT_STREQ(quintuplet.attribute("placement").value(), "above");
  EXPECT_STREQ(quintuplet.attribute("show-number").value(), "both");
  EXPECT_STREQ(quintuplet.attribute("show-type").value(), "none");
  EXPECT_STREQ(quintuplet.attribute("bracket").value(), "yes");
  EXPECT_STREQ(quintuplet.attribute("line-shape").value(), "curved");
  // This record holds its ratio, so the notation spells it out. The triplet in the next measure
  // holds none, and there the test expects no tuplet-actual.
  EXPECT_STREQ(quintuplet.child("tuplet-actual").child_value("tuplet-number"), "5");
  EXPECT_STREQ(quintuplet.child("tuplet-normal").child_value("tuplet-number"), "4");

  // Measure 2: D minor, the tie's stop on F#4, a triplet shown below with nothing else.
  const pugi::xml_node second = Measure(score, 1, 2);
  EXPECT_STREQ(second.child("attributes").child("key").child_value("fifths"), "-1");
  EXPECT_STREQ(second.child("attributes").child("key").child_value("mode"), "minor");
  EXPECT_FALSE(second.child("attributes").child("time")) << "the length stays";
  EXPECT_FALSE(second.child("attributes").child("divisions"));
  const auto notes = Notes(second);
  ExpectWritten(notes, {.names = {"F#4", "+A4", "D4", "E4", "F4", "Bb4"},
                        .durations = {1024, 1024, 341, 342, 341, 1024},
                        .types = {"quarter", "quarter", "eighth", "eighth", "eighth", "quarter"},
                        .modifications = {"", "", "3:2", "3:2", "3:2", ""},
                        .marks = {"", "", "<1", "", ">1", ""}});
  EXPECT_EQ(Ties(notes[0]), "tie-stop tied-stop ");
  EXPECT_EQ(Ties(notes[1]), "") << "only the note of the tied pitch";
  EXPECT_EQ(Ties(notes[4]), "") << "an F natural is no F sharp";
  const pugi::xml_node triplet = notes[2].child("notations").child("tuplet");
  EXPECT_STREQ(triplet.attribute("placement").value(), "below");
  EXPECT_STREQ(triplet.attribute("show-number").value(), "none");
  EXPECT_STREQ(triplet.attribute("bracket").value(), "no");
  EXPECT_FALSE(triplet.attribute("line-shape"));
  EXPECT_FALSE(triplet.child("tuplet-actual"));

  // The second part: a dotted half rest, then D3.
  EXPECT_EQ(Names(Notes(Measure(score, 2, 1))), (Strings{"rest"}));
  EXPECT_EQ(Types(Notes(Measure(score, 2, 1))), (Strings{"half."}));
  EXPECT_EQ(Names(Notes(Measure(score, 2, 2))), (Strings{"D3"}));
}

TEST_F(ExportTest, NestedTupletsPairTheirNotations) {
  Score({1}, {4096});
  const size_t first = NestedTriplets();
  Add(1, 1, 0, 2048, 2048, {{5}});
  Tuplet(1, 1, 0, first, {});
  Tuplet(1, 1, 0, first, {});
  const auto notes = Notes(Measure(Exported(), 1, 1));
  // The first three notes belong to both triplets, so their time modification is the product 3:2 x
  // 3:2 = 9:4. The durations are the distances between the positions 0, 228, 455, 683, 1365 and
  // 2048.
  ExpectWritten(notes, {.durations = {228, 227, 228, 682, 683, 2048},
                        .types = {"eighth", "eighth", "eighth", "quarter", "quarter", "half"},
                        .modifications = {"9:4", "9:4", "9:4", "3:2", "3:2", ""},
                        .marks = {"<1<2", "", ">2", "", ">1", ""}});
  // Each start says its own ratio, which the time modification of its note does not.
  for (pugi::xml_node start : notes[0].child("notations").children("tuplet")) {
    EXPECT_STREQ(start.child("tuplet-actual").child_value("tuplet-number"), "3");
    EXPECT_STREQ(start.child("tuplet-normal").child_value("tuplet-number"), "2");
  }
}

// 3:2 over an eighth and a quarter, over two eighths, a quintuplet and two eighths, and one
// whose durations never make a note value: it reaches three times its first entry.
TEST_F(ExportTest, ATupletReachesOverWhatMakesActualTimesANoteValue) {
  // The first measure ends its tuplet after two entries: 512 + 1024 = 1536, which is three
  // eighths. A count of three notes would have taken in the plain quarter as well.
  Score({1}, {4096, 4096, 4096});
  size_t start = Add(1, 1, 0, 0, 512, {{0}});
  Add(1, 1, 0, 341, 1024, {{1}});
  Add(1, 1, 0, 1024, 1024, {{2}});
  Tuplet(1, 1, 0, start, {});
  start = Add(1, 2, 0, 0, 512, {{0}});
  Add(1, 2, 0, 341, 512, {{0}});
  // The quintuplet counts for what it lasts inside the outer tuplet, 5 x 256 x 4/5 = 1024. The sum
  // then runs 1024, 2048, 2560, 3072, and only the last is three times a note value, a quarter.
  // Its sixteenths sound 256 x 4/5 x 2/3 = 136.53, hence the positions from 683 on, and their time
  // modification is 3:2 x 5:4 = 15:8.
  const size_t inner = Add(1, 2, 0, 683, 256, {{0}});
  for (int32_t position : {819, 956, 1092, 1229}) Add(1, 2, 0, position, 256, {{0}});
  Add(1, 2, 0, 1365, 512, {{0}});
  Add(1, 2, 0, 1707, 512, {{0}});
  Add(1, 2, 0, 2048, 2048, {{0}});
  Tuplet(1, 2, 0, start, {});
  Tuplet(1, 2, 0, inner, {5, 4});
  // A third of any sum of these durations is no note value: 500, 1000, 1500 and 2000 give 166.67,
  // 333.33, 500 and 666.67. The reach falls back to 3 x 500 = 1500, which is the third entry.
  start = Add(1, 3, 0, 0, 500, {{0}});
  Add(1, 3, 0, 333, 500, {{0}});
  Add(1, 3, 0, 667, 500, {{0}});
  Add(1, 3, 0, 1000, 500, {{0}});
  Tuplet(1, 3, 0, start, {});
  const pugi::xml_node score = Exported();
  EXPECT_EQ(TupletMarks(Notes(Measure(score, 1, 1))), (Strings{"<1", ">1", ""}));
  EXPECT_EQ(TupletMarks(Notes(Measure(score, 1, 2))),
            (Strings{"<1", "", "<2", "", "", "", ">2", "", ">1", ""}));
  EXPECT_EQ(Modifications(Notes(Measure(score, 1, 2))),
            (Strings{"3:2", "3:2", "15:8", "15:8", "15:8", "15:8", "15:8", "3:2", "3:2", ""}));
  EXPECT_EQ(TupletMarks(Notes(Measure(score, 1, 3))), (Strings{"<1", "", ">1", ""}));
}

// Durations alone end a tuplet at the first run that makes `actual` times a note value; the
// positions tell whether it truly ends there. Measure 1: 3:2 in quarters over a quintuplet of
// sixteenths, two eighths and a quintuplet; its first six entries make three eighths already,
// but the seventh still plays as a triplet eighth, so it reaches to the second quintuplet's
// end. Measure 2: 3:2 in eighths over a quintuplet and an eighth, where the eighths after it
// play plain: it ends there. Measure 3: two triplets of eighths in a row stay two.
TEST_F(ExportTest, ATupletEndsWhereThePositionsSayAndNotEarlier) {
  Score({1}, {4096, 4096, 4096});
  // Offsets of five sixteenths that play 5:4 inside 3:2, each 136.53 long and rounded. The same
  // offsets serve for the second quintuplet, shifted by 1365.
  const int32_t quintuplet[] = {0, 137, 273, 410, 546};
  size_t start = Add(1, 1, 0, 0, 256, {{0}});
  for (size_t i = 1; i < 5; ++i) Add(1, 1, 0, quintuplet[i], 256, {{0}});
  Add(1, 1, 0, 683, 512, {{0}});
  // After the first quintuplet and one eighth the sum is 1024 + 512 = 1536, already three eighths.
  // This entry starts at 1024 and the next at 1365, a distance of 341 and not 512, so it still
  // plays as a triplet. The tuplet goes on to 1024 + 512 + 512 + 1024 = 3072, three quarters.
  Add(1, 1, 0, 1024, 512, {{0}});
  const size_t second = Add(1, 1, 0, 1365, 256, {{0}});
  for (size_t i = 1; i < 5; ++i) Add(1, 1, 0, 1365 + quintuplet[i], 256, {{0}});
  Add(1, 1, 0, 2048, 2048, {{0}});
  Tuplet(1, 1, 0, start, {});
  Tuplet(1, 1, 0, start, {5, 4});
  Tuplet(1, 1, 0, second, {5, 4});
  start = Add(1, 2, 0, 0, 256, {{0}});
  for (size_t i = 1; i < 5; ++i) Add(1, 2, 0, quintuplet[i], 256, {{0}});
  Add(1, 2, 0, 683, 512, {{0}});
  // Here the distance to the next entry is the full 512, so this eighth is plain and the tuplet
  // has ended on the entry before it.
  Add(1, 2, 0, 1024, 512, {{0}});
  Add(1, 2, 0, 1536, 512, {{0}});
  Add(1, 2, 0, 2048, 2048, {{0}});
  Tuplet(1, 2, 0, start, {});
  Tuplet(1, 2, 0, start, {5, 4});
  // Entries in a braced list are evaluated from left to right, so the calls append in the order
  // they are written and each index matches its place. Six of these eighths would also make three
  // quarters, yet the first tuplet must stop at its third note.
  const size_t triplets[] = {Add(1, 3, 0, 0, 512, {{0}}), Add(1, 3, 0, 341, 512, {{0}}),
                             Add(1, 3, 0, 683, 512, {{0}}), Add(1, 3, 0, 1024, 512, {{0}}),
                             Add(1, 3, 0, 1365, 512, {{0}}), Add(1, 3, 0, 1707, 512, {{0}}),
                             Add(1, 3, 0, 2048, 2048, {{0}})};
  Tuplet(1, 3, 0, triplets[0], {});
  Tuplet(1, 3, 0, triplets[3], {});
  struct Case {
    int measure;
    Strings marks;
    Strings modifications;
  };
  const Case cases[] = {
      {1,
       {"<1<2", "", "", "", ">2", "", "", "<2", "", "", "", ">2>1", ""},
       {"15:8", "15:8", "15:8", "15:8", "15:8", "3:2", "3:2", "15:8", "15:8", "15:8", "15:8",
        "15:8", ""}},
      {2,
       {"<1<2", "", "", "", ">2", ">1", "", "", ""},
       {"15:8", "15:8", "15:8", "15:8", "15:8", "3:2", "", "", ""}},
      {3,
       {"<1", "", ">1", "<1", "", ">1", ""},
       {"3:2", "3:2", "3:2", "3:2", "3:2", "3:2", ""}},
  };
  const pugi::xml_node score = Exported();
  for (const Case& check : cases) {
    SCOPED_TRACE("measure " + std::to_string(check.measure));
    const auto notes = Notes(Measure(score, 1, check.measure));
    ExpectWritten(notes, {.modifications = check.modifications, .marks = check.marks});
  }
}

TEST_F(ExportTest, MeasureLengthsBecomeTheSimplestTimeSignatures) {
  // A quarter is 1024 and a whole note 4096. The beat is a quarter where that divides the length,
  // or else the longest shorter value that does: 2560 = 5 x 512 gives 5/8, and 100/4096 reduces to
  // 25/1024. The second 100 changes nothing and the length 0 has no signature, so both leave the
  // text empty; the 4096 after them is stated again.
  const int32_t lengths[] = {4096, 3072, 1536, 2560, 1280, 6144, 100, 100, 0, 4096};
  const char* expected[] = {"4/4", "3/4", "3/8", "5/8", "5/16", "6/4", "25/1024", "", "", "4/4"};
  Score({1}, {});
  for (int32_t length : lengths) Document().score.AddMeasure(length);
  const pugi::xml_node score = Exported();
  for (int measure = 1; measure <= 10; ++measure) {
    const pugi::xml_node time = Measure(score, 1, measure).child("attributes").child("time");
    const std::string written =
        time ? std::string(time.child_value("beats")) + "/" + time.child_value("beat-type") : "";
    EXPECT_EQ(written, expected[measure - 1]) << "measure " << measure;
  }
}

TEST_F(ExportTest, DivisionsAreTheCoarsestThatHoldEveryDurationAndMove) {
  struct Case {
    int32_t length;
    std::vector<std::pair<int32_t, int16_t>> entries;  // position, duration
    int divisions;
    Ints durations;
  };
  // The unit is the largest part of a quarter that divides every duration and every move, and
  // divisions is 1024 over that unit. For 1000 and 3096 the unit is 8, which gives 1024 / 8 = 128
  // divisions and durations of 125 and 387. In the last case the music alone would allow 1, but
  // the forward of 4100 - 1024 = 3076 needs a unit of 4.
  const Case cases[] = {
      {4096, {{0, 1024}, {1024, 1024}, {2048, 2048}}, 1, {1, 1, 2}},
      {4096, {{0, 512}, {512, 1536}, {3072, 1024}}, 2, {1, 3, 2}},  // a forward of two halves
      {4096, {{0, 256}, {256, 768}, {1024, 3072}}, 4, {1, 3, 12}},
      {4096, {{0, 1000}, {1000, 3096}}, 128, {125, 387}},
      {4096, {{8, 1024}, {1040, 1024}}, 128, {128, 128}},  // two forwards of 8 units
      {4100, {{0, 1024}}, 256, {256}},  // the forward that fills the measure
  };
  for (const Case& c : cases) {
    // Score appends measures, so without the reset each case would look at the first measure of
    // the case before it.
    ResetHost();
    Score({1}, {c.length});
    for (const auto& [position, duration] : c.entries) Add(1, 1, 0, position, duration, {{0}});
    const pugi::xml_node measure = Measure(Exported(), 1, 1);
    EXPECT_EQ(measure.child("attributes").child("divisions").text().as_int(), c.divisions);
    EXPECT_EQ(Durations(Notes(measure)), c.durations);
  }
}

// A document that does not show how it stores durations (no tuplet has an entry after its
// first) counts them as written, the host's own way.
TEST_F(ExportTest, WithoutEvidenceDurationsCountAsWritten) {
  Score({1}, {4096});
  Add(1, 1, 0, 0, 3072, {{0}});
  // The inner Add runs before the body of Tuplet, so the entry is there when its index is used.
  // Nothing follows it in the tuplet, and therefore no distance shows whether 512 is written or
  // sounding. Taken as written it sounds 512 x 2/3 = 341.
  Tuplet(1, 1, 0, Add(1, 1, 0, 3072, 512, {{1}}), {});
  const auto notes = Notes(Measure(Exported(), 1, 1));
  ExpectWritten(notes, {.durations = {3072, 341},
                        .types = {"half.", "eighth"},
                        .modifications = {"", "3:2"}});
}

// A document may call middle C "C3" (an octave base of -1 in general preferences 1);
// MusicXML calls it C4 all the same.
TEST_F(ExportTest, OctavesAreMusicXmlsWhateverTheDocumentCallsThem) {
  Score({1}, {4096});
  Add(1, 1, 0, 0, 4096, {{0}, {7}});
  std::vector<uint8_t> prefs(66);
  // The value goes into bytes 40 and 41, low byte first: -12 semitones is stored as F4 FF.
  // Displacement 0 in C major must still be C4, and 7 an octave above it.
  const int16_t reference = -12;
  prefs[40] = static_cast<uint8_t>(reference & 0xFF);
  prefs[41] = static_cast<uint8_t>((reference >> 8) & 0xFF);
  PutRecord(tags::kGeneralPrefs, ItemKey(1), prefs);
  EXPECT_EQ(Names(Notes(Measure(Exported(), 1, 1))), (Strings{"C4", "+C5"}));
}

// The printed measure numbers and the staff names the document keeps (as the import keeps
// them) are the measure numbers and the part names of the score.
TEST_F(ExportTest, MeasuresAndPartsKeepTheirPrintedNumbersAndNames) {
  Score({1, 2}, {1024, 4096, 4096});
  StorePrintedMeasureNumbers(Document(), {"0", "1", "2"});
  // Staff 2 has both a stored name and a linked part's name, and the stored one must win. Staff 1
  // has no stored name and takes that of its part.
  StoreStaffName(Document(), 2, "Cello");
  Document().parts = {{0, "Score"}, {1, "Linked part 1"}, {2, "Linked part 2"}};
  const pugi::xml_node score = Exported();
  std::vector<std::string> numbers;
  // The measures are listed in file order here, as the lookup by number would find them whatever
  // their order. The first one must be numbered 0.
  for (pugi::xml_node measure : score.find_child_by_attribute("part", "id", "P1").children("measure")) {
    numbers.emplace_back(measure.attribute("number").value());
  }
  EXPECT_EQ(numbers, (Strings{"0", "1", "2"}));
  pugi::xml_node partList = score.child("part-list");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P1").child_value("part-name"), "Linked part 1");
  EXPECT_STREQ(partList.find_child_by_attribute("score-part", "id", "P2").child_value("part-name"), "Cello");
  // Measures without music are filled to their length, the pickup to its quarter.
  const pugi::xml_node pickup = score.find_child_by_attribute("part", "id", "P1").child("measure");
  // All lengths are whole quarters, so a quarter is one division and the pickup of 1024 becomes a
  // single unit.
  EXPECT_EQ(pickup.child("forward").child("duration").text().as_int(), 1);
  const finalehost::Document back = RoundTrip();
  EXPECT_EQ(back.score.MeasureDurations(), (std::vector<int32_t>{1024, 4096, 4096}));
  EXPECT_EQ(PrintedMeasureNumbers(back), (Strings{"0", "1", "2"}));
  EXPECT_EQ(StaffName(back, 2), "Cello");
}

TEST_F(ExportTest, RefusesWhatMusicXmlCannotHold) {
  std::string text;
  std::string error;
  EXPECT_FALSE(ExportMusicXml(Document(), text, error));  // no staves
  EXPECT_NE(error.find("no staves"), std::string::npos) << error;
  Score({1}, {});
  EXPECT_FALSE(ExportMusicXml(Document(), text, error));
  EXPECT_NE(error.find("no measures"), std::string::npos) << error;
  EXPECT_TRUE(text.empty());
  Document().score.AddMeasure(4096);
  EXPECT_TRUE(ExportMusicXml(Document(), text, error)) << error;
}

// The export reads only the document it is given, never the host's: a document the host does
// not hold exports as it would held, whatever the host's current document says of keys and
// octaves.
TEST_F(ExportTest, ExportsTheDocumentGivenWhateverTheHostHolds) {
  Score({1}, {4096});
  Key(1, 2);  // D major: the displacement 2 is F sharp
  Add(1, 1, 0, 0, 4096, {{2}});
  const finalehost::Document given = Document();
  std::string held;
  std::string error;
  ASSERT_TRUE(ExportMusicXml(given, held, error)) << error;
  EXPECT_NE(held.find("<step>F</step>"), std::string::npos) << held;
  EXPECT_NE(held.find("<alter>1</alter>"), std::string::npos) << held;
  // The host now holds another document: C major, octave base 5 for note names.
  Use(finalehost::Document());
  Score({1}, {4096});
  std::vector<uint8_t> prefs(66);
  prefs[40] = 60;
  PutRecord(tags::kGeneralPrefs, ItemKey(1), prefs);
  std::string apart;
  ASSERT_TRUE(ExportMusicXml(given, apart, error)) << error;
  EXPECT_EQ(apart, held);
}

// The export writes only what the import reads back: tuplets that play together more than a
// <time-modification> of 65535 notes a side holds, or an entry that sounds longer than a note
// holds, are refused with the layer and the tuplet or entry named; a product that fits once
// reduced is written reduced.
TEST_F(ExportTest, WritesOnlyWhatTheImportReadsBack) {
  const struct {
    const char* what;
    TupletRatio outer;
    TupletRatio inner;  // on the same entry; none when not held
    int16_t firstDuration;
    const char* refusal;  // null: written, and read back
    const char* modification;
  } cases[] = {
      {"nested past 65535 notes",
       {3, 2},
       {65535, 65534},
       512,
       "staff 1, measure 1, layer 1: the tuplet of entry 1 (incidence 1, 65535:65534) and the "
       "tuplets "
       "with it on entry 1 play 196605:131068 together, more than the 65535 notes a "
       "<time-modification> holds",
       nullptr},
      {"nested, reduced below 65536 notes", {300, 200}, {300, 200}, 512, nullptr, "9:4"},
      {"an entry that sounds longer than a note holds",
       {1, 2},
       {},
       30000,
       "staff 1, measure 1, layer 1: entry 1 sounds 60000 units under its tuplets, longer than a "
       "note holds (32767, a quarter being 1024)",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Host().Reset();
    Score({1}, {65536});
    const size_t first = Add(1, 1, 0, 0, c.firstDuration, {{0}});
    // Where the first entry ends when its duration is written and its tuplets make it sound
    // twice as long (1:2) or as long (the others, nearly).
    Add(1, 1, 0, 2 * c.firstDuration, 512, {{1}});
    Add(1, 1, 0, 2 * c.firstDuration + 512, 512, {{2}});
    Tuplet(1, 1, 0, first, c.outer);
    if (c.inner.Held()) Tuplet(1, 1, 0, first, c.inner);
    std::string text;
    std::string error;
    const bool exported = ExportMusicXml(Document(), text, error);
    if (c.refusal != nullptr) {
      EXPECT_FALSE(exported);
      EXPECT_EQ(error, c.refusal);
      continue;
    }
    ASSERT_TRUE(exported) << error;
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(text.c_str()));
    EXPECT_EQ(Modifications(Notes(Measure(xml.child("score-partwise"), 1, 1))).front(),
              c.modification);
    MusicXmlImport back;
    EXPECT_TRUE(ImportMusicXmlText(text, "exported", {}, back, error)) << error;
  }
}

// ---- Round trips ---------------------------------------------------------------------------

// The music of a document, by slot, measure and layer: what the MusicXML carries of it.
struct HeardEntry {
  // Durations are left out of what is compared. A document may store them as written or as they
  // sound, and both can describe the same music; the position tells when an entry is heard.
  int32_t position;
  std::vector<std::tuple<int16_t, int16_t, bool>> notes;  // displacement, raise/lower, tied
  std::vector<TupletRatio> tuplets;
  bool operator==(const HeardEntry&) const = default;
};
using Music = std::map<std::tuple<size_t, int16_t, int>, std::vector<HeardEntry>>;

// Makes a failed comparison readable. A chord at 1024 that starts a triplet prints as "@1024 [2/-1
// 4/0 ] 3:2", and a tied note has a tilde after its alteration.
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
  // The slot is the key and not the staff number, so staves that come back under other numbers
  // still compare. The small score needs this, with staff 3 in its first slot.
  for (size_t slot = 0; slot < staves.size(); ++slot) {
    for (int16_t measure = 1; measure <= document.score.MeasureCount(); ++measure) {
      for (int layer = 0; layer < kHostLayers; ++layer) {
        const auto* entries = document.score.FindLayer(staves[slot], measure, layer);
        if (entries == nullptr) continue;
        for (const EXENTRY& entry : *entries) {
          // Null entries are not written by the export and cannot come back, so they must not
          // count as a difference.
          if (entry.duration <= 0) continue;
          HeardEntry heard{entry.position, {}, {}};
          const uint32_t flags = entry.flags;
          // Without the note flag the entry is a rest, and its notes are not looked at whatever
          // the count says.
          for (int i = 0; (flags & kEntryNote) != 0 && i < entry.noteCount; ++i) {
            const EXNOTE note = entry.notes[i];  // packed fields, read as values
            const uint32_t noteFlags = note.noteFlags;
            // The fields are copied into locals because emplace_back takes its arguments by
            // reference, and a reference cannot be bound to a packed field.
            const int16_t displacement = note.displacement;
            const int16_t raiseLower = note.raiseLower;
            heard.notes.emplace_back(displacement, raiseLower, (noteFlags & kNoteTie) != 0);
          }
          // Incidences are counted up from 0 until one is missing, which keeps the nesting order:
          // an outer and an inner tuplet that changed places would compare as different if their
          // ratios differ.
          for (int16_t incidence = 0;; ++incidence) {
            const RecordBytes* bytes =
                document.records.Find(tags::kTuplet, EntryKey(entry.entryNumber, incidence));
            if (bytes == nullptr) break;
            EDTTuplet2005 tuplet{};
            // Copies no more than the record has and no more than the struct can take. The fields
            // that a short record does not reach stay zero.
            std::memcpy(&tuplet, bytes->data(), std::min(bytes->size(), sizeof tuplet));
            // The played ratio is compared, not the bytes. A record without numbers plays 3:2 and
            // so equals one that says 3:2, which is how a triplet without a stored ratio can pass
            // the round trip.
            heard.tuplets.push_back(PlayedTupletRatio(tuplet));
          }
          // A cell comes into the map with its first heard entry. A layer that exists but is empty
          // and a layer that does not exist are therefore the same here.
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
    // Ends this helper at the first missing cell, as the iterator could not be read below.
    ASSERT_NE(there, found.end());
    EXPECT_EQ(there->second, entries);
  }
  // The loop goes through the expected cells only. The equal number of cells is what rules out
  // extra music in the document that came back.
  EXPECT_EQ(found.size(), expected.size());
}

TEST_F(ExportTest, TheExampleScoreComesBackNoteForNote) {
  finalehost::Document etude;
  ASSERT_NO_FATAL_FAILURE(UseExample(etude));
  ExpectSameMusic(etude, RoundTrip());
}

TEST_F(SmallScoreTest, ComesBackNoteForNote) {
  const finalehost::Document original = Document();
  const finalehost::Document back = RoundTrip();
  ExpectSameMusic(original, back);
  // The quintuplet and the triplet, and no more: the music comparison reads only tuplets that hang
  // on a heard entry, while this counts every tuplet record.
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
  // Five eighths in the time of four: each sounds 512 x 4/5 = 409.6, which rounds to these
  // positions and ends the group at 2048. The positions follow the played ratio, not the shown
  // one.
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
  // The first two numbers are the shown 3:2 and the last two the played 5:4, each with its low
  // byte first.
  const uint8_t ratios[8] = {3, 0, 2, 0, 5, 0, 4, 0};
  EXPECT_EQ(std::memcmp(tuplet->data(), ratios, sizeof ratios), 0);
}

// The framework names the pitches, the import reads them back: both must agree in every key,
// those with the tonic A or B included.
TEST_F(ExportTest, PitchesComeBackInEveryKey) {
  const uint16_t keys[] = {0x0000, 0x0001, 0x00FF, 0x0003, 0x0005, 0x0007, 0x00F9, 0x00FE,
                           0x0100, 0x0102, 0x0103, 0x01FF, 0x01FE, 0x01F9};
  // 21 displacements from -10 to 10 with five alterations from -2 to 2 each make 105 quarters, and
  // each measure is made just long enough for them. The entries fill it without a gap, so their
  // order is also their index.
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
  // Besides comparing, the round trip leaves its export in xml_, and the names below are read from
  // there without exporting again.
  ExpectSameMusic(original, RoundTrip());
  // And the names are those of the key: one step below the tonic of G major is F#4, the tonic
  // of A minor A4, of B minor B4; in D minor the displacement 5 is Bb4.
  const pugi::xml_node score = xml_.child("score-partwise");
  auto nameAt = [&](int measure, int displacement, int raiseLower) {
    // Turns a displacement and an alteration back into the order in which the loops added them.
    // For -1 and 0 that is (-1 + 10) x 5 + 0 + 2 = 47. Measures count from 1, so measure 9 has the
    // ninth key, A minor.
    return Name(Notes(Measure(score, 1, measure))[static_cast<size_t>((displacement + 10) * 5 + raiseLower + 2)]);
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
  // A folder without any .xml file is a failure, while a missing folder only skips the test:
  // otherwise the loop would have nothing to do and the test would pass.
  ASSERT_FALSE(files.empty());
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    finalehost::Document imported;
    std::string error;
    ASSERT_TRUE(ImportMusicXml(path.string(), imported, error)) << error;
    // The host gets a copy and becomes the one exported; the imported document stays as it was and
    // is compared with the second import below.
    Use(imported);
    const finalehost::Document back = RoundTrip();
    EXPECT_EQ(back.score, imported.score);
    EXPECT_EQ(back.records, imported.records);
  }
}

// The pitches of every measure, as the file names them (grace and cue notes aside), in any
// order: what a musician reads, whatever the layers and parts.
std::vector<std::multiset<std::string>> PitchesByMeasure(pugi::xml_node score) {
  // Measures are matched by their place in the part, not by their number, so all parts add to the
  // same list. A multiset keeps repeats: two voices on the same C4 count twice, and losing one of
  // them is a difference.
  std::vector<std::multiset<std::string>> measures;
  for (pugi::xml_node part : score.children("part")) {
    size_t index = 0;
    for (pugi::xml_node measure : part.children("measure")) {
      // Parts may have different numbers of measures, and the list grows to the longest.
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
  // A measure that states no key keeps the one before it, and 0 holds until the first is stated.
  // The list is filled for every measure, so a file that repeats a key and one that does not
  // compare as equal.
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
  // Fails when the folder has no .xml file, since the loop would then have checked nothing.
  EXPECT_GT(files, 0u);
}

// A document of the host's own stores the written durations of tuplet notes (a triplet eighth
// is 512). FAILS until the import stores them so too: today it keeps the sounding durations
// (341), what <duration> says, instead of <duration> x actual / normal.
TEST_F(ExportTest, TupletNotesComeBackWithTheirWrittenDurations) {
  finalehost::Document etude;
  ASSERT_NO_FATAL_FAILURE(UseExample(etude));
  const finalehost::Document back = RoundTrip();
  std::string changed;
  size_t entries = 0;
  for (const auto& [cell, music] : etude.score.Cells()) {
    for (int layer = 0; layer < kHostLayers; ++layer) {
      const auto* found = back.score.FindLayer(cell.first, cell.second, layer);
      // The sizes are asserted before the inner loop. A layer that is missing counts as 0 entries,
      // so found is read only where it exists and the index is valid in both.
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

// ---- The command line ----------------------------------------------------------------------

using Outcome = testsupport::ShellOutcome;  // standard output and standard error
using testsupport::RunHost;

// Runs the host program itself and checks its exit codes, its messages and above all the files it
// leaves: a refused export gives exit code 2 and changes nothing on disk. The directory carries
// the process ID so that two runs do not meet.
TEST(ExportCommand, WritesAScoreAndReplacesOneOnlyWhenForced) {
  const fs::path directory = fs::temp_directory_path() / ("export-command-" + std::to_string(getpid()));
  fs::create_directories(directory);
  const std::string etude = std::string(EXAMPLES_DIR) + "/triplet-etude.json";
  const fs::path output = directory / "etude.musicxml";

  const Outcome written = RunHost("export " + etude + " -o " + output.string());
  EXPECT_EQ(written.exitCode, 0) << written.output;
  EXPECT_NE(written.output.find("2 staves, 4 measures, 6 tuplets"), std::string::npos) << written.output;
  const std::string text = testsupport::ReadText(output);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  finalehost::Document imported;
  std::string error;
  EXPECT_TRUE(ImportMusicXml(output.string(), imported, error)) << error;
  EXPECT_EQ(imported.records.CountOfTag(tags::kTuplet), 6u);

  { std::ofstream(output) << "mine"; }
  const Outcome refused = RunHost("export " + etude + " -o " + output.string());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.output.find("already exists; give --force"), std::string::npos) << refused.output;
  // The file must still hold its own text; the message and the exit code would not show that it
  // was truncated before the refusal.
  EXPECT_EQ(testsupport::ReadText(output), "mine");
  const Outcome forced = RunHost("export " + etude + " -o " + output.string() + " --force");
  EXPECT_EQ(forced.exitCode, 0) << forced.output;
  // The forced export must also be the same text as the first one, so exporting a score twice
  // gives identical files.
  EXPECT_EQ(testsupport::ReadText(output), text);

  const fs::path other = directory / "other.musicxml";
  const Outcome missing = RunHost("export " + (directory / "none.json").string() + " -o " + other.string());
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.output.find("error: "), std::string::npos);
  // An input that cannot be read must not leave an empty output file behind.
  EXPECT_FALSE(fs::exists(other));
  EXPECT_EQ(RunHost("export " + etude).exitCode, 2) << "-o is required";
  EXPECT_FALSE(fs::exists(directory / "triplet-etude.musicxml"));
  const Outcome compressed = RunHost("export " + etude + " -o " + (directory / "e.mxl").string());
  EXPECT_EQ(compressed.exitCode, 2);
  EXPECT_NE(compressed.output.find("uncompressed MusicXML"), std::string::npos) << compressed.output;
  EXPECT_FALSE(fs::exists(directory / "e.mxl"));

  // Standard input to standard output: the same score, the summary on standard error.
  const testsupport::ShellOutcome piped = testsupport::RunShellCommand(
      "cat " + etude + " | " + HOST_PROGRAM + " export - -o - 2>" + (directory / "err").string());
  EXPECT_EQ(piped.exitCode, 0);
  // Only standard output is captured here, since the command sends standard error to a file. A
  // summary line that strayed into standard output would break this comparison with the file
  // exported above, and anyone reading the pipe as XML would stumble over it.
  EXPECT_EQ(piped.output, text);
  EXPECT_NE(testsupport::ReadText(directory / "err").find("standard input: 2 staves, 4 measures, 6 tuplets\nWritten: standard output"),
            std::string::npos);
  fs::remove_all(directory);
}

}  // namespace
