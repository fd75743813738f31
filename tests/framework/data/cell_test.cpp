// Cells: the duration of a cell's chosen layers, the cells of a region, and the walks by
// measure and staff.
#include <utility>
#include <vector>

#include "framework/data/cell.h"
#include "framework/data/iteratorhandler.h"
#include "framework/regions/musicregion.h"
#include "tests/support/hostfixture.h"

namespace {

// Records the cells offered; answers false once it has seen `stopAfter` of them.
class CellRecorder : public FCIteratorHandler {
 public:
  explicit CellRecorder(int stopAfter = 1000) : stopAfter_(stopAfter) {}
  bool Iterate(__FCBase* element) override {
    auto* cell = static_cast<FCCell*>(element);
    seen.emplace_back(cell->GetMeasure(), cell->GetStaff());
    return static_cast<int>(seen.size()) < stopAfter_;
  }
  std::vector<std::pair<int32_t, int32_t>> seen;  // measure, staff

 private:
  int stopAfter_;
};

class CellTest : public testsupport::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    MakeScore(3, 4, 4096, 10);  // staves 10, 11, 12
    // Staff 11, measure 2: layer i holds entries of i + 1 times 256 units.
    for (int layer = 0; layer < finalehost::kHostLayers; ++layer) {
      AddEntry(11, 2, layer, static_cast<int16_t>(256 * (layer + 1)), {{}});
    }
  }
  void TearDown() override { EXPECT_EQ(Host().FramesOutstanding(), 0u); }
};

TEST_F(CellTest, DurationOfTheChosenLayers) {
  struct Case {
    int layers;
    uint8_t shown;
    int32_t duration;
  };
  const Case cases[] = {
      {-1, 0x00, 1024}, {0, 0x03, 512}, {0, 0x00, 0}, {1, 0x0F, 256},
      {2, 0x00, 512},   {4, 0x00, 1024}, {5, 0x0F, 0}, {-2, 0x0F, 0},
  };
  for (const Case& c : cases) {
    Document().score.SetShownLayers(c.shown);
    FCCell cell(2, 11);
    EXPECT_EQ(cell.CalcEntryDuration(c.layers), c.duration) << c.layers << "/" << int{c.shown};
  }
  EXPECT_EQ(FCCell(2, 99).CalcEntryDuration(-1), 0);  // a staff without a slot
  EXPECT_EQ(FCCell(9, 11).CalcEntryDuration(-1), 0);  // a measure without frames
  EXPECT_EQ(FCCell(3, 11).CalcEntryDuration(-1), 0);  // frames without entries
}

TEST_F(CellTest, RegionGivesOneCellPerMeasureAndSlot) {
  // Slots 1 and 2 of list 3 hold staves 12 and 10.
  Document().score.InstrumentList(3) = {12, 10};
  EREGION bounds{3, 1, 2, 0, 3, 2, 3, kRegionEndOfMeasure};
  FCMusicRegion region(&bounds);
  FCCells cells;
  cells.Add(new FCCell(1, 1));
  cells.ApplyRegion(&region);
  CellRecorder all;
  EXPECT_EQ(cells.ForEach(&all), 4);
  EXPECT_EQ(all.seen, (std::vector<std::pair<int32_t, int32_t>>{{2, 12}, {2, 10}, {3, 12}, {3, 10}}));

  CellRecorder atStaff;
  EXPECT_EQ(cells.ForEachAtStaff(10, &atStaff), 2);
  EXPECT_EQ(atStaff.seen, (std::vector<std::pair<int32_t, int32_t>>{{2, 10}, {3, 10}}));
  CellRecorder stopping(1);
  EXPECT_EQ(cells.ForEachAtMeasure(3, &stopping), 0);  // the false answer is not counted
  EXPECT_EQ(stopping.seen.size(), 1u);
  CellRecorder outside;
  EXPECT_EQ(cells.ForEachAtMeasure(7, &outside), 0);
  EXPECT_TRUE(outside.seen.empty());
}

TEST_F(CellTest, EmptyRegionGivesMeasureZeroCells) {
  EREGION bounds{0, 1, 0, 0, 0, 3, 0, 0};
  FCMusicRegion region(&bounds);
  FCCells cells;
  cells.ApplyRegion(&region);
  CellRecorder all;
  cells.ForEach(&all);
  EXPECT_EQ(all.seen, (std::vector<std::pair<int32_t, int32_t>>{{0, 10}, {0, 11}, {0, 12}}));
}

}  // namespace
