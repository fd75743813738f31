// The blocks kept while a command pool lives: handed out again for their size class only, not
// kept without a pool, kept by the innermost pool, given back to the heap when the pool ends;
// and entry and note objects made on recycled blocks, or taken off the pool's shelf of entries,
// start as new ones.
#include <gtest/gtest.h>

#include "framework/data/recycling.h"
#include "framework/entries/noteentry.h"
#include "tests/framework/liveblocks.h"

namespace {

// The caller names the size on release as well, and that size decides which class the block is
// kept under. It may differ from the size allocated as long as the class is the same: the block
// taken as 20 bytes is later released as 24.
TEST(CommandPool, HandsABlockOutAgainForItsSizeClassOnly) {
  recycling::CommandPool pool;
  void* block = recycling::Allocate(20);
  recycling::Release(block, 20);
  void* larger = recycling::Allocate(40);
  EXPECT_NE(larger, block) << "another class";
  void* same = recycling::Allocate(24);
  EXPECT_EQ(same, block) << "20 and 24 bytes share a class";
  void* next = recycling::Allocate(24);
  EXPECT_NE(next, block) << "a kept block is handed out once";
  recycling::Release(larger, 40);
  recycling::Release(same, 24);
  recycling::Release(next, 24);
}

TEST(CommandPool, KeepsNothingWithoutAPoolAndAllWhileOneLives) {
  // Heap blocks are counted from here on. A block kept by a pool still counts, because it has not
  // gone back to the heap.
  const frameworktests::LiveBlocks live;
  void* before = recycling::Allocate(32);
  recycling::Release(before, 32);
  EXPECT_EQ(live.Added(), 0) << "without a pool the heap takes the block back";
  {
    recycling::CommandPool pool;
    void* blocks[5];
    for (void*& block : blocks) block = recycling::Allocate(48);
    for (void* block : blocks) recycling::Release(block, 48);
    EXPECT_EQ(live.Added(), 5) << "kept";
    // All five blocks are out again without the count moving, so releasing several blocks of one
    // class keeps each of them and not just the last.
    for (void*& block : blocks) block = recycling::Allocate(48);
    EXPECT_EQ(live.Added(), 5) << "the kept blocks, no new ones";
    for (void* block : blocks) recycling::Release(block, 48);
  }
  EXPECT_EQ(live.Added(), 0) << "the pool gave its blocks back";
}

// Pools nest by lifetime. The inner one neither hands out nor takes over the outer one's kept
// block, and its own block goes back to the heap when it ends, which is why the final count is 1
// and not 2. The outer pool is still alive at that point.
TEST(CommandPool, TheInnermostPoolKeepsAndTheOuterOneServesAgainAfterIt) {
  const frameworktests::LiveBlocks live;
  recycling::CommandPool outer;
  void* outerBlock = recycling::Allocate(64);
  recycling::Release(outerBlock, 64);
  {
    recycling::CommandPool inner;
    void* innerBlock = recycling::Allocate(64);
    EXPECT_NE(innerBlock, outerBlock) << "the outer pool's blocks are not the inner one's";
    recycling::Release(innerBlock, 64);
    EXPECT_EQ(recycling::Allocate(64), innerBlock);
    recycling::Release(innerBlock, 64);
  }
  EXPECT_EQ(recycling::Allocate(64), outerBlock);
  recycling::Release(outerBlock, 64);
  EXPECT_EQ(live.Added(), 1) << "only the outer pool's block is still kept";
}

TEST(CommandPool, EntriesAndNotesOnRecycledBlocksStartAsNew) {
  recycling::CommandPool pool;
  EXENTRY records[2]{};
  records[0].noteCount = 2;
  records[1].noteCount = 1;
  EXTGF2005a frame{};
  auto* first = new FCNoteEntry(&records[0], &frame, 3, 4);
  first->_UpdateNoteCollection();
  // The first entry is marked in every way the second is checked for: user data, an articulation
  // cache, a filled note collection and a deleted note. Anything left behind in recycled memory
  // would show up below.
  first->userData = first;
  first->_SetArticulationCache(new FCNoteEntry(&records[0], &frame, 3, 4));
  FCNote* firstNote = first->GetItemAt(0);
  firstNote->_SetDeleted(true);
  delete first;

  auto* second = new FCNoteEntry(&records[1], &frame, 5, 6);
  // A constructed entry holds no notes, whatever its record says; they appear only with
  // _UpdateNoteCollection(), here one note for a count of 1.
  EXPECT_EQ(second->GetCount(), 0);
  EXPECT_EQ(second->userData, nullptr);
  EXPECT_EQ(second->_GetArticulationCache(), nullptr);
  EXPECT_EQ(second->GetPrevious(), nullptr);
  second->_UpdateNoteCollection();
  ASSERT_EQ(second->GetCount(), 1);
  EXPECT_FALSE(second->GetItemAt(0)->IsDeleted());
  EXPECT_EQ(second->GetItemAt(0)->GetNoteRecord(), &records[1].notes[0]);
  EXPECT_EQ(second->GetItemAt(0)->GetEntry(), second);
  EXPECT_EQ(second->GetMeasure(), 5);
  delete second;
}

// What a new entry on `record` holds, to hold a made one against.
void ExpectAsNew(FCNoteEntry* entry, EXENTRY* record, EXTGF2005a* frame, int16_t measure,
                 FCNoteEntry* previous) {
  // An entry from the plain constructor is the measure for count and capacity, so a reused
  // collection may not keep room from a larger earlier one. The staff is fixed at 2, so callers
  // must make their entries on that staff.
  FCNoteEntry fresh(record, frame, measure, 2, previous);
  fresh._UpdateNoteCollection();
  EXPECT_EQ(entry->GetEntryRecord(), record);
  EXPECT_EQ(entry->GetFrame(), frame);
  EXPECT_EQ(entry->GetMeasure(), measure);
  EXPECT_EQ(entry->GetStaff(), 2);
  EXPECT_EQ(entry->GetPrevious(), previous);
  EXPECT_EQ(entry->GetNext(), nullptr);
  EXPECT_EQ(entry->userData, nullptr);
  EXPECT_EQ(entry->_GetArticulationCache(), nullptr);
  // This check has to stop the helper, because the loop reads the record's notes up to the entry's
  // count.
  ASSERT_EQ(entry->GetCount(), fresh.GetCount());
  EXPECT_EQ(entry->GetCapacity(), fresh.GetCapacity());
  for (int i = 0; i < entry->GetCount(); ++i) {
    FCNote* note = entry->GetItemAt(i);
    ASSERT_NE(note, nullptr);
    EXPECT_STREQ(note->ClassName(), "FCNote");
    EXPECT_EQ(note->GetIndex(), i);
    EXPECT_EQ(note->GetNoteRecord(), &record->notes[i]);
    EXPECT_EQ(note->GetEntry(), entry);
    EXPECT_FALSE(note->IsDeleted());
    EXPECT_EQ(note->userData, nullptr);
  }
  // One index past the last note answers null, so no note of a longer earlier use can still be
  // reached.
  EXPECT_EQ(entry->GetItemAt(entry->GetCount()), nullptr);
}

TEST(CommandPool, AShelvedEntryIsMadeAgainAsANewOne) {
  EXENTRY records[2]{};
  EXTGF2005a frame{};
  // Note counts and what the entry went through before it was shelved.
  struct Case {
    int16_t before;
    int16_t after;
    bool touched;
  };
  // Note counts stay equal, shrink, grow, start from zero and drop to zero, because a reused entry
  // must shed surplus notes as well as make missing ones.
  const Case cases[] = {{1, 1, false}, {2, 1, true}, {1, 3, true}, {0, 2, false},
                        {3, 0, true},  {12, 1, false}, {1, 11, true}};
  {
    // One pool spans all the cases, and each ends by discarding its second entry, so later cases
    // also start from entries with a past.
    recycling::CommandPool pool;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.before << " notes, then " << c.after);
      records[0].noteCount = c.before;
      records[1].noteCount = c.after;
      FCNoteEntry* first = FCNoteEntry::_Make(&records[0], &frame, 3, 2, nullptr);
      if (c.touched) {
        first->userData = first;
        first->_SetArticulationCache(new FCNotePitches);
        if (first->GetCount() > 0) {
          first->GetItemAt(0)->_SetDeleted(true);
          first->GetItemAt(0)->userData = first;
          // A detached pitch in the entry's last slot is no note to reuse.
          FCNote* last = first->GetItemAt(first->GetCount() - 1);
          // DeleteItemAt only takes the note out of the collection, so the test destroys it
          // itself. The FCNotePitch put in its place makes the class name check in ExpectAsNew
          // matter: that object may not pass for an FCNote.
          first->DeleteItemAt(first->GetCount() - 1);
          delete last;
          first->Add(new FCNotePitch(EXNOTE{}));
        }
      }
      FCNoteEntry::_Discard(first);
      // The frame's address stands in for a previous entry, simply as a pointer that is not null.
      // No entry lives there, so it may be stored and compared but not followed.
      FCNoteEntry* previous = first == nullptr ? nullptr : reinterpret_cast<FCNoteEntry*>(&frame);
      FCNoteEntry* second = FCNoteEntry::_Make(&records[1], &frame, 5, 2, previous);
      // The same address shows that the entry came from the shelf; without this the checks after
      // it could pass on an entry made afresh.
      EXPECT_EQ(second, first) << "taken off the shelf";
      ExpectAsNew(second, &records[1], &frame, 5, previous);
      FCNoteEntry::_Discard(second);
    }
  }
}

TEST(CommandPool, TheShelfOfEntriesEndsWithThePool) {
  const frameworktests::LiveBlocks live;
  EXENTRY records[3]{};
  records[0].noteCount = 2;
  records[2].noteCount = 12;
  EXTGF2005a frame{};
  {
    recycling::CommandPool pool;
    FCNoteEntry* entries[3];
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 3; ++i) {
        // The second round shifts the records by one, so entries shelved with 2, 0 and 12 notes
        // are made again for other counts. Whatever is added or dropped on the way must also be
        // gone when the pool ends.
        entries[i] = FCNoteEntry::_Make(&records[(i + round) % 3], &frame, 1, 2, nullptr);
      }
      for (FCNoteEntry* entry : entries) FCNoteEntry::_Discard(entry);
    }
    // _Discard also takes an entry made with plain new, not only one from _Make, and the final
    // count covers it too.
    FCNoteEntry::_Discard(new FCNoteEntry(&records[0], &frame, 1, 2));
    EXPECT_GT(live.Added(), 0) << "kept on the shelf";
  }
  EXPECT_EQ(live.Added(), 0) << "the pool destroyed its shelf";
  // Both calls also work with no pool alive: the entry then comes from the heap and goes straight
  // back.
  FCNoteEntry::_Discard(FCNoteEntry::_Make(&records[0], &frame, 1, 2, nullptr));
  EXPECT_EQ(live.Added(), 0) << "without a pool an entry is destroyed";
}

}  // namespace
