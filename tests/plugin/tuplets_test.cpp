// The tuplet record's style encodings, the moves between a tuplet and the Default Tuplet
// Definition, and the command handlers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "boundary/tags.h"
#include "framework/entries/noteentry.h"
#include "framework/entries/tuplet.h"
#include "plugin/tupletchanger.h"
#include "plugin/tupletprefs.h"
#include "tests/support/hostfixture.h"

namespace {

// Writes both flag words past the style setters, so that a test can store patterns that the
// setters would refuse. The record is read first and stored whole, which keeps its other fields.
void SetFlags(FCTuplet& tuplet, uint16_t styleFlags, uint16_t optionFlags) {
  EDTTuplet2005 record = tuplet.Record();
  record.styleFlags = styleFlags;
  record.optionFlags = optionFlags;
  tuplet.SetRecord(record);
}

bool SameBytes(const EDTTuplet2005& a, const EDTTuplet2005& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether the record's data block, the bytes a save writes, holds `bytes`.
bool BlockHolds(const __FCBaseData& record, const EDTTuplet2005& bytes) {
  // A missing block counts as not holding the bytes, and the null check must come before memcmp.
  return record.GetDataBlock() != nullptr &&
         std::memcmp(record.GetDataBlock(), &bytes, sizeof bytes) == 0;
}

TEST(TupletStyles, DecodeEveryPatternAndEncodeOnlyTheirOwnBits) {
  struct Case {
    uint16_t style, option;
    int placement, number, shape, appearance;
  };
  // Placement sits in style bits 4 to 6 and the number style in the lowest bits, so 0x0042 is
  // placement 4, number 2. Of the two shape bits, 0x2000 alone is 1, 0x1000 alone is 2, and both
  // or neither are 0. Appearance needs style bit 15; option bit 4 then turns 1 into 2. Patterns
  // without a meaning read as 0, but stay in the record.
  const Case cases[] = {
      {0x0057, 0x0000, 0, 0, 0, 0},  // placement 5 and number style 7 stand for nothing
      {0x0042, 0x0000, 4, 2, 0, 0},
      {0x3000, 0x0000, 0, 0, 0, 0},  // both shape bits
      {0x2000, 0x0000, 0, 0, 1, 0},
      {0x1000, 0x0000, 0, 0, 2, 0},
      {0x0000, 0x0010, 0, 0, 0, 0},  // appearance bit 4 alone
      {0x8000, 0x0000, 0, 0, 0, 1},
      {0x8000, 0x0010, 0, 0, 0, 2},
      {0xFFFF, 0xFFFF, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    FCTuplet tuplet;
    SetFlags(tuplet, c.style, c.option);
    EXPECT_EQ(tuplet.GetPlacementMode(), c.placement);
    EXPECT_EQ(tuplet.GetNumberStyle(), c.number);
    EXPECT_EQ(tuplet.GetShapeStyle(), c.shape);
    EXPECT_EQ(tuplet.GetAppearanceMode(), c.appearance);
  }

  FCTuplet tuplet;
  SetFlags(tuplet, 0x0057, 0);
  // A setter replaces its own bits and leaves the rest, even a pattern that reads as 0: 0x0057
  // loses 0x0050, gains 0x0020 and keeps the 7, which gives 0x0027.
  tuplet.SetPlacementMode(FCTuplet::PLACEMENTMODE_2);
  EXPECT_EQ(tuplet.Record().styleFlags, 0x0027);
  // A value outside the enumeration clears the field. The casts force such values in, as the
  // enumeration itself has no names for them here.
  tuplet.SetNumberStyle(static_cast<FCTuplet::NUMBERSTYLE>(-1));
  EXPECT_EQ(tuplet.Record().styleFlags, 0x0020);
  tuplet.SetNumberStyle(static_cast<FCTuplet::NUMBERSTYLE>(5));
  EXPECT_EQ(tuplet.Record().styleFlags & 0x000F, 0);
  // Shifting 9 into place unchecked would give 0x0090 and so set bit 7, which is a separate item.
  tuplet.SetPlacementMode(static_cast<FCTuplet::PLACEMENTMODE>(9));
  EXPECT_EQ(tuplet.Record().styleFlags, 0x0000);

  FCTuplet shaped;
  // All bits below the shape are set, so any spill into a neighbour would show. The invalid 7
  // clears both shape bits, and shape 1 then adds 0x2000 to 0x0FFF.
  SetFlags(shaped, 0x3FFF, 0);
  shaped.SetShapeStyle(static_cast<FCTuplet::SHAPESTYLE>(7));
  EXPECT_EQ(shaped.Record().styleFlags, 0x0FFF);
  shaped.SetShapeStyle(FCTuplet::SHAPESTYLE_1);
  EXPECT_EQ(shaped.Record().styleFlags, 0x2FFF);

  FCTuplet appearance;
  SetFlags(appearance, 0x0000, 0x001F);
  EXPECT_EQ(appearance.GetAppearanceMode(), 0);
  // The mode already reads 0 here, because style bit 15 is clear, but setting it still removes the
  // leftover option bit 4. Otherwise that bit would turn a later mode 1 into 2.
  appearance.SetAppearanceMode(FCTuplet::APPEARANCEMODE_0);
  EXPECT_EQ(appearance.Record().optionFlags, 0x000F);
  appearance.SetAppearanceMode(FCTuplet::APPEARANCEMODE_2);
  EXPECT_EQ(appearance.Record().styleFlags, 0x8000);
  EXPECT_EQ(appearance.Record().optionFlags, 0x001F);
  // Going from 2 to 1 has to take option bit 4 away again; the four switches in bits 0 to 3 stay
  // set.
  appearance.SetAppearanceMode(FCTuplet::APPEARANCEMODE_1);
  EXPECT_EQ(appearance.Record().optionFlags, 0x000F);
}

TEST(TupletStyles, AFreshTupletReadsZeroEverywhere) {
  FCTuplet tuplet;
  EXPECT_EQ(tuplet.GetPlacementMode(), 0);
  EXPECT_EQ(tuplet.GetNumberStyle(), 0);
  EXPECT_EQ(tuplet.GetShapeStyle(), 0);
  EXPECT_EQ(tuplet.GetAppearanceMode(), 0);
  EXPECT_STREQ(tuplet.ClassName(), "FCTuplet");
  EXPECT_EQ(tuplet.Tag(), tags::kTuplet);
  EXPECT_EQ(tuplet.DataSizeLoad(), 30);
  EXPECT_NE(tuplet.GetDataBlock(), nullptr) << "the block is on the record from the start";
  tuplet.SetPlacementMode(FCTuplet::PLACEMENTMODE_3);
  EXPECT_EQ(tuplet.Record().styleFlags, 0x0030);
  // The setter has to reach the block itself, since those are the bytes a save writes; a change in
  // a separate copy would be lost.
  EXPECT_TRUE(BlockHolds(tuplet, tuplet.Record()));
}

// A record in which the values differ from field to field, so that a swapped or forgotten field
// shows. The bytes filled with 0xFF and not set afterwards are the reserved ones, which the moves
// must not carry. The patterns for placement and appearance are deliberately ones that read as 0.
EDTTuplet2005 FullTuplet() {
  EDTTuplet2005 record;
  std::memset(&record, 0xFF, sizeof record);
  record.styleFlags = 0x4AE2;  // number 2, placement 6 (none), bits 7, 9, 11, 14, shape none
  record.optionFlags = 0xFFF5;  // bit 4 set without bit 15: appearance 0
  record.position1 = -5;
  record.position2 = 9;
  record.setting1 = 1;
  record.setting2 = 2;
  record.setting3 = 3;
  record.setting4 = 4;
  record.setting5 = 5;
  record.setting6 = 6;
  record.setting7 = 7;
  return record;
}

TEST(TupletTransfers, CopyFromTupletCarriesTheDefinitionItemsAndNothingElse) {
  for (bool copyPosition : {false, true}) {
    SCOPED_TRACE(copyPosition);
    FCTuplet tuplet;
    tuplet.SetRecord(FullTuplet());
    FCTupletPrefs prefs;
    // The target starts with positions and an option bit that the source does not share, so the
    // checks below can tell a kept value from a carried one.
    EDTTuplet2005 before{};
    before.position1 = 100;
    before.position2 = 200;
    before.optionFlags = 0x0020;  // a bit of its own
    prefs.SetRecord(before);
    prefs.CopyFromTuplet(&tuplet, copyPosition);
    const EDTTuplet2005 definition = prefs.Record();
    EXPECT_EQ(definition.reserved[0], 0) << "bytes 0-7 are never carried";
    // The source holds 0xFFF5. Its low bits give 0x0005, bit 4 is dropped since the appearance
    // reads as 0, and the higher bits are not carried. The target's own 0x0020 stays, which makes
    // 0x0025.
    EXPECT_EQ(definition.optionFlags, 0x0025) << "switches 0 and 2; bit 4 without bit 15 is cleared";
    // 0x4AE2 without its placement bits 0x0060 is 0x4A82. The moves go by the decoded value, so a
    // pattern without a meaning is not copied bit for bit.
    EXPECT_EQ(definition.styleFlags, 0x4A82) << "placement pattern 6 arrives as 0";
    EXPECT_EQ(prefs.GetPlacementMode(), 0);
    EXPECT_EQ(prefs.GetNumberStyle(), 2);
    EXPECT_EQ(definition.position1, copyPosition ? -5 : 100);
    EXPECT_EQ(definition.position2, copyPosition ? 9 : 200);
    // The source numbers its settings 1 to 7, so the value expected at index i is i + 1.
    const int settings[] = {definition.setting1, definition.setting2, definition.setting3,
                            definition.setting4, definition.setting5, definition.setting6,
                            definition.setting7};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(settings[i], i + 1) << "setting" << i + 1;
  }
}

// One item of the transfer table as it sits in the record: the words it occupies (by byte
// offset) and a valid non-zero value of it; an item the moves never carry, for contrast.
struct TransferItem {
  const char* name;
  // Usually one word, but appearance 2 needs two: bit 15 of the style flags and bit 4 of the
  // option flags.
  std::vector<std::pair<size_t, uint16_t>> words;
  // Decides what a move should do with the item: carry it, carry it when copyPosition is true, or
  // leave the target's value alone.
  enum Carried { kAlways, kWithPosition, kNever } carried;
};

constexpr size_t kOptionFlags = offsetof(EDTTuplet2005, optionFlags);
constexpr size_t kStyleFlags = offsetof(EDTTuplet2005, styleFlags);

// The values must survive decoding and encoding unchanged, because the results are compared byte
// for byte. Placement 6 or option bit 4 alone would arrive as 0 and could not serve as an item
// here. A new field that the moves carry needs a row in this table to be covered.
const TransferItem kTransferItems[] = {
    {"placement 3", {{kStyleFlags, 0x0030}}, TransferItem::kAlways},
    {"number style 4", {{kStyleFlags, 0x0004}}, TransferItem::kAlways},
    {"shape 1", {{kStyleFlags, 0x2000}}, TransferItem::kAlways},
    {"shape 2", {{kStyleFlags, 0x1000}}, TransferItem::kAlways},
    {"appearance 1", {{kStyleFlags, 0x8000}}, TransferItem::kAlways},
    {"appearance 2", {{kStyleFlags, 0x8000}, {kOptionFlags, 0x0010}}, TransferItem::kAlways},
    {"style bit 7", {{kStyleFlags, 0x0080}}, TransferItem::kAlways},
    {"style bit 8", {{kStyleFlags, 0x0100}}, TransferItem::kAlways},
    {"style bit 9", {{kStyleFlags, 0x0200}}, TransferItem::kAlways},
    {"style bit 10", {{kStyleFlags, 0x0400}}, TransferItem::kAlways},
    {"style bit 11", {{kStyleFlags, 0x0800}}, TransferItem::kAlways},
    {"style bit 14", {{kStyleFlags, 0x4000}}, TransferItem::kAlways},
    {"always flat", {{kOptionFlags, 0x0001}}, TransferItem::kAlways},
    {"bracket full duration", {{kOptionFlags, 0x0002}}, TransferItem::kAlways},
    {"center using duration", {{kOptionFlags, 0x0004}}, TransferItem::kAlways},
    {"avoid staff", {{kOptionFlags, 0x0008}}, TransferItem::kAlways},
    {"setting1", {{offsetof(EDTTuplet2005, setting1), 0x1101}}, TransferItem::kAlways},
    {"setting2", {{offsetof(EDTTuplet2005, setting2), 0x2202}}, TransferItem::kAlways},
    {"setting3", {{offsetof(EDTTuplet2005, setting3), 0x3303}}, TransferItem::kAlways},
    {"setting4", {{offsetof(EDTTuplet2005, setting4), 0x4404}}, TransferItem::kAlways},
    {"setting5", {{offsetof(EDTTuplet2005, setting5), 0x5505}}, TransferItem::kAlways},
    {"setting6", {{offsetof(EDTTuplet2005, setting6), 0x6606}}, TransferItem::kAlways},
    {"setting7", {{offsetof(EDTTuplet2005, setting7), 0x7707}}, TransferItem::kAlways},
    {"position1", {{offsetof(EDTTuplet2005, position1), 0x0A0A}}, TransferItem::kWithPosition},
    {"position2", {{offsetof(EDTTuplet2005, position2), 0x0B0B}}, TransferItem::kWithPosition},
    {"bytes 0-1", {{0, 0x5AA5}}, TransferItem::kNever},
    {"bytes 6-7", {{6, 0xFFFF}}, TransferItem::kNever},
    {"option bits 5-15", {{kOptionFlags, 0xFFE0}}, TransferItem::kNever},
};

// Starts from a record of zeros and stores the item's words at their offsets. Each word is
// overwritten, not combined, so two values for the same offset in one item would leave just the
// second.
EDTTuplet2005 RecordWith(const TransferItem& item) {
  EDTTuplet2005 record{};
  for (auto [offset, value] : item.words) {
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + offset, &value, sizeof value);
  }
  return record;
}

// Every item of the transfer table, in both moves and with and without the position: a source
// that holds only the item gives it to an empty target, an empty source takes it from a target
// that holds only the item; the item's own bits and words change and nothing else does. Items
// never carried stay the target's.
TEST(TupletTransfers, EveryItemIsCarriedByItselfInBothDirections) {
  const EDTTuplet2005 empty{};
  for (const TransferItem& item : kTransferItems) {
    for (bool copyPosition : {false, true}) {
      SCOPED_TRACE(testing::Message() << item.name << (copyPosition ? ", with position" : ""));
      // For position1 this is false without copyPosition, and then both halves of each move must
      // leave the target as it was; with copyPosition it is true.
      const bool carried = item.carried == TransferItem::kAlways ||
                           (item.carried == TransferItem::kWithPosition && copyPosition);
      const EDTTuplet2005 holding = RecordWith(item);

      // A new tuplet reads as all zero and therefore serves as the empty target of the first move.
      FCTupletPrefs prefs;
      FCTuplet tuplet;
      prefs.SetRecord(holding);
      prefs.ChangeTuplet(&tuplet, copyPosition);
      EXPECT_TRUE(SameBytes(tuplet.Record(), carried ? holding : empty)) << "to a tuplet";
      // The opposite case: the source is empty and the target holds the item. A move that merely
      // added bits would pass the check above but fail here, since a carried zero has to clear the
      // target.
      prefs.SetRecord(empty);
      tuplet.SetRecord(holding);
      prefs.ChangeTuplet(&tuplet, copyPosition);
      EXPECT_TRUE(SameBytes(tuplet.Record(), carried ? empty : holding)) << "cleared in a tuplet";

      // The same two cases with the roles exchanged: the tuplet is now the source and the
      // definition the target. Both records are set anew, because the moves before have changed
      // the tuplet.
      tuplet.SetRecord(holding);
      prefs.SetRecord(empty);
      prefs.CopyFromTuplet(&tuplet, copyPosition);
      EXPECT_TRUE(SameBytes(prefs.Record(), carried ? holding : empty)) << "to the definition";
      tuplet.SetRecord(empty);
      prefs.SetRecord(holding);
      prefs.CopyFromTuplet(&tuplet, copyPosition);
      EXPECT_TRUE(SameBytes(prefs.Record(), carried ? empty : holding))
          << "cleared in the definition";
    }
  }
}

TEST(TupletTransfers, ChangeTupletMakesTheTupletMatchAndKeepsItsOwnBytes) {
  EDTTuplet2005 definition = FullTuplet();
  definition.styleFlags = 0xA123;  // appearance bit 15, shape 1, placement 2, number 3
  definition.optionFlags = 0x0018;
  FCTupletPrefs prefs;
  prefs.SetRecord(definition);
  EDTTuplet2005 own{};
  // These bytes and the option bits 5 to 15 belong to the tuplet. The definition holds 0xFF in its
  // reserved bytes, so carrying them over would be noticed.
  std::memset(own.reserved, 0x42, 8);
  own.optionFlags = 0xFFE0;
  FCTuplet tuplet;
  tuplet.SetRecord(own);
  prefs.ChangeTuplet(&tuplet, true);
  EXPECT_EQ(tuplet.Record().reserved[7], 0x42);
  // The definition adds 0x0008, the avoid staff switch, and 0x0010, the second half of appearance
  // 2. The tuplet's own 0xFFE0 remains, which gives 0xFFF8.
  EXPECT_EQ(tuplet.Record().optionFlags, 0xFFE0 | 0x0018);
  EXPECT_EQ(tuplet.GetAppearanceMode(), 2);
  EXPECT_EQ(tuplet.GetShapeStyle(), 1);
  FCTupletChanger changer(&prefs, FCTupletChanger::TUPLETMODE_COMPARE, false);
  // The move and the comparison must agree on which items count. The reserved bytes and the high
  // option bits still differ here, and the tuplet matches all the same.
  EXPECT_TRUE(changer.IsTupletMatched(&tuplet, true));
}

TEST(TupletTransfers, SwitchesSetTheirOwnBitOnly) {
  FCTupletPrefs prefs;
  EDTTuplet2005 switches{};
  switches.optionFlags = 0x001F;
  prefs.SetRecord(switches);
  // Avoid staff is bit 3, so 0x001F becomes 0x0017. The other three switches are bits 0 to 2. Bit
  // 4 belongs to the appearance and stays through all of these calls.
  prefs.SetAvoidStaff(false);
  EXPECT_EQ(prefs.Record().optionFlags, 0x0017);
  prefs.SetAlwaysFlat(false);
  prefs.SetBracketFullDuration(false);
  prefs.SetCenterUsingDuration(false);
  EXPECT_EQ(prefs.Record().optionFlags, 0x0010);
  prefs.SetCenterUsingDuration(true);
  EXPECT_EQ(prefs.Record().optionFlags, 0x0014);
}

TEST(TupletChanger, ComparesEveryItemAndThePositionOnlyWhenAsked) {
  FCTupletPrefs prefs;
  prefs.SetRecord(FullTuplet());
  using Change = void (*)(EDTTuplet2005&);
  // One change to an otherwise matching tuplet. The lambdas capture nothing, which lets them
  // convert to the plain function pointer type of the second field.
  struct Case {
    const char* item;
    Change change;
    bool differs;  // without the position
  };
  // The base is FullTuplet, and what counts is the decoded value. Placement 6 and 7 both read as
  // 0, so that change makes no difference. Flipping style bit 15 does: option bit 4 is already
  // set, so the appearance goes from 0 to 2.
  const Case cases[] = {
      {"position1", [](EDTTuplet2005& t) { t.position1 = 0; }, false},
      {"position2", [](EDTTuplet2005& t) { t.position2 = 0; }, false},
      {"bytes 0-7", [](EDTTuplet2005& t) { t.reserved[3] = 0; }, false},
      {"option bits 5-15", [](EDTTuplet2005& t) { t.optionFlags ^= 0x0100; }, false},
      {"placement 6 reads as 7", [](EDTTuplet2005& t) { t.styleFlags |= 0x0070; }, false},
      {"number style", [](EDTTuplet2005& t) { t.styleFlags ^= 0x0003; }, true},
      {"bit 14", [](EDTTuplet2005& t) { t.styleFlags ^= 0x4000; }, true},
      {"bit 7", [](EDTTuplet2005& t) { t.styleFlags ^= 0x0080; }, true},
      {"bit 8", [](EDTTuplet2005& t) { t.styleFlags ^= 0x0100; }, true},
      {"bit 10", [](EDTTuplet2005& t) { t.styleFlags ^= 0x0400; }, true},
      {"avoid staff", [](EDTTuplet2005& t) { t.optionFlags ^= 0x0008; }, true},
      {"always flat", [](EDTTuplet2005& t) { t.optionFlags ^= 0x0001; }, true},
      {"center", [](EDTTuplet2005& t) { t.optionFlags ^= 0x0004; }, true},
      {"appearance", [](EDTTuplet2005& t) { t.styleFlags ^= 0x8000; }, true},
      {"shape", [](EDTTuplet2005& t) { t.styleFlags ^= 0x2000; }, true},
      {"setting2", [](EDTTuplet2005& t) { t.setting2 = 0; }, true},
      {"setting7", [](EDTTuplet2005& t) { t.setting7 = 0; }, true},
      {"placement 2", [](EDTTuplet2005& t) {
         // The old placement has to be cleared first: 0x0060 already contains 0x0020, so setting
         // that bit alone would change nothing.
         t.styleFlags = static_cast<uint16_t>((t.styleFlags & ~0x0070) | 0x0020);
       }, true},
      {"bit 9", [](EDTTuplet2005& t) { t.styleFlags ^= 0x0200; }, true},
      {"bit 11", [](EDTTuplet2005& t) { t.styleFlags ^= 0x0800; }, true},
      {"bracket full duration", [](EDTTuplet2005& t) { t.optionFlags ^= 0x0002; }, true},
      {"setting1", [](EDTTuplet2005& t) { t.setting1 = 0; }, true},
      {"setting3", [](EDTTuplet2005& t) { t.setting3 = 0; }, true},
      {"setting4", [](EDTTuplet2005& t) { t.setting4 = 0; }, true},
      {"setting5", [](EDTTuplet2005& t) { t.setting5 = 0; }, true},
      {"setting6", [](EDTTuplet2005& t) { t.setting6 = 0; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EDTTuplet2005 changed = FullTuplet();
    c.change(changed);
    FCTuplet tuplet;
    tuplet.SetRecord(changed);
    FCTupletChanger changer(&prefs, FCTupletChanger::TUPLETMODE_COMPARE, false);
    // The label is part of the test: a case counts as a position change if its name begins with
    // "position". A new case for a position field must keep to that, and no other case may start
    // with the word.
    const bool position = std::string(c.item).rfind("position", 0) == 0;
    EXPECT_EQ(changer.IsTupletMatched(&tuplet, true), !c.differs && !position);
    EXPECT_EQ(changer.IsTupletMatched(&tuplet, false), !c.differs);
    // Comparing answers true for a difference as well, so the walk goes on to the next tuplet. The
    // changer is new for each case, hence the total of 1.
    EXPECT_TRUE(changer.Iterate(&tuplet));
    EXPECT_EQ(changer.GetTotalCount(), 1);
    // The two counters differ for a case that changes just the position: it adds 1 to the first
    // and 0 to the second.
    EXPECT_EQ(changer.GetDifferentCount(), c.differs || position ? 1 : 0);
    EXPECT_EQ(changer.GetDifferentNoPositionCount(), c.differs ? 1 : 0);
  }
}

TEST(TupletChanger, TheCounterStopsTheWalkAtTheSecondTuplet) {
  FCOneTupletCounter counter;
  FCTuplet tuplet;
  EXPECT_TRUE(counter.Iterate(&tuplet));
  // The second call answers false to end the walk, yet it is counted, so a count of 2 stands for
  // "more than one". Tuplets are not told apart: the same object passed twice counts twice.
  EXPECT_FALSE(counter.Iterate(&tuplet));
  EXPECT_EQ(counter.GetSeenCount(), 2);
  EXPECT_STREQ(counter.ClassName(), "FCIteratorHandler");
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own and access to
// the host's records.
class TupletRecords : public testsupport::HostFixture {};

TEST_F(TupletRecords, AnEntryFlagOfItsOwnAndTheDefinitionAtRecordZero) {
  EXENTRY record{};
  record.flags = kEntryTuplet | kEntryNoteDetail;
  // The entry works on the record behind the pointer, so the flag changes can be read from record
  // itself. The note detail flag is there to show that other flags survive.
  FCNoteEntry entry(&record, nullptr, 1, 1);
  FCTuplet tuplet;
  tuplet._SetEntryFlag(&entry, false);
  EXPECT_EQ(record.flags, kEntryNoteDetail);
  tuplet._SetEntryFlag(&entry, true);
  EXPECT_EQ(record.flags, kEntryNoteDetail | kEntryTuplet);

  EDTTuplet2005 stored{};
  stored.setting1 = 33;
  PutRecord(tags::kTupletPrefs, finalehost::ItemKey(0), stored);
  Host().LogCalls(true);
  FCTupletPrefs prefs;
  ASSERT_TRUE(prefs.Load());
  EXPECT_EQ(prefs.Record().setting1, 33);
  // Loading the definition takes a single call to the host, with the full 30 bytes as its size.
  ASSERT_EQ(Host().DataRecordCalls().size(), 1u);
  EXPECT_EQ(Host().DataRecordCalls()[0].tag, tags::kTupletPrefs);
  EXPECT_EQ(Host().DataRecordCalls()[0].key[0], 0);
  EXPECT_EQ(Host().DataRecordCalls()[0].size, 30);
  EXPECT_EQ(Host().DataRecordCalls()[0].version, 0x0F000200u);
  EDTTuplet2005 edited = prefs.Record();
  edited.setting1 = 44;
  prefs.SetRecord(edited);
  EXPECT_TRUE(prefs.Save());
  // Byte 14 is the low byte of setting1, and 44 fits in it. Reading the host's copy shows that the
  // save arrived there and not just in the object.
  EXPECT_EQ((*FindRecord(tags::kTupletPrefs, finalehost::ItemKey(0)))[14], 44);

  FCTupletPrefs missing;
  Records().Delete(tags::kTupletPrefs, finalehost::ItemKey(0));
  EXPECT_FALSE(missing.Load());
  // Saving after the failed load would store a definition that the host never had.
  EXPECT_FALSE(missing.Save()) << "a failed load is never written";
}

// A tuplet record shorter than its 30 bytes (an older layout) is a tuplet: it loads with the
// bytes the host has, the fields past them read as zero, and the next incidence follows it.
TEST_F(TupletRecords, AShortTupletLoadsWithItsOwnBytesAndTheNextOneFollows) {
  EDTTuplet2005 full{};
  full.setting1 = 33;
  full.position2 = 12;
  PutRecord(tags::kTuplet, finalehost::EntryKey(5, 0), full);
  // 28 bytes, each 7: setting1 reads as 0x0707, while setting7 would need the two bytes that are
  // absent.
  PutRecord(tags::kTuplet, finalehost::EntryKey(5, 1), std::vector<uint8_t>(28, 7));
  PutRecord(tags::kTuplet, finalehost::EntryKey(5, 2), full);
  FCTuplet tuplet;
  ASSERT_TRUE(tuplet.Load(5, 0));
  EXPECT_EQ(tuplet.GetDataSize(), 30);
  ASSERT_TRUE(tuplet.LoadNext());
  EXPECT_EQ(tuplet.GetDataSize(), 28);
  EXPECT_EQ(tuplet.Record().setting1, 0x0707);
  EXPECT_EQ(tuplet.Record().setting7, 0) << "bytes 28-29 were not delivered";
  ASSERT_TRUE(tuplet.LoadNext());
  // The size follows the record just loaded. The 28 of the short one must not stay behind as the
  // limit for the next load, or the end of this record would be cut off.
  EXPECT_EQ(tuplet.GetDataSize(), 30);
  EXPECT_EQ(tuplet.Record().position2, 12);
  EXPECT_FALSE(tuplet.LoadNext());
}

// A clone from an object of another class has nothing to copy: the tuplet or the definition is
// left unloaded, and no save stores the bytes it held before.
TEST_F(TupletRecords, ACloneFromAnotherClassLeavesTheObjectUnloaded) {
  // Logging starts before the first clone, so the empty log checked further down covers both
  // refused saves.
  Host().LogCalls(true);
  FCTupletPrefs definition;
  definition.SetRecord(FullTuplet());
  FCTuplet tuplet;
  tuplet.SetRecord(FullTuplet());
  tuplet.CloneMemoryFrom(&definition);
  // A size of 0 marks the object as unloaded, and this is what makes Save fail without calling the
  // host. The same must hold in the other direction, from tuplet to definition.
  EXPECT_EQ(tuplet.GetDataSize(), 0);
  EXPECT_FALSE(tuplet.Save());
  definition.CloneMemoryFrom(&tuplet);
  EXPECT_EQ(definition.GetDataSize(), 0);
  EXPECT_FALSE(definition.Save());
  EXPECT_TRUE(Host().DataRecordCalls().empty());

  // From its own class: the 30 bytes, in a block of its own that its setters write.
  FCTuplet source;
  source.SetRecord(FullTuplet());
  FCTuplet copy;
  copy.CloneMemoryFrom(&source);
  EXPECT_EQ(copy.GetDataSize(), 30);
  // With a shared block, the setter called below on the copy would change the source as well.
  EXPECT_NE(copy.GetDataBlock(), source.GetDataBlock());
  EXPECT_TRUE(SameBytes(copy.Record(), source.Record()));
  // The style flags go from 0x4AE2 to 0x5AE2, so a block that the setter did not reach would no
  // longer equal the record.
  copy.SetShapeStyle(FCTuplet::SHAPESTYLE_2);
  EXPECT_TRUE(BlockHolds(copy, copy.Record()));
  FCTupletPrefs sourceDefinition;
  sourceDefinition.SetRecord(FullTuplet());
  FCTupletPrefs copiedDefinition;
  copiedDefinition.CloneMemoryFrom(&sourceDefinition);
  EXPECT_EQ(copiedDefinition.GetDataSize(), 30);
  EXPECT_NE(copiedDefinition.GetDataBlock(), sourceDefinition.GetDataBlock());
  EXPECT_TRUE(SameBytes(copiedDefinition.Record(), sourceDefinition.Record()));
  copiedDefinition.SetAvoidStaff(false);
  EXPECT_TRUE(BlockHolds(copiedDefinition, copiedDefinition.Record()));
}

}  // namespace
