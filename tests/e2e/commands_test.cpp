// The tuplet commands run through the plug-in's exports on small documents: what they store,
// what they say, and that they leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/commandrun.h"
#include "host/document/changes.h"
#include "host/notation/tuplettext.h"
#include "host/pluginlibrary.h"
#include "tests/support/pluginfixture.h"

namespace {

using finalehost::Alert;
using finalehost::DocumentChanges;
using finalehost::EntryKey;
using finalehost::ItemKey;
using tags::kTuplet;
using tags::kTupletPrefs;

constexpr int16_t kReset = 0;
constexpr int16_t kCompare = 1;
constexpr int16_t kChange = 2;

constexpr const char* kNoDifference =
    "No tuplet in the region is different to the Default Tuplet Definition.";
constexpr const char* kOneTuplet =
    "There must be exactly one tuplet in the selected region to be able to copy it to the "
    "Default Tuplet Definition.";
constexpr const char* kCopyPosition =
    "Do you want to copy the tuplet's position to the Default Tuplet Definition as well?";

EDTTuplet2005 Definition() {
  EDTTuplet2005 tuplet{};
  tuplet.styleFlags = 0x0111 | 0x2000;  // number style 1, placement 1, bit 8, shape 1
  tuplet.optionFlags = 0x000A;          // bracket full duration, avoid staff
  tuplet.position1 = 0;
  tuplet.position2 = 12;
  tuplet.setting1 = 96;
  tuplet.setting3 = 7;
  return tuplet;
}

class Commands : public testsupport::PluginFixture {
 protected:
  void SetUp() override {
    PluginFixture::SetUp();
    if (HasFatalFailure()) return;
    MakeScore(2, 3);
    PutRecord(tags::kTupletPrefs, ItemKey(0), Definition());
  }

  // A note entry with tuplets, appended to staff/measure layer 1.
  uint32_t AddTuplets(int16_t staff, int16_t measure, std::vector<EDTTuplet2005> tuplets,
                      int16_t duration = 512) {
    const uint32_t number = AddEntry(staff, measure, 0, duration, {{0, 0, 1}});
    if (!tuplets.empty()) AddEntryFlags(number, kEntryTuplet);
    for (size_t i = 0; i < tuplets.size(); ++i) {
      PutRecord(tags::kTuplet, EntryKey(number, static_cast<int16_t>(i)), tuplets[i]);
    }
    return number;
  }

  EDTTuplet2005 StoredTuplet(uint32_t entryNumber, int16_t incidence = 0) {
    EDTTuplet2005 tuplet{};
    const auto* record = FindRecord(tags::kTuplet, EntryKey(entryNumber, incidence));
    EXPECT_NE(record, nullptr);
    if (record != nullptr) {
      std::memcpy(&tuplet, record->data(), std::min(record->size(), sizeof tuplet));
    }
    return tuplet;
  }

  EDTTuplet2005 StoredDefinition() {
    EDTTuplet2005 tuplet{};
    const auto* record = FindRecord(tags::kTupletPrefs, ItemKey(0));
    EXPECT_NE(record, nullptr);
    if (record != nullptr) std::memcpy(&tuplet, record->data(), sizeof tuplet);
    return tuplet;
  }

  // Runs a command on the whole document (or the given selection) and checks what every
  // command must leave behind: all frames given back, no edit left open; and how it asked the
  // host: on the host's thread, with the framework version, frames from the global list with
  // load option 1, and no record created through a save.
  DocumentChanges Invoke(int16_t menuIndex, const EREGION* selection = nullptr) {
    EREGION region = selection != nullptr ? *selection : Document().WholeDocument();
    Document().selection = region;
    const size_t callsBefore = Host().Calls().size();
    const size_t savesCreatingBefore = Host().SavesCreatingRecords();
    finalehost::CommandRun run(Host());
    EXPECT_EQ(run.Invoke(*plugin_, static_cast<uint16_t>(menuIndex), &region), 1u);
    EXPECT_EQ(run.FramesUnfreed(), 0u) << "every frame the plug-in took is given back";
    EXPECT_EQ(run.EditsOpen(), 0u);
    EXPECT_EQ(Host().SavesCreatingRecords(), savesCreatingBefore)
        << "the commands only replace records";
    EXPECT_EQ(run.CallsOffThread(), 0u);
    const auto& calls = Host().Calls();
    for (size_t i = callsBefore; i < calls.size(); ++i) {
      if (finalehost::TakesVersion(calls[i].entry)) {
        EXPECT_EQ(calls[i].version, 0x0F000200u) << calls[i].Name();
      }
      if (calls[i].entry == finalehost::EntryId::FX_LoadTGF) {
        EXPECT_EQ(calls[i].arguments.at(0), 0u) << "the global instrument list";
        EXPECT_EQ(calls[i].arguments.at(4), 1u) << "load option 1";
      }
    }
    return run.Changes();
  }

  void AnswerYesNo(int32_t answer) {
    Host().SetAlertAnswerer([answer](const Alert& alert) {
      return (alert.style & 0xF) == 4 ? answer : 1;
    });
  }

  const std::vector<Alert>& Alerts() { return Host().Alerts(); }

};

TEST_F(Commands, ResetWithoutTupletsChangesNothingAndSaysNothing) {
  AddTuplets(1, 1, {});
  AddTuplets(2, 2, {});
  const DocumentChanges changes = Invoke(kReset);
  EXPECT_TRUE(changes.Empty());
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(Commands, ResetStoresTheDefinitionInEveryTupletAndCompareThenFindsNoDifference) {
  EDTTuplet2005 different = Definition();
  different.styleFlags = 0x8043;  // placement 4, number 3, appearance 1
  different.position1 = 99;
  std::memset(different.reserved, 0x5A, sizeof different.reserved);
  different.optionFlags |= 0xFFE0;  // bits the commands never touch
  const uint32_t first = AddTuplets(1, 1, {different, different});
  const uint32_t second = AddTuplets(2, 3, {different});

  const DocumentChanges changes = Invoke(kReset);
  EXPECT_EQ(changes.CountOfTag(tags::kTuplet), 3u);
  EXPECT_EQ(changes.records.size(), 3u) << "only the tuplets change";
  EXPECT_TRUE(changes.cells.empty());
  EXPECT_TRUE(Alerts().empty());
  for (auto [entry, incidence] : {std::pair{first, 0}, {first, 1}, {second, 0}}) {
    const EDTTuplet2005 stored = StoredTuplet(entry, static_cast<int16_t>(incidence));
    EXPECT_TRUE(finalehost::TupletMatches(stored, Definition(), true));
    EXPECT_EQ(stored.reserved[0], 0x5A) << "bytes 0-7 are the tuplet's own";
    EXPECT_EQ(stored.optionFlags & 0xFFE0, 0xFFE0);
  }

  EXPECT_TRUE(Invoke(kCompare).Empty());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].caption, "Tuplet Compare Info");
  EXPECT_EQ(Alerts()[0].text, kNoDifference);
  EXPECT_EQ(Alerts()[0].style, 0u);
}

TEST_F(Commands, CompareCountsWithAndWithoutPosition) {
  EDTTuplet2005 moved = Definition();
  moved.position2 = 40;
  EDTTuplet2005 restyled = Definition();
  restyled.styleFlags = static_cast<uint16_t>((restyled.styleFlags & ~0x000F) | 2);
  AddTuplets(1, 1, {Definition(), moved});
  AddTuplets(1, 2, {moved});
  AddTuplets(2, 1, {restyled});
  AddTuplets(2, 3, {Definition()});

  EXPECT_TRUE(Invoke(kCompare).Empty());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].text,
            "Tuplets in region: 5\n\nTuplets different than the Default Tuplet Definition: 3\n\n"
            "Tuplets different than the Defaults (excluding position): 1");
  EXPECT_EQ(Alerts()[0].caption, "Tuplet Compare Info");
}

// Tuplets that differ only in their position count as different: the report is shown, with 0
// differences apart from the position.
TEST_F(Commands, CompareReportsTupletsThatDifferOnlyInTheirPosition) {
  EDTTuplet2005 moved = Definition();
  moved.position1 = -8;
  AddTuplets(1, 1, {moved});
  AddTuplets(2, 3, {moved, Definition()});

  EXPECT_TRUE(Invoke(kCompare).Empty());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].text,
            "Tuplets in region: 3\n\nTuplets different than the Default Tuplet Definition: 2\n\n"
            "Tuplets different than the Defaults (excluding position): 0");
  EXPECT_EQ(Alerts()[0].caption, "Tuplet Compare Info");
  EXPECT_EQ(Alerts()[0].style, 0u);
}

TEST_F(Commands, CompareIgnoresTheBytesTheCommandsNeverCarry) {
  EDTTuplet2005 otherBytes = Definition();
  std::memset(otherBytes.reserved, 0xEE, sizeof otherBytes.reserved);
  otherBytes.optionFlags |= 0x7FE0;
  // Placement pattern 6 stands for no placement value and reads as 0, like pattern 0.
  EDTTuplet2005 definition = Definition();
  definition.styleFlags &= static_cast<uint16_t>(~0x0070);
  PutRecord(tags::kTupletPrefs, ItemKey(0), definition);
  otherBytes.styleFlags = definition.styleFlags;
  EDTTuplet2005 patternSix = definition;
  patternSix.styleFlags |= 0x0060;
  AddTuplets(1, 1, {otherBytes, patternSix});

  Invoke(kCompare);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].text, kNoDifference);
}

TEST_F(Commands, ChangeNeedsExactlyOneTupletAndAsksNothingOtherwise) {
  for (int tuplets : {0, 2}) {
    SCOPED_TRACE(tuplets);
    Host().Reset();
    MakeScore(2, 3);
    PutRecord(tags::kTupletPrefs, ItemKey(0), Definition());
    if (tuplets == 2) {
      AddTuplets(1, 1, {Definition()});
      AddTuplets(2, 2, {Definition()});
    }
    EXPECT_TRUE(Invoke(kChange).Empty());
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].text, kOneTuplet);
    EXPECT_EQ(Alerts()[0].caption, "Too Few/Many Tuplets");
    EXPECT_EQ(Alerts()[0].style, 0x10u);
  }
}

TEST_F(Commands, ChangeCopiesTheTupletWithItsPositionOnlyWhenTheAnswerIsYes) {
  EDTTuplet2005 source{};
  source.styleFlags = 0x4A42;  // number 2, placement 4, bits 9, 11, 14
  source.optionFlags = 0x0005;
  source.position1 = -30;
  source.position2 = 44;
  source.setting1 = 1;
  source.setting7 = -7;
  std::memset(source.reserved, 0x11, sizeof source.reserved);

  // 6 is Yes, 7 No; a box closed without a choice (2) or one that failed (0) is not a Yes.
  for (auto [answer, copied] :
       {std::pair{7, false}, std::pair{6, true}, std::pair{2, false}, std::pair{0, false}}) {
    SCOPED_TRACE(answer);
    Host().Reset();
    MakeScore(2, 3);
    PutRecord(tags::kTupletPrefs, ItemKey(0), Definition());
    AddTuplets(2, 2, {source});
    AnswerYesNo(answer);
    const DocumentChanges changes = Invoke(kChange);
    EXPECT_EQ(changes.records.size(), 1u);
    EXPECT_EQ(changes.CountOfTag(tags::kTupletPrefs), 1u);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].text, kCopyPosition);
    EXPECT_EQ(Alerts()[0].caption, "Copy Position?");
    EXPECT_EQ(Alerts()[0].style, 4u);
    const EDTTuplet2005 stored = StoredDefinition();
    EXPECT_TRUE(finalehost::TupletMatches(stored, source, copied));
    EXPECT_EQ(stored.position1, copied ? -30 : 0);
    EXPECT_EQ(stored.position2, copied ? 44 : 12);
    EXPECT_EQ(stored.reserved[0], 0) << "bytes 0-7 stay the definition's own";
  }
}

TEST_F(Commands, APartialSelectionLeavesTupletsBeforeItsStartAlone) {
  EDTTuplet2005 different = Definition();
  different.setting2 = 5;
  const uint32_t before = AddTuplets(1, 2, {different}, 1024);  // at 0
  const uint32_t inside = AddTuplets(1, 2, {different}, 1024);  // at 1024
  const uint32_t later = AddTuplets(1, 3, {different}, 1024);   // at 0 of the last measure
  EREGION selection = Document().WholeDocument();
  selection.startMeasure = 2;
  selection.startPos = 512;
  selection.endSlot = 1;

  const DocumentChanges changes = Invoke(kReset, &selection);
  EXPECT_EQ(changes.CountOfTag(tags::kTuplet), 2u);
  EXPECT_EQ(StoredTuplet(before).setting2, 5);
  EXPECT_EQ(StoredTuplet(inside).setting2, 0);
  EXPECT_EQ(StoredTuplet(later).setting2, 0);
}

// A definition that cannot be read (none, or a record shorter than its 30 bytes) is never
// written into tuplets, compared or stored. The one alert says what holds for every command.
TEST_F(Commands, WithoutADefinitionNoTupletIsTouchedAndTheUserIsTold) {
  EDTTuplet2005 different = Definition();
  different.setting1 = 3;
  AddTuplets(1, 1, {different});
  for (size_t size : {size_t{0}, size_t{1}, size_t{28}}) {
    Records().Delete(tags::kTupletPrefs, ItemKey(0));
    if (size > 0) PutRecord(tags::kTupletPrefs, ItemKey(0), std::vector<uint8_t>(size, 0x01));
    for (int16_t command : {kReset, kCompare, kChange}) {
      SCOPED_TRACE(testing::Message() << "definition of " << size << " bytes, " << command);
      Host().ClearAlerts();
      AnswerYesNo(6);
      EXPECT_TRUE(Invoke(command).Empty());
      ASSERT_EQ(Alerts().size(), 1u);
      EXPECT_EQ(Alerts()[0].style, 0x10u);
      EXPECT_EQ(Alerts()[0].caption, "Default Tuplet Definition");
      EXPECT_EQ(Alerts()[0].text,
                "The Default Tuplet Definition of this document could not be read, so the "
                "command did nothing.");
    }
  }
}

TEST_F(Commands, MenuIndexesMapToModesByTheirLowSixteenBits) {
  EDTTuplet2005 different = Definition();
  different.setting4 = 9;
  const uint32_t entry = AddTuplets(1, 1, {different});
  for (uint32_t index : {3u, 0xFFFFu, 0x00050001u}) {  // compare
    SCOPED_TRACE(index);
    Host().ClearAlerts();
    EREGION region = Document().WholeDocument();
    EXPECT_EQ(plugin_->Invoke(index, &region), 1u);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].caption, "Tuplet Compare Info");
  }
  Host().ClearAlerts();
  EREGION region = Document().WholeDocument();
  EXPECT_EQ(plugin_->Invoke(0x00070000u, &region), 1u);  // reset
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(StoredTuplet(entry).setting4, 0);

  // The change command runs when the host passes its index, whatever version it announced.
  plugin_->Version(0x10000000);
  AnswerYesNo(7);
  EXPECT_EQ(plugin_->Invoke(2, &region), 1u);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].caption, "Copy Position?");
}

// A tuplet record shorter than its layout is one of the entry's tuplets all the same: Compare
// counts it, and Reset writes the definition into it and saves the bytes it had.
TEST_F(Commands, AShortTupletAmongAnEntrysTupletsIsComparedAndReset) {
  EDTTuplet2005 different = Definition();
  different.setting4 = 9;
  const uint32_t entry = AddTuplets(1, 1, {different, different, different});
  std::vector<uint8_t> shortTuplet(28, 0);
  std::memcpy(shortTuplet.data(), &different, shortTuplet.size());
  PutRecord(tags::kTuplet, EntryKey(entry, 1), shortTuplet);

  EXPECT_TRUE(Invoke(kCompare).Empty());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].text,
            "Tuplets in region: 3\n\nTuplets different than the Default Tuplet Definition: 3\n\n"
            "Tuplets different than the Defaults (excluding position): 3");

  const DocumentChanges changes = Invoke(kReset);
  EXPECT_EQ(changes.CountOfTag(tags::kTuplet), 3u);
  for (int16_t incidence : {0, 1, 2}) {
    SCOPED_TRACE(incidence);
    const auto* record = FindRecord(tags::kTuplet, EntryKey(entry, incidence));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->size(), incidence == 1 ? 28u : 30u);
    EXPECT_EQ(StoredTuplet(entry, incidence).setting4, 0);
  }
}

// Slots 1, 2 and 3 hold staves 1, 3 and 2, as after a staff was inserted: a selection of
// slots reaches the staves at those slots and no other, whatever their numbers.
TEST_F(Commands, ASelectionOfSlotsReachesTheStavesAtThoseSlotsOnly) {
  Host().Reset();
  MakeScore(3, 2);
  Document().score.InstrumentList(finalehost::kGlobalInstrumentList) = {1, 3, 2};
  PutRecord(tags::kTupletPrefs, ItemKey(0), Definition());
  EDTTuplet2005 different = Definition();
  different.setting4 = 9;
  const uint32_t onStaff[4] = {0, AddTuplets(1, 2, {different}), AddTuplets(2, 2, {different}),
                               AddTuplets(3, 2, {different})};
  auto selection = [&](int16_t startSlot, int16_t endSlot) {
    EREGION region = Document().WholeDocument();
    region.startSlot = startSlot;
    region.endSlot = endSlot;
    return region;
  };
  auto compareText = [](int tuplets) {
    return "Tuplets in region: " + std::to_string(tuplets) +
           "\n\nTuplets different than the Default Tuplet Definition: " + std::to_string(tuplets) +
           "\n\nTuplets different than the Defaults (excluding position): " +
           std::to_string(tuplets);
  };

  const EREGION lastTwo = selection(2, 3);  // staves 3 and 2
  EXPECT_TRUE(Invoke(kCompare, &lastTwo).Empty());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].text, compareText(2));

  const EREGION firstTwo = selection(1, 2);  // staves 1 and 3, never staff 2
  Host().ClearAlerts();
  EXPECT_TRUE(Invoke(kCompare, &firstTwo).Empty());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].text, compareText(2));

  const DocumentChanges changes = Invoke(kReset, &firstTwo);
  EXPECT_EQ(changes.CountOfTag(tags::kTuplet), 2u);
  EXPECT_EQ(StoredTuplet(onStaff[1]).setting4, 0);
  EXPECT_EQ(StoredTuplet(onStaff[3]).setting4, 0);
  EXPECT_EQ(StoredTuplet(onStaff[2]).setting4, 9) << "staff 2 sits outside the selection";

  // Staff 2 alone, at the last slot: its tuplet is the one Change copies.
  const EREGION lastSlot = selection(3, 3);
  Host().ClearAlerts();
  AnswerYesNo(7);
  const DocumentChanges changed = Invoke(kChange, &lastSlot);
  EXPECT_EQ(changed.CountOfTag(tags::kTupletPrefs), 1u);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].text, kCopyPosition);
  EXPECT_EQ(StoredDefinition().setting4, 9);
}

// The tuplets differ from the definition: a walk of anything but the empty region would
// report or change them.
TEST_F(Commands, ANullSelectionIsTheEmptyRegion) {
  EDTTuplet2005 different = Definition();
  different.setting2 = 41;
  const uint32_t first = AddTuplets(1, 1, {different});
  AddTuplets(2, 3, {different});
  Document().selection = Document().WholeDocument();
  finalehost::CommandRun compare(Host());
  EXPECT_EQ(compare.Invoke(*plugin_, kCompare, nullptr), 1u);
  EXPECT_FALSE(compare.LeftSomethingBehind());
  ASSERT_EQ(compare.Alerts().size(), 1u);
  EXPECT_EQ(compare.Alerts()[0].text, kNoDifference);

  finalehost::CommandRun reset(Host());
  EXPECT_EQ(reset.Invoke(*plugin_, kReset, nullptr), 1u);
  EXPECT_FALSE(reset.LeftSomethingBehind());
  EXPECT_TRUE(reset.Changes().Empty());
  EXPECT_EQ(StoredTuplet(first).setting2, 41);
}

// A tuplet whose save the host refuses is passed over; the walk goes on and nothing is said.
TEST_F(Commands, ResetGoesOnPastTupletsWhoseSaveTheHostRefuses) {
  EDTTuplet2005 different = Definition();
  different.setting1 = 5;
  const uint32_t first = AddTuplets(1, 1, {different, different});
  const uint32_t second = AddTuplets(2, 3, {different});
  Host().Refuse(finalehost::EntryId::FX_SaveEData, 2);

  const DocumentChanges changes = Invoke(kReset);
  EXPECT_EQ(Host().Refusals(finalehost::EntryId::FX_SaveEData), 1u);
  EXPECT_EQ(changes.CountOfTag(tags::kTuplet), 2u);
  EXPECT_EQ(StoredTuplet(first, 0).setting1, 96);
  EXPECT_EQ(StoredTuplet(first, 1).setting1, 5) << "the refused save";
  EXPECT_EQ(StoredTuplet(second).setting1, 96) << "the tuplet after it";
  EXPECT_TRUE(Alerts().empty());
}

// The change command does not look at the definition's save: a refusal leaves everything as
// it was, and nothing is said about it.
TEST_F(Commands, ChangeWhoseDefinitionSaveTheHostRefusesChangesNothing) {
  EDTTuplet2005 tuplet = Definition();
  tuplet.setting1 = 7;
  AddTuplets(1, 2, {tuplet});
  AnswerYesNo(6);
  Host().RefuseAlways(finalehost::EntryId::FX_SaveEData);
  EXPECT_TRUE(Invoke(kChange).Empty());
  EXPECT_EQ(Host().Refusals(finalehost::EntryId::FX_SaveEData), 1u);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].text, kCopyPosition);
  EXPECT_EQ(StoredDefinition().setting1, 96);
}

}  // namespace
