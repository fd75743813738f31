// The substitute host as the tests' oracle: it logs every call with its arguments, refuses any
// entry on demand and then changes nothing, counts the saves that create a record, forgets
// everything on Reset, and notices calls from another thread.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "boundary/tags.h"
#include "host/entries/entrytables.h"
#include "host/entryregistry.h"
#include "platform/platform.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::EntryCall;
using finalehost::EntryId;
using finalehost::EntryKey;
using finalehost::ItemKey;
using finalehost::RecordBytes;
using finalehost::RecordKey;

// The last argument of the entry calls below. The log keeps it apart from the other arguments, as
// the version of the call.
constexpr uint32_t kVersion = 0x0F000200;

// The host's entries as the plug-in reaches them, by name.
template <typename Fn>
Fn* Entry(const char* name) {
  // The cast is unchecked: Fn must have the entry's real parameters and calling convention. A
  // wrong alias still compiles and then passes the wrong arguments.
  auto* address = reinterpret_cast<Fn*>(finalehost::EntryRegistry::Global().Find(name));
  // A misspelt name ends the test with the name in the message instead of a call through a null
  // pointer.
  if (address == nullptr) throw std::logic_error(std::string("no host entry ") + name);
  return address;
}

using DataEntry = int32_t FX_CALL(uint32_t, void*, const void*, int32_t, uint32_t);
using LoadEntry = int32_t FX_CALL(uint32_t, void*, void*, int32_t*, uint32_t);
using StepEntry = int32_t FX_CALL(uint32_t, void*, void*, int32_t, uint32_t);
using DeleteEntry = int32_t FX_CALL(uint32_t, void*, uint32_t);
using LoadFrameEntry = EXTGF2005a* FX_CALL(uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);
using FrameEntry = int32_t FX_CALL(EXTGF2005a*, uint32_t);
using EditFrameEntry = int32_t FX_CALL(EXTGF2005a*, int32_t, int32_t, uint32_t);
using NoArgumentEntry = int32_t FX_CALL(uint32_t);
using OneArgumentEntry = int32_t FX_CALL(int32_t, uint32_t);
using TwoArgumentEntry = int32_t FX_CALL(int32_t, int32_t, uint32_t);
using RegionEntry = int32_t FX_CALL(EREGION*, uint32_t);
using RegionsEntry = int32_t FX_CALL(int32_t*, EREGION*, EREGION*, uint32_t);
using AddressEntry = int32_t FX_CALL(void*, uint32_t);
using TextEntry = int32_t FX_CALL(const char*, uint32_t);
using CopyCutEntry = int32_t FX_CALL(void*, int32_t, uint32_t);
using PasteEntry = int32_t FX_CALL(int32_t, void*, uint32_t, uint32_t);
using PartNameEntry = const char* FX_CALL(int32_t, uint32_t);
using AlertMessageEntry = int32_t FX_CALL(uint32_t, uint32_t, uint32_t, const char*, uint32_t);
using MessageBoxEntry = int32_t FX_CALL(void*, const char*, const char*, uint32_t);
using BeepEntry = int32_t FX_CALL(uint32_t);

// The clip request of copy, cut and paste: a region and two words.
struct ClipRequest {
  // The host gets the address of this struct as a void pointer, so the order and sizes of the
  // fields are part of the call and must stay as they are.
  EREGION region;
  uint32_t first = 1;
  uint32_t second = 1;
};

// The fill comes first here and the size second, the other way round from the vector's
// constructor: Bytes(7) is 26 bytes of value 7.
RecordBytes Bytes(uint8_t fill, size_t size = 26) { return RecordBytes(size, fill); }

// Each test starts from one staff of two measures, with a single entry in measure 1 and none in
// measure 2, and a measure record 1 of 26 bytes of value 1.
class HostOracle : public testsupport::HostFixture {
 protected:
  // The refusal test also calls this itself before each run, so it has to rebuild the whole stage.
  // The tests rely on logging being on and the log still empty afterwards, so what is added here
  // must not go through the logged entries.
  void SetUp() override {
    HostFixture::SetUp();
    MakeScore(1, 2);
    AddEntry(1, 1, 0, 1024, {{2, 0, 1}});
    PutRecord(tags::kMeasure, ItemKey(1), Bytes(1));
  }

  // Saves through the host's entry, not straight into the store, so the call is counted, logged
  // and open to refusal. It returns the entry's answer: 1 when stored, 0 when not.
  int32_t Save(const RecordKey& key, const RecordBytes& bytes, uint32_t tag = tags::kMeasure) {
    // The entry takes a writable key, so it gets a copy and the caller's constant key stays as it
    // was.
    RecordKey sent = key;
    return Entry<DataEntry>("FX_SaveEData")(tag, sent.data(), bytes.data(),
                                            static_cast<int32_t>(bytes.size()), kVersion);
  }
};

// ---- The entry table --------------------------------------------------------------------------

TEST_F(HostOracle, EveryEntryTheHostOffersHasAnIndexAndEveryIndexAnEntry) {
  // The names bound in the tables are gathered while each is looked up in the index, then the
  // index's names are looked for among them. A gap on either side is thus reported by name. It is
  // a set, so a name bound twice counts once.
  std::set<std::string> offered;
  for (auto table : finalehost::AllEntryTables()) {
    for (const finalehost::EntryBinding& binding : table) {
      offered.insert(binding.name);
      EXPECT_TRUE(finalehost::FindEntryId(binding.name).has_value()) << binding.name;
    }
  }
  for (std::string_view name : finalehost::kEntryNames) {
    EXPECT_TRUE(offered.contains(std::string(name))) << name << " has an index but no entry";
  }
  EXPECT_EQ(finalehost::NameOf(*finalehost::FindEntryId("FX_SaveTGF")), "FX_SaveTGF");
  // Two letters are swapped: a near miss finds no index rather than the closest name.
  EXPECT_FALSE(finalehost::FindEntryId("FX_SaveTFG").has_value());
}

TEST_F(HostOracle, CallsAreCountedByEntryAndAnUnknownNameIsAMistake) {
  Entry<NoArgumentEntry>("FX_GetMaxLayers")(kVersion);
  Entry<NoArgumentEntry>("FX_GetMaxLayers")(kVersion);
  // The count by index, the count by name and the map of counts must agree on the same two calls.
  EXPECT_EQ(Host().CallCount(EntryId::FX_GetMaxLayers), 2u);
  EXPECT_EQ(Host().CallCount("FX_GetMaxLayers"), 2u);
  EXPECT_EQ(Host().CallCounts().at("FX_GetMaxLayers"), 2u);
  EXPECT_FALSE(Host().CallCounts().contains("FX_SaveTGF")) << "only the entries called";
  // Answering 0 here would let a test with a misspelt name pass as if the entry had not been
  // called.
  EXPECT_THROW(Host().CallCount("FX_GetMaxLayer"), std::invalid_argument);
  Host().ClearCallCounts();
  EXPECT_EQ(Host().CallCount(EntryId::FX_GetMaxLayers), 0u);
}

// ---- The call log -----------------------------------------------------------------------------

TEST_F(HostOracle, TheLogKeepsEveryArgumentAndWhatARecordArgumentHeldOnTheWayIn) {
  // Measure 2 and layer 3 differ from staff 1, so arguments logged in the wrong order would show.
  EXTGF2005a* frame = Entry<LoadFrameEntry>("FX_LoadTGF")(0, 1, 2, 3, 1, kVersion);
  // Both values test the width of the log: -1 is kept as an unsigned word and read back with
  // Signed, and 0x1FFFF would become 0xFFFF if cut to 16 bits. The version differs from the other
  // calls' so that the log must take it from the call itself.
  Entry<TwoArgumentEntry>("FX_InstToSlot")(-1, 0x1FFFF, 0x0B020000);
  // Zeroed first, because the logged copy is compared with the whole struct byte by byte,
  // including the fields not set below.
  EREGION region{};
  region.startSlot = 1;
  region.startMeasure = 2;
  region.endPos = 700;
  Entry<RegionEntry>("FX_SetCurERegion")(&region, kVersion);
  // The host writes the new key back; the log keeps the key as it came.
  RecordKey key = ItemKey(0xFFFF);
  const RecordBytes block = Bytes(7);
  ASSERT_EQ(
      Entry<DataEntry>("FX_CreateEData")(tags::kMeasure, key.data(), block.data(), 26, kVersion),
      1);
  Entry<TextEntry>("FX_StartFinaleEdit")("Reset Tuplets", kVersion);

  // A reference to the host's own log, not a copy: a further host call before the last check would
  // add to it.
  const auto& calls = Host().Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].Name(), "FX_LoadTGF");
  EXPECT_EQ(calls[0].arguments, (std::vector<uint32_t>{0, 1, 2, 3, 1}));
  EXPECT_EQ(calls[0].version, kVersion);
  EXPECT_EQ(calls[1].entry, EntryId::FX_InstToSlot);
  EXPECT_EQ(calls[1].Signed(0), -1);
  EXPECT_EQ(calls[1].arguments[1], 0x1FFFFu);
  EXPECT_EQ(calls[1].version, 0x0B020000u);
  ASSERT_EQ(calls[2].record.size(), sizeof region);
  EXPECT_EQ(std::memcmp(calls[2].record.data(), &region, sizeof region), 0);
  EXPECT_EQ(calls[3].arguments[0], tags::kMeasure);
  // The key is built again for the comparison because the create has already overwritten the
  // caller's. The log can hold 0xFFFF only if it copied the key before the call was carried out.
  const RecordKey asked = ItemKey(0xFFFF);
  EXPECT_EQ(calls[3].record, RecordBytes(asked.begin(), asked.end()));
  // Index 3 is the size: the tag, the key and the block come before it, and pointers take up a
  // place in the argument list too.
  EXPECT_EQ(calls[3].arguments[3], 26u);
  EXPECT_NE(key, ItemKey(0xFFFF)) << "the caller's key names the new record";
  EXPECT_EQ(calls[4].text, "Reset Tuplets");
  for (const EntryCall& call : calls) EXPECT_FALSE(call.refused) << call.Name();
  // The data-record calls are also in their own log, by tag and key.
  ASSERT_EQ(Host().DataRecordCalls().size(), 1u);
  EXPECT_EQ(Host().DataRecordCalls()[0].key, ItemKey(0xFFFF));
  EXPECT_EQ(Host().DataRecordCalls()[0].size, 26);
  // Freed after the checks, since the free is itself a call and would make a sixth in the log.
  Entry<FrameEntry>("FX_FreeTGF")(frame, kVersion);
}

TEST_F(HostOracle, LogsOnlyWhileLoggingIsOnAndStartsAfreshWhenTurnedOn) {
  Entry<NoArgumentEntry>("FX_GetMaxLayers")(kVersion);
  // Turning the log off stops recording but keeps what is there, so the next call leaves the size
  // at 1. Turning it on again empties it.
  Host().LogCalls(false);
  Entry<NoArgumentEntry>("FX_CountParts")(kVersion);
  ASSERT_EQ(Host().Calls().size(), 1u);
  EXPECT_EQ(Host().Calls()[0].entry, EntryId::FX_GetMaxLayers);
  Host().LogCalls(true);
  EXPECT_TRUE(Host().Calls().empty());
  Entry<NoArgumentEntry>("FX_CountParts")(kVersion);
  EXPECT_EQ(Host().Calls().size(), 1u);
  Host().Reset();
  // Reset leaves logging off, unlike the fixture's set-up, so a test that resets the host must
  // turn the log on again if it reads it.
  EXPECT_FALSE(Host().LoggingCalls());
}

// ---- Refusals ---------------------------------------------------------------------------------

TEST_F(HostOracle, RefusesTheNthCallFromNowAndOnlyThatOne) {
  // A save before the refusal is set, to show that earlier calls do not count towards the second
  // one.
  Save(ItemKey(1), Bytes(2));
  Host().Refuse(EntryId::FX_SaveEData, 2);
  Host().ClearCallCounts();  // counting from the refusal, not from the counts
  EXPECT_EQ(Save(ItemKey(1), Bytes(3)), 1);
  // The refused one: after the refusal is set, the save of 3 is call one and the save of 4 is call
  // two. The save of 5 goes through again.
  EXPECT_EQ(Save(ItemKey(1), Bytes(4)), 0);
  EXPECT_EQ(*FindRecord(tags::kMeasure, ItemKey(1)), Bytes(3)) << "a refused save stores nothing";
  EXPECT_EQ(Save(ItemKey(1), Bytes(5)), 1);
  EXPECT_EQ(*FindRecord(tags::kMeasure, ItemKey(1)), Bytes(5));
  EXPECT_EQ(Host().Refusals(EntryId::FX_SaveEData), 1u);
  EXPECT_EQ(Host().CallCount(EntryId::FX_SaveEData), 3u) << "a refused call is a call";
  // The log has four saves where the count has three: clearing the counts leaves the log alone, so
  // the save made before the refusal is still its first item.
  const auto saves = CallsTo(EntryId::FX_SaveEData);
  ASSERT_EQ(saves.size(), 4u);
  EXPECT_EQ(
      (std::vector<bool>{saves[0].refused, saves[1].refused, saves[2].refused, saves[3].refused}),
      (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(Host().Refusals(EntryId::FX_LoadEData), 0u) << "other entries are not refused";
}

TEST_F(HostOracle, RefusesFromACallOnOrAlwaysUntilTold) {
  // Answers 4 when carried out and 0 when refused, so each answer below shows which rule was in
  // force.
  auto layers = [] { return Entry<NoArgumentEntry>("FX_GetMaxLayers")(kVersion); };
  Host().RefuseFrom(EntryId::FX_GetMaxLayers, 2);
  EXPECT_EQ(layers(), 4);
  EXPECT_EQ(layers(), 0);
  EXPECT_EQ(layers(), 0);
  // Stopping lifts the rule but keeps the tally of refusals made so far.
  Host().StopRefusing(EntryId::FX_GetMaxLayers);
  EXPECT_EQ(layers(), 4);
  Host().RefuseAlways(EntryId::FX_GetMaxLayers);
  EXPECT_EQ(layers(), 0);
  Host().Refuse(EntryId::FX_GetMaxLayers);  // replaces the last: only the next call
  EXPECT_EQ(layers(), 0);
  EXPECT_EQ(layers(), 4);
  // Two refusals from RefuseFrom, one from RefuseAlways and one from the single Refuse: the tally
  // runs on across changes of rule.
  EXPECT_EQ(Host().Refusals(EntryId::FX_GetMaxLayers), 4u);
  // Calls are counted from 1, the next call, so 0 names no call and is rejected.
  EXPECT_THROW(Host().Refuse(EntryId::FX_GetMaxLayers, 0), std::invalid_argument);
}

// What a refusal must leave alone: the documents and everything else the host keeps.
struct DocumentState {
  // The members are held by value, so a snapshot taken before a call does not change with the
  // host.
  finalehost::RecordStore records;
  finalehost::Score score;
  // The region's raw bytes, which gives the defaulted comparison below something it can compare.
  std::vector<uint8_t> selection;
  std::vector<finalehost::PartInfo> parts;
  int16_t currentPart = 0;
  std::vector<std::string> undoSteps;
  // Being defaulted, this takes in a new member by itself, but the snapshot must also fill that
  // member, or it compares equal on both sides.
  bool operator==(const DocumentState&) const = default;
};

struct HostState {
  std::vector<DocumentState> documents;
  int16_t currentDocument = 0;
  // From here on most things are held as counts: a call that is carried out shows by adding or
  // removing an item.
  size_t frames = 0;
  uint32_t framesHandedOut = 0;
  // Shows an insert or a delete in the staged frame: it holds one entry, so inserting one gives 2
  // and deleting it gives 0.
  int16_t frameEntries = 0;
  size_t edits = 0;
  size_t alerts = 0;
  std::vector<uint32_t> beeps;
  size_t redraws = 0, scrolls = 0, menuItems = 0;
  size_t clipboard = 0;
  size_t messages = 0;
  bool operator==(const HostState&) const = default;
};

// What each entry works on: a frame of measure 1, an open edit, music on the clipboard, a
// second document and a second part.
struct Stage {
  EXTGF2005a* frame = nullptr;
  int32_t token = 0;
  EREGION region{};
  ClipRequest clip{};
  RecordKey key{};
  // The source of saves and the target of loads. It is filled with a pattern before the call, so
  // that a write into it can be seen.
  uint8_t block[300] = {};
  int32_t size = 0;
  // Takes the first output of FX_GetCurERegions, which the test does not look at.
  int32_t unused = 0;
  EREGION selection{}, whole{};
};

struct RefusalCase {
  EntryId entry;
  // Checked both ways: a call marked false must leave the snapshot equal even when it succeeds.
  bool changesState;  // when carried out
  // Gives the entry's answer as a number. Entries that answer a pointer are compared with null
  // first, so that 0 means refused throughout.
  std::function<int64_t(Stage&)> call;
};

TEST_F(HostOracle, ARefusedCallAnswersZeroAndChangesNothing) {
  const RefusalCase cases[] = {
      {EntryId::FX_LoadEData, false,
       [](Stage& s) {
         s.key = ItemKey(1);
         s.size = 26;
         return Entry<LoadEntry>("FX_LoadEData")(tags::kMeasure, s.key.data(), s.block, &s.size,
                                                 kVersion);
       }},
      {EntryId::FX_SaveEData, true,
       [](Stage& s) {
         // The block holds the 0x5A pattern, so a save that goes through changes record 1 from its
         // bytes of value 1.
         s.key = ItemKey(1);
         return Entry<DataEntry>("FX_SaveEData")(tags::kMeasure, s.key.data(), s.block, 26,
                                                 kVersion);
       }},
      {EntryId::FX_CreateEData, true,
       [](Stage& s) {
         s.key = ItemKey(0xFFFF);
         return Entry<DataEntry>("FX_CreateEData")(tags::kMeasure, s.key.data(), s.block, 26,
                                                   kVersion);
       }},
      {EntryId::FX_DeleteEData, true,
       [](Stage& s) {
         s.key = ItemKey(1);
         return Entry<DeleteEntry>("FX_DeleteEData")(tags::kMeasure, s.key.data(), kVersion);
       }},
      {EntryId::FX_NextEData, false,
       [](Stage& s) {
         // Starts below record 1 so that there is a record to step to. With no block and a size of
         // 0, the step is asked for its key alone.
         s.key = ItemKey(0);
         return Entry<StepEntry>("FX_NextEData")(tags::kMeasure, s.key.data(), nullptr, 0,
                                                 kVersion);
       }},
      {EntryId::FX_LoadTGF, true,
       [](Stage&) {
         // Counts as a change though the score stays the same: one more frame is out and one more
         // has been handed out.
         return Entry<LoadFrameEntry>("FX_LoadTGF")(0, 1, 2, 0, 1, kVersion) != nullptr;
       }},
      {EntryId::FX_FreeTGF, true,
       [](Stage& s) { return Entry<FrameEntry>("FX_FreeTGF")(s.frame, kVersion); }},
      {EntryId::FX_SaveTGF, true,
       [](Stage& s) {
         // The edit is made in the frame, outside the host's call, and stays there even if the
         // save is refused. The snapshot reads the score and the frame's entry count, not its
         // durations, so the edit alone makes no difference.
         s.frame->entries[0].duration = 512;
         return Entry<FrameEntry>("FX_SaveTGF")(s.frame, kVersion);
       }},
      {EntryId::FX_InsertEXENTRY, true,
       [](Stage& s) { return Entry<EditFrameEntry>("FX_InsertEXENTRY")(s.frame, 0, 1, kVersion); }},
      {EntryId::FX_DeleteEXENTRY, true,
       [](Stage& s) { return Entry<EditFrameEntry>("FX_DeleteEXENTRY")(s.frame, 0, 1, kVersion); }},
      {EntryId::FX_SetCurERegion, true,
       [](Stage& s) {
         // The stage's region starts as zeros; measure 2 makes the new selection differ from the
         // one before.
         s.region.startMeasure = s.region.endMeasure = 2;
         return Entry<RegionEntry>("FX_SetCurERegion")(&s.region, kVersion);
       }},
      {EntryId::FX_GetCurERegions, false,
       [](Stage& s) {
         return Entry<RegionsEntry>("FX_GetCurERegions")(&s.unused, &s.selection, &s.whole,
                                                         kVersion);
       }},
      {EntryId::FX_CopyCutMusic, true,
       [](Stage& s) { return Entry<CopyCutEntry>("FX_CopyCutMusic")(&s.clip, 2, kVersion); }},
      {EntryId::FX_InsertMergeMusic, true,
       [](Stage& s) {
         // The copied region covers the whole document. The paste is aimed at measure 2, which has
         // no entries, so that it changes the score.
         s.clip.region.startMeasure = s.clip.region.endMeasure = 2;
         return Entry<PasteEntry>("FX_InsertMergeMusic")(s.token, &s.clip, 1, kVersion);
       }},
      {EntryId::FX_DisposeFinClipFileToken, true,
       [](Stage& s) {
         return Entry<OneArgumentEntry>("FX_DisposeFinClipFileToken")(s.token, kVersion);
       }},
      {EntryId::FX_SetCurrentEnigmaDocument, true,
       [](Stage&) { return Entry<OneArgumentEntry>("FX_SetCurrentEnigmaDocument")(2, kVersion); }},
      {EntryId::FX_StartFinaleEdit, true,
       [](Stage&) { return Entry<TextEntry>("FX_StartFinaleEdit")("Second", kVersion); }},
      {EntryId::FX_EndFinaleEdit, true,
       [](Stage&) { return Entry<NoArgumentEntry>("FX_EndFinaleEdit")(kVersion); }},
      {EntryId::FX_CancelFinaleEdit, true,
       [](Stage&) { return Entry<NoArgumentEntry>("FX_CancelFinaleEdit")(kVersion); }},
      {EntryId::FX_GetCurrentWindowInfo, false,
       [](Stage& s) { return Entry<AddressEntry>("FX_GetCurrentWindowInfo")(s.block, kVersion); }},
      {EntryId::FX_RedrawMusic, true,
       [](Stage& s) { return Entry<RegionEntry>("FX_RedrawMusic")(&s.region, kVersion); }},
      {EntryId::FX_ScrollTo, true,
       [](Stage&) { return Entry<TwoArgumentEntry>("FX_ScrollTo")(2, 1, kVersion); }},
      {EntryId::FX_ExecuteMenuItem, true,
       [](Stage&) { return Entry<OneArgumentEntry>("FX_ExecuteMenuItem")(12106, kVersion); }},
      {EntryId::FX_SetCurrentPartID, true,
       [](Stage&) { return Entry<OneArgumentEntry>("FX_SetCurrentPartID")(1, kVersion); }},
      {EntryId::FX_GetPartName, false,
       [](Stage&) { return Entry<PartNameEntry>("FX_GetPartName")(1, kVersion) != nullptr; }},
      {EntryId::FX_AlertMessage, true,
       [](Stage&) {
         return Entry<AlertMessageEntry>("FX_AlertMessage")(0, 0, 0, "warning", kVersion);
       }},
      {EntryId::MessageBoxA, true,
       [](Stage&) { return Entry<MessageBoxEntry>("MessageBoxA")(nullptr, "text", "caption", 0); }},
      {EntryId::MessageBeep, true, [](Stage&) { return Entry<BeepEntry>("MessageBeep")(0x30); }},
  };
  // Takes everything a refusal could disturb into one comparable value. Of the stage it uses just
  // the frame.
  auto snapshot = [this](const Stage& stage) {
    HostState state;
    for (const auto& document : Host().Documents()) {
      const auto* selection = reinterpret_cast<const uint8_t*>(&document->selection);
      state.documents.push_back({document->records,
                                 document->score,
                                 {selection, selection + sizeof(EREGION)},
                                 document->parts,
                                 document->currentPart,
                                 document->undoSteps});
    }
    state.currentDocument = Host().CurrentDocumentNumber();
    state.frames = Host().FramesOutstanding();
    state.framesHandedOut = Host().FramesHandedOut();
    // Asks the host whether the frame is still out before reading it: after a free that went
    // through, the pointer must not be followed, and the count stays 0.
    if (Host().FindFrame(stage.frame) != nullptr) state.frameEntries = stage.frame->entryCount;
    state.edits = Host().OpenEdits().size();
    state.alerts = Host().Alerts().size();
    state.beeps = Host().Beeps();
    state.redraws = Host().Window().redraws.size();
    state.scrolls = Host().Window().scrolls.size();
    state.menuItems = Host().Window().menuItems.size();
    state.clipboard = Host().Clipboard().size();
    state.messages = Host().Messages().All().size();
    return state;
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(finalehost::NameOf(c.entry)));
    // Each case runs twice. The second run, carried out, proves that the call works on this stage
    // and that the snapshot notices its effect; without it, a call that could never succeed would
    // pass as properly refused.
    for (bool refused : {true, false}) {
      // gtest has run this once for the test, but each run needs a fresh host: the run before may
      // have changed the score, and the refusals are expected to count exactly 1.
      SetUp();
      Document().parts.push_back({1, "Flute"});
      Host().AddDocument(finalehost::Document{});
      // Adding a document makes it the current one. Going back to the first lets the stage use its
      // music and makes switching to document 2 a real change.
      Host().SetCurrentDocument(1);
      Stage stage;
      stage.frame = Entry<LoadFrameEntry>("FX_LoadTGF")(0, 1, 1, 0, 1, kVersion);
      ASSERT_NE(stage.frame, nullptr);
      // Gives the end and cancel cases an open edit to close.
      Entry<TextEntry>("FX_StartFinaleEdit")("First", kVersion);
      stage.clip.region = Document().WholeDocument();
      stage.token = Entry<CopyCutEntry>("FX_CopyCutMusic")(&stage.clip, 1, kVersion);
      ASSERT_NE(stage.token, 0);
      // Filled before the snapshot and the call, so any other first byte afterwards was written by
      // the call.
      std::memset(stage.block, 0x5A, sizeof stage.block);
      const HostState before = snapshot(stage);
      // Set after the stage is built: loading the frame, starting the edit and copying go through
      // entries that are themselves cases, and would use up the refusal of the next call.
      if (refused) Host().Refuse(c.entry);
      const int64_t answer = c.call(stage);
      if (refused) {
        EXPECT_EQ(answer, 0);
        EXPECT_TRUE(snapshot(stage) == before) << "a refused call changed the host";
        EXPECT_EQ(stage.block[0], 0x5A) << "a refused call wrote into the caller's record";
        EXPECT_EQ(Host().Refusals(c.entry), 1u);
      } else {
        EXPECT_NE(answer, 0) << "carried out, the call succeeds";
        EXPECT_EQ(!(snapshot(stage) == before), c.changesState);
      }
    }
  }
}

// ---- Saves that create ------------------------------------------------------------------------

TEST_F(HostOracle, SavesThatCreateARecordAreCountedApart) {
  EXPECT_EQ(Save(ItemKey(1), Bytes(2)), 1);
  // No measure record 5 exists, so the save answers 0 and stores nothing; a new one has to go
  // through FX_CreateEData.
  EXPECT_EQ(Save(ItemKey(5), Bytes(2)), 0) << "an item record is only replaced";
  RecordKey key = ItemKey(0xFFFF);
  Entry<DataEntry>("FX_CreateEData")(tags::kMeasure, key.data(), Bytes(3).data(), 26, kVersion);
  EXPECT_EQ(Host().SavesCreatingRecords(), 0u) << "neither a replacement nor a create counts";

  // A detail record of an entry saved past the entry's last incidence is stored as a new one.
  const RecordBytes tuplet(30, 9);
  // Entry 7 has no tuplet yet, so incidence 0 is past its last one: the save answers 1 and is
  // counted. The same save again finds the record and leaves the count at 1.
  EXPECT_EQ(Save(EntryKey(7, 0), tuplet, tags::kTuplet), 1);
  EXPECT_EQ(Host().SavesCreatingRecords(), 1u);
  EXPECT_EQ(Save(EntryKey(7, 0), tuplet, tags::kTuplet), 1);
  EXPECT_EQ(Host().SavesCreatingRecords(), 1u) << "the second save replaces";
  Host().Refuse(EntryId::FX_SaveEData);
  // Incidence 1 would be new too, but the refusal comes first: nothing is stored and the count
  // stays.
  EXPECT_EQ(Save(EntryKey(7, 1), tuplet, tags::kTuplet), 0);
  EXPECT_EQ(Host().SavesCreatingRecords(), 1u);
  EXPECT_EQ(FindRecord(tags::kTuplet, EntryKey(7, 1)), nullptr);
}

// ---- Failed loads that write ------------------------------------------------------------------

TEST_F(HostOracle, AFailedLoadWithABlockIsFilledAsTold) {
  std::vector<int32_t> filled;
  // Stands for a host that writes into the caller's block although the load fails. The capacities
  // are collected to show which loads reached it.
  FillFailedLoads([&](uint32_t tag, uint8_t* block, int32_t capacity) {
    EXPECT_EQ(tag, tags::kMeasure);
    block[0] = 0xEE;
    filled.push_back(capacity);
  });
  auto load = [](uint16_t item, void* block, int32_t capacity) {
    RecordKey key = ItemKey(item);
    // The size goes in as the room in the block. The two failing loads pass 20 and 24, so the list
    // tells them apart.
    int32_t size = capacity;
    return Entry<LoadEntry>("FX_LoadEData")(tags::kMeasure, key.data(), block, &size, kVersion);
  };
  uint8_t block[26] = {};
  EXPECT_EQ(load(1, block, 26), 1);
  // The filler writes to the block without a check, so it must not be called for a null one.
  EXPECT_EQ(load(9, nullptr, 0), 0) << "a size query has no block to fill";
  EXPECT_TRUE(filled.empty());
  EXPECT_EQ(load(9, block, 20), 0);
  Host().Refuse(EntryId::FX_LoadEData);
  // Record 1 exists, so this load fails by refusal alone: a refused load is filled just as one
  // that finds no record.
  EXPECT_EQ(load(1, block, 24), 0);
  EXPECT_EQ(filled, (std::vector<int32_t>{20, 24}));
  EXPECT_EQ(block[0], 0xEE);
}

// ---- Reset ------------------------------------------------------------------------------------

TEST_F(HostOracle, ResetForgetsEverything) {
  // From here to the reset, the test leaves a trace in each kind of state the host keeps. A new
  // kind of state needs a line here and a check after the reset.
  Entry<AlertMessageEntry>("FX_AlertMessage")(0, 0, 0, "warning", kVersion);
  Entry<MessageBoxEntry>("MessageBoxA")(nullptr, "text", "caption", 0);
  Entry<BeepEntry>("MessageBeep")(0x30);
  Entry<TextEntry>("FX_StartFinaleEdit")("edit", kVersion);
  Entry<LoadFrameEntry>("FX_LoadTGF")(0, 1, 1, 0, 1, kVersion);
  Save(EntryKey(7, 0), RecordBytes(30, 1), tags::kTuplet);
  Host().RefuseAlways(EntryId::FX_GetMaxLayers);
  // Fails the test if it is ever called; the load at the end would call it if the reset had kept
  // it.
  Host().SetFailedLoadFiller([](uint32_t, uint8_t*, int32_t) { FAIL() << "kept after Reset"; });
  // Joined at once, so the host is not used from two threads at the same time. It leaves one call
  // counted as off the host's thread.
  std::thread([] { Entry<NoArgumentEntry>("FX_CountParts")(kVersion); }).join();
  Host().SetVersion(finalehost::Host::kAnnouncedVersion);
  ClipRequest clip;
  clip.region = Document().WholeDocument();
  // The first token is 1, which lets the check after the reset tell a restarted count from one
  // that ran on.
  ASSERT_EQ(Entry<CopyCutEntry>("FX_CopyCutMusic")(&clip, 1, kVersion), 1);
  Entry<TwoArgumentEntry>("FX_ScrollTo")(2, 1, kVersion);
  Host().Window().documentWindowOpen = false;
  Host().Fonts()[9] = "Engraver";
  Host().SetStringResource(5, "kept?");
  Host().SetAlertAnswerer([](const finalehost::Alert&) { return 6; });
  Host().AddDocument(finalehost::Document{});
  // These two checks make sure the state was really disturbed; otherwise the ones after the reset
  // would prove nothing.
  ASSERT_EQ(Host().CurrentDocumentNumber(), 2);
  ASSERT_EQ(Host().Messages().All().size(), 1u);

  Host().Reset();
  // A reset host is not without documents: it has one, empty and current.
  EXPECT_EQ(Host().Documents().size(), 1u);
  EXPECT_EQ(Host().CurrentDocumentNumber(), 1);
  EXPECT_EQ(Document().score.MeasureCount(), 0);
  EXPECT_EQ(Records().Size(), 0u);
  EXPECT_TRUE(Host().Messages().All().empty());
  EXPECT_TRUE(Host().Alerts().empty());
  EXPECT_TRUE(Host().Beeps().empty());
  EXPECT_TRUE(Host().OpenEdits().empty());
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
  EXPECT_EQ(Host().FramesHandedOut(), 0u);
  EXPECT_EQ(Host().SavesCreatingRecords(), 0u);
  EXPECT_EQ(Host().CallsOffThread(), 0u);
  // The counts and logs are checked before the entry calls further down, which are counted again.
  EXPECT_TRUE(Host().CallCounts().empty());
  EXPECT_TRUE(Host().Calls().empty());
  EXPECT_TRUE(Host().DataRecordCalls().empty());
  EXPECT_EQ(Host().Refusals(EntryId::FX_GetMaxLayers), 0u);
  EXPECT_EQ(Host().Version(), finalehost::Host::kDefaultVersion);
  EXPECT_FALSE(Host().LoggingCalls());
  EXPECT_TRUE(Host().Clipboard().empty());
  EXPECT_EQ(Host().TakeClipboardToken(), 1) << "tokens count afresh";
  EXPECT_TRUE(Host().Window().scrolls.empty());
  EXPECT_TRUE(Host().Window().documentWindowOpen);
  EXPECT_EQ(Host().Fonts().size(), 4u) << "the fonts of a new host";
  EXPECT_EQ(Host().Fonts().at(1), "Maestro");
  EXPECT_EQ(Host().StringResource(5), nullptr);
  // The answerer set above would give 6.
  EXPECT_EQ(Entry<MessageBoxEntry>("MessageBoxA")(nullptr, "text", "caption", 4),
            platform::ClosedMessageBoxAnswer(4))
      << "no answerer is left: the box answers as if closed";
  EXPECT_EQ(Entry<NoArgumentEntry>("FX_GetMaxLayers")(kVersion), 4) << "no refusal is left";
  uint8_t block[26];
  RecordKey key = ItemKey(1);
  int32_t size = sizeof block;
  // Record 1 went with the old document, so the load fails with a block in hand, the very case in
  // which a leftover filler would run.
  EXPECT_EQ(Entry<LoadEntry>("FX_LoadEData")(tags::kMeasure, key.data(), block, &size, kVersion),
            0);
}

// ---- Threads ----------------------------------------------------------------------------------

TEST_F(HostOracle, CountsTheCallsFromAnotherThreadThanTheOneItWasResetOn) {
  // The fixture has reset the host on this thread, so a call from here is not off the thread.
  Entry<NoArgumentEntry>("FX_GetMaxLayers")(kVersion);
  EXPECT_EQ(Host().CallsOffThread(), 0u);
  std::thread([] {
    Entry<NoArgumentEntry>("FX_GetMaxLayers")(kVersion);
    Entry<NoArgumentEntry>("FX_CountParts")(kVersion);
  }).join();
  EXPECT_EQ(Host().CallsOffThread(), 2u);
  // One call from each thread: the ordinary count takes no notice of where a call came from.
  EXPECT_EQ(Host().CallCount(EntryId::FX_GetMaxLayers), 2u) << "and carried out as any call";

  // Reset on another thread makes that thread the host's.
  std::thread([this] { Host().Reset(); }).join();
  Entry<NoArgumentEntry>("FX_GetMaxLayers")(kVersion);
  // The earlier count of 2 went with the reset. This 1 is the call from the test's own thread,
  // which is now the foreign one.
  EXPECT_EQ(Host().CallsOffThread(), 1u);
  // Makes the test's thread the host's again.
  Host().Reset();
  EXPECT_EQ(Host().CallsOffThread(), 0u);
}

}  // namespace
