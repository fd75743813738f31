// Loads of the record types that are not taken at the host's answer alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "boundary/tags.h"
#include "hostcall/finalepdk.h"
#include "testhost.h"

namespace hostcalltest {
namespace {

constexpr uint8_t kStale = 0xAA;

using GuardedLoads = HostTest;

// A host that fails the load after writing one byte (or nothing) decides the answer by what the
// first bytes hold: 48 of them for 0x4F044958, 108 for 0x4F096649, whatever the block held
// before.
TEST_F(GuardedLoads, AFailedLoadCountsByTheBytesTheHostLeft) {
  struct Case {
    uint32_t tag;
    int written;  // index of the byte the host writes, -1: none
    int16_t answer;
  };
  const Case cases[] = {
      {tags::kArticulationDef, -1, 0}, {tags::kArticulationDef, 0, 1},
      {tags::kArticulationDef, 47, 1}, {tags::kArticulationDef, 48, 0},
      {tags::kRecord4F096649, -1, 0},  {tags::kRecord4F096649, 107, 1},
      {tags::kRecord4F096649, 108, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tag << std::dec << " byte " << c.written);
    ResetHost();
    FillFailedLoads([&](uint32_t, uint8_t* block, int32_t) {
      if (c.written >= 0) block[c.written] = 1;
    });
    uint8_t key[8] = {3, 0};
    uint8_t block[120];
    std::memset(block, kStale, sizeof block);
    int32_t size = sizeof block;
    EXPECT_EQ(FX_LoadEData(c.tag, key, block, &size, kVersion), c.answer);
    EXPECT_EQ(CallsOf("FX_LoadEData").size(), 1u);
  }
}

TEST_F(GuardedLoads, ASuccessfulLoadAsksTheHostAgainAndTakesItsSecondAnswer) {
  RecordBytes definition(48, 0);
  definition[5] = 9;
  Records().Put(tags::kArticulationDef, ItemKey(3), definition);
  uint8_t key[8] = {3, 0};
  uint8_t block[48];
  int32_t size = sizeof block;
  EXPECT_EQ(FX_LoadEData(tags::kArticulationDef, key, block, &size, kVersion), 1);
  EXPECT_EQ(block[5], 9);
  const auto calls = CallsOf("FX_LoadEData");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].size, 48);  // the capacity again, not what the first call delivered
  EXPECT_TRUE(calls[1].withBlock);
}

// A record shorter than the caller's block: the first answer leaves the record's size behind
// the size address, and the second call still asks with the capacity the caller named.
TEST_F(GuardedLoads, TheSecondCallOfAShortRecordAsksWithTheFullCapacity) {
  struct Case {
    uint32_t tag;
    int32_t recordSize;
    int32_t capacity;
  };
  const Case cases[] = {{tags::kArticulationDef, 40, 64},
                        {tags::kRecord4F096649, 100, 120},
                        {tags::kRecordSOSD, 50, 66}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tag);
    ResetHost();
    RecordBytes record(static_cast<size_t>(c.recordSize), 0);
    record.back() = 4;
    Records().Put(c.tag, ItemKey(3), record);
    uint8_t key[8] = {3, 0};
    uint8_t block[120];
    std::memset(block, kStale, sizeof block);
    int32_t size = c.capacity;
    EXPECT_EQ(FX_LoadEData(c.tag, key, block, &size, kVersion), 1);
    EXPECT_EQ(size, c.recordSize);
    EXPECT_EQ(block[c.recordSize - 1], 4);
    EXPECT_EQ(block[c.recordSize], c.tag == tags::kRecordSOSD ? kStale : 0) << "past the record";
    const auto calls = CallsOf("FX_LoadEData", c.tag);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].size, c.capacity);
    EXPECT_EQ(calls[1].size, c.capacity);
  }
}

TEST_F(GuardedLoads, ASizeQueryIsAnOrdinaryLoad) {
  FillFailedLoads([](uint32_t, uint8_t*, int32_t) { FAIL() << "no block to fill"; });
  uint8_t key[8] = {3, 0};
  int32_t size = 0;
  EXPECT_EQ(FX_LoadEData(tags::kArticulationDef, key, nullptr, &size, kVersion), 0);
  Records().Put(tags::kArticulationDef, ItemKey(3), RecordBytes(48, 0));
  EXPECT_EQ(FX_LoadEData(tags::kArticulationDef, key, nullptr, &size, kVersion), 1);
  EXPECT_EQ(size, 48);
  EXPECT_EQ(CallsOf("FX_LoadEData").size(), 2u);
}

// An 'SOSD' record that the host lacks counts as present, all zero, when 'otSD' has a record at
// incidence 0 of the same item.
class MissingSOSD : public HostTest {
 protected:
  // Item 5, incidence 3, and bytes 4 to 7 that the fallback key keeps.
  uint8_t key_[8] = {5, 0, 3, 0, 0x11, 0x22, 0x33, 0x44};
};

TEST_F(MissingSOSD, IsAnsweredFromTheOtSDRecordAtIncidenceZero) {
  Records().Put(tags::kRecordOtSD, ItemKey(5, 0), Words({1, 2, 3, 4, 5, 6}));
  struct Case {
    int32_t capacity;  // -1: a size query
    int32_t zeroed;
  };
  const Case cases[] = {{-1, 0}, {100, 66}, {66, 66}, {40, 40}, {0, 0}, {-5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    uint8_t block[120];
    std::memset(block, kStale, sizeof block);
    const bool query = c.capacity == -1;
    int32_t size = query ? 0 : c.capacity;
    EXPECT_EQ(FX_LoadEData(tags::kRecordSOSD, key_, query ? nullptr : block, &size, kVersion), 1);
    EXPECT_EQ(size, query ? 66 : c.capacity);
    const auto zeroed = std::count(block, block + sizeof block, 0);
    EXPECT_EQ(zeroed, c.zeroed);
    EXPECT_EQ(std::count(block, block + c.zeroed, 0), c.zeroed);
  }
}

TEST_F(MissingSOSD, LooksForTheOtSDRecordThroughTheForwardingFunction) {
  Records().Put(tags::kRecordOtSD, ItemKey(5, 0), Words({0, 0, 0, 0, 0, 0}));
  int32_t size = 0;
  FX_LoadEData(tags::kRecordSOSD, key_, nullptr, &size, 0x0A000000);
  const auto calls = CallsOf("FX_LoadEData", tags::kRecordOtSD);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].key, (RecordKey{5, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(calls[0].size, 12);
  EXPECT_TRUE(calls[0].withBlock);
  EXPECT_EQ(calls[0].version, kVersion);
  EXPECT_EQ(CallsOf("FX_LoadEData", tags::kRecordSOSD).size(), 1u);
}

TEST_F(MissingSOSD, IsMissingWithoutAnOtSDRecordAtIncidenceZero) {
  Records().Put(tags::kRecordOtSD, ItemKey(5, 1), Words({0, 0, 0, 0, 0, 0}));
  Records().Put(tags::kRecordOtSD, ItemKey(6, 0), Words({0, 0, 0, 0, 0, 0}));
  uint8_t block[66];
  std::memset(block, kStale, sizeof block);
  int32_t size = sizeof block;
  EXPECT_EQ(FX_LoadEData(tags::kRecordSOSD, key_, block, &size, kVersion), 0);
  EXPECT_EQ(std::count(block, block + sizeof block, kStale), 66);
}

TEST_F(MissingSOSD, APresentRecordIsLoadedFromTheHost) {
  RecordBytes record(66, 0);
  record[65] = 7;
  Records().Put(tags::kRecordSOSD, ItemKey(5, 3), record);
  uint8_t block[66] = {};
  int32_t size = sizeof block;
  EXPECT_EQ(FX_LoadEData(tags::kRecordSOSD, key_, block, &size, kVersion), 1);
  EXPECT_EQ(block[65], 7);
  EXPECT_EQ(CallsOf("FX_LoadEData", tags::kRecordSOSD).size(), 2u);
  EXPECT_TRUE(CallsOf("FX_LoadEData", tags::kRecordOtSD).empty());
}

}  // namespace
}  // namespace hostcalltest
