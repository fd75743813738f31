// The small records: what each asks the host for, how it clones, and the staff-list kinds.
#include "framework/data/clefdef.h"
#include "framework/data/generalprefs.h"
#include "framework/data/midiexpression.h"
#include "framework/data/stafflistelement.h"

#include <memory>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/cell.h"
#include "tests/framework/testrecords.h"
#include "tests/support/hostfixture.h"

namespace {

using datatests::KeyOf;
using datatests::Pattern;
using finalehost::ItemKey;
using finalehost::ItemPairKey;

class SmallRecordTest : public testsupport::HostFixture {};

// Each class loads its record by its own key form, tag, size and version.
TEST_F(SmallRecordTest, EachClassLoadsItsRecordAsTheHostKeepsIt) {
  // The unique_ptr makes a Case impossible to copy, so the loop below has to take it by reference.
  struct Case {
    const char* name;
    std::unique_ptr<__FCBaseData> record;
    uint32_t tag;
    finalehost::RecordKey key;
    int32_t size;
    uint32_t version;
  };
  Case cases[] = {
      {"FCClefDef", std::make_unique<FCClefDef>(), tags::kClefDef, ItemKey(0), 18, 0x0F000200},
      {"FCGeneralPrefs", std::make_unique<FCGeneralPrefs>(), tags::kGeneralPrefs, ItemKey(1), 66,
       0x0D000000},
      {"FCStaffListElement", std::make_unique<FCStaffListElement>(), tags::kStaffListMode1,
       ItemKey(0), 2, 0x0F000200},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.record->ClassName(), c.name);
    PutRecord(c.tag, c.key, Pattern(1, c.size + 4));  // longer than the class reads
    Host().LogCalls(true);
    // Drops what earlier cases logged, so that the single call expected below belongs to this
    // load.
    Host().DataRecordCalls().clear();
    // A staff list element is loaded by two numbers, so it is told apart here from the records for
    // which LoadFirst is enough. Load(0, 0) must ask under ItemKey(0).
    auto* staffList = dynamic_cast<FCStaffListElement*>(c.record.get());
    ASSERT_TRUE(staffList != nullptr ? staffList->Load(0, 0) : c.record->LoadFirst());
    ASSERT_EQ(Host().DataRecordCalls().size(), 1u);
    const auto& call = Host().DataRecordCalls()[0];
    EXPECT_EQ(call.tag, c.tag);
    EXPECT_EQ(call.key, c.key);
    EXPECT_EQ(call.size, c.size);
    EXPECT_EQ(call.version, c.version);
    EXPECT_EQ(c.record->GetDataSize(), c.size);
  }
}

// Two records are stored so that LoadNext has one to move to. The four operations reach the host
// in five calls, and all five must carry this class's version, not the 0x0F000200 of the clef and
// staff list records.
TEST_F(SmallRecordTest, GeneralPrefsPassTheirOwnVersionInEveryCall) {
  PutRecord(tags::kGeneralPrefs, ItemKey(1), Pattern(0, 66));
  PutRecord(tags::kGeneralPrefs, ItemKey(2), Pattern(9, 66));
  FCGeneralPrefs prefs;
  Host().LogCalls(true);
  ASSERT_TRUE(prefs.Load(1));
  ASSERT_TRUE(prefs.Save());
  ASSERT_TRUE(prefs.LoadNext());
  EXPECT_TRUE(prefs.DeleteData());
  ASSERT_EQ(Host().DataRecordCalls().size(), 5u);
  for (const auto& call : Host().DataRecordCalls()) EXPECT_EQ(call.version, 0x0D000000u);
}

// The divisor is 12, so 71 gives 5. Integer division drops the fraction: -11 gives 0 and -25 gives
// -2, where rounding down would give -1 and -3.
TEST_F(SmallRecordTest, OctaveBaseIsTheReferenceDividedTowardZero) {
  struct Case {
    int16_t reference;
    int16_t base;
  };
  const Case cases[] = {{0, 0}, {60, 5}, {71, 5}, {-11, 0}, {-12, -1}, {-25, -2}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(66);
    // The reference sits in bytes 40 and 41, low byte first. Going through uint16_t before the
    // shift yields the plain upper byte of a negative value: -12 is 0xFFF4, stored as F4 FF.
    bytes[40] = static_cast<uint8_t>(c.reference);
    bytes[41] = static_cast<uint8_t>(static_cast<uint16_t>(c.reference) >> 8);
    PutRecord(tags::kGeneralPrefs, ItemKey(1), bytes);
    FCGeneralPrefs prefs;
    ASSERT_TRUE(prefs.LoadFirst());
    EXPECT_EQ(prefs.GetOctaveReference(), c.reference);
    EXPECT_EQ(prefs.CalcOctaveBase(), c.base) << c.reference;
  }
}

// The array index is the mode number. Modes 1 to 4 have a tag, while 0, 5 and the negative mode
// give 0.
TEST_F(SmallRecordTest, StaffListModesNameTheirTags) {
  const uint32_t recordTypes[] = {
      0, tags::kStaffListMode1, tags::kStaffListMode2, tags::kStaffListMode3, tags::kStaffListMode4,
      0};
  for (int mode = 0; mode < 6; ++mode) {
    EXPECT_EQ(FCStaffListElement::ModeTag(static_cast<FCStaffListElement::STAFFLIST_MODES>(mode)),
              recordTypes[mode])
        << mode;
  }
  EXPECT_EQ(FCStaffListElement::ModeTag(static_cast<FCStaffListElement::STAFFLIST_MODES>(-1)), 0u);
}

// A clone keeps the kind of list: created anew, it lands in the source's list type.
TEST_F(SmallRecordTest, CloneOfAStaffListElementWritesTheSameKindOfList) {
  // The bytes 5, 0 are staff 5. An element uses the tag of mode 1 unless told otherwise, so the
  // custom tag must be set before Load can find this record.
  PutRecord(tags::kStaffListMode4, ItemKey(3, 0), std::vector<uint8_t>{5, 0});
  FCStaffListElement element;
  element.SetCustomTag(tags::kStaffListMode4);
  ASSERT_TRUE(element.Load(3, 0));
  std::unique_ptr<__FCBaseData> clone(element.CreateClone());
  auto* copy = static_cast<FCStaffListElement*>(clone.get());
  element.SetStaff(9);  // the clone holds its own bytes
  EXPECT_EQ(copy->GetStaff(), 5);
  // Incidence 0 of list 3 is taken by the source record, so the new one gets 1. The last check
  // looks in the list of mode 1, where the copy would land if it lost its custom tag.
  ASSERT_TRUE(copy->SaveNew(3));
  EXPECT_EQ(KeyOf(*copy), ItemKey(3, 1));
  ASSERT_NE(FindRecord(tags::kStaffListMode4, ItemKey(3, 1)), nullptr);
  EXPECT_EQ(*FindRecord(tags::kStaffListMode4, ItemKey(3, 1)), (std::vector<uint8_t>{5, 0}));
  EXPECT_EQ(FindRecord(tags::kStaffListMode1, ItemKey(3, 1)), nullptr);
}

// The cell is built as (5, 2), while the record keys carry 2 before 5. The extra record under 2, 6
// has incidence 3, the next number after the three expected ones, so a walk that ignored the cell
// would pick it up.
TEST_F(SmallRecordTest, MidiExpressionsWalkTheIncidencesOfTheirCell) {
  const int32_t positions[] = {0, 1536, -2};
  for (int16_t i = 0; i < 3; ++i) {
    std::vector<uint8_t> bytes(10, 0xEE);
    // The position fills the first four bytes as a signed number; the filler would show up in the
    // value if it were read from anywhere else.
    std::memcpy(bytes.data(), &positions[i], 4);
    PutRecord(tags::kMidiExpression, ItemPairKey(2, 5, i), bytes);
  }
  PutRecord(tags::kMidiExpression, ItemPairKey(2, 6, 3), Pattern(0, 10));
  FCCell cell(5, 2);
  FCMidiExpression expression;
  EXPECT_FALSE(expression.LoadFirst());  // no cell connected
  expression.SetConnectedCell(&cell);
  std::vector<int32_t> seen;
  for (bool loaded = expression.LoadFirst(); loaded; loaded = expression.LoadNext()) {
    seen.push_back(expression.GetMeasurePos());
  }
  EXPECT_EQ(seen, std::vector<int32_t>(std::begin(positions), std::end(positions)));

  // A created object takes over neither the connected cell nor the loaded bytes, so it needs its
  // own SetConnectedCell before it can load.
  std::unique_ptr<__FCBaseData> fresh(expression.CreateObject());
  EXPECT_STREQ(fresh->ClassName(), "FCMidiExpression");
  EXPECT_EQ(static_cast<FCMidiExpression*>(fresh.get())->GetConnectedCell(), nullptr);
  EXPECT_EQ(static_cast<FCMidiExpression*>(fresh.get())->GetMeasurePos(), 0);
}

}  // namespace
