// The blocks kept while a command pool lives: handed out again for their size class only, not
// kept without a pool, kept by the innermost pool, given back to the heap when the pool ends;
// and entry and note objects made on recycled blocks start as new ones.
#include <gtest/gtest.h>

#include "framework/data/recycling.h"
#include "framework/entries/noteentry.h"
#include "tests/framework/liveblocks.h"

namespace {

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
    for (void*& block : blocks) block = recycling::Allocate(48);
    EXPECT_EQ(live.Added(), 5) << "the kept blocks, no new ones";
    for (void* block : blocks) recycling::Release(block, 48);
  }
  EXPECT_EQ(live.Added(), 0) << "the pool gave its blocks back";
}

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
  first->userData = first;
  first->_SetArticulationCache(new FCNoteEntry(&records[0], &frame, 3, 4));
  FCNote* firstNote = first->GetItemAt(0);
  firstNote->_SetDeleted(true);
  delete first;

  auto* second = new FCNoteEntry(&records[1], &frame, 5, 6);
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

}  // namespace
