// Record browsers: the order of the handler's pre- and post-processing calls on every path of
// a walk and of a search, and the item-number walks of the one-record-per-item browsers.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/cell.h"
#include "framework/data/measure.h"
#include "framework/data/smallrecords.h"
#include "framework/data/recordbrowsers.h"
#include "framework/regions/expressionbrowsers.h"
#include "framework/regions/expressions.h"
#include "framework/regions/musicregion.h"
#include "tests/framework/scorefixture.h"

namespace {

using finalehost::ItemKey;
using finalehost::ItemPairKey;
using scoretests::LoggingHandler;
using Log = std::vector<std::string>;

constexpr uint32_t kMeasureTag = 0x534F4D53;
constexpr uint32_t kExpressionTag = 0x534F4459;
constexpr uint32_t kMidiExpressionTag = 0x64744D45;

// An expression record of a staff at a position, naming definition `definition`.
std::vector<uint8_t> ExpressionAt(int16_t staff, int32_t position, uint16_t definition) {
  std::vector<uint8_t> bytes(24, 0);
  const auto low = static_cast<uint16_t>(position & 0xFFFF);
  const auto high = static_cast<uint16_t>(static_cast<uint32_t>(position) >> 16);
  std::memcpy(bytes.data(), &definition, 2);
  std::memcpy(bytes.data() + 2, &low, 2);
  std::memcpy(bytes.data() + 8, &staff, 2);
  std::memcpy(bytes.data() + 16, &high, 2);
  return bytes;
}

// A MIDI expression record at a position.
std::vector<uint8_t> MidiAt(int32_t position) {
  std::vector<uint8_t> bytes(10, 0);
  std::memcpy(bytes.data(), &position, 4);
  return bytes;
}

// Notes each expression offered by its definition number, or each MIDI expression by its
// position.
class RegionRecordLogger : public LoggingHandler {
 public:
  std::vector<int32_t> values;

 protected:
  void OnIterate(__FCBase* element) override {
    if (auto* expression = dynamic_cast<FCExpression*>(element)) {
      values.push_back(expression->GetTextExpressionID());
    } else {
      values.push_back(static_cast<FCMidiExpression*>(element)->GetMeasurePos());
    }
  }
};

// Notes the item number of each record offered; the record itself is gone after the walk.
class ItemLogger : public LoggingHandler {
 public:
  std::vector<uint16_t> items;

 protected:
  void OnIterate(__FCBase* element) override {
    items.push_back(static_cast<FCMeasure*>(element)->GetItemNo());
  }
};

class RecordBrowserTest : public scoretests::ScoreFixture {
 protected:
  // Measure records under the given item numbers.
  void PutMeasures(std::initializer_list<uint16_t> items) {
    for (uint16_t item : items) PutRecord(kMeasureTag, ItemKey(item), std::vector<uint8_t>(26, 0));
  }
};

TEST_F(RecordBrowserTest, ForEachTellsThePreAndPostProcessingOnEveryPath) {
  struct Case {
    const char* name;
    std::initializer_list<uint16_t> measures;
    bool preProcess;
    bool preProcessIfExist;
    int stopAt;
    int expectedCount;
    Log expectedLog;
  };
  const Case cases[] = {
      {"all records", {1, 2, 3}, true, true, 0, 3,
       {"PreProcess", "PreProcessIfExist", "Iterate", "Iterate", "Iterate", "PostProcessIfExist",
        "PostProcess"}},
      {"refused before anything", {1, 2}, false, true, 0, 0, {"PreProcess"}},
      {"no record", {}, true, true, 0, 0, {"PreProcess", "PostProcess"}},
      {"refused once loaded", {1, 2}, true, false, 0, 0,
       {"PreProcess", "PreProcessIfExist", "PostProcess"}},
      {"stopped on the first", {1, 2}, true, true, 1, 0,
       {"PreProcess", "PreProcessIfExist", "Iterate", "PostProcessIfExist", "PostProcess"}},
      {"stopped on the second", {1, 2, 3}, true, true, 2, 1,
       {"PreProcess", "PreProcessIfExist", "Iterate", "Iterate", "PostProcessIfExist",
        "PostProcess"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PutMeasures(c.measures);
    LoggingHandler handler;
    handler.preProcess = c.preProcess;
    handler.preProcessIfExist = c.preProcessIfExist;
    handler.stopAt = c.stopAt;
    Host().ClearCallCounts();
    FCBrowserMeasures browser;
    EXPECT_EQ(browser.ForEach(&handler), c.expectedCount);
    EXPECT_EQ(handler.log, c.expectedLog);
    if (!c.preProcess) {
      EXPECT_EQ(Host().CallCount("FX_LoadEData"), 0u);
    }
  }
}

TEST_F(RecordBrowserTest, ForEachHandsOverOneScratchRecordReloadedInPlace) {
  PutMeasures({1, 2, 4});
  ItemLogger handler;
  FCBrowserMeasures browser;
  EXPECT_EQ(browser.ForEach(&handler), 3);
  EXPECT_EQ(handler.items, (std::vector<uint16_t>{1, 2, 4}));
  EXPECT_EQ(handler.seen[0], handler.seen[2]);
}

TEST_F(RecordBrowserTest, FindFirstAnswersTheMatchWithoutPostProcess) {
  struct Case {
    const char* name;
    bool preProcess;
    int matchAt;
    int16_t expectedItem;  // 0: none found
    Log expectedLog;
  };
  const Case cases[] = {
      {"found", true, 2, 2, {"PreProcess", "PreProcessIfExist", "Match", "Match", "PostProcessIfExist"}},
      {"not found", true, 0, 0,
       {"PreProcess", "PreProcessIfExist", "Match", "Match", "Match", "PostProcess"}},
      {"refused", false, 1, 0, {"PreProcess"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PutMeasures({1, 2, 3});
    LoggingHandler handler;
    handler.preProcess = c.preProcess;
    handler.matchAt = c.matchAt;
    FCBrowserMeasures browser;
    std::unique_ptr<__FCBase> found(browser.FindFirst(&handler));
    EXPECT_EQ(handler.log, c.expectedLog);
    if (c.expectedItem == 0) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(static_cast<FCMeasure*>(found.get())->GetItemNo(), c.expectedItem);
    }
  }
}

// A measure browser that counts the measures it makes and the ones destroyed.
class CountingMeasures : public FCBrowserMeasures {
 public:
  class Measure : public FCMeasure {
   public:
    explicit Measure(int* destroyed) : destroyed_(destroyed) {}
    ~Measure() override { ++*destroyed_; }

   private:
    int* destroyed_;
  };
  FCMeasure* CreateAnObject() override {
    ++made;
    return new Measure(&destroyed);
  }
  int made = 0;
  int destroyed = 0;
};

// The record LoadAnElement makes is the caller's only when it loaded; otherwise it is gone.
TEST_F(RecordBrowserTest, LoadAnElementLeavesNothingBehindWhenTheLoadFails) {
  PutMeasures({5});
  CountingMeasures browser;
  EXPECT_EQ(browser.LoadAnElement(0), nullptr);
  EXPECT_EQ(browser.made, 1);
  EXPECT_EQ(browser.destroyed, 1);
  std::unique_ptr<__FCNoInciOther> fifth(browser.LoadAnElement(5));
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(browser.destroyed, 1);
  fifth.reset();
  EXPECT_EQ(browser.made, 2);
  EXPECT_EQ(browser.destroyed, 2);
}

TEST_F(RecordBrowserTest, ItemWalksOfTheOneRecordPerItemBrowser) {
  PutMeasures({1, 2, 5, 6, 9});
  FCBrowserMeasures browser;
  EXPECT_EQ(browser.GetCount(), 5);
  EXPECT_EQ(browser.LoadAnElement(0), nullptr);
  std::unique_ptr<__FCNoInciOther> fifth(browser.LoadAnElement(5));
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(fifth->GetItemNo(), 5);

  struct Case {
    uint16_t from;
    int stopAt;
    int expectedCount;
    std::vector<uint16_t> expectedItems;
  };
  const Case cases[] = {
      {5, 0, 3, {5, 6, 9}},
      {2, 3, 2, {2, 5, 6}},
      {3, 0, 0, {}},  // no measure 3: nothing is offered
  };
  for (const Case& c : cases) {
    ItemLogger handler;
    handler.stopAt = c.stopAt;
    EXPECT_EQ(browser.ToEndFrom(c.from, &handler), c.expectedCount);
    EXPECT_EQ(handler.items, c.expectedItems);
    EXPECT_EQ(std::count(handler.log.begin(), handler.log.end(), "Iterate"),
              static_cast<long>(handler.log.size()));
  }

  Records().Delete(kMeasureTag, ItemKey(1));
  EXPECT_EQ(browser.GetCount(), 0);  // counted from item 1
}

// Staves 1 and 2, measures 1 to 3; the region runs from position 100 of measure 1 to position
// 200 of measure 2 on staff 1 only.
class RegionRecordBrowserTest : public RecordBrowserTest {
 protected:
  void SetUp() override {
    RecordBrowserTest::SetUp();
    MakeScore(2, 3);
    Select(1, 1, 1, 2, 100, 200);
  }
};

TEST_F(RegionRecordBrowserTest, ExpressionsInsideTheRegionOnTheirOwnStaff) {
  PutRecord(kExpressionTag, ItemKey(1, 0), ExpressionAt(1, 50, 11));   // before the start
  PutRecord(kExpressionTag, ItemKey(1, 1), ExpressionAt(1, 100, 12));
  PutRecord(kExpressionTag, ItemKey(1, 2), ExpressionAt(2, 150, 13));  // another staff
  PutRecord(kExpressionTag, ItemKey(2, 0), ExpressionAt(1, 0x10000, 14));  // beyond the end
  PutRecord(kExpressionTag, ItemKey(2, 1), ExpressionAt(1, -5, 15));
  PutRecord(kExpressionTag, ItemKey(2, 2), ExpressionAt(1, 200, 16));
  PutRecord(kExpressionTag, ItemKey(3, 0), ExpressionAt(1, 0, 17));    // beyond the last measure
  FCMusicRegion region(&Document().selection);

  struct Case {
    int stopAt;
    int cells;
    std::vector<int32_t> offered;
  };
  const Case cases[] = {{0, 2, {12, 15, 16}}, {2, 1, {12, 15}}};
  for (const Case& c : cases) {
    RegionRecordLogger handler;
    handler.stopAt = c.stopAt;
    FCBrowserExpressions browser;
    EXPECT_EQ(browser.ForEachInRegion(&handler, &region), c.cells);
    EXPECT_EQ(handler.values, c.offered);
  }
  LoggingHandler handler;
  FCBrowserExpressions browser;
  EXPECT_EQ(browser.FindFirst(&handler), nullptr);
  EXPECT_TRUE(handler.log.empty());
}

TEST_F(RegionRecordBrowserTest, MidiExpressionsInsideTheRegion) {
  PutRecord(kMidiExpressionTag, ItemPairKey(1, 1, 0), MidiAt(99));
  PutRecord(kMidiExpressionTag, ItemPairKey(1, 1, 1), MidiAt(100));
  PutRecord(kMidiExpressionTag, ItemPairKey(1, 2, 0), MidiAt(200));
  PutRecord(kMidiExpressionTag, ItemPairKey(1, 2, 1), MidiAt(201));
  PutRecord(kMidiExpressionTag, ItemPairKey(2, 1, 0), MidiAt(150));  // staff 2: not in the region
  FCMusicRegion region(&Document().selection);

  RegionRecordLogger handler;
  FCBrowserMidiExpressions browser;
  EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 2);
  EXPECT_EQ(handler.values, (std::vector<int32_t>{100, 200}));

  // A cell without MIDI expressions lets the walk go on.
  FCCell empty(3, 1);
  EXPECT_TRUE(browser.RegionIterateCellHandler(&empty, &handler, &region));
  handler.stopAt = 4;
  EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 1);
  EXPECT_EQ(browser.FindFirst(&handler), nullptr);
}

}  // namespace
