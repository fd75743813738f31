// The expression browsers' walks through a region: the expressions of each cell that stand on
// the cell's own staff inside the region's positions, and the MIDI expressions of each cell.
#include "framework/regions/expressionbrowsers.h"

#include <cstdint>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/cell.h"
#include "framework/data/midiexpression.h"
#include "framework/regions/expressions.h"
#include "framework/regions/musicregion.h"
#include "tests/framework/regions/expressionrecords.h"
#include "tests/framework/scorefixture.h"

namespace {

using finalehost::ItemKey;
using finalehost::ItemPairKey;
using scoretests::ExpressionBytes;
using scoretests::LoggingHandler;
using scoretests::MidiExpressionBytes;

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

// Staves 1 and 2, measures 1 to 3; the region runs from position 100 of measure 1 to position
// 200 of measure 2 on staff 1 only.
class RegionRecordBrowserTest : public scoretests::ScoreFixture {
 protected:
  void SetUp() override {
    ScoreFixture::SetUp();
    MakeScore(2, 3);
    Select(1, 1, 1, 2, 100, 200);
  }
};

TEST_F(RegionRecordBrowserTest, ExpressionsInsideTheRegionOnTheirOwnStaff) {
  PutRecord(tags::kExpression, ItemKey(1, 0),
            ExpressionBytes(11, 1, 0, 0, 50));  // before the start
  PutRecord(tags::kExpression, ItemKey(1, 1), ExpressionBytes(12, 1, 0, 0, 100));
  PutRecord(tags::kExpression, ItemKey(1, 2), ExpressionBytes(13, 2, 0, 0, 150));  // another staff
  PutRecord(tags::kExpression, ItemKey(2, 0),
            ExpressionBytes(14, 1, 0, 0, 0x10000));  // beyond the end
  PutRecord(tags::kExpression, ItemKey(2, 1), ExpressionBytes(15, 1, 0, 0, -5));
  PutRecord(tags::kExpression, ItemKey(2, 2), ExpressionBytes(16, 1, 0, 0, 200));
  PutRecord(tags::kExpression, ItemKey(3, 0),
            ExpressionBytes(17, 1, 0, 0, 0));  // beyond the last measure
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

// An expression's position is its high word at byte 16 times 65536 plus its low word at byte
// 2 taken as signed: a low word with its top bit set lowers the position rather than raising
// it, and leaves the high half as it is.
TEST_F(RegionRecordBrowserTest, ThePositionsLowWordIsSigned) {
  PutRecord(tags::kExpression, ItemKey(1, 0),
            ExpressionBytes(21, 1, 0, 0, 0x00018000));  // 32768, inside from 100 on
  PutRecord(tags::kExpression, ItemKey(2, 0),
            ExpressionBytes(22, 1, 0, 0, 0x00008000));  // -32768, before the end at 200
  PutRecord(tags::kExpression, ItemKey(2, 1),
            ExpressionBytes(23, 1, 0, 0, 0x00018000));  // 32768, beyond the end
  FCMusicRegion region(&Document().selection);
  RegionRecordLogger handler;
  FCBrowserExpressions browser;
  EXPECT_EQ(browser.ForEachInRegion(&handler, &region), 2);
  EXPECT_EQ(handler.values, (std::vector<int32_t>{21, 22}));
}

TEST_F(RegionRecordBrowserTest, MidiExpressionsInsideTheRegion) {
  PutRecord(tags::kMidiExpression, ItemPairKey(1, 1, 0), MidiExpressionBytes(99));
  PutRecord(tags::kMidiExpression, ItemPairKey(1, 1, 1), MidiExpressionBytes(100));
  PutRecord(tags::kMidiExpression, ItemPairKey(1, 2, 0), MidiExpressionBytes(200));
  PutRecord(tags::kMidiExpression, ItemPairKey(1, 2, 1), MidiExpressionBytes(201));
  PutRecord(tags::kMidiExpression, ItemPairKey(2, 1, 0),
            MidiExpressionBytes(150));  // staff 2: not in the region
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
