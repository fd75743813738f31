// The data-record protocol against the substitute host: what each operation asks the host, and
// what a record object holds afterwards.
#include <memory>
#include <vector>

#include "framework/data/basedata.h"
#include "tests/framework/testrecords.h"
#include "tests/framework/liveblocks.h"
#include "tests/support/hostfixture.h"

namespace {

using datatests::DynamicRecord;
using datatests::FixedRecord;
using datatests::HeapRecord;
using datatests::kTestSize;
using datatests::kTestTag;
using datatests::Pattern;
using finalehost::ItemKey;
using Record = FixedRecord<__FCNoInciOther>;

class BaseDataTest : public testsupport::HostFixture {};

TEST_F(BaseDataTest, LoadAsksForTheCapacityUnderTheKeyWithTheRecordVersion) {
  PutRecord(kTestTag, ItemKey(4), Pattern(10));
  Host().LogCalls(true);
  Record record;
  ASSERT_TRUE(record.Load(4));

  const auto& calls = Host().DataRecordCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].entry, "FX_LoadEData");
  EXPECT_EQ(calls[0].tag, kTestTag);
  EXPECT_EQ(calls[0].key, ItemKey(4));
  EXPECT_TRUE(calls[0].withBlock);
  EXPECT_EQ(calls[0].size, kTestSize);
  EXPECT_EQ(calls[0].version, FINALE_FRAMEWORK_VERSION);
  EXPECT_EQ(record.GetDataSize(), kTestSize);
  EXPECT_EQ(record.Bytes(), Pattern(10));
}

TEST_F(BaseDataTest, SaveWithoutValidDataMakesNoHostCall) {
  PutRecord(kTestTag, ItemKey(1), Pattern(10));
  Record fresh;
  EXPECT_FALSE(fresh.Save());

  // A failed load after a good one: the stale bytes are not written back.
  Record reused;
  ASSERT_TRUE(reused.Load(1));
  const void* block = reused.GetDataBlock();
  EXPECT_FALSE(reused.Load(2));
  EXPECT_EQ(reused.GetDataSize(), 0);
  EXPECT_EQ(reused.GetDataBlock(), block);  // the block is kept
  EXPECT_FALSE(reused.SaveAs(1));
  EXPECT_EQ(Host().CallCount("FX_SaveEData"), 0u);
}

// A host record shorter than a fixed-size class's layout (an older layout) loads: the object
// holds the delivered count, the array past it is zero whatever an earlier load left there, and
// a save writes back that many bytes. A longer one is cut to the layout.
TEST_F(BaseDataTest, AFixedSizeRecordKeepsTheCountTheHostDelivered) {
  struct Case {
    int stored;
    int32_t loaded;
  };
  for (const Case& c : {Case{kTestSize - 1, kTestSize - 1}, Case{1, 1},
                        Case{kTestSize + 4, kTestSize}}) {
    SCOPED_TRACE(c.stored);
    Host().Reset();
    PutRecord(kTestTag, ItemKey(3), Pattern(20, c.stored));
    PutRecord(kTestTag, ItemKey(4), Pattern(40));
    Record record;
    ASSERT_TRUE(record.Load(4));
    ASSERT_TRUE(record.Load(3));
    EXPECT_EQ(record.GetDataSize(), c.loaded);
    std::vector<uint8_t> expected = Pattern(20, c.loaded);
    expected.resize(kTestSize, 0);
    EXPECT_EQ(record.Array(), expected);

    Host().LogCalls(true);
    ASSERT_TRUE(record.Save());
    const auto& calls = Host().DataRecordCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].size, c.loaded);
    EXPECT_EQ(*FindRecord(kTestTag, ItemKey(3)), Pattern(20, c.loaded));
    Host().LogCalls(false);
  }
}

// A dynamic-size record takes what the host delivers, also fewer bytes than it asked for, and
// its save writes that many.
TEST_F(BaseDataTest, ADynamicSizeRecordSavesTheDeliveredCount) {
  PutRecord(kTestTag, ItemKey(3), Pattern(20, 5));
  DynamicRecord record;
  ASSERT_TRUE(record.Load(3));
  EXPECT_EQ(record.GetDataSize(), 5);

  Host().LogCalls(true);
  ASSERT_TRUE(record.Save());
  const auto& calls = Host().DataRecordCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].entry, "FX_SaveEData");
  EXPECT_EQ(calls[0].key, ItemKey(3));
  EXPECT_EQ(calls[0].size, 5);
  EXPECT_EQ(calls[0].version, FINALE_FRAMEWORK_VERSION);
  EXPECT_EQ(*FindRecord(kTestTag, ItemKey(3)), Pattern(20, 5));
}

TEST_F(BaseDataTest, SaveReplacesOnlyAnExistingRecord) {
  Record record;
  record.Fill(1);
  EXPECT_FALSE(record.SaveAs(9));
  EXPECT_EQ(FindRecord(kTestTag, ItemKey(9)), nullptr);
}

// A clone copies key, custom tag and block, never userData; from a source without data it has
// no block at all.
struct CloneCase {
  const char* name;
  bool sourceLoaded;
};

class BaseDataCloneTest : public BaseDataTest, public ::testing::WithParamInterface<CloneCase> {};

TEST_P(BaseDataCloneTest, CopiesKeyTagAndDataButNotUserData) {
  PutRecord(kTestTag, ItemKey(7, 0), Pattern(30));
  HeapRecord source;
  source.SetCustomTag(0x12345678);
  source.userData = &source;
  if (GetParam().sourceLoaded) {
    ASSERT_TRUE(source.Load(7));
  } else {
    EXPECT_FALSE(source.Load(8));
  }

  std::unique_ptr<__FCBaseData> clone(source.CreateClone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->userData, nullptr);
  EXPECT_EQ(clone->GetCustomTag(), 0x12345678u);
  EXPECT_EQ(datatests::KeyOf(*clone), datatests::KeyOf(source));
  if (GetParam().sourceLoaded) {
    ASSERT_EQ(clone->GetDataSize(), kTestSize);
    ASSERT_NE(clone->GetDataBlock(), source.GetDataBlock());
    const auto* bytes = static_cast<const uint8_t*>(clone->GetDataBlock());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kTestSize), Pattern(30));
  } else {
    EXPECT_EQ(clone->GetDataBlock(), nullptr);
    EXPECT_EQ(clone->GetDataSize(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, BaseDataCloneTest,
                         ::testing::Values(CloneCase{"Loaded", true}, CloneCase{"Failed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The default heap copy replaces the block the object holds, and releases it: a dynamic-size
// record reloaded and cloned into again holds one block, never two.
TEST_F(BaseDataTest, TheDefaultCloneReleasesTheBlockItReplaces) {
  PutRecord(kTestTag, ItemKey(1), Pattern(10));
  PutRecord(kTestTag, ItemKey(2), Pattern(20));
  DynamicRecord source;
  DynamicRecord target;
  ASSERT_TRUE(source.Load(1));
  ASSERT_TRUE(target.Load(2));
  const frameworktests::LiveBlocks blocks;
  target.CloneMemoryFrom(&source);
  EXPECT_EQ(blocks.Added(), 0);
  ASSERT_EQ(target.GetDataSize(), kTestSize);
  ASSERT_NE(target.GetDataBlock(), source.GetDataBlock());
  const auto* bytes = static_cast<const uint8_t*>(target.GetDataBlock());
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kTestSize), Pattern(10));
}

// A record cloned from itself keeps what it holds, with the default heap copy and with the
// fixed-size one.
TEST_F(BaseDataTest, ACloneFromItselfKeepsTheData) {
  PutRecord(kTestTag, ItemKey(1), Pattern(10));
  DynamicRecord dynamic;
  ASSERT_TRUE(dynamic.Load(1));
  const frameworktests::LiveBlocks blocks;
  dynamic.CloneFrom(&dynamic);
  EXPECT_EQ(blocks.Added(), 0);
  ASSERT_EQ(dynamic.GetDataSize(), kTestSize);
  ASSERT_NE(dynamic.GetDataBlock(), nullptr);
  const auto* bytes = static_cast<const uint8_t*>(dynamic.GetDataBlock());
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kTestSize), Pattern(10));

  Record fixed;
  ASSERT_TRUE(fixed.Load(1));
  fixed.CloneFrom(&fixed);
  EXPECT_EQ(fixed.Bytes(), Pattern(10));
  EXPECT_EQ(fixed.GetItemNo(), 1);
}

TEST_F(BaseDataTest, FixedSizeCloneCopiesIntoItsOwnBlock) {
  PutRecord(kTestTag, ItemKey(2), Pattern(40));
  Record source;
  ASSERT_TRUE(source.Load(2));
  std::unique_ptr<__FCBaseData> clone(source.CreateClone());
  auto* copy = static_cast<Record*>(clone.get());
  EXPECT_EQ(copy->Bytes(), Pattern(40));
  ASSERT_TRUE(copy->SaveAs(2));  // the block is the clone's own
}

TEST_F(BaseDataTest, LoadNextFollowsTheHostOrderAndStopsAtTheEnd) {
  PutRecord(kTestTag, ItemKey(2), Pattern(1));
  PutRecord(kTestTag, ItemKey(5), Pattern(2));
  PutRecord(kTestTag + 1, ItemKey(6), Pattern(3));  // another tag is not visited
  Record record;
  EXPECT_FALSE(record.LoadFirst());  // item 1 does not exist; the key names it all the same
  ASSERT_TRUE(record.LoadNext());
  EXPECT_EQ(record.GetItemNo(), 2);
  ASSERT_TRUE(record.LoadNext());
  EXPECT_EQ(record.GetItemNo(), 5);
  EXPECT_EQ(record.Bytes(), Pattern(2));

  Host().LogCalls(true);
  EXPECT_FALSE(record.LoadNext());
  EXPECT_EQ(record.GetDataSize(), kTestSize);
  EXPECT_EQ(record.Bytes(), Pattern(2));
  const auto& calls = Host().DataRecordCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].entry, "FX_NextEData");
  EXPECT_FALSE(calls[0].withBlock);
  EXPECT_EQ(calls[0].size, 0);
}

TEST_F(BaseDataTest, DeleteLeavesTheObjectLoaded) {
  PutRecord(kTestTag, ItemKey(3), Pattern(50));
  Record record;
  ASSERT_TRUE(record.Load(3));
  ASSERT_TRUE(record.DeleteData());
  EXPECT_EQ(FindRecord(kTestTag, ItemKey(3)), nullptr);
  EXPECT_EQ(record.GetItemNo(), 3);
  EXPECT_EQ(record.GetDataSize(), kTestSize);
  EXPECT_EQ(record.Bytes(), Pattern(50));
  EXPECT_FALSE(record.DeleteData());  // nothing left under the key
}

TEST_F(BaseDataTest, BaseIsIdenticalToAnything) {
  __FCBase base;
  EXPECT_TRUE(base.IsIdentical(nullptr));
  EXPECT_TRUE(base.IsIdentical(&base));
}

TEST_F(BaseDataTest, FlagsChangeOnlyTheirMaskEvenUnaligned) {
  __FCBase base;
  uint8_t bytes[7] = {0, 0x0F, 0xF0, 0, 0, 0, 0};
  base.Set16BitFlag(reinterpret_cast<uint16_t*>(bytes + 1), 0x0101, true);
  EXPECT_EQ(bytes[1], 0x0F);
  EXPECT_EQ(bytes[2], 0xF1);
  base.Set16BitFlag(reinterpret_cast<uint16_t*>(bytes + 1), 0x00F0, false);
  EXPECT_EQ(bytes[1], 0x0F);
  base.Set32BitFlag(reinterpret_cast<uint32_t*>(bytes + 3), 0x80000001u, true);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(bytes[6], 0x80);
  base.Set32BitFlag(reinterpret_cast<uint32_t*>(bytes + 3), 0x00000001u, false);
  EXPECT_EQ(bytes[3], 0x00);
  EXPECT_EQ(bytes[6], 0x80);
}

}  // namespace
