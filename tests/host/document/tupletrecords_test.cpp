// Tuplet records of any stored length read as the layout, never past the bytes stored, and the
// definition only at its full size.
#include "host/document/tupletrecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "boundary/tags.h"

namespace {

using finalehost::RecordBytes;
using finalehost::RecordStore;

// `size` bytes counting up from 1, so that each byte read shows where it came from.
RecordBytes Counting(size_t size) {
  RecordBytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  return bytes;
}

TEST(StoredTupletRecords, AnyStoredLengthReadsAsTheLayoutZeroFilledOrCut) {
  constexpr size_t kLayout = sizeof(EDTTuplet2005);
  for (const size_t size : {size_t{0}, size_t{1}, kLayout - 2, kLayout, kLayout + 6}) {
    SCOPED_TRACE(size);
    const EDTTuplet2005 tuplet = finalehost::TupletFromBytes(Counting(size));
    const auto* read = reinterpret_cast<const uint8_t*>(&tuplet);
    for (size_t i = 0; i < kLayout; ++i) {
      EXPECT_EQ(read[i], i < size ? static_cast<uint8_t>(i + 1) : 0) << "byte " << i;
    }
  }
}

TEST(StoredTupletRecords, FindsATupletOrSaysThereIsNone) {
  RecordStore records;
  const auto key = recordkey::EntryKey(7, 1);
  records.Put(tags::kTuplet, key, Counting(4));
  EDTTuplet2005 tuplet{};
  ASSERT_TRUE(finalehost::FindTuplet(records, key, tuplet));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&tuplet)[3], 4);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&tuplet)[4], 0);
  EXPECT_FALSE(finalehost::FindTuplet(records, recordkey::EntryKey(7, 2), tuplet));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&tuplet)[3], 0);  // zeroed, not left as it was
}

TEST(StoredTupletRecords, TheDefinitionCountsOnlyAtItsFullSize) {
  constexpr size_t kLayout = sizeof(EDTTuplet2005);
  for (const size_t size : {kLayout - 2, kLayout, kLayout + 2}) {
    SCOPED_TRACE(size);
    RecordStore records;
    records.Put(tags::kTupletPrefs, recordkey::ItemKey(0), Counting(size));
    EDTTuplet2005 definition{};
    EXPECT_EQ(finalehost::FindTupletDefinition(records, definition), size == kLayout);
  }
  EDTTuplet2005 definition{};
  EXPECT_FALSE(finalehost::FindTupletDefinition(RecordStore(), definition));
}

}  // namespace
