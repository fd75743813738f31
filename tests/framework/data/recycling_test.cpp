// The blocks kept while a command pool lives: handed out again for their size class only, not
// kept without a pool, kept by the innermost pool, given back to the heap when the pool ends;
// entry and note objects made on recycled blocks, or bound anew, start as new ones; and the
// pool's shelf keeps the entries of one collection whole, in their array.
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
  first->userData = first;
  first->_SetArticulationCache(new FCNoteEntry(&records[0], &frame, 3, 4));
  FCNote* firstNote = first->GetItemAt(0);
  firstNote->_SetDeleted(true);
  delete first;

  auto* second = new FCNoteEntry(&records[1], &frame, 5, 6);
  EXPECT_EQ(second->userData, nullptr);
  EXPECT_EQ(second->_GetArticulationCache(), nullptr);
  EXPECT_EQ(second->GetPrevious(), nullptr);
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
  FCNoteEntry fresh(record, frame, measure, 2, previous);
  EXPECT_EQ(entry->GetEntryRecord(), record);
  EXPECT_EQ(entry->GetFrame(), frame);
  EXPECT_EQ(entry->GetMeasure(), measure);
  EXPECT_EQ(entry->GetStaff(), 2);
  EXPECT_EQ(entry->GetPrevious(), previous);
  EXPECT_EQ(entry->GetNext(), nullptr);
  EXPECT_EQ(entry->userData, nullptr);
  EXPECT_EQ(entry->_GetArticulationCache(), nullptr);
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
  EXPECT_EQ(entry->GetItemAt(entry->GetCount()), nullptr);
}

// The one binding of every entry, a new one's and a kept one's that a collection took over
// from the shelf: whatever the entry went through before, it starts as a new one.
TEST(CommandPool, AnEntryBoundAnewStartsAsANewOne) {
  EXENTRY records[2]{};
  EXTGF2005a frame{};
  // Note counts and what the entry went through before it was bound anew.
  struct Case {
    int16_t before;
    int16_t after;
    bool touched;
  };
  const Case cases[] = {{1, 1, false}, {2, 1, true}, {1, 3, true}, {0, 2, false},
                        {3, 0, true},  {12, 1, false}, {1, 11, true}};
  recycling::CommandPool pool;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " notes, then " << c.after);
    records[0].noteCount = c.before;
    records[1].noteCount = c.after;
    auto* entry = new FCNoteEntry(&records[0], &frame, 3, 2, nullptr);
    if (c.touched) {
      entry->userData = entry;
      entry->SetNext(entry);
      entry->_SetArticulationCache(new FCNotePitches);
      if (entry->GetCount() > 0) {
        entry->GetItemAt(0)->_SetDeleted(true);
        entry->GetItemAt(0)->userData = entry;
        // A detached pitch in the entry's last slot is no note to reuse.
        FCNote* last = entry->GetItemAt(entry->GetCount() - 1);
        entry->DeleteItemAt(entry->GetCount() - 1);
        delete last;
        entry->Add(new FCNotePitch(EXNOTE{}));
      }
    }
    auto* previous = reinterpret_cast<FCNoteEntry*>(&frame);
    entry->_BindAsNew(&records[1], &frame, 5, 2, previous);
    ExpectAsNew(entry, &records[1], &frame, 5, previous);
    delete entry;
  }
}

// An element array of `count` entries and `capacity` slots, on the blocks collections use.
__FCBase** EntryArray(EXENTRY* records, EXTGF2005a* frame, int32_t count, int32_t capacity) {
  auto** elements = static_cast<__FCBase**>(
      recycling::Allocate(sizeof(__FCBase*) * static_cast<size_t>(capacity)));
  for (int32_t index = 0; index < capacity; ++index) {
    elements[index] = index < count ? new FCNoteEntry(&records[index % 3], frame, 1, 2) : nullptr;
  }
  return elements;
}

// Entries released whole are kept, in their array, only while a pool is in use whose shelf is
// free, and only when there are entries and all are plain note entries; the rest are
// destroyed. A leak on either path keeps blocks alive after the pool.
TEST(CommandPool, TheShelfKeepsTheWholeArrayOfPlainEntriesOfOneCollection) {
  EXENTRY records[3]{};
  records[0].noteCount = 2;
  records[2].noteCount = 12;
  EXTGF2005a frame{};
  struct Case {
    const char* what;
    int32_t count;
    void (*spoil)(__FCBase** elements);
    bool shelfHeld;  // another collection's entries are on the shelf already
    bool kept;
  };
  const Case cases[] = {
      {"plain entries", 3, nullptr, false, true},
      {"no entries", 0, nullptr, false, false},
      {"an element of another class",
       3,
       [](__FCBase** elements) {
         delete elements[1];
         elements[1] = new FCNotePitches;
       },
       false, false},
      {"an empty slot",
       3,
       [](__FCBase** elements) {
         delete elements[2];
         elements[2] = nullptr;
       },
       false, false},
      {"the shelf taken", 3, nullptr, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const frameworktests::LiveBlocks live;
    {
      recycling::CommandPool pool;
      __FCBase** held = nullptr;
      if (c.shelfHeld) {
        held = EntryArray(records, &frame, 2, 10);
        FCNoteEntry::_ReleaseElements(held, 2, 10);
      }
      __FCBase** elements = EntryArray(records, &frame, c.count, 10);
      if (c.spoil != nullptr) c.spoil(elements);
      FCNoteEntry::_ReleaseElements(elements, c.count, 10);
      int32_t count = -1;
      int32_t capacity = -1;
      __FCBase** taken = FCNoteEntry::_TakeShelvedElements(count, capacity);
      EXPECT_EQ(taken, c.kept ? elements : held);
      if (taken != nullptr) {
        EXPECT_EQ(count, c.kept ? c.count : 2);
        EXPECT_EQ(capacity, 10);
        int32_t again = -1;
        EXPECT_EQ(FCNoteEntry::_TakeShelvedElements(again, capacity), nullptr) << "taken off";
        FCNoteEntry::_ReleaseElements(taken, count, capacity);  // kept until the pool ends
      }
    }
    EXPECT_EQ(live.Added(), 0) << "the pool destroyed its shelf and gave its blocks back";
  }
  const frameworktests::LiveBlocks live;
  FCNoteEntry::_ReleaseElements(EntryArray(records, &frame, 3, 10), 3, 10);
  EXPECT_EQ(live.Added(), 0) << "without a pool the entries are destroyed";
  int32_t count = 0;
  int32_t capacity = 0;
  EXPECT_EQ(FCNoteEntry::_TakeShelvedElements(count, capacity), nullptr);
}

}  // namespace
