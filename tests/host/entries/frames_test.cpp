// The host's frames: inserting and deleting entries moves the entry array, and the tuplets
// that start in the frame stay on their entries; a frame given back and handed out again holds
// only what its new load put there.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boundary/tags.h"
#include "host/entryregistry.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::EntryRegistry;

template <typename Fn>
Fn* Entry(const char* name) {
  return reinterpret_cast<Fn*>(EntryRegistry::Global().Find(name));
}

using LoadTGF = EXTGF2005a* FX_CALL(uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);
using EditTGF = int32_t FX_CALL(EXTGF2005a*, int32_t, int32_t, uint32_t);
using FreeTGF = int32_t FX_CALL(EXTGF2005a*, uint32_t);

class HostFrames : public testsupport::HostFixture {};

std::vector<int> TupletEntries(const EXTGF2005a* frame) {
  std::vector<int> indexes;
  for (int i = 0; i < frame->tupletCount; ++i) indexes.push_back(+frame->tuplets[i].entryIndex);
  return indexes;
}

TEST_F(HostFrames, EditsMoveTheEntriesAndKeepTupletsOnTheirEntries) {
  MakeScore(1, 1);
  for (int i = 0; i < 3; ++i) {
    const uint32_t number = AddEntry(1, 1, 0, 1024, {{0, 0, 1}});
    if (i != 1) PutRecord(tags::kTuplet, finalehost::EntryKey(number), std::vector<uint8_t>(30, 0));
  }
  EXTGF2005a* frame = Entry<LoadTGF>("FX_LoadTGF")(0, 1, 1, 0, 0, 0x0F000200);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(TupletEntries(frame), (std::vector<int>{0, 2}));

  const EXENTRY* before = frame->entries;
  EXPECT_EQ(Entry<EditTGF>("FX_InsertEXENTRY")(frame, 1, 2, 0x0F000200), 1);
  const EXENTRY* after = frame->entries;  // packed fields are read by value
  EXPECT_NE(after, before) << "the array moved";
  EXPECT_EQ(+frame->entryCount, 5);
  EXPECT_EQ(+frame->entries[1].entryNumber, 0u);
  EXPECT_EQ(TupletEntries(frame), (std::vector<int>{0, 4}));

  EXPECT_EQ(Entry<EditTGF>("FX_DeleteEXENTRY")(frame, 0, 2, 0x0F000200), 1);
  EXPECT_EQ(+frame->entryCount, 3);
  EXPECT_EQ(TupletEntries(frame), (std::vector<int>{2})) << "the first entry's tuplet went with it";
  EXPECT_EQ(Entry<EditTGF>("FX_DeleteEXENTRY")(frame, 2, 2, 0x0F000200), 0) << "past the end";
  EXPECT_EQ(Entry<EditTGF>("FX_InsertEXENTRY")(frame, 4, 1, 0x0F000200), 0) << "past the end";
  Entry<FreeTGF>("FX_FreeTGF")(frame, 0x0F000200);
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
}

// The host hands a frame given back out again for a later load: nothing of the first load
// may show through, whichever cell, layer and document the second load is of.
TEST_F(HostFrames, AFrameHandedOutAgainHoldsOnlyItsNewLoad) {
  MakeScore(2, 2);
  for (int i = 0; i < 3; ++i) {
    const uint32_t number = AddEntry(1, 1, 0, 1024, {{0, 0, 1}});
    PutRecord(tags::kTuplet, finalehost::EntryKey(number), std::vector<uint8_t>(30, 7));
  }
  const uint32_t lone = AddEntry(2, 2, 1, 512, {{0, 0, 1}});
  const auto load = Entry<LoadTGF>("FX_LoadTGF");
  const auto free = Entry<FreeTGF>("FX_FreeTGF");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXTGF2005a* full = load(0, 1, 1, 0, 1, 0x0F000200);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(+full->entryCount, 3);
    EXPECT_EQ(+full->tupletCount, 3);
    // What a plug-in may leave in a frame it gives back.
    std::memset(full->reserved04, 0xEE, sizeof full->reserved04);
    std::memset(full->reserved0A, 0xEE, sizeof full->reserved0A);
    free(full, 0x0F000200);

    EXTGF2005a* empty = load(0, 2, 1, 2, 1, 0x0F000200);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(+empty->entryCount, 0);
    EXPECT_TRUE(empty->entries == nullptr);
    EXPECT_EQ(+empty->tupletCount, 0);
    EXPECT_TRUE(empty->tuplets == nullptr);
    EXPECT_EQ(+empty->slot, 2);
    EXPECT_EQ(+empty->measure, 1);
    EXPECT_EQ(+empty->layer, 2);
    for (uint8_t byte : empty->reserved04) EXPECT_EQ(byte, 0);
    for (uint8_t byte : empty->reserved0A) EXPECT_EQ(byte, 0);

    EXTGF2005a* other = load(0, 2, 2, 1, 1, 0x0F000200);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(+other->entryCount, 1);
    EXPECT_EQ(+other->entries[0].entryNumber, lone);
    EXPECT_EQ(+other->tupletCount, 0) << "no tuplet of the first load's entries";
    EXPECT_EQ(Host().FramesOutstanding(), 2u);
    free(other, 0x0F000200);
    free(empty, 0x0F000200);
    EXPECT_EQ(Host().FramesOutstanding(), 0u);
  }
  EXPECT_EQ(Host().FramesHandedOut(), 9u);
}

// A frame is given back once: a second free of it, or a free of a record the host never handed
// out, is refused and counted, and takes nothing from the frames still out.
TEST_F(HostFrames, RefusesAndCountsAFrameFreedTwiceOrNeverHandedOut) {
  MakeScore(1, 2);
  const auto load = Entry<LoadTGF>("FX_LoadTGF");
  const auto free = Entry<FreeTGF>("FX_FreeTGF");
  EXTGF2005a* first = load(0, 1, 1, 0, 1, 0x0F000200);
  EXTGF2005a* second = load(0, 1, 2, 0, 1, 0x0F000200);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(free(first, 0x0F000200), 1);
  EXPECT_EQ(Host().RefusedFrameFrees(), 0u);
  EXPECT_EQ(free(first, 0x0F000200), 0) << "freed twice";
  EXPECT_EQ(Host().RefusedFrameFrees(), 1u);
  EXTGF2005a stranger{};
  EXPECT_EQ(free(&stranger, 0x0F000200), 0) << "never handed out";
  EXPECT_EQ(free(nullptr, 0x0F000200), 0);
  EXPECT_EQ(Host().RefusedFrameFrees(), 3u);
  EXPECT_EQ(Host().FramesOutstanding(), 1u) << "the other frame is still out";
  EXPECT_EQ(free(second, 0x0F000200), 1);
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
  EXPECT_EQ(Host().RefusedFrameFrees(), 3u);
  ResetHost();
  EXPECT_EQ(Host().RefusedFrameFrees(), 0u);
}

}  // namespace
