// The score's layer lookup: it remembers the cell it found last, which must never leak into a
// copy or an assigned score, nor make two scores compare unequal.
#include <gtest/gtest.h>

#include "host/document/score.h"

namespace {

using finalehost::Score;

TEST(Score, ACopyOrAnAssignedScoreFindsItsOwnCells) {
  Score original;
  original.Layer(1, 1, 0).push_back(finalehost::SingleNoteEntry(1, 0, 1024));
  const Score& asked = original;
  ASSERT_EQ(asked.FindLayer(1, 1, 0)->size(), 1u);

  Score copy = original;
  EXPECT_EQ(copy, original) << "what FindLayer remembers is no part of the score";
  copy.Layer(1, 1, 0).push_back(finalehost::SingleNoteEntry(2, 1024, 1024));
  const Score& askedCopy = copy;
  EXPECT_EQ(askedCopy.FindLayer(1, 1, 0)->size(), 2u) << "the copy's cell, not the original's";
  EXPECT_EQ(asked.FindLayer(1, 1, 0)->size(), 1u);

  // The assigned score had a cell that the copy lacks, found last.
  Score assigned;
  assigned.Layer(2, 1, 0);
  const Score& askedAssigned = assigned;
  ASSERT_NE(askedAssigned.FindLayer(2, 1, 0), nullptr);
  assigned = copy;
  EXPECT_EQ(askedAssigned.FindLayer(2, 1, 0), nullptr);
  EXPECT_EQ(askedAssigned.FindLayer(1, 1, 0), &assigned.Layer(1, 1, 0));
  EXPECT_EQ(askedAssigned.FindLayer(1, 1, 0)->size(), 2u);
  EXPECT_EQ(askedAssigned.FindLayer(1, 1, 4), nullptr);
}

}  // namespace
