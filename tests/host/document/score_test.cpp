// The score's cell lookup: its index by measure, then staff, finds every cell the map holds,
// however and in whatever order the cells were made, and only those; a copy or an assigned
// score finds its own cells, and what the index holds never makes two scores differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "host/document/score.h"

namespace {

using finalehost::Score;

// Each listed cell's layers are found, as the very vectors Layer answers; a cell beside them
// (the next staff or measure, or one far away) is not.
void ExpectCellsFound(Score& score, const std::vector<std::pair<int16_t, int16_t>>& cells) {
  const Score& asked = score;
  for (const auto& [staff, measure] : cells) {
    for (int layer = 0; layer < finalehost::kHostLayers; ++layer) {
      EXPECT_EQ(asked.FindLayer(staff, measure, layer), &score.Layer(staff, measure, layer))
          << "staff " << staff << ", measure " << measure << ", layer " << layer;
    }
  }
  EXPECT_EQ(asked.Cells().size(), cells.size()) << "finding a cell makes none";
  for (const auto& [staff, measure] : cells) {
    const std::pair<int16_t, int16_t> beside[] = {{static_cast<int16_t>(staff + 100), measure},
                                                  {staff, static_cast<int16_t>(measure + 100)}};
    for (const auto& [otherStaff, otherMeasure] : beside) {
      if (asked.Cells().contains({otherStaff, otherMeasure})) continue;
      EXPECT_EQ(asked.FindLayer(otherStaff, otherMeasure, 0), nullptr)
          << "staff " << otherStaff << ", measure " << otherMeasure;
    }
  }
  EXPECT_EQ(asked.FindLayer(cells.front().first, cells.front().second, 4), nullptr);
  EXPECT_EQ(asked.FindLayer(cells.front().first, cells.front().second, -1), nullptr);
}

// Cells made out of order: staves of one measure backwards, a measure past the last one made,
// measure 0, and measures below it, which no frame has but a score may hold.
const std::vector<std::pair<int16_t, int16_t>> kCells = {{3, 2}, {1, 2},  {2, 2},  {1, 1}, {7, 40},
                                                         {1, 0}, {2, -3}, {1, -3}, {5, 1}};

TEST(ScoreCells, EveryCellIsFoundInWhateverOrderItWasMade) {
  Score score;
  const Score& asked = score;
  EXPECT_EQ(asked.FindLayer(1, 1, 0), nullptr) << "an empty score";
  for (size_t made = 0; made < kCells.size(); ++made) {
    const auto [staff, measure] = kCells[made];
    score.Layer(staff, measure, 1).push_back(finalehost::SingleNoteEntry(made + 1, 0, 1024));
  }
  ExpectCellsFound(score, kCells);
  ASSERT_EQ(asked.FindLayer(2, 2, 1)->size(), 1u);
  EXPECT_EQ(asked.FindLayer(2, 2, 1)->front().entryNumber, 3u);
}

TEST(ScoreCells, ACopyOrAnAssignedScoreFindsItsOwnCells) {
  Score original;
  for (const auto& [staff, measure] : kCells) {
    original.Layer(staff, measure, 0).push_back(finalehost::SingleNoteEntry(1, 0, 1024));
  }
  const Score& asked = original;

  Score copy = original;
  EXPECT_EQ(copy, original) << "the index is no part of the score";
  ExpectCellsFound(copy, kCells);
  copy.Layer(1, 1, 0).push_back(finalehost::SingleNoteEntry(2, 1024, 1024));
  const Score& askedCopy = copy;
  EXPECT_EQ(askedCopy.FindLayer(1, 1, 0)->size(), 2u) << "the copy's cell, not the original's";
  EXPECT_EQ(asked.FindLayer(1, 1, 0)->size(), 1u);
  EXPECT_NE(copy, original);
  copy.Layer(4, 2, 0);  // a cell the original lacks
  EXPECT_EQ(asked.FindLayer(4, 2, 0), nullptr);

  // The assigned score had a cell that the copy lacks.
  Score assigned;
  assigned.Layer(9, 3, 0);
  const Score& askedAssigned = assigned;
  ASSERT_NE(askedAssigned.FindLayer(9, 3, 0), nullptr);
  assigned = copy;
  EXPECT_EQ(askedAssigned.FindLayer(9, 3, 0), nullptr);
  EXPECT_EQ(askedAssigned.FindLayer(1, 1, 0)->size(), 2u);
  std::vector<std::pair<int16_t, int16_t>> copied = kCells;
  copied.emplace_back(4, 2);
  ExpectCellsFound(assigned, copied);

  Score moved = std::move(assigned);
  ExpectCellsFound(moved, copied);
  EXPECT_EQ(moved, copy);
}

}  // namespace
