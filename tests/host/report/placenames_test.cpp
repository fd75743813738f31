// Places as musicians name them: the printed measure number, the beat in quarter notes, the
// staff by its name (which of several staves of one name), the layer, then the entry; and the
// staves a name chooses, with errors that name the candidates.
#include "host/report/placenames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/musicxml/scorelabels.h"

namespace {

using finalehost::Document;
using finalehost::report::BeatText;
using finalehost::report::PlaceNames;
using finalehost::report::SlotRange;
using finalehost::report::SlotsNamed;
using finalehost::report::TupletSpot;

// Staves 1 to N in slots 1 to N with these names ("" for none), and four measures printed
// from 0: a pickup.
Document NamedScore(const std::vector<std::string>& names) {
  Document document;
  for (size_t slot = 0; slot < names.size(); ++slot) {
    const auto staff = static_cast<int16_t>(slot + 1);
    document.score.InstrumentList(finalehost::kGlobalInstrumentList).push_back(staff);
    if (!names[slot].empty()) finalehost::StoreStaffName(document, staff, names[slot]);
  }
  for (int measure = 0; measure < 4; ++measure) document.score.AddMeasure(4096);
  finalehost::StorePrintedMeasureNumbers(document, {"0", "1", "2", "2a"});
  return document;
}

TEST(BeatText, CountsQuarterNotesFromOne) {
  const struct {
    int32_t position;
    const char* beat;
  } cases[] = {
      {0, "1"},       {1024, "2"},    {512, "1.5"},    {1536, "2.5"},
      {256, "1.25"},  {128, "1.125"},  // an eighth of a quarter: three decimals
      {341, "1.333"},                  // a triplet eighth, as the host stores it
      {683, "1.667"}, {3072, "4"},    {4095, "4.999"}, {1, "1.001"},
  };
  for (const auto& c : cases) EXPECT_EQ(BeatText(c.position), c.beat) << c.position;
}

TEST(PlaceNames, NameThePrintedMeasureTheBeatTheStaffAndTheLayer) {
  const Document document = NamedScore({"Violin I", "Piano", "Piano", ""});
  const PlaceNames names(document);
  const struct {
    TupletSpot spot;
    const char* musical;
  } cases[] = {
      {{1, 1, 1, 1, 7, 0, 0}, "m. 0, beat 1, Violin I, layer 1"},
      {{1, 1, 4, 2, 7, 1536, 0}, "m. 2a, beat 2.5, Violin I, layer 2"},
      // The two staves of one part: which of them.
      {{2, 2, 2, 1, 7, 1024, 0}, "m. 1, beat 2, Piano (staff 1 of 2), layer 1"},
      {{3, 3, 3, 4, 7, 683, 0}, "m. 2, beat 1.667, Piano (staff 2 of 2), layer 4"},
      {{4, 4, 1, 1, 7, 0, 0}, "m. 0, beat 1, staff 4, layer 1"},
      // An entry in no cell, and a staff in no slot.
      {{1, 1, 0, 0, 7, 0, 0}, "Violin I, in no measure"},
      {{9, 0, 2, 1, 7, 0, 0}, "m. 1, beat 1, a staff in no slot, layer 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(names.Musical(c.spot), c.musical);
  EXPECT_EQ(names.Full({1, 1, 4, 2, 18, 2048, 1}),
            "m. 2a, beat 3, Violin I, layer 2 (entry 18 at 2048, tuplet 1)");
  EXPECT_EQ(PlaceNames::Plugin({1, 1, 0, 0, 18, 0, 0}), "entry 18, tuplet 0");
  // Outside the document a measure keeps its own number.
  EXPECT_EQ(names.Measure(9), "9");
}

TEST(PlaceNames, AScoreThatPrintsNothingNamesMeasuresByTheirOwnNumbers) {
  Document document;
  document.score.InstrumentList(finalehost::kGlobalInstrumentList).push_back(5);
  document.score.AddMeasure(3072);
  document.score.AddMeasure(3072);
  const PlaceNames names(document);
  EXPECT_EQ(names.Musical({5, 1, 2, 3, 1, 2048, 0}), "m. 2, beat 3, staff 1, layer 3");
}

TEST(SlotsNamed, ANameOrAUniquePartOfOneChoosesItsStaves) {
  const Document document =
      NamedScore({"Violin I", "Violin II", "Viola", "Piano", "Piano", "Violoncello"});
  const struct {
    const char* name;
    int16_t first;
    int16_t last;
  } cases[] = {
      {"Violin I", 1, 1},  // the whole name, though "Violin II" holds it too
      {"violin i", 1, 1},  // letters without case
      {"  Violin II ", 2, 2}, {"VIOLA", 3, 3}, {"piano", 4, 5},  // a part of two staves
      {"cello", 6, 6},                                           // a unique part of a name
      {"II", 2, 2},           {"ian", 4, 5},
  };
  for (const auto& c : cases) {
    SlotRange slots;
    std::string error;
    ASSERT_TRUE(SlotsNamed(document, c.name, slots, error)) << c.name << ": " << error;
    EXPECT_EQ(slots.first, c.first) << c.name;
    EXPECT_EQ(slots.last, c.last) << c.name;
  }
}

TEST(SlotsNamed, AnUnknownOrAmbiguousNameIsAnErrorThatNamesTheCandidates) {
  const Document document = NamedScore({"Violin I", "Violin II", "Viola", "Horn", "", "Horn"});
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {"Viol",
       "'Viol' is part of several staves' names: \"Violin I\" (slot 1), \"Violin II\" (slot 2), "
       "\"Viola\" (slot 3); give more of the name"},
      {"Violin",
       "'Violin' is part of several staves' names: \"Violin I\" (slot 1), \"Violin II\" (slot 2); "
       "give more of the name"},
      {"Flute",
       "no staff's name is or holds 'Flute'; the staves are 1 \"Violin I\", 2 \"Violin II\", 3 "
       "\"Viola\", 4 \"Horn\", 6 \"Horn\""},
      {"horn",
       "'horn' names staves 4 and 6, which are not next to each other; choose them by slot"},
      {"  ", "an empty name names no staff"},
  };
  for (const auto& c : cases) {
    SlotRange slots{7, 7};
    std::string error;
    EXPECT_FALSE(SlotsNamed(document, c.name, slots, error)) << c.name;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(slots.first, 7) << "a refused name leaves the slots as they were";
  }
  SlotRange slots;
  std::string error;
  EXPECT_FALSE(SlotsNamed(NamedScore({"", ""}), "Violin", slots, error));
  EXPECT_EQ(error,
            "the score names no staff, so 'Violin' names none; choose staves by slot, 1 to 2");
}

}  // namespace
