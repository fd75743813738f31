// What the framework passes to the host where the system prescribes the value: the tag, size
// and version of every record class, the frame loads of cells and layers with their
// instrument list, slot and load option, the frame edits with their index and count, the
// clip requests and tokens of a region, and the records and values of the user interface.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/articulationdef.h"
#include "framework/data/clefdef.h"
#include "framework/data/generalprefs.h"
#include "framework/data/measure.h"
#include "framework/data/midiexpression.h"
#include "framework/data/rawtext.h"
#include "framework/data/staff.h"
#include "framework/data/stafflistelement.h"
#include "framework/data/string.h"
#include "framework/data/textblock.h"
#include "framework/entries/articulations.h"
#include "framework/entries/noteentrycell.h"
#include "framework/entries/noteentrylayer.h"
#include "framework/entries/tuplet.h"
#include "framework/regions/expressions.h"
#include "framework/regions/measurenumbers.h"
#include "framework/regions/musicregion.h"
#include "framework/regions/textexpressiondef.h"
#include "framework/regions/ui.h"
#include "hostcall/versions.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::EntryCall;
using finalehost::EntryId;
using finalehost::EntryKey;
using finalehost::ItemKey;
using finalehost::RecordBytes;
using finalehost::RecordKey;
using tags::kTuplet;
using testsupport::NoteSpec;

// Version word expected of host calls unless a test states another; it is also the running version
// for rows of the record table that do not override it.
constexpr uint32_t kFramework = 0x0F000200;

// The call log keeps arguments as 32-bit words, so a pointer is cut to its low 32 bits before it
// is compared with one. On a 64-bit build two addresses that differ only in the upper half would
// compare equal.
uint32_t Address(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// The arguments of every call of an entry, in order.
class HostArguments : public testsupport::HostFixture {
 protected:
  // Gives one inner vector per call, so a single comparison with a nested list checks the number
  // of calls, their order and each argument. It looks at one entry only; order between different
  // entries has to be checked on Host().Calls().
  std::vector<std::vector<uint32_t>> ArgumentsOf(EntryId entry) const {
    std::vector<std::vector<uint32_t>> all;
    for (const EntryCall& call : CallsTo(entry)) all.push_back(call.arguments);
    return all;
  }
  // Every call since the log was last cleared carried the framework version.
  void ExpectFrameworkVersionEverywhere() {
    // An empty log passes without checking anything, so this belongs after the calls of interest
    // and before the next ResetHostCalls, which drops what was logged so far.
    for (const EntryCall& call : Host().Calls()) {
      EXPECT_EQ(call.version, kFramework) << call.Name();
    }
  }
  // Each entry lasts 256, so two of them make a frame of 512. The note value is 10 * measure + i:
  // measure 3 starts at 30, and entries of different measures stay distinct for counts up to 10.
  void Fill(int16_t staff, int16_t measure, int count, int layer = 0) {
    for (int i = 0; i < count; ++i) {
      AddEntry(staff, measure, layer, 256, {NoteSpec{static_cast<int16_t>(10 * measure + i)}});
    }
  }
};

// ---- Record classes ---------------------------------------------------------------------------

// Each record class loads with its tag, its size as the capacity and its version, and saves
// the bytes it loaded with the same tag and version.
TEST_F(HostArguments, EveryRecordClassLoadsAndSavesWithItsTagSizeAndVersion) {
  struct Case {
    const char* name;
    // A factory rather than a finished object, because the record must be constructed after the
    // loop has set the running version. The caller owns the result.
    std::function<__FCBaseData*()> make;
    uint32_t tag;
    int32_t size;  // 0: dynamic, sized by the record
    uint32_t version;
    uint32_t runningVersion = kFramework;
  };
  // FCMeasureNumberRegion stands here twice because its layout depends on the running version: 196
  // bytes on the default one, but 88 bytes with record version 0x0A000000 when 0x0E000000 is
  // running.
  const Case cases[] = {
      {"FCTuplet", [] { return new FCTuplet; }, tags::kTuplet, 30, 0x0F000200},
      {"FCArticulation", [] { return new FCArticulation; }, tags::kArticulation, 10, 0x0F000200},
      {"FCGeneralPrefs", [] { return new FCGeneralPrefs; }, tags::kGeneralPrefs, 66, 0x0D000000},
      {"FCClefDef", [] { return new FCClefDef; }, tags::kClefDef, 18, 0x0F000200},
      {"FCExpression", [] { return new FCExpression; }, tags::kExpression, 24, 0x0F000200},
      {"FCStaffListElement", [] { return new FCStaffListElement; }, tags::kStaffListMode1, 2,
       0x0F000200},
      {"FCMidiExpression", [] { return new FCMidiExpression; }, tags::kMidiExpression, 10,
       0x0F000200},
      {"FCMeasure", [] { return new FCMeasure; }, tags::kMeasure, 26, 0x0F000200},
      {"FCStaff", [] { return new FCStaff; }, tags::kStaff, 114, 0x0F000000},
      {"FCCurrentStaffSpec", [] { return new FCCurrentStaffSpec; }, tags::kStaffSpec, 114,
       0x0F000000},
      {"FCTextBlock", [] { return new FCTextBlock; }, tags::kTextBlock, 26, 0x0F000200},
      {"FCArticulationDef", [] { return new FCArticulationDef; }, tags::kArticulationDef, 48,
       0x0F000200},
      {"FCMeasureNumberRegion", [] { return new FCMeasureNumberRegion; },
       tags::kMeasureNumberRegion, 196, 0x0F000200},
      {"FCMeasureNumberRegion", [] { return new FCMeasureNumberRegion; },
       tags::kMeasureNumberRegion, 88, 0x0A000000, 0x0E000000},
      {"FCTextExpressionDef", [] { return new FCTextExpressionDef; }, tags::kTextExpressionDef, 0,
       0x0F000000},
      {"FCRawText", [] { return new FCRawText; }, tags::kRawText, 0, 0x0F000200},
  };
  // The running version is shared state that the loop overwrites for each row, so its value is
  // kept to be put back at the end.
  const uint32_t running = RunningFinaleVersion;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " on " << std::hex << c.runningVersion);
    ResetHost();
    // Host and framework each hold a version of their own. Both are set to the row's value before
    // the record is made, so that they agree during the load and the save.
    Host().SetVersion(c.runningVersion);
    SetFinaleFrameworkVersion(c.runningVersion);
    std::unique_ptr<__FCBaseData> record(c.make());
    EXPECT_STREQ(record->ClassName(), c.name);
    // A dynamic class has no size of its own to expect, so the test stores 12 bytes and then
    // expects 12 as capacity, data size and saved size.
    const int32_t stored = c.size != 0 ? c.size : 12;
    // Stored under the default key, since the new object is asked to load without being given any
    // key.
    PutRecord(c.tag, RecordKey{}, RecordBytes(static_cast<size_t>(stored), 0x11));
    ResetHostCalls();
    ASSERT_TRUE(record->LoadDataBlock());
    const auto loads = CallsOf("FX_LoadEData");
    ASSERT_FALSE(loads.empty());
    // The last load is the one that fetches the bytes. For a dynamic record the first is only the
    // size query, which is why back() and front() are examined separately.
    EXPECT_EQ(loads.back().tag, c.tag);
    EXPECT_EQ(loads.back().size, stored) << "the capacity";
    EXPECT_TRUE(loads.back().withBlock);
    EXPECT_EQ(loads.back().version, c.version);
    if (c.size == 0) {
      // A dynamic record asks for its size first, with no block and a capacity of 0.
      ASSERT_GE(loads.size(), 2u);
      EXPECT_FALSE(loads.front().withBlock);
      EXPECT_EQ(loads.front().size, 0);
    }
    EXPECT_EQ(record->GetDataSize(), stored);

    // Cleared again so that the log holds only what Save causes, and the count of one below is
    // that of the save alone.
    ResetHostCalls();
    ASSERT_TRUE(record->Save());
    const auto saves = CallsOf("FX_SaveEData");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].tag, c.tag);
    EXPECT_EQ(saves[0].size, stored);
    EXPECT_EQ(saves[0].version, c.version);
    EXPECT_EQ(Host().SavesCreatingRecords(), 0u) << "a plain save only replaces";
  }
  // The loop leaves the last row's version in both places; tests that run later in the same
  // process need the usual ones.
  Host().SetVersion(finalehost::Host::kDefaultVersion);
  SetFinaleFrameworkVersion(running);
}

// ---- The frames of a cell -----------------------------------------------------------------------

TEST_F(HostArguments, ACellLoadsItsLayersFromItsStaffsSlotWithLoadOptionOne) {
  MakeScore(2, 3, 4096, 5);  // staves 5 and 6 in slots 1 and 2
  Fill(6, 3, 1, 0);
  Fill(6, 3, 1, 2);
  // 0x05 has bits 0 and 2 set, so layers 0 and 2 are shown, the same two that were filled. That is
  // why exactly two frame loads are expected below.
  Document().score.SetShownLayers(0x05);
  ResetHostCalls();
  // The constructor takes the measure first and then the staff, the reverse of Fill. The cell is
  // held by pointer so that the test can destroy it at a chosen moment and watch the frames being
  // freed.
  auto owned = std::make_unique<FCNoteEntryCell>(3, 6);
  FCNoteEntryCell& cell = *owned;
  ASSERT_TRUE(cell.Load());
  // Staff 6 is looked up in list 0 once for each layer loaded.
  EXPECT_EQ(ArgumentsOf(EntryId::FX_InstToSlot),
            (std::vector<std::vector<uint32_t>>{{6, 0}, {6, 0}}));
  // The arguments are list, slot, measure, layer index and load option. Staff 6 sits in slot 2, so
  // a staff number passed in place of a slot would show as 6.
  EXPECT_EQ(ArgumentsOf(EntryId::FX_LoadTGF),
            (std::vector<std::vector<uint32_t>>{{0, 2, 3, 0, 1}, {0, 2, 3, 2, 1}}));
  // The entries take their staff from the frame's slot and list.
  for (const auto& arguments : ArgumentsOf(EntryId::FX_SlotToInst)) {
    EXPECT_EQ(arguments, (std::vector<uint32_t>{2, 0}));
  }
  // Item indexes start at 0 and run on across layers. Each layer has one entry, so item 1 is the
  // one from layer 2.
  EXPECT_EQ(cell.GetItemAt(1)->GetStaff(), 6);
  ExpectFrameworkVersionEverywhere();

  ResetHostCalls();
  EXPECT_TRUE(cell.Save());
  // Saving hands over the very frames that were loaded, by address and in layer order.
  EXPECT_EQ(ArgumentsOf(EntryId::FX_SaveTGF),
            (std::vector<std::vector<uint32_t>>{{Address(cell.GetFrame(0))},
                                                {Address(cell.GetFrame(2))}}));
  ResetHostCalls();
  // The addresses are taken while the cell still exists. After the reset they serve only as
  // numbers to compare and must not be dereferenced.
  EXTGF2005a* layer0 = cell.GetFrame(0);
  EXTGF2005a* layer2 = cell.GetFrame(2);
  owned.reset();
  EXPECT_EQ(ArgumentsOf(EntryId::FX_FreeTGF),
            (std::vector<std::vector<uint32_t>>{{Address(layer0)}, {Address(layer2)}}));
}

TEST_F(HostArguments, NullEntriesAreDeletedOneByOneAtTheirIndexOfTheMoment) {
  MakeScore(1, 1);
  Fill(1, 1, 5);
  auto& entries = Document().score.Layer(1, 1, 0);
  // The zero durations are written into the document through the reference, before the cell loads,
  // so that its frame already contains null entries at 1, 2 and 4.
  entries[1].duration = 0;
  entries[2].duration = 0;
  entries[4].duration = 0;
  Document().score.SetShownLayers(0x01);
  FCNoteEntryCell cell(1, 1);
  ASSERT_TRUE(cell.Load());
  const uint32_t frame = Address(cell.GetFrame(0));
  ResetHostCalls();
  cell.DeleteAllNullEntries();
  // Each deletion moves the later records down by one. Index 1 goes first, old index 2 is then at
  // 1, and old index 4 has moved down twice and is at 2, hence 1, 1, 2. Using the original indexes
  // would remove the wrong records.
  EXPECT_EQ(ArgumentsOf(EntryId::FX_DeleteEXENTRY),
            (std::vector<std::vector<uint32_t>>{{frame, 1, 1}, {frame, 1, 1}, {frame, 2, 1}}));
  ExpectFrameworkVersionEverywhere();
}

TEST_F(HostArguments, CopyingEntriesEmptiesTheDestinationAndInsertsAsManyAsTheSourceHolds) {
  MakeScore(1, 2);
  Fill(1, 1, 3);
  Fill(1, 2, 5);
  Document().score.SetShownLayers(0x01);
  // Source is measure 1 with three entries and destination is measure 2 with five. The unequal
  // counts show which frame each number came from: 5 deleted, 3 inserted.
  FCNoteEntryCell source(1, 1);
  FCNoteEntryCell destination(2, 1);
  ASSERT_TRUE(source.Load());
  ASSERT_TRUE(destination.Load());
  const uint32_t to = Address(destination.GetFrame(0));
  ResetHostCalls();
  destination._CopyEntries(source.GetFrame(0), destination.GetFrame(0));
  EXPECT_EQ(ArgumentsOf(EntryId::FX_DeleteEXENTRY),
            (std::vector<std::vector<uint32_t>>{{to, 0, 5}}));
  ASSERT_EQ(CallsTo(EntryId::FX_InsertEXENTRY).size(), 1u);
  EXPECT_EQ(CallsTo(EntryId::FX_InsertEXENTRY)[0].arguments, (std::vector<uint32_t>{to, 0, 3}));
  // The filtered lists above cannot show which of the two entries was called first, so the order
  // is read from the full log.
  EXPECT_EQ(Host().Calls().front().entry, EntryId::FX_DeleteEXENTRY)
      << "the destination is emptied first";
  ExpectFrameworkVersionEverywhere();
}

// ---- The frames of a layer ----------------------------------------------------------------------

TEST_F(HostArguments, ALayerLoadsWithOptionOneAndReloadsAndCopiesPlain) {
  MakeScore(2, 4, 4096, 3);  // staves 3 and 4 in slots 1 and 2
  for (int16_t measure = 1; measure <= 2; ++measure) Fill(4, measure, 2, 1);
  // The arguments are layer index, staff, first measure and last measure; one frame is loaded for
  // each measure.
  FCNoteEntryLayer layer(1, 4, 1, 2);
  ASSERT_TRUE(layer.Load());
  EXPECT_EQ(ArgumentsOf(EntryId::FX_LoadTGF),
            (std::vector<std::vector<uint32_t>>{{0, 2, 1, 1, 1}, {0, 2, 2, 1, 1}}));
  for (const auto& arguments : ArgumentsOf(EntryId::FX_GetShowLayer)) {
    EXPECT_EQ(arguments, std::vector<uint32_t>{1});
  }

  // An inserted entry: count new records after the anchor's record in its frame.
  ResetHostCalls();
  // Frames are indexed from 0 by measure. With two entries per measure, item 2 is record 0 of the
  // second frame, so the new records go in at index 1 of that frame.
  EXTGF2005a* second = layer.GetFrameAt(1);
  ASSERT_NE(layer.InsertEntriesAfter(layer.GetItemAt(2), 2), nullptr);
  EXPECT_EQ(ArgumentsOf(EntryId::FX_InsertEXENTRY),
            (std::vector<std::vector<uint32_t>>{{Address(second), 1, 2}}));

  // The save reloads that frame as the document now holds it, plain.
  ResetHostCalls();
  // Only the frame of measure 2 was changed, and it alone is loaded again. The last argument is 0
  // here where the first load passed 1.
  ASSERT_TRUE(layer.Save());
  EXPECT_EQ(ArgumentsOf(EntryId::FX_LoadTGF),
            (std::vector<std::vector<uint32_t>>{{0, 2, 2, 1, 0}}));
  EXPECT_EQ(ArgumentsOf(EntryId::FX_GetTGFDuration).size(), 0u);
  // This takes a measure number, not a frame index: measure 1 is frame 0, and its two entries of
  // 256 give 512. The line above shows that no duration had been asked of the host until now.
  EXPECT_EQ(layer.CalcFrameDuration(1), 512);
  EXPECT_EQ(ArgumentsOf(EntryId::FX_GetTGFDuration),
            (std::vector<std::vector<uint32_t>>{{Address(layer.GetFrameAt(0))}}));

  // A copy to staff 3, layer index 0, from measure 3: for each measure the destination, then
  // the source, both plain.
  ResetHostCalls();
  std::unique_ptr<FCNoteEntryLayer> copy(layer.CreateCloneEntries(0, 3, 3));
  // Two entries from measure 1 and four from measure 2, which had two inserted, make six.
  ASSERT_EQ(copy->GetCount(), 6);
  EXPECT_EQ(ArgumentsOf(EntryId::FX_LoadTGF),
            (std::vector<std::vector<uint32_t>>{
                {0, 1, 3, 0, 0}, {0, 2, 1, 1, 0}, {0, 1, 4, 0, 0}, {0, 2, 2, 1, 0}}));
  ExpectFrameworkVersionEverywhere();
}

TEST_F(HostArguments, CopiedTupletsAreStoredUnderTheCopiesEntryNumbers) {
  MakeScore(2, 1);
  Fill(1, 1, 2);
  // A reference into the document, so the tuplet flag set next is there when the source layer
  // loads.
  EXENTRY& triplet = Document().score.Layer(1, 1, 0)[1];
  triplet.flags |= kEntryTuplet;
  // Both records belong to one entry and are told apart by the second part of the key, 0 and 1.
  // Different fill bytes keep their contents distinct.
  PutRecord(tags::kTuplet, EntryKey(triplet.entryNumber, 0), RecordBytes(30, 3));
  PutRecord(tags::kTuplet, EntryKey(triplet.entryNumber, 1), RecordBytes(30, 4));
  FCNoteEntryLayer source(0, 1, 1, 1);
  ASSERT_TRUE(source.Load());
  std::unique_ptr<FCNoteEntryLayer> copy(source.CreateCloneEntries(0, 2, 1));
  // The copy is saved before its tuplets are cloned. The tuplet records are keyed by entry number,
  // and the expected keys use the number that the copy's second entry reports.
  ASSERT_TRUE(copy->Save());
  ResetHostCalls();
  ASSERT_TRUE(copy->CloneTuplets(&source));
  const uint32_t number = copy->GetItemAt(1)->GetEntryNumber();
  const auto saves = CallsOf("FX_SaveEData");
  ASSERT_EQ(saves.size(), 2u);
  for (int16_t n = 0; n < 2; ++n) {
    EXPECT_EQ(saves[n].tag, tags::kTuplet);
    EXPECT_EQ(saves[n].key, EntryKey(number, n));
    EXPECT_EQ(saves[n].size, 30);
    EXPECT_EQ(saves[n].version, kFramework);
  }
  // The copy's entries have no tuplet records yet: the saves store new ones, as the host
  // allows for this copy.
  EXPECT_EQ(Host().SavesCreatingRecords(), 2u);
}

// ---- The music region -----------------------------------------------------------------------

TEST_F(HostArguments, ClipRequestsCarryTheRegionAndTwoWordsOfOne) {
  MakeScore(2, 3);
  Fill(1, 1, 1);
  EREGION source{0, 1, 1, 0, 0, 2, 1, kRegionEndOfMeasure};
  EREGION target{0, 1, 3, 0, 0, 2, 3, kRegionEndOfMeasure};
  // A request is 28 bytes: the 20 bytes of the region followed by two 32-bit words. The size is
  // asserted first so that the copies below never read past the record; a failure there leaves
  // only this lambda.
  auto expectRequest = [](const EntryCall& call, const EREGION& region) {
    ASSERT_EQ(call.record.size(), 28u);
    EXPECT_EQ(std::memcmp(call.record.data(), &region, sizeof region), 0) << "the region";
    uint32_t words[2];
    std::memcpy(words, call.record.data() + 20, sizeof words);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 1u);
  };
  FCMusicRegion region(&source);
  ASSERT_TRUE(region.CopyMusic());
  const auto copies = CallsTo(EntryId::FX_CopyCutMusic);
  ASSERT_EQ(copies.size(), 1u);
  expectRequest(copies[0], source);
  EXPECT_EQ(copies[0].arguments.at(1), 1u) << "copy";

  // Only the region changes between copy and paste. The clip token stays with the object, and the
  // paste must pass it as its first argument.
  region.SetEnigmaRegion(&target);
  ASSERT_TRUE(region.PasteMusic());
  const auto pastes = CallsTo(EntryId::FX_InsertMergeMusic);
  ASSERT_EQ(pastes.size(), 1u);
  EXPECT_EQ(pastes[0].Signed(0), region.GetClipToken());
  expectRequest(pastes[0], target);
  EXPECT_EQ(pastes[0].arguments.at(2), 1u);

  // Noted before the release, so the expected argument does not depend on what the release leaves
  // in the region.
  const int32_t token = region.GetClipToken();
  ASSERT_TRUE(region.ReleaseMusic());
  EXPECT_EQ(ArgumentsOf(EntryId::FX_DisposeFinClipFileToken),
            (std::vector<std::vector<uint32_t>>{{static_cast<uint32_t>(token)}}));

  region.SetEnigmaRegion(&source);
  ASSERT_TRUE(region.CutMusic());
  const auto cuts = CallsTo(EntryId::FX_CopyCutMusic);
  // The log has not been cleared since the start, so the earlier copy is still entry 0 and the cut
  // is entry 1.
  ASSERT_EQ(cuts.size(), 2u);
  expectRequest(cuts[1], source);
  EXPECT_EQ(cuts[1].arguments.at(1), 2u) << "cut";
  ASSERT_TRUE(region.ReleaseMusic());
  ExpectFrameworkVersionEverywhere();
}

TEST_F(HostArguments, ARegionAsksTheHostInItsOwnTerms) {
  MakeScore(3, 4, 1024, 7);  // staves 7, 8, 9 in slots 1 to 3
  // List 2 puts staff 9 in slot 1 and staff 8 in slot 2, unlike list 0, where slot 1 is staff 7. A
  // lookup in the wrong list therefore gives a different staff.
  Document().score.InstrumentList(2) = {9, 8};
  EREGION record{2, 1, 2, 256, 2, 2, 3, kRegionEndOfMeasure};
  FCMusicRegion region(&record);

  ResetHostCalls();
  EXPECT_TRUE(region.IsStaffIncluded(8));
  EXPECT_EQ(ArgumentsOf(EntryId::FX_InstToSlot), (std::vector<std::vector<uint32_t>>{{8, 2}}));

  ResetHostCalls();
  // The region runs from position 256 of measure 2 to the end of measure 3: 768 plus 1024 is 1792.
  // Measure lengths are asked for staff 9, the one in the region's first slot.
  EXPECT_EQ(region.CalcDuration(), 1024 - 256 + 1024);
  EXPECT_EQ(ArgumentsOf(EntryId::FX_SlotToInst), (std::vector<std::vector<uint32_t>>{{1, 2}}));
  EXPECT_EQ(ArgumentsOf(EntryId::FX_GetMeasureDuration),
            (std::vector<std::vector<uint32_t>>{{9, 2}, {9, 3}}));

  ResetHostCalls();
  ASSERT_TRUE(region.SetInDocument());
  const auto handed = CallsTo(EntryId::FX_SetCurERegion);
  ASSERT_EQ(handed.size(), 1u);
  ASSERT_EQ(handed[0].record.size(), sizeof(EREGION));
  EXPECT_EQ(std::memcmp(handed[0].record.data(), &record, sizeof record), 0);

  ResetHostCalls();
  // The conversion goes through the staves: slots 1 and 2 are resolved in list 2 to staves 9 and
  // 8, and these are then looked up in list 0.
  region.ConvertToGlobalInstrumentList();
  EXPECT_EQ(ArgumentsOf(EntryId::FX_SlotToInst),
            (std::vector<std::vector<uint32_t>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(ArgumentsOf(EntryId::FX_InstToSlot),
            (std::vector<std::vector<uint32_t>>{{9, 0}, {8, 0}}));
  ExpectFrameworkVersionEverywhere();
}

// ---- User interface -----------------------------------------------------------------------------

TEST_F(HostArguments, TheUserInterfaceHandsTheHostItsRecordsAndValues) {
  MakeScore(2, 5);
  // A selection smaller than the document, so that a redraw of just the selection would differ
  // from the expected region.
  Select(1, 2, 1, 2);
  FCUI ui;
  ui.RedrawDocument();
  const auto redraws = CallsTo(EntryId::FX_RedrawMusic);
  ASSERT_EQ(redraws.size(), 1u);
  const EREGION whole = Document().WholeDocument();
  ASSERT_EQ(redraws[0].record.size(), sizeof whole);
  EXPECT_EQ(std::memcmp(redraws[0].record.data(), &whole, sizeof whole), 0)
      << "the whole document, whatever is selected";

  ui.GetZoomLevel();
  const auto info = CallsTo(EntryId::FX_GetCurrentWindowInfo);
  ASSERT_EQ(info.size(), 1u);
  ASSERT_GE(info[0].record.size(), 260u);
  // Only the first 260 bytes are compared; the record may be longer, and what follows them is left
  // unchecked here.
  EXPECT_EQ(std::vector<uint8_t>(info[0].record.begin(), info[0].record.begin() + 260),
            std::vector<uint8_t>(260, 0))
      << "the part of the record that is not read goes to the host zeroed";

  ui.MenuCommand(FCUI::MENUCOMMAND_12106);
  EXPECT_EQ(ArgumentsOf(EntryId::FX_ExecuteMenuItem),
            (std::vector<std::vector<uint32_t>>{{12106}}));

  // 70000 is 0x11170, whose low 16 bits are 4464, and 0x10003 leaves 3.
  ui.MoveToMeasure(70000, 0x10003);  // both go to the host as 16-bit values
  EXPECT_EQ(ArgumentsOf(EntryId::FX_ScrollTo),
            (std::vector<std::vector<uint32_t>>{{70000 - 65536, 3}}));

  FCString text;
  text.SetCString("Reset Tuplets");
  FCUndoBlock block;
  // The smallest handler that lets the edit succeed. It is a local object, so it outlives the
  // Execute call that receives its address.
  struct Keep : __FCUndoBlockHandler {
    bool PerformEdit() override { return true; }
  } keep;
  ASSERT_TRUE(block.Execute(&keep, &text));
  const auto edits = CallsTo(EntryId::FX_StartFinaleEdit);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].text, "Reset Tuplets");
  // This test never clears the log itself, so the check covers the redraw, window, menu, scroll
  // and edit calls together.
  ExpectFrameworkVersionEverywhere();
}

}  // namespace
