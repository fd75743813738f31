// Frame cleaning, on frames of the test's own and on frames that go back to the substitute host.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "hostcall/finalepdk.h"
#include "testhost.h"

namespace hostcalltest {
namespace {

// Fields of the packed host records are compared as copies: a reference to one may be
// misaligned.
template <typename T>
T Copy(T field) {
  // Returning by value is what makes this work: a matcher such as EXPECT_EQ binds its arguments by
  // reference, and here it binds to the returned temporary instead of the packed field.
  return field;
}

constexpr uint32_t kOtherNoteFlags = 0xC0000001;  // created, tie and a low bit: all kept
constexpr uint32_t kEntryFlags = kEntryNote | kEntryStemUp;

// An entry whose note slots all hold a recognisable note, the first `ids.size()` of them in use.
EXENTRY Entry(const std::vector<int16_t>& ids) {
  EXENTRY entry{};
  entry.entryNumber = 41;
  entry.flags = kEntryFlags;
  entry.noteCount = static_cast<int16_t>(ids.size());
  for (int i = 0; i < kEntryNoteSlots; ++i) {
    entry.notes[i].displacement = static_cast<int16_t>(i + 1);
    entry.notes[i].raiseLower = -1;
    // Slots past the count hold ID 9, not 0, so a test can tell whether cleaning cleared them or
    // whether raising noteCount brought one into use.
    entry.notes[i].noteID = static_cast<int16_t>(i < static_cast<int>(ids.size()) ? ids[i] : 9);
    // The ID copy bits start all set, so a cleaning that merely ORs the new ID in would leave
    // wrong bits behind.
    entry.notes[i].noteFlags = kOtherNoteFlags | kNoteIdCopyMask;
  }
  entry.position = 256;
  entry.clefIndex = 3;
  return entry;
}

// Owns the entries and a host record that points into them. Resizing the vector, or copying a
// Frame, would leave record.entries pointing at the wrong storage.
struct Frame {
  std::vector<EXENTRY> entries;
  EXTGF2005a record{};

  explicit Frame(std::vector<EXENTRY> list) : entries(std::move(list)) {
    record.entries = entries.data();
    record.entryCount = static_cast<int16_t>(entries.size());
  }
};

std::vector<int16_t> IdsOf(const EXENTRY& entry) {
  std::vector<int16_t> ids;
  // Trusts noteCount, so it may only be used on entries whose count lies within the note slots.
  for (int i = 0; i < entry.noteCount; ++i) ids.push_back(Copy(entry.notes[i].noteID));
  return ids;
}

bool IsZero(const EXNOTE& note) {
  return note.displacement == 0 && note.raiseLower == 0 && note.noteID == 0 &&
         note.noteFlags == 0;
}

bool SameBytes(const EXENTRY& a, const EXENTRY& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(CleanTGF, GivesEveryNoteAUniqueNonZeroIdAndCopiesItIntoItsFlags) {
  struct Case {
    std::vector<int16_t> ids;
    std::vector<int16_t> cleaned;
  };
  // New IDs count up from the highest in the entry. In {5, -1, 5} the highest is 5 and the first 5
  // has an equal after it, so it becomes 6, while -1 and the last 5 stay.
  const Case cases[] = {
      {{3, 0, 5}, {3, 6, 5}},
      {{2, 2, 2}, {3, 4, 2}},  // all but the last of equal IDs are renumbered
      {{0, 0}, {1, 2}},
      {{33}, {33}},
      {{-4, 0}, {-4, 1}},  // negative IDs do not count for the highest
      {{0, -3}, {1, -3}},
      {{5, -1, 5}, {6, -1, 5}},
      {{7, 1, 12, 3}, {7, 1, 12, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ids));
    Frame frame({Entry(c.ids)});
    CleanTGF(&frame.record);
    const EXENTRY& entry = frame.entries[0];
    EXPECT_EQ(IdsOf(entry), c.cleaned);
    for (int i = 0; i < entry.noteCount; ++i) {
      const uint32_t flags = entry.notes[i].noteFlags;
      // The flags have room for only the low five bits of the ID, at bits 16 to 20: 33 is stored
      // as 1, and -4 as 28.
      EXPECT_EQ(flags & kNoteIdCopyMask, (static_cast<uint32_t>(c.cleaned[i]) & 0x1F) << 16);
      EXPECT_EQ(flags & ~kNoteIdCopyMask, kOtherNoteFlags);
      EXPECT_EQ(Copy(entry.notes[i].displacement), i + 1);
    }
    for (int i = entry.noteCount; i < kEntryNoteSlots; ++i) EXPECT_TRUE(IsZero(entry.notes[i]));
    EXPECT_EQ(Copy(entry.flags), kEntryFlags);

    // A copy, because entry refers to the frame's own storage, which the second cleaning may write
    // to.
    const EXENTRY once = entry;
    CleanTGF(&frame.record);
    EXPECT_TRUE(SameBytes(frame.entries[0], once)) << "a second cleaning changed a chord";
  }
}

TEST(CleanTGF, LeavesEveryNoteOfAFullChord) {
  Frame frame({Entry({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})});
  CleanTGF(&frame.record);
  for (int i = 0; i < kEntryNoteSlots; ++i) EXPECT_EQ(Copy(frame.entries[0].notes[i].displacement), i + 1);
}

TEST(CleanTGF, GivesARestOneNoteRecordThatASecondCleaningNumbers) {
  Frame frame({Entry({})});
  // Entry() sets the note flag even for an empty list, so the flags are replaced to make this a
  // real rest.
  frame.entries[0].flags = kEntryStemUp;
  CleanTGF(&frame.record);
  const EXENTRY& rest = frame.entries[0];
  EXPECT_EQ(Copy(rest.noteCount), 1);
  EXPECT_EQ(Copy(rest.flags), kEntryStemUp | kEntryRestRecord);
  EXPECT_EQ(Copy(rest.notes[0].noteFlags), kNoteCreated);
  // The added record keeps ID 0 on this pass. Unlike a chord, a rest therefore changes once more,
  // when the next cleaning finds a note with ID 0 and gives it 1.
  EXPECT_EQ(Copy(rest.notes[0].noteID), 0);
  EXPECT_EQ(Copy(rest.notes[0].displacement), 0);
  for (int i = 1; i < kEntryNoteSlots; ++i) EXPECT_TRUE(IsZero(rest.notes[i]));

  CleanTGF(&frame.record);
  EXPECT_EQ(Copy(rest.noteCount), 1);
  EXPECT_EQ(Copy(rest.notes[0].noteID), 1);
  EXPECT_EQ(Copy(rest.notes[0].noteFlags), kNoteCreated | 0x00010000);
  EXPECT_EQ(Copy(rest.flags), kEntryStemUp | kEntryRestRecord);
}

TEST(CleanTGF, LeavesRestsWithoutNotesWhileTheSwitchIsOff) {
  Frame frame({Entry({})});
  CanAddNoteRecordToRests = false;
  CleanTGF(&frame.record);
  // The switch is global, so it is set back at once, before the checks, and later tests find it
  // on.
  CanAddNoteRecordToRests = true;
  EXPECT_EQ(Copy(frame.entries[0].noteCount), 0);
  EXPECT_EQ(Copy(frame.entries[0].flags), kEntryFlags);
  for (const EXNOTE& note : frame.entries[0].notes) EXPECT_TRUE(IsZero(note));
}

TEST(CleanTGF, CleansEveryEntryAndNothingOfAFrameWithoutEntries) {
  Frame frame({Entry({0, 0}), Entry({4, 4}), Entry({})});
  const EXENTRY untouched = frame.entries[0];
  // The entries pointer stays valid, so it is the count alone that must keep cleaning away from
  // them.
  frame.record.entryCount = 0;
  CleanTGF(&frame.record);
  EXPECT_TRUE(SameBytes(frame.entries[0], untouched));

  frame.record.entryCount = 3;
  CleanTGF(&frame.record);
  EXPECT_EQ(IdsOf(frame.entries[0]), (std::vector<int16_t>{1, 2}));
  // The highest ID is taken per entry: 4 gives 5 here, while the first entry starts from 1
  // regardless of the 4s in this one.
  EXPECT_EQ(IdsOf(frame.entries[1]), (std::vector<int16_t>{5, 4}));
  EXPECT_EQ(Copy(frame.entries[2].noteCount), 1);
  EXPECT_EQ(Copy(frame.record.entryCount), 3);
  // Nothing to compare: the test passes if the call returns.
  CleanTGF(nullptr);
}

// A note count outside 0 to 12 is treated as the nearest of the two: cleaning never reaches past
// the twelfth slot, and the count itself stays.
TEST(CleanTGF, StaysInsideTheNoteSlotsWhateverTheNoteCount) {
  struct Case {
    int16_t noteCount;
    bool slotsCleared;
  };
  const Case cases[] = {{13, false}, {0x7FFF, false}, {-1, true}, {-32768, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noteCount);
    // The only duplicate pair sits in the first and twelfth slots, so slot 0 turns from 1 into 12
    // only if cleaning looks as far as the last slot.
    Frame frame({Entry({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1}), Entry({1})});
    frame.record.entryCount = 1;  // the second entry only guards the memory after the first
    frame.entries[0].noteCount = c.noteCount;
    const EXENTRY next = frame.entries[1];
    CleanTGF(&frame.record);
    const EXENTRY& entry = frame.entries[0];
    EXPECT_EQ(Copy(entry.noteCount), c.noteCount);
    EXPECT_EQ(Copy(entry.position), 256);
    EXPECT_EQ(Copy(entry.clefIndex), 3);
    // A negative count clears the slots but does not make the entry a rest with a note record:
    // neither count nor flags change.
    EXPECT_EQ(Copy(entry.flags), kEntryFlags);
    EXPECT_EQ(Copy(entry.notes[0].noteID), c.slotsCleared ? 0 : 12);
    EXPECT_EQ(IsZero(entry.notes[11]), c.slotsCleared);
    EXPECT_TRUE(SameBytes(frame.entries[1], next));
  }
}

// Frames that go back to the substitute host: one cell of staff 1, measure 1, layer 1.
class FramesBackToTheHost : public HostTest {
 protected:
  void SetUp() override {
    // The base class sets up first, and the score must be filled before the load, since the frame
    // is read from it.
    HostTest::SetUp();
    auto& score = finalehost::Host::Current().CurrentDocument().score;
    score.InstrumentList(0) = {1};
    score.AddMeasure(1024);
    score.Layer(1, 1, 0) = {Entry({2, 2}), Entry({0})};
    frame_ = FX_LoadTGF(0, 1, 1, 0, 0, kVersion);
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use frame_
    // without checking it.
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    // The frame goes back before the base class tears down its part.
    FX_FreeTGF(frame_, kVersion);
    HostTest::TearDown();
  }

  const std::vector<EXENTRY>& SavedLayer() {
    return finalehost::Host::Current().CurrentDocument().score.Layer(1, 1, 0);
  }

  EXTGF2005a* frame_ = nullptr;
};

TEST_F(FramesBackToTheHost, ASavedFrameReachesTheHostCleanedAndStaysCleaned) {
  frame_->entries[1].notes[0].noteID = 2;  // an edit: a second note with ID 2 elsewhere is fine
  frame_->entries[0].noteCount = 3;        // an edit: a third note, ID 9, in slot 2
  EXPECT_EQ(FX_SaveTGF(frame_, kVersion), 1);
  ASSERT_EQ(SavedLayer().size(), 2u);
  // Loading left the IDs as stored, so the entry holds 2, 2, 9 when saved. The highest is 9, and
  // the first 2 becomes 10.
  EXPECT_EQ(IdsOf(SavedLayer()[0]), (std::vector<int16_t>{10, 2, 9}));
  EXPECT_EQ(IdsOf(SavedLayer()[1]), (std::vector<int16_t>{2}));
  // The caller's own frame is cleaned too, not just what the host receives.
  EXPECT_EQ(IdsOf(frame_->entries[0]), (std::vector<int16_t>{10, 2, 9}));
  EXPECT_EQ(frame_->entries[1].notes[0].noteFlags & kNoteIdCopyMask, 0x00020000u);
}

TEST_F(FramesBackToTheHost, EntriesAreCleanedBeforeTheHostMovesThem) {
  EXPECT_EQ(FX_InsertEXENTRY(frame_, 0, 1, kVersion), 1);
  ASSERT_EQ(Copy(frame_->entryCount), 3);
  // The inserted entry takes index 0, so the two loaded entries are found one place further on,
  // already renumbered: 2, 2 became 3, 2 and 0 became 1.
  EXPECT_EQ(IdsOf(frame_->entries[1]), (std::vector<int16_t>{3, 2}));
  EXPECT_EQ(IdsOf(frame_->entries[2]), (std::vector<int16_t>{1}));
}

TEST_F(FramesBackToTheHost, AReducedFrameIsCleanedAndTheHostAnswerHandedBack) {
  EXPECT_EQ(FX_ReduceEntries(frame_, kVersion), 1);
  // The count shows that the 1 above came with a single call to the host.
  EXPECT_EQ(finalehost::Host::Current().CallCount("FX_ReduceEntries"), 1u);
  EXPECT_EQ(IdsOf(frame_->entries[0]), (std::vector<int16_t>{3, 2}));
}

TEST_F(FramesBackToTheHost, AFrameIsCleanedAlsoWhenTheHostLacksTheEntry) {
  EXPECT_EQ(FX_DeleteEXENTRY(frame_, 0, 1, kVersion), 0);  // missing in this program's host
  // The 0 answer leaves the entry count alone, yet both entries below carry cleaned IDs, so
  // cleaning does not depend on the call succeeding.
  EXPECT_EQ(Copy(frame_->entryCount), 2);
  EXPECT_EQ(IdsOf(frame_->entries[0]), (std::vector<int16_t>{3, 2}));
  EXPECT_EQ(IdsOf(frame_->entries[1]), (std::vector<int16_t>{1}));
}

}  // namespace
}  // namespace hostcalltest
