// Record browsers: the order of the handler's pre- and post-processing calls on every path of
// a walk and of a search, and the item-number walks of the one-record-per-item browsers. The
// expression browsers' region walks are tested beside them, in regions/.
#include "framework/data/recordbrowsers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/measure.h"
#include "tests/framework/scorefixture.h"

namespace {

using finalehost::ItemKey;
using scoretests::LoggingHandler;
using Log = std::vector<std::string>;

// Notes the item number of each record offered; the record itself is gone after the walk.
class ItemLogger : public LoggingHandler {
 public:
  std::vector<uint16_t> items;

 protected:
  void OnIterate(__FCBase* element) override {
    // The cast holds only because this logger is used with measure browsers alone. The number is
    // copied out during the call, while the record still holds this item.
    items.push_back(static_cast<FCMeasure*>(element)->GetItemNo());
  }
};

class RecordBrowserTest : public scoretests::ScoreFixture {
 protected:
  // Measure records under the given item numbers.
  void PutMeasures(std::initializer_list<uint16_t> items) {
    for (uint16_t item : items)
      PutRecord(tags::kMeasure, ItemKey(item), std::vector<uint8_t>(26, 0));
  }
};

// Each post-processing call answers its own pre-processing call: PostProcess follows once
// PreProcess has agreed, even with no record, and PostProcessIfExist only once PreProcessIfExist
// has agreed. The count leaves out the record on which the handler stopped, so stopping on the
// second gives 1. A stopAt of 0 never stops.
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
    // Run again for each case so that it starts without the measures of the case before; "no
    // record" would otherwise find measures 1 and 2.
    SetUp();
    PutMeasures(c.measures);
    LoggingHandler handler;
    handler.preProcess = c.preProcess;
    handler.preProcessIfExist = c.preProcessIfExist;
    handler.stopAt = c.stopAt;
    // Cleared after the records are stored, so that the count below covers the walk alone: a
    // handler that refuses in PreProcess must cost no load from the host.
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
  // The first and third records were seen at the same address, so one object is refilled for each
  // item. A handler must not keep the pointer beyond its call.
  EXPECT_EQ(handler.seen[0], handler.seen[2]);
}

// A search ends differently from a walk. On a match only PostProcessIfExist is called; when
// nothing matches only PostProcess is, although PreProcessIfExist has run. With matchAt 2 two
// records are offered and measure 2 is the answer, which the caller owns.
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
    // The measure points at a counter inside the browser, so the browser must outlive every
    // measure it made. In the test below it is declared before the pointer that owns the loaded
    // measure.
    explicit Measure(int* destroyed) : destroyed_(destroyed) {}
    ~Measure() override { ++*destroyed_; }

   private:
    int* destroyed_;
  };
  // LoadAnElement gets its records through this override, which is how the test can count them.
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
  // An object is made before the load is tried, so even the failing call raises both counters to
  // 1. For item 5 only the first counter rises at once; the second follows when the caller lets
  // the measure go.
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
  // The walk begins at an existing item and skips gaps: from 5 it offers 5, 6 and 9. Stopping on
  // the third of 2, 5 and 6 counts 2, as in ForEach. A missing start is not moved on to the next
  // item, so 3 offers nothing although 5 exists.
  for (const Case& c : cases) {
    ItemLogger handler;
    handler.stopAt = c.stopAt;
    EXPECT_EQ(browser.ToEndFrom(c.from, &handler), c.expectedCount);
    EXPECT_EQ(handler.items, c.expectedItems);
    // Each logged call is an Iterate: unlike ForEach, this walk makes no pre- or post-processing
    // calls.
    EXPECT_EQ(std::count(handler.log.begin(), handler.log.end(), "Iterate"),
              static_cast<long>(handler.log.size()));
  }

  // Measures 2, 5, 6 and 9 are still stored, yet the count falls from 5 to 0 because item 1 is
  // gone.
  Records().Delete(tags::kMeasure, ItemKey(1));
  EXPECT_EQ(browser.GetCount(), 0);  // counted from item 1
}

}  // namespace
