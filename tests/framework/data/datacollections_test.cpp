// The data collections against the substitute host's record store: what each load finds, which
// records the host is asked for, and what saving an item's incidences leaves in the document.
#include "framework/data/datacollections.h"

#include <cstring>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/iteratorhandler.h"
#include "framework/data/measure.h"
#include "framework/data/noincidetail.h"
#include "framework/data/stafflistelement.h"
#include "framework/regions/musicregion.h"
#include "tests/framework/testrecords.h"
#include "tests/support/hostfixture.h"

namespace {

using datatests::KeyOf;
using datatests::WalklessRecord;
using finalehost::ItemKey;
using finalehost::ItemPairKey;
using finalehost::RecordKey;

// The low byte comes first, as DocumentList reads it back: 0x0102 becomes {0x02, 0x01}.
std::vector<uint8_t> Word(uint16_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}

// Staff numbers of a staff-list collection, in collection order.
std::vector<uint16_t> Staves(const FCStaffListElements& list) {
  // The staves are read from the elements in memory and not from the document, so a test can
  // compare the two after a save or a delete.
  std::vector<uint16_t> staves;
  for (int i = 0; i < list.GetCount(); ++i) staves.push_back(list.GetItemAt(i)->GetStaff());
  return staves;
}

// Orders staff-list elements by staff number.
class ByStaff : public FCIteratorHandler {
 public:
  // A negative result puts a before b: staves 10 and 30 give -20.
  int32_t Compare(__FCBase* a, __FCBase* b) override {
    return static_cast<FCStaffListElement*>(a)->GetStaff() -
           static_cast<FCStaffListElement*>(b)->GetStaff();
  }
};

// Records kept under two item numbers.
class PairRecords : public __FCCollectionNoInciDetail {
 public:
  // The element carries the same tag that the gap test stores its records under; with another tag
  // the load would find nothing.
  __FCBaseData* CreateElement() override {
    return new WalklessRecord<__FCNoInciDetail>(tags::kMidiExpression);
  }
};

class DataCollectionTest : public testsupport::HostFixture {
 protected:
  // Staff list `item` of the tag, holding the staves in incidence order.
  void PutList(uint32_t tag, uint16_t item, std::initializer_list<uint16_t> staves) {
    // Incidences run from 0 without a gap: {7, 5, 9} for item 4 goes under (4, 0), (4, 1) and (4,
    // 2). DocumentList depends on this, because it stops at the first missing incidence.
    int16_t incidence = 0;
    for (uint16_t staff : staves) PutRecord(tag, ItemKey(item, incidence++), Word(staff));
  }
  // The staves of list `item` in the document, in incidence order.
  std::vector<uint16_t> DocumentList(uint32_t tag, uint16_t item) {
    std::vector<uint16_t> staves;
    // The loop has no upper bound and ends at the first incidence without a record. A list that
    // does not exist therefore comes back empty, and a record behind a gap would not be seen.
    for (int16_t incidence = 0;; ++incidence) {
      const auto* bytes = FindRecord(tag, ItemKey(item, incidence));
      if (bytes == nullptr) return staves;
      staves.push_back(static_cast<uint16_t>((*bytes)[0] | ((*bytes)[1] << 8)));
    }
  }
  // Only logged calls are found, so a test turns on LogCalls before the operation it examines.
  // Refused requests that reach the log are included too, which is how the gap test sees the load
  // that ended its run.
  std::vector<RecordKey> KeysOfCalls(const char* entry) {
    std::vector<RecordKey> keys;
    for (const auto& call : Host().DataRecordCalls()) {
      if (call.entry == entry) keys.push_back(call.key);
    }
    return keys;
  }
};

TEST_F(DataCollectionTest, ClassNames) {
  FCStaffListElements staffLists;
  FCMeasures measures;
  PairRecords pairs;
  EXPECT_STREQ(staffLists.ClassName(), "FCStaffListElements");
  // The qualified calls go past the override of the derived class, so each level of the hierarchy
  // is asked for its own name. PairRecords declares no name and answers with that of its base.
  EXPECT_STREQ(staffLists.__FCCollectionInciOther::ClassName(), "__FCCollectionInciOther");
  EXPECT_STREQ(staffLists.__FCCollectionData::ClassName(), "__FCCollectionData");
  EXPECT_STREQ(measures.ClassName(), "FCMeasures");
  EXPECT_STREQ(pairs.ClassName(), "__FCCollectionNoInciDetail");
  EXPECT_STREQ(pairs.__FCCollectionDetail::ClassName(), "__FCCollectionDetail");
}

TEST_F(DataCollectionTest, LoadAllWalksTheFamilyAndFindsNothingForIncidenceRecords) {
  // These two records do exist, so the count of 0 below shows that LoadAll does not collect
  // records kept by incidence, and not that the store was empty.
  PutList(tags::kStaffListMode1, 1, {3, 4});
  PutRecord(tags::kMeasure, ItemKey(1), std::vector<uint8_t>(26, 1));
  PutRecord(tags::kMeasure, ItemKey(2), std::vector<uint8_t>(26, 2));
  FCStaffListElements lists;
  lists.LoadAll();
  EXPECT_EQ(lists.GetCount(), 0);

  FCMeasures measures;
  measures.LoadAll();
  ASSERT_EQ(measures.GetCount(), 2);
  EXPECT_EQ(measures.GetItemAt(0)->GetItemNo(), 1);
  EXPECT_EQ(measures.GetItemAt(1)->GetItemNo(), 2);
}

TEST_F(DataCollectionTest, LoadAllForItemTakesTheIncidencesOfTheCustomTagsList) {
  // Only the first list is wanted. The second has the same tag but another item, the third the
  // same item but another tag, so a stray 1 or 2 in the result tells which half of the key was
  // ignored.
  PutList(tags::kStaffListMode2, 4, {7, 5, 9});
  PutList(tags::kStaffListMode2, 5, {1});
  PutList(tags::kStaffListMode1, 4, {2});
  FCStaffListElements list;
  list.SetCustomTag(tags::kStaffListMode2);
  list.LoadAllForItem(4);
  EXPECT_EQ(Staves(list), (std::vector<uint16_t>{7, 5, 9}));
  for (int i = 0; i < list.GetCount(); ++i) {
    // The position in the collection equals the incidence: staff 9, at index 2, has the key (4,
    // 2).
    EXPECT_EQ(KeyOf(*list.GetItemAt(i)), ItemKey(4, static_cast<int16_t>(i)));
    EXPECT_EQ(list.GetItemAt(i)->GetCustomTag(), tags::kStaffListMode2);
  }

  list.LoadAllForItem(6);  // no such list: the old elements go
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(DataCollectionTest, DeleteDataForItemDeletesFromTheHighestIncidenceDown) {
  PutList(tags::kStaffListMode1, 2, {1, 2, 3});
  PutList(tags::kStaffListMode1, 3, {4});
  FCStaffListElements list;
  // The collection holds list 3 while list 2 is deleted, so the records to delete must be found in
  // the document and not among the loaded elements.
  list.LoadAllForItem(3);
  Host().LogCalls(true);
  EXPECT_TRUE(list.DeleteDataForItem(2));
  EXPECT_EQ(KeysOfCalls("FX_DeleteEData"),
            (std::vector<RecordKey>{ItemKey(2, 2), ItemKey(2, 1), ItemKey(2, 0)}));
  EXPECT_TRUE(DocumentList(tags::kStaffListMode1, 2).empty());
  EXPECT_EQ(DocumentList(tags::kStaffListMode1, 3), (std::vector<uint16_t>{4}));
  EXPECT_EQ(Staves(list), (std::vector<uint16_t>{4}));  // the collection is not touched
}

TEST_F(DataCollectionTest, SaveAllForItemOfAnEmptyCollectionDeletesTheList) {
  // The collection is never loaded and knows nothing of these three records. Saving it still
  // succeeds and removes them, because an empty collection stands for an empty list.
  PutList(tags::kStaffListMode1, 2, {1, 2, 3});
  FCStaffListElements list;
  EXPECT_TRUE(list.SaveAllForItem(2));
  EXPECT_TRUE(DocumentList(tags::kStaffListMode1, 2).empty());
}

TEST_F(DataCollectionTest, SaveAllForItemWritesTheElementsInCollectionOrder) {
  PutList(tags::kStaffListMode2, 2, {30, 10, 20});
  // This list is one record longer than the one saved over it. If the save only overwrote
  // incidences 0 to 2, staff 96 would remain at incidence 3.
  PutList(tags::kStaffListMode2, 8, {99, 98, 97, 96});
  FCStaffListElements list;
  list.SetCustomTag(tags::kStaffListMode2);
  list.LoadAllForItem(2);
  ByStaff byStaff;
  // Sorting moves the elements but leaves their keys alone: staff 10 comes first while still
  // carrying the key (2, 1). The save has to number them again by position, which makes it (8, 0).
  list.Sort(&byStaff);

  ASSERT_TRUE(list.SaveAllForItem(8));  // the sorted list replaces the longer one
  EXPECT_EQ(DocumentList(tags::kStaffListMode2, 8), (std::vector<uint16_t>{10, 20, 30}));
  // The elements were loaded from list 2, but saving them as list 8 must not reorder or remove the
  // records they came from.
  EXPECT_EQ(DocumentList(tags::kStaffListMode2, 2), (std::vector<uint16_t>{30, 10, 20}));
  for (int i = 0; i < list.GetCount(); ++i) {
    EXPECT_EQ(KeyOf(*list.GetItemAt(i)), ItemKey(8, static_cast<int16_t>(i)));
  }
  // Mode 1 is the tag used when no custom tag is set, so a save that lost the custom tag would
  // show up here.
  EXPECT_TRUE(DocumentList(tags::kStaffListMode1, 8).empty());
}

// The elements are written under the collection's tag, whatever tag they carried before.
TEST_F(DataCollectionTest, SaveAllForItemGivesEveryElementTheCollectionsTag) {
  PutList(tags::kStaffListMode2, 3, {5, 6, 7});
  FCStaffListElements list;
  list.SetCustomTag(tags::kStaffListMode2);
  for (uint16_t staff : {11, 12}) {
    auto* element = new FCStaffListElement;  // no tag of its own: it would name the default list
    element->SetStaff(staff);
    list.Add(element);
  }
  ASSERT_TRUE(list.SaveAllForItem(3));
  EXPECT_EQ(DocumentList(tags::kStaffListMode2, 3), (std::vector<uint16_t>{11, 12}));
  // An element saved under its own default tag would have landed in this list.
  EXPECT_TRUE(DocumentList(tags::kStaffListMode1, 3).empty());
  for (int i = 0; i < list.GetCount(); ++i) {
    EXPECT_EQ(list.GetItemAt(i)->GetCustomTag(), tags::kStaffListMode2);
  }
}

TEST_F(DataCollectionTest, SaveAllForItemStopsAtTheFirstElementTheHostRefuses) {
  FCStaffListElements list;
  // Three elements, of which the middle one has no data. The first is written, the second fails
  // and ends the save, and the third is not tried although it is valid. Staff 4 stays in the
  // document: a failed save does not undo what it already wrote.
  list.Add(new FCStaffListElement);
  list.GetItemAt(0)->SetStaff(4);
  list.Add(new FCStaffListElement);  // never filled: nothing to create
  list.Add(new FCStaffListElement);
  list.GetItemAt(2)->SetStaff(6);
  EXPECT_FALSE(list.SaveAllForItem(1));
  EXPECT_EQ(DocumentList(tags::kStaffListMode1, 1), (std::vector<uint16_t>{4}));
}

TEST_F(DataCollectionTest, LoadRegionSkipsAMissingMeasure) {
  // Measure 5 is missing inside the region, and 2 and 7 lie just outside it. Both ends of the
  // region count, so 3 to 6 gives 3, 4 and 6.
  for (uint16_t measure : {2, 3, 4, 6, 7}) {
    PutRecord(tags::kMeasure, ItemKey(measure),
              std::vector<uint8_t>(26, static_cast<uint8_t>(measure)));
  }
  EREGION record{};
  record.startMeasure = 3;
  record.endMeasure = 6;
  FCMusicRegion region(&record);
  FCMeasures measures;
  measures.SetCustomTag(0x12345678);  // not passed on: measures keep their own tag
  measures.LoadRegion(&region);
  ASSERT_EQ(measures.GetCount(), 3);
  const uint16_t expected[] = {3, 4, 6};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(measures.GetItemAt(i)->GetItemNo(), expected[i]);
    // The first byte of each stored block repeats the measure number, so this shows that the data
    // belongs to the key and was not left from the measure loaded before it.
    EXPECT_EQ(static_cast<uint8_t*>(measures.GetItemAt(i)->GetDataBlock())[0], expected[i]);
  }

  // A default region selects nothing, yet the load still clears the three measures loaded above.
  FCMusicRegion empty;
  measures.LoadRegion(&empty);
  EXPECT_EQ(measures.GetCount(), 0);
}

TEST_F(DataCollectionTest, NoInciDetailLoadRunsFromTheSecondNumberToTheFirstGap) {
  // Second number 4 is missing. Starting from 2, the load takes 2 and 3, fails at 4 and stops, so
  // the record under 5 is not reached.
  for (uint16_t second : {1, 2, 3, 5}) {
    PutRecord(tags::kMidiExpression, ItemPairKey(7, second),
              std::vector<uint8_t>(8, static_cast<uint8_t>(second)));
  }
  PairRecords pairs;
  Host().LogCalls(true);
  pairs.LoadAllForItem(7, 2);
  ASSERT_EQ(pairs.GetCount(), 2);
  EXPECT_EQ(KeyOf(*pairs.GetItemAt(0)), ItemPairKey(7, 2));
  EXPECT_EQ(KeyOf(*pairs.GetItemAt(1)), ItemPairKey(7, 3));
  // Two elements cost three requests: the failed one for (7, 4) is how the collection learns that
  // the run has ended.
  EXPECT_EQ(KeysOfCalls("FX_LoadEData"),
            (std::vector<RecordKey>{ItemPairKey(7, 2), ItemPairKey(7, 3), ItemPairKey(7, 4)}));
}

}  // namespace
