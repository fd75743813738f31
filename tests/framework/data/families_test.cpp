// The addressing families: which key each load, save-as and create writes, and what the host
// makes of it.
#include "framework/data/globals.h"
#include "framework/data/inci.h"
#include "framework/data/inciother.h"
#include "framework/data/noincidetail.h"
#include "framework/data/noinciother.h"
#include "framework/data/other.h"
#include "framework/data/prefsbase.h"

#include <memory>
#include <string>

#include "boundary/tags.h"
#include "tests/framework/testrecords.h"
#include "tests/support/hostfixture.h"

namespace {

using datatests::FixedRecord;
using datatests::kTestSize;
using datatests::kTestTag;
using datatests::KeyOf;
using datatests::Pattern;
using datatests::WalklessRecord;
using finalehost::ItemKey;
using finalehost::ItemPairKey;
using finalehost::RecordKey;

// Drives the record base classes against a simulated host and compares the key, tag, size and
// bytes that reach it. A test seeds the host with PutRecord, loads, saves or creates through a
// thin record class, then reads the logged calls or the stored record. The log holds only calls
// made after LogCalls(true), so a test that checks call 0 switches it on just before the step it
// means, while CallCount counts without it. Keys are eight bytes with numbers low byte first, and
// 0xFFFF in a number asks the host to pick one.
class FamiliesTest : public testsupport::HostFixture {};

// The names are not always the class's own: __FCPrefsBase, __FCInci and __FCNoInciDetail answer
// __FCBaseData, and __FCInciOther answers __FCOther. Giving one of them its own ClassName()
// changes what is expected here.
TEST_F(FamiliesTest, ClassNames) {
  struct Case {
    std::unique_ptr<__FCBase> object;
    const char* name;
  };
  Case cases[] = {
      {std::make_unique<__FCBase>(), "__FCBase"},
      {std::make_unique<WalklessRecord<__FCBaseData>>(), "__FCBaseData"},
      {std::make_unique<FixedRecord<__FCPrefsBase>>(tags::kTupletPrefs), "__FCBaseData"},
      {std::make_unique<FixedRecord<__FCGlobals>>(tags::kClefDef), "__FCGlobals"},
      {std::make_unique<WalklessRecord<__FCOther>>(), "__FCOther"},
      {std::make_unique<FixedRecord<__FCNoInciOther>>(), "__FCNoInciOther"},
      {std::make_unique<FixedRecord<__FCInciOther>>(), "__FCOther"},
      {std::make_unique<WalklessRecord<__FCInci>>(), "__FCBaseData"},
      {std::make_unique<WalklessRecord<__FCNoInciDetail>>(), "__FCBaseData"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.object->ClassName(), c.name);
}

// A numbered load writes bytes 0-1 only; the rest keep what was there.
TEST_F(FamiliesTest, NumberedLoadWritesOnlyTheRecordNumber) {
  PutRecord(tags::kTupletPrefs, ItemKey(3), Pattern(1));
  PutRecord(tags::kClefDef, ItemKey(3), Pattern(2));
  FixedRecord<__FCPrefsBase> prefs(tags::kTupletPrefs);
  FixedRecord<__FCGlobals> globals(tags::kClefDef);
  __FCBaseData* records[] = {&prefs, &globals};
  // Item 3 is held as the bytes 3, 0. Bytes 2 to 7 are the markers 0xA0 + i that the loop below
  // puts into both keys, so a load that cleared or rewrote them would show.
  const RecordKey expected = {3, 0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
  for (__FCBaseData* record : records) {
    for (int i = 2; i < 8; ++i) record->GetDataKey()[i] = static_cast<uint8_t>(0xA0 + i);
  }
  Host().LogCalls(true);
  EXPECT_TRUE(prefs.Load(3));
  EXPECT_TRUE(globals.Load(3));
  const auto& calls = Host().DataRecordCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].key, expected);
  EXPECT_EQ(calls[1].key, expected);
  EXPECT_EQ(KeyOf(prefs), expected);
  EXPECT_EQ(KeyOf(globals), expected);
}

// Where each family's walk begins, as the host saw the first load.
TEST_F(FamiliesTest, LoadFirstStartsAtTheFamilysFirstNumber) {
  struct Case {
    const char* family;
    std::unique_ptr<__FCBaseData> record;
    uint32_t tag;
    RecordKey key;  // of the first load; the record there exists
  };
  Case cases[] = {
      {"prefs", std::make_unique<FixedRecord<__FCPrefsBase>>(tags::kTupletPrefs),
       tags::kTupletPrefs, ItemKey(1)},
      {"globals", std::make_unique<FixedRecord<__FCGlobals>>(tags::kClefDef), tags::kClefDef,
       ItemKey(0)},
      {"no incidence", std::make_unique<FixedRecord<__FCNoInciOther>>(), kTestTag, ItemKey(1)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.family);
    PutRecord(c.tag, c.key, Pattern(9));
    // Empties the log so that the count of 1 and call 0 below speak of this round alone.
    Host().DataRecordCalls().clear();
    Host().LogCalls(true);
    EXPECT_TRUE(c.record->LoadFirst());
    // The record at the first number exists, so the walk ends after one call. More calls would
    // mean that it began at another number or went on past a hit.
    ASSERT_EQ(Host().DataRecordCalls().size(), 1u);
    EXPECT_EQ(Host().DataRecordCalls()[0].key, c.key);
  }
}

TEST_F(FamiliesTest, IncidenceRecordsHaveNoWalk) {
  PutRecord(kTestTag, ItemKey(1, 0), Pattern(1));
  FixedRecord<__FCInciOther> record;
  // The record at item 1, incidence 0 exists, so the failure is not for want of data: LoadFirst
  // gives up before it asks the host.
  EXPECT_FALSE(record.LoadFirst());
  EXPECT_EQ(Host().CallCount("FX_LoadEData"), 0u);
}

// A preferences subclass's own Load(short) serves LoadFirst.
class PrefsWithOwnLoad : public FixedRecord<__FCPrefsBase> {
 public:
  PrefsWithOwnLoad() : FixedRecord(tags::kTupletPrefs) {}
  bool Load(int16_t number) override {
    askedFor = number;
    // The shift shows which Load ran. LoadFirst asks for 1, this passes 11 to the host, and 11 is
    // the one item stored.
    return FixedRecord::Load(static_cast<int16_t>(number + 10));
  }
  int askedFor = -1;
};

TEST_F(FamiliesTest, PrefsLoadFirstGoesThroughTheSubclassLoad) {
  PutRecord(tags::kTupletPrefs, ItemKey(11), Pattern(5));
  PrefsWithOwnLoad prefs;
  EXPECT_TRUE(prefs.LoadFirst());
  EXPECT_EQ(prefs.askedFor, 1);
  EXPECT_EQ(prefs.Bytes(), Pattern(5));
}

TEST_F(FamiliesTest, SaveAsWritesUnderTheGivenItemOnly) {
  PutRecord(kTestTag, ItemKey(2), Pattern(1));
  PutRecord(kTestTag, ItemKey(5), Pattern(2));
  FixedRecord<__FCNoInciOther> record;
  ASSERT_TRUE(record.Load(2));
  record.GetDataKey()[2] = 7;  // a stale incidence is overwritten with 0
  // Item 5 is already stored with Pattern(2), so this replaces a record and does not only add one.
  // The object moves to item 5, while item 2 keeps its bytes.
  ASSERT_TRUE(record.SaveAs(5));
  EXPECT_EQ(*FindRecord(kTestTag, ItemKey(5)), Pattern(1));
  EXPECT_EQ(*FindRecord(kTestTag, ItemKey(2)), Pattern(1));
  EXPECT_EQ(record.GetItemNo(), 5);
}

TEST_F(FamiliesTest, SaveNewMovesTheObjectToTheNewRecord) {
  PutRecord(kTestTag, ItemKey(1), Pattern(1));
  PutRecord(kTestTag, ItemKey(4), Pattern(2));
  FixedRecord<__FCNoInciOther> record;
  ASSERT_TRUE(record.Load(1));
  Host().LogCalls(true);
  ASSERT_TRUE(record.SaveNew());

  const auto& calls = Host().DataRecordCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].entry, "FX_CreateEData");
  EXPECT_EQ(calls[0].tag, kTestTag);
  // Both the item and the incidence ask with 0xFFFF; bytes 4 to 7 stay zero.
  EXPECT_EQ(calls[0].key, (RecordKey{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(calls[0].size, kTestSize);
  EXPECT_EQ(calls[0].version, FINALE_FRAMEWORK_VERSION);
  // The host goes one past the highest item, 4, and leaves the gap at 2 and 3 unfilled. The number
  // it picked comes back into the object's key.
  EXPECT_EQ(record.GetItemNo(), 5);
  EXPECT_EQ(*FindRecord(kTestTag, ItemKey(5)), Pattern(1));

  // Shows where a later Save goes: to item 5, since the key has moved, and not to item 1 that the
  // object was loaded from.
  record.Fill(60);
  ASSERT_TRUE(record.Save());
  EXPECT_EQ(*FindRecord(kTestTag, ItemKey(5)), Pattern(60));
  EXPECT_EQ(*FindRecord(kTestTag, ItemKey(1)), Pattern(1));
}

// A create that fails: without data nothing is asked and the key stays; refused by the host,
// the key keeps the asking value.
TEST_F(FamiliesTest, FailedSaveNew) {
  struct Case {
    const char* name;
    bool filled;
    int32_t saveSize;
    uint16_t itemAfter;
    uint64_t createCalls;
  };
  const Case cases[] = {
      {"nothing loaded", false, -1, 3, 0},
      {"host refuses", true, 0, 65535, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host().Reset();
    FixedRecord<__FCNoInciOther> record;
    // The load finds nothing but leaves item 3 in the key, which is the number the first case
    // expects to see afterwards.
    EXPECT_FALSE(record.Load(3));
    if (c.filled) record.Fill(1);
    // A size of 0 makes the host refuse in the second case. In the first no create call is made,
    // so the size never reaches the host.
    record.saveSize = c.saveSize;
    EXPECT_FALSE(record.SaveNew());
    EXPECT_EQ(record.GetItemNo(), c.itemAfter);
    EXPECT_EQ(Host().CallCount("FX_CreateEData"), c.createCalls);
    EXPECT_EQ(Records().CountOfTag(kTestTag), 0u);
  }
}

TEST_F(FamiliesTest, IncidencesAppendAndCloseUpOnDelete) {
  FixedRecord<__FCInciOther> record;
  for (uint8_t i = 0; i < 3; ++i) {
    record.Fill(static_cast<uint8_t>(10 * i));
    // The item is fixed and the host appends the incidence: 0, 1 and 2 get Pattern(0), Pattern(10)
    // and Pattern(20).
    ASSERT_TRUE(record.SaveNew(7));
    EXPECT_EQ(KeyOf(record), ItemKey(7, i));
  }
  ASSERT_TRUE(record.Load(7, 0));
  ASSERT_TRUE(record.DeleteData());
  // With incidence 0 deleted the later ones move down by one, so Pattern(10) is now at 0,
  // Pattern(20) at 1, and 2 is gone.
  ASSERT_TRUE(record.Load(7, 0));
  EXPECT_EQ(record.Bytes(), Pattern(10));
  ASSERT_TRUE(record.Load(7, 1));
  EXPECT_EQ(record.Bytes(), Pattern(20));
  EXPECT_FALSE(record.Load(7, 2));
}

TEST_F(FamiliesTest, InciLoadsItemAndIncidence) {
  PutRecord(kTestTag, ItemKey(3, 1), Pattern(4));
  WalklessRecord<__FCInci> record;
  Host().LogCalls(true);
  ASSERT_TRUE(record.Load(3, 1));
  EXPECT_EQ(Host().DataRecordCalls()[0].key, ItemKey(3, 1));
  EXPECT_EQ(record.Bytes(), Pattern(4));
}

TEST_F(FamiliesTest, DetailKeysHoldTwoItemsAndIncidenceZero) {
  PutRecord(tags::kMidiExpression, ItemPairKey(2, 6), Pattern(8));
  WalklessRecord<__FCNoInciDetail> record(tags::kMidiExpression);
  record.GetDataKey()[4] = 9;  // a stale incidence is overwritten with 0
  Host().LogCalls(true);
  ASSERT_TRUE(record.Load(2, 6));
  EXPECT_EQ(Host().DataRecordCalls()[0].key, ItemPairKey(2, 6));

  // A new record of the first item: the host picks the second.
  ASSERT_TRUE(record.SaveNew(2));
  // Call 1, as the load above was call 0. Only the second item asks with 0xFFFF; the incidence is
  // sent as 0.
  EXPECT_EQ(Host().DataRecordCalls()[1].key, (RecordKey{2, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(KeyOf(record), ItemPairKey(2, 7));
  // The new record takes the bytes still held from Load(2, 6).
  EXPECT_EQ(*FindRecord(tags::kMidiExpression, ItemPairKey(2, 7)), Pattern(8));
}

// The host never hands out the asking value 0xFFFF as an item number.
TEST_F(FamiliesTest, SaveNewAfterTheHighestItemTakesTheLowestFree) {
  PutRecord(kTestTag, ItemKey(1), Pattern(1));
  PutRecord(kTestTag, ItemKey(0xFFFE), Pattern(2));
  FixedRecord<__FCNoInciOther> record;
  // Gives the object data without a load; with none, SaveNew fails before it asks the host.
  record.Fill(3);
  ASSERT_TRUE(record.SaveNew());
  // One past 0xFFFE would be 0xFFFF, so the host looks for a free number from the bottom: 1 is
  // taken, 2 is not.
  EXPECT_EQ(record.GetItemNo(), 2);
}

}  // namespace
