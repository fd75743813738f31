// The tuplets a report lists: those a command changed (changed, added, removed, in score
// order, each saying what changed) and those that differ from the Default Tuplet Definition,
// each with its value and the definition's.
#include "host/report/tupletspots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/documentfile.h"

namespace {

using finalehost::Document;
using finalehost::DocumentFile;
using finalehost::RecordBytes;
using finalehost::report::ChangedTupletRecord;
using finalehost::report::ChangedTupletRecords;
using finalehost::report::ChangedTuplets;
using finalehost::report::DifferingTuplets;
using finalehost::report::ForEachTupletSpot;
using finalehost::report::ListedTuplet;
using finalehost::report::SpotsOfEntries;
using finalehost::report::TupletSpot;
using recordkey::EntryKey;
using recordkey::ItemKey;

// The shipped example: six triplets on two staves, three of them unlike the definition.
Document Example() {
  DocumentFile file;
  std::string error;
  EXPECT_TRUE(finalehost::ReadDocumentFile(EXAMPLES_DIR "/triplet-etude.json", file, error))
      << error;
  return file.document;
}

EDTTuplet2005 TupletOf(const Document& document, uint32_t entry, int16_t incidence = 0) {
  EDTTuplet2005 tuplet{};
  const RecordBytes* record = document.records.Find(tags::kTuplet, EntryKey(entry, incidence));
  EXPECT_NE(record, nullptr) << "entry " << entry;
  if (record != nullptr) std::memcpy(&tuplet, record->data(), sizeof tuplet);
  return tuplet;
}

void PutTuplet(Document& document, uint32_t entry, int16_t incidence, const EDTTuplet2005& tuplet) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
  document.records.Put(tags::kTuplet, EntryKey(entry, incidence),
                       RecordBytes(bytes, bytes + sizeof tuplet));
}

TEST(TupletSpots, EveryTupletOfTheExampleWhereItIs) {
  std::vector<std::string> seen;
  ForEachTupletSpot(Example(), [&](const TupletSpot& spot, const EDTTuplet2005&) {
    seen.push_back(std::to_string(spot.staff) + "/" + std::to_string(spot.slot) + " m" +
                   std::to_string(spot.measure) + " l" + std::to_string(spot.layer) + " e" +
                   std::to_string(spot.entry) + "@" + std::to_string(spot.position) + "#" +
                   std::to_string(spot.incidence));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1/1 m1 l1 e1@0#0", "1/1 m1 l1 e4@1024#0",
                                            "1/1 m2 l1 e9@0#0", "1/1 m2 l1 e12@1024#0",
                                            "1/1 m3 l1 e18@2048#0", "2/2 m2 l1 e27@0#0"}));
}

TEST(TupletSpots, DifferingTupletsNameEachValueBesideTheDefinitions) {
  const std::vector<ListedTuplet> listed = DifferingTuplets(Example());
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].spot.entry, 9u);
  EXPECT_EQ(listed[0].what, "number style ratio (definition: number)");
  EXPECT_EQ(listed[1].spot.entry, 12u);
  EXPECT_EQ(listed[1].what, "position (0, 24) (definition: (0, 0))");
  EXPECT_EQ(listed[2].spot.entry, 18u);
  EXPECT_EQ(listed[2].what,
            "placement above (definition: stem side), shape slur (definition: bracket)");
  for (const ListedTuplet& item : listed) EXPECT_EQ(item.kind, ListedTuplet::Kind::Differs);

  Document without = Example();
  without.records.Delete(tags::kTupletPrefs, ItemKey(0));
  EXPECT_TRUE(DifferingTuplets(without).empty()) << "nothing is compared without a definition";
}

TEST(TupletSpots, ChangedTupletsInScoreOrderSayWhatChanged) {
  const Document before = Example();
  Document after = before;
  // Staff 2's tuplet changed, staff 1 measure 3's removed, one added on entry 9 as its second.
  EDTTuplet2005 changed = TupletOf(before, 27);
  changed.position2 = 12;
  PutTuplet(after, 27, 0, changed);
  after.records.Delete(tags::kTuplet, EntryKey(18, 0));
  PutTuplet(after, 9, 1, TupletOf(before, 9));

  const std::vector<ListedTuplet> listed = ChangedTuplets(before, after);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].kind, ListedTuplet::Kind::Added);
  EXPECT_EQ(listed[0].spot.entry, 9u);
  EXPECT_EQ(listed[0].spot.incidence, 1);
  EXPECT_EQ(listed[0].spot.measure, 2);
  EXPECT_EQ(listed[0].what.rfind("added: ratio 3:2 (assumed), placement stem side", 0), 0u)
      << listed[0].what;
  EXPECT_EQ(listed[1].kind, ListedTuplet::Kind::Removed);
  EXPECT_EQ(listed[1].spot.entry, 18u);
  EXPECT_EQ(listed[1].spot.position, 2048);
  EXPECT_EQ(listed[1].what.rfind("removed: ratio 3:2 (assumed), placement above", 0), 0u)
      << listed[1].what;
  EXPECT_EQ(listed[2].kind, ListedTuplet::Kind::Changed);
  EXPECT_EQ(listed[2].spot.staff, 2);
  EXPECT_EQ(listed[2].spot.slot, 2);
  EXPECT_EQ(listed[2].what, "position (0, 0) -> (0, 12)");

  EXPECT_TRUE(ChangedTuplets(before, before).empty());
}

// Each changed tuplet where its entry is: after the command; before it for an entry the command
// took out of its cell; in no cell (listed last) for an entry neither state holds. Only the
// entries asked for are placed, an entry number found twice at its first cell.
TEST(TupletSpots, ChangedTupletsArePlacedAfterElseBefore) {
  const Document before = Example();
  Document after = before;
  // Entry 18 (staff 1, measure 3) leaves its cell, its tuplet with it; entry 9 gets a second
  // tuplet; entry 500, in no cell, a tuplet record.
  std::vector<EXENTRY>& layer = after.score.Layer(1, 3, 0);
  const auto eighteen = std::find_if(layer.begin(), layer.end(), [](const EXENTRY& entry) {
    return entry.entryNumber == 18;
  });
  ASSERT_NE(eighteen, layer.end());
  layer.erase(eighteen);
  after.records.Delete(tags::kTuplet, EntryKey(18, 0));
  PutTuplet(after, 9, 1, TupletOf(before, 9));
  PutTuplet(after, 500, 0, TupletOf(before, 9));

  const std::vector<ChangedTupletRecord> listed =
      ChangedTupletRecords(finalehost::ChangesBetween(before, after), before, after);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].spot.entry, 9u);
  EXPECT_EQ(listed[0].spot.incidence, 1);
  EXPECT_FALSE(listed[0].placedBefore);
  EXPECT_EQ(listed[0].kind, finalehost::RecordChange::Kind::Added);
  EXPECT_EQ(listed[0].after.position2, TupletOf(before, 9).position2);
  EXPECT_EQ(listed[1].spot.entry, 18u);
  EXPECT_TRUE(listed[1].placedBefore);
  EXPECT_EQ(listed[1].spot.measure, 3);
  EXPECT_EQ(listed[1].spot.position, 2048);
  EXPECT_EQ(listed[1].kind, finalehost::RecordChange::Kind::Removed);
  EXPECT_EQ(listed[1].before.position2, TupletOf(before, 18).position2);
  EXPECT_EQ(listed[2].spot.entry, 500u);
  EXPECT_EQ(listed[2].spot.layer, 0);
  EXPECT_FALSE(listed[2].placedBefore);

  // Entry 27 also in staff 2's measure 1 of layer 2 and in staff 1's measure 4: the first cell
  // in staff and measure order holds it.
  Document twice = before;
  EXENTRY copy{};
  for (const EXENTRY& entry : twice.score.Layer(2, 2, 0)) {
    if (entry.entryNumber == 27) copy = entry;
  }
  ASSERT_EQ(copy.entryNumber, 27u);
  twice.score.Layer(2, 1, 1).push_back(copy);
  twice.score.Layer(1, 4, 0).push_back(copy);
  const auto spots = SpotsOfEntries(twice, {4, 27, 600});
  ASSERT_EQ(spots.size(), 2u);
  EXPECT_EQ(spots.at(4).measure, 1);
  EXPECT_EQ(spots.at(27).staff, 1);
  EXPECT_EQ(spots.at(27).measure, 4);
  // The walk ends once all are found, not before.
  const auto both = SpotsOfEntries(twice, {4, 27});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both.at(27).measure, 4);
  EXPECT_TRUE(SpotsOfEntries(twice, {}).empty());
}

}  // namespace
