// The host's frames: inserting and deleting entries moves the entry array, and the tuplets
// that start in the frame stay on their entries.
#include <gtest/gtest.h>

#include <vector>

#include "host/document/tags.h"
#include "host/entryregistry.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::EntryRegistry;

// The cast is unchecked, so the alias passed as Fn has to match the signature and calling
// convention of the entry called `name`.
template <typename Fn>
Fn* Entry(const char* name) {
  return reinterpret_cast<Fn*>(EntryRegistry::Global().Find(name));
}

using LoadTGF = EXTGF2005a* FX_CALL(uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);
using EditTGF = int32_t FX_CALL(EXTGF2005a*, int32_t, int32_t, uint32_t);
using FreeTGF = int32_t FX_CALL(EXTGF2005a*, uint32_t);

class HostFrames : public testsupport::HostFixture {};

// The unary plus copies each index out of the packed struct, so that push_back binds no reference
// to a packed field.
std::vector<int> TupletEntries(const EXTGF2005a* frame) {
  std::vector<int> indexes;
  for (int i = 0; i < frame->tupletCount; ++i) indexes.push_back(+frame->tuplets[i].entryIndex);
  return indexes;
}

TEST_F(HostFrames, EditsMoveTheEntriesAndKeepTupletsOnTheirEntries) {
  MakeScore(1, 1);
  // Only the first and third entries get a tuplet record, so the loaded frame's tuplets start at
  // indexes 0 and 2.
  for (int i = 0; i < 3; ++i) {
    const uint32_t number = AddEntry(1, 1, 0, 1024, {{0, 0, 1}}).entryNumber;
    if (i != 1)
      PutRecord(finalehost::kTagTuplet, finalehost::EntryKey(number), std::vector<uint8_t>(30, 0));
  }
  EXTGF2005a* frame = Entry<LoadTGF>("FX_LoadTGF")(0, 1, 1, 0, 0, 0x0F000200);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(TupletEntries(frame), (std::vector<int>{0, 2}));

  const EXENTRY* before = frame->entries;
  // Two blank entries go in at index 1: the count grows from 3 to 5, entry 0 stays, and the tuplet
  // on entry 2 follows it to 2 + 2 = 4.
  EXPECT_EQ(Entry<EditTGF>("FX_InsertEXENTRY")(frame, 1, 2, 0x0F000200), 1);
  const EXENTRY* after = frame->entries;  // packed fields are read by value
  EXPECT_NE(after, before) << "the array moved";
  EXPECT_EQ(+frame->entryCount, 5);
  EXPECT_EQ(+frame->entries[1].entryNumber, 0u);
  EXPECT_EQ(TupletEntries(frame), (std::vector<int>{0, 4}));

  // Removing entries 0 and 1 shifts the remaining tuplet from 4 to 2.
  EXPECT_EQ(Entry<EditTGF>("FX_DeleteEXENTRY")(frame, 0, 2, 0x0F000200), 1);
  EXPECT_EQ(+frame->entryCount, 3);
  EXPECT_EQ(TupletEntries(frame), (std::vector<int>{2})) << "the first entry's tuplet went with it";
  // Two entries from index 2 would need four, and three are left.
  EXPECT_EQ(Entry<EditTGF>("FX_DeleteEXENTRY")(frame, 2, 2, 0x0F000200), 0) << "past the end";
  EXPECT_EQ(Entry<EditTGF>("FX_InsertEXENTRY")(frame, 4, 1, 0x0F000200), 0) << "past the end";
  // The frame has to be freed before the outstanding count can be zero.
  Entry<FreeTGF>("FX_FreeTGF")(frame, 0x0F000200);
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
}

}  // namespace
