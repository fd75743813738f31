// Which drawn tuplet is which record: by measure, staff and layer (voice n of a file is layer
// (n - 1) mod 4 + 1), in order; where the drawing holds fewer or more in a place, by ratio.
#include "host/report/drawntuplets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/documentfile.h"
#include "host/notation/tupletdisplay.h"

namespace {

using finalehost::Document;
using finalehost::RecordBytes;
using finalehost::report::DrawnTupletIds;
using finalehost::report::EngravedTuplet;
using finalehost::report::TupletKey;
using recordkey::EntryKey;
using recordkey::ItemKey;
using Ids = std::map<TupletKey, std::string>;

// Six triplets: measure 1 entries 1 and 4, measure 2 entries 9 and 12, measure 3 entry 18 (all
// staff 1, layer 1), and measure 2 entry 27 on staff 2.
Document Example() {
  finalehost::DocumentFile file;
  std::string error;
  EXPECT_TRUE(finalehost::ReadDocumentFile(EXAMPLES_DIR "/triplet-etude.json", file, error))
      << error;
  return file.document;
}

EngravedTuplet Drawn(const char* id, int32_t measure, int32_t staff, int32_t voice, int32_t num = 3,
                     int32_t numbase = 2) {
  return {id, measure, staff, voice, num, numbase};
}

// Gives entry 9's tuplet the ratio 5:4.
void MakeQuintuplet(Document& document) {
  EDTTuplet2005 tuplet{};
  const RecordBytes* record = document.records.Find(tags::kTuplet, EntryKey(9, 0));
  ASSERT_NE(record, nullptr);
  std::memcpy(&tuplet, record->data(), sizeof tuplet);
  finalehost::StoreTupletRatio({5, 4}, tuplet);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
  document.records.Put(tags::kTuplet, EntryKey(9, 0), RecordBytes(bytes, bytes + sizeof tuplet));
}

TEST(DrawnTupletIds, PairsRecordsAndDrawingsPlaceByPlaceInOrder) {
  const std::vector<EngravedTuplet> drawn = {
      Drawn("m1-1", 1, 1, 1), Drawn("m1-2", 1, 1, 1), Drawn("m2-1", 2, 1, 1),
      Drawn("m2-2", 2, 1, 1),
      // Staff 2's voice 5, as a part of two staves numbers the voices of its second: layer 1.
      Drawn("m2-s2", 2, 2, 5),
      // A tuplet in a place where the document has none is nobody's.
      Drawn("m4", 4, 1, 1)};
  EXPECT_EQ(DrawnTupletIds(Example(), drawn), (Ids{{{1, 0}, "m1-1"},
                                                   {{4, 0}, "m1-2"},
                                                   {{9, 0}, "m2-1"},
                                                   {{12, 0}, "m2-2"},
                                                   {{27, 0}, "m2-s2"}}));
}

TEST(DrawnTupletIds, AnotherLayerOrStaffIsAnotherPlace) {
  const std::vector<EngravedTuplet> drawn = {Drawn("voice 2", 3, 1, 2), Drawn("staff 2", 3, 2, 1)};
  EXPECT_TRUE(DrawnTupletIds(Example(), drawn).empty());
  EXPECT_EQ(DrawnTupletIds(Example(), {Drawn("voice 1", 3, 1, 1)}), (Ids{{{18, 0}, "voice 1"}}));
}

TEST(DrawnTupletIds, WhereCountsDifferEachRecordTakesTheNextDrawingOfItsRatio) {
  Document document = Example();
  MakeQuintuplet(document);
  // Entry 9's quintuplet is not drawn (a file may state it by <time-modification> alone).
  EXPECT_EQ(DrawnTupletIds(document, {Drawn("triplet", 2, 1, 1)}), (Ids{{{12, 0}, "triplet"}}));
  // A drawn tuplet of a ratio no record there has is passed over.
  EXPECT_EQ(DrawnTupletIds(document, {Drawn("seven", 2, 1, 1, 7, 4), Drawn("five", 2, 1, 1, 5, 4),
                                      Drawn("three", 2, 1, 1)}),
            (Ids{{{9, 0}, "five"}, {{12, 0}, "three"}}));
  // A drawn tuplet that holds no ratio goes with any.
  EXPECT_EQ(DrawnTupletIds(document, {Drawn("unknown", 2, 1, 1, 0, 0)}),
            (Ids{{{9, 0}, "unknown"}}));
}

}  // namespace
