// What a command changed, and what of it lies outside the selection it was given; and what a
// command run answers of what the command left.
#include "host/document/changes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include <algorithm>

#include "boundary/tags.h"
#include "host/commandrun.h"
#include "host/document/selectionscope.h"
#include "host/entryregistry.h"
#include "tests/support/hostfixture.h"

namespace {

using namespace finalehost;

class Changes : public testsupport::HostFixture {};

template <typename Fn>
Fn* Entry(const char* name) {
  return reinterpret_cast<Fn*>(EntryRegistry::Global().Find(name));
}

using AlertMessageEntry = int32_t FX_CALL(uint32_t, uint32_t, uint32_t, const char*, uint32_t);
using MessageBoxEntry = int32_t FX_CALL(void*, const char*, const char*, uint32_t);
using LoadFrameEntry = EXTGF2005a* FX_CALL(uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);
using FrameEntry = int32_t FX_CALL(EXTGF2005a*, uint32_t);
using TextEntry = int32_t FX_CALL(const char*, uint32_t);
using NoArgumentEntry = int32_t FX_CALL(uint32_t);
using SaveEntry = int32_t FX_CALL(uint32_t, void*, const void*, int32_t, uint32_t);

constexpr uint32_t kVersion = 0x0F000200;

// One of each thing a command can leave, raised through the host's entries as a plug-in does.
EXTGF2005a* LeaveOneOfEach(const char* text) {
  Entry<MessageBoxEntry>("MessageBoxA")(nullptr, text, "caption", 0);
  Entry<AlertMessageEntry>("FX_AlertMessage")(0, 0, 0, text, kVersion);
  Entry<TextEntry>("FX_StartFinaleEdit")(text, kVersion);
  return Entry<LoadFrameEntry>("FX_LoadTGF")(0, 1, 1, 0, 1, kVersion);
}

TEST_F(Changes, SeparateChangesInsideTheSelectionFromThoseOutside) {
  MakeScore(2, 3);
  const uint32_t early = AddEntry(1, 2, 0, 1024, {{0, 0, 1}});  // at 0
  const uint32_t inside = AddEntry(1, 2, 0, 1024, {{0, 0, 1}});  // at 1024
  const uint32_t otherStaff = AddEntry(2, 2, 0, 1024, {{0, 0, 1}});
  for (uint32_t entry : {early, inside, otherStaff}) {
    PutRecord(tags::kTuplet, EntryKey(entry), std::vector<uint8_t>(30, 1));
  }
  PutRecord(tags::kTupletPrefs, ItemKey(0), std::vector<uint8_t>(30, 1));
  const finalehost::Document before = Document();

  for (uint32_t entry : {early, inside, otherStaff}) {
    Records().Replace(tags::kTuplet, EntryKey(entry), std::vector<uint8_t>(30, 2));
  }
  Records().Replace(tags::kTupletPrefs, ItemKey(0), std::vector<uint8_t>(30, 2));
  Records().Put(tags::kMeasure, ItemKey(9), std::vector<uint8_t>(26, 0));
  Document().score.Layer(1, 3, 1).push_back(EXENTRY{});  // music changed in measure 3

  const DocumentChanges changes = ChangesBetween(before, Document());
  EXPECT_EQ(changes.CountOfTag(tags::kTuplet), 3u);
  EXPECT_EQ(changes.records.size(), 5u);
  ASSERT_EQ(changes.cells.size(), 1u);
  EXPECT_EQ(changes.cells[0], (std::pair<int16_t, int16_t>{1, 3}));

  EREGION selection = Document().WholeDocument();
  selection.startMeasure = 2;
  selection.endMeasure = 2;
  selection.startPos = 512;
  selection.endSlot = 1;
  const ChangesOutsideSelection outside = ChangesOutside(before, changes, selection);
  ASSERT_EQ(outside.entryRecords.size(), 2u);
  EXPECT_EQ(recordkey::EntryNumber(outside.entryRecords[0].key), early);
  EXPECT_EQ(recordkey::EntryNumber(outside.entryRecords[1].key), otherStaff);
  EXPECT_EQ(outside.documentRecords.size(), 2u);
  EXPECT_EQ(outside.cells.size(), 1u);
}

// A run answers what happened since it started: the alerts, messages, frames and edits the
// host held before belong to no command of it.
// Each record added, changed or taken out is listed once: those the document after holds in
// the host's order, then those taken out by tag and key; records that stayed as they were are
// not listed, whichever of the two documents holds more.
TEST(ChangesBetween, ListsEachChangedRecordOnceInOrder) {
  using Kind = RecordChange::Kind;
  finalehost::Document before;
  finalehost::Document after;
  const auto put = [](finalehost::Document& document, uint32_t tag, const RecordKey& key,
                      uint8_t value) { document.records.Put(tag, key, RecordBytes(4, value)); };
  put(before, tags::kTuplet, EntryKey(1), 1);  // stays
  put(after, tags::kTuplet, EntryKey(1), 1);
  put(before, tags::kTuplet, EntryKey(2), 1);  // changed
  put(after, tags::kTuplet, EntryKey(2), 2);
  put(before, tags::kTuplet, EntryKey(3), 1);  // taken out
  put(after, tags::kTuplet, EntryKey(4), 1);   // added
  put(before, tags::kMeasure, ItemKey(7), 1);  // taken out, a tag of its own
  put(before, tags::kMeasure, ItemKey(2), 1);  // taken out, before it by key
  put(after, tags::kTupletPrefs, ItemKey(0), 1);  // added, a tag of its own
  put(before, tags::kTuplet, EntryKey(9), 1);  // stays, the last of both
  put(after, tags::kTuplet, EntryKey(9), 1);

  std::vector<std::tuple<uint32_t, RecordKey, Kind>> expected;
  after.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes&) {
    if (tag == tags::kTuplet && key == EntryKey(2)) expected.emplace_back(tag, key, Kind::Changed);
    if (key == EntryKey(4) || tag == tags::kTupletPrefs) expected.emplace_back(tag, key, Kind::Added);
  });
  std::vector<std::pair<uint32_t, RecordKey>> removed = {{tags::kTuplet, EntryKey(3)},
                                                         {tags::kMeasure, ItemKey(7)},
                                                         {tags::kMeasure, ItemKey(2)}};
  std::sort(removed.begin(), removed.end());
  for (const auto& [tag, key] : removed) expected.emplace_back(tag, key, Kind::Removed);

  std::vector<std::tuple<uint32_t, RecordKey, Kind>> listed;
  for (const RecordChange& change : ChangesBetween(before, after).records) {
    listed.emplace_back(change.tag, change.key, change.kind);
  }
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(ChangesBetween(after, after).records.empty());
}

TEST_F(Changes, ACommandRunAnswersWhatTheCommandLeftSinceItStarted) {
  MakeScore(1, 1);
  PutRecord(tags::kTupletPrefs, ItemKey(0), std::vector<uint8_t>(30, 1));
  LeaveOneOfEach("before");
  CommandRun run(Host());

  EXTGF2005a* frame = LeaveOneOfEach("during");
  RecordKey key = ItemKey(0);
  const std::vector<uint8_t> changed(30, 2);
  Entry<SaveEntry>("FX_SaveEData")(tags::kTupletPrefs, key.data(), changed.data(), 30, kVersion);

  ASSERT_EQ(run.Alerts().size(), 1u);
  EXPECT_EQ(run.Alerts()[0].text, "during");
  ASSERT_EQ(run.Messages().size(), 1u);
  EXPECT_EQ(run.Messages()[0].text, "during");
  EXPECT_EQ(run.FramesUnfreed(), 1u);
  EXPECT_EQ(run.EditsOpen(), 1u);
  EXPECT_TRUE(run.LeftSomethingBehind());
  EXPECT_EQ(run.CallCounts(), (std::map<std::string, uint64_t>{{"FX_AlertMessage", 1},
                                                                {"FX_LoadTGF", 1},
                                                                {"FX_SaveEData", 1},
                                                                {"FX_StartFinaleEdit", 1},
                                                                {"MessageBoxA", 1}}));
  const DocumentChanges changes = run.Changes();
  ASSERT_EQ(changes.records.size(), 1u);
  EXPECT_EQ(changes.records[0].tag, tags::kTupletPrefs);
  EXPECT_EQ(*run.Before().records.Find(tags::kTupletPrefs, ItemKey(0)), RecordBytes(30, 1))
      << "the document before is a copy, not the host's";

  // The answers are the host's as it is when asked.
  Entry<FrameEntry>("FX_FreeTGF")(frame, kVersion);
  Entry<NoArgumentEntry>("FX_EndFinaleEdit")(kVersion);
  EXPECT_FALSE(run.LeftSomethingBehind());
}

// A plug-in's command through Invoke: the leftovers plug-in moves the first tuplet by one and
// leaves its edit open (command 0), a frame unfreed (command 1) or frees a frame twice (2).
TEST_F(Changes, ACommandRunInvokesThePluginAndSeesWhatItLeft) {
  struct Case {
    uint32_t command;
    size_t edits;
    size_t frames;
    size_t freedTwice = 0;
  };
  std::string error;
  const std::unique_ptr<PluginLibrary> plugin = PluginLibrary::Open(LEFTOVERS_PLUGIN_PATH, error);
  ASSERT_TRUE(plugin) << error;
  for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{2, 0, 0, 1}}) {
    SCOPED_TRACE(c.command);
    ResetHost();
    MakeScore(1, 1);
    PutRecord(tags::kTuplet, EntryKey(AddEntry(1, 1, 0, 1024, {{0, 0, 1}})),
              std::vector<uint8_t>(30, 0));
    plugin->StartUp(Host(), Host::kAnnouncedVersion);
    const finalehost::Document kept = Document();
    CommandRun run(Host(), kept);
    EXPECT_EQ(&run.Before(), &kept) << "no copy of a document the caller keeps";
    EREGION selection = Document().WholeDocument();
    EXPECT_EQ(run.Invoke(*plugin, c.command, &selection), 1u);
    EXPECT_EQ(run.EditsOpen(), c.edits);
    EXPECT_EQ(run.FramesUnfreed(), c.frames);
    EXPECT_EQ(run.FramesFreedTwice(), c.freedTwice);
    EXPECT_TRUE(run.LeftSomethingBehind());
    EXPECT_EQ(run.Changes().CountOfTag(tags::kTuplet), 1u);
    EXPECT_TRUE(run.Alerts().empty());
  }
}

}  // namespace
