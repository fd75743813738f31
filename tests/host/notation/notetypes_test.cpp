// The one table of note types: a <type> read as units, and a written duration found as a type
// with its dots.
#include "host/notation/notetypes.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using finalehost::DottedUnits;
using finalehost::FindNoteType;
using finalehost::IsNoteValue;
using finalehost::NoteTypeUnits;

TEST(NoteTypes, NamesReadAsTheirUnits) {
  const struct {
    std::string_view name;
    int32_t units;
  } rows[] = {{"maxima", 32768}, {"long", 16384}, {"breve", 8192}, {"whole", 4096},
              {"half", 2048},    {"quarter", 1024}, {"eighth", 512}, {"16th", 256},
              {"32nd", 128},     {"64th", 64},      {"128th", 32},   {"256th", 16},
              {"512th", 8},      {"1024th", 4},     {"Quarter", 0},  {"", 0},
              {"2048th", 0}};
  for (const auto& row : rows) EXPECT_EQ(NoteTypeUnits(row.name), row.units) << row.name;
}

TEST(NoteTypes, DotsAddHalfOfWhatCameBefore) {
  EXPECT_EQ(DottedUnits(1024, 0), 1024);
  EXPECT_EQ(DottedUnits(1024, 1), 1536);
  EXPECT_EQ(DottedUnits(1024, 2), 1792);
  EXPECT_EQ(DottedUnits(1024, 3), 1920);
  EXPECT_EQ(DottedUnits(4, 4), 7.75);
}

TEST(NoteTypes, WrittenDurationsFindTheirTypeAndDots) {
  const struct {
    double written;
    double slack;
    bool found;
    std::string_view name;
    int dots;
  } rows[] = {
      {1024, 0, true, "quarter", 0},   {1536, 0, true, "quarter", 1},
      {1792, 0, true, "quarter", 2},   {1920, 0, true, "quarter", 3},
      {3072, 0, true, "half", 1},      {7, 0, true, "1024th", 2},
      {32768, 0, true, "maxima", 0},   {511.6, 0.5, true, "eighth", 0},
      {511.4, 0.5, false, "", 0},      {1000, 0, false, "", 0},
      {1984, 0, false, "", 0},  // a quarter with four dots is past the dots written
  };
  for (const auto& row : rows) {
    std::string_view name;
    int dots = -1;
    EXPECT_EQ(FindNoteType(row.written, row.slack, name, dots), row.found) << row.written;
    if (!row.found) continue;
    EXPECT_EQ(name, row.name) << row.written;
    EXPECT_EQ(dots, row.dots) << row.written;
  }
  EXPECT_TRUE(IsNoteValue(768, 0));    // a dotted eighth
  EXPECT_FALSE(IsNoteValue(896, 0));   // a double-dotted eighth is no value the reach counts
  EXPECT_TRUE(IsNoteValue(1023.5, 0.5));
}

}  // namespace
