// What a command changed, and what of it lies outside the selection it was given.
#include <gtest/gtest.h>

#include "host/document/changes.h"
#include "host/document/selectionscope.h"
#include "host/document/tags.h"
#include "tests/support/hostfixture.h"

namespace {

using namespace finalehost;

class Changes : public testsupport::HostFixture {};

// Changes are made on both sides of a selection, then compared with a copy of the document and
// sorted by whether the selection covers them.
TEST_F(Changes, SeparateChangesInsideTheSelectionFromThoseOutside) {
  MakeScore(2, 3);
  const uint32_t early = AddEntry(1, 2, 0, 1024, {{0, 0, 1}}).entryNumber;  // at 0
  const uint32_t inside = AddEntry(1, 2, 0, 1024, {{0, 0, 1}}).entryNumber;  // at 1024
  const uint32_t otherStaff = AddEntry(2, 2, 0, 1024, {{0, 0, 1}}).entryNumber;
  for (uint32_t entry : {early, inside, otherStaff}) {
    PutRecord(kTagTuplet, EntryKey(entry), std::vector<uint8_t>(30, 1));
  }
  PutRecord(kTagTupletPrefs, ItemKey(0), std::vector<uint8_t>(30, 1));
  // Taken after the setup, so that the records put above don't count as changes. The type needs
  // its namespace here because the fixture's Document() hides the name.
  const finalehost::Document before = Document();

  for (uint32_t entry : {early, inside, otherStaff}) {
    Records().Replace(kTagTuplet, EntryKey(entry), std::vector<uint8_t>(30, 2));
  }
  Records().Replace(kTagTupletPrefs, ItemKey(0), std::vector<uint8_t>(30, 2));
  Records().Put(FourCharTag("SOMS"), ItemKey(9), std::vector<uint8_t>(26, 0));
  Document().score.Layer(1, 3, 1).push_back(EXENTRY{});  // music changed in measure 3

  const DocumentChanges changes = ChangesBetween(before, Document());
  EXPECT_EQ(changes.CountOfTag(kTagTuplet), 3u);
  // Three tuplets, the preferences and the new SOMS record.
  EXPECT_EQ(changes.records.size(), 5u);
  ASSERT_EQ(changes.cells.size(), 1u);
  EXPECT_EQ(changes.cells[0], (std::pair<int16_t, int16_t>{1, 3}));

  // Narrowed to the first staff, measure 2, from position 512: the entry at 1024 is inside, the
  // one at 0 comes too early.
  EREGION selection = Document().WholeDocument();
  selection.startMeasure = 2;
  selection.endMeasure = 2;
  selection.startPos = 512;
  selection.endSlot = 1;
  const ChangesOutsideSelection outside = ChangesOutside(before, changes, selection);
  ASSERT_EQ(outside.entryRecords.size(), 2u);
  EXPECT_EQ(KeyEntryNumber(outside.entryRecords[0].key), early);
  EXPECT_EQ(KeyEntryNumber(outside.entryRecords[1].key), otherStaff);
  // The preferences and the SOMS record belong to no entry, so no selection covers them.
  EXPECT_EQ(outside.documentRecords.size(), 2u);
  EXPECT_EQ(outside.cells.size(), 1u);
}

}  // namespace
