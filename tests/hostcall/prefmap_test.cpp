// Preference records served from the host's 'ot' records: the maps themselves, and loads and
// saves through the forwarding functions against the substitute host's record store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "boundary/tags.h"
#include "hostcall/finalepdk.h"
#include "testhost.h"

namespace hostcalltest {
namespace {

// Checks that each mapped preference record is assembled from, and written back to, the 12-byte
// source records its map names. The first tests call the map lookups and the word helpers
// directly. The fixture tests then put source records into the substitute host's store, go through
// FX_LoadEData and FX_SaveEData, and compare the block, the stored words and the log of host
// calls. That log is shared state: a test resets it between its load and its save, so that the
// counts belong to one operation. RowsOf and SourceOf turn a map's rows into store keys, which
// lets the round trip work out its expected result from the tables themselves.
constexpr int16_t kDefaultItem = -2;  // the item number of every source record a map names

// What a structure map must amount to: an item it serves, its number of rows and the bytes of the
// record it fills.
struct StructureMapCase {
  const char* name;
  uint32_t tag;
  int16_t item;
  int16_t rows;
  int32_t size;
};

// Rows are 2 or 4 bytes wide, so rows and size together fix how many fields are long. 'pfPF' has
// 22 rows in 48 bytes: 22 * 2 = 44, and the 4 bytes left over make two long fields. 'pfPB' has 11
// rows in 44 bytes, so all of its fields are long.
const StructureMapCase kStructureMaps[] = {
    {"EDTPageFormatPrefsScore", FourCharTag("pfPF"), 0, 22, 48},
    {"EDTExtractPrefs", FourCharTag("pfEX"), 1, 25, 50},
    {"EDTPlaybackPrefs", FourCharTag("pfPL"), 1, 7, 14},
    {"EDTSmartShapePrefs", FourCharTag("pfSS"), 1, 43, 96},
    {"EDTPianoBracePrefs", FourCharTag("pfPB"), 1, 11, 44},
    {"EDTRepeatPrefs", FourCharTag("pfRP"), 1, 20, 40},
    {"EDTMiscDocPrefs", FourCharTag("pfMS"), 1, 49, 104},
    {"EDTSizePrefs", FourCharTag("pfSI"), 1, 23, 54},
    {"EDTDistancePrefs", FourCharTag("pfDP"), 1, 36, 76},
};

// The tag has to be one from the table, because the search result is dereferenced without a check
// for the end.
const StructureMapCase& MapOf(uint32_t tag) {
  return *std::find_if(std::begin(kStructureMaps), std::end(kStructureMaps),
                       [&](const StructureMapCase& map) { return map.tag == tag; });
}

// Returns a copy, so a test may sort the rows without disturbing the table that the lookups hand
// out. An item without a map gives an empty vector, which the row count check in the tiling test
// turns into a failure.
std::vector<PREFERENCE_LOCATION_MAPRECORD> RowsOf(const StructureMapCase& map) {
  PREFERENCE_LOCATION_MAPRECORD* table = nullptr;
  int16_t rows = 0;
  if (!mapPrefStruct(map.tag, map.item, &table, &rows)) return {};
  return {table, table + rows};
}

// Packs the prefix into the high half and the two code characters into the low half: code "39"
// gives 0x3339 there. The characters pass through uint8_t first, so that a negative char could not
// spread its sign bits over the prefix.
uint32_t SourceTagOf(const PREFERENCE_LOCATION_MAPRECORD& row) {
  return static_cast<uint32_t>(tags::kSourcePrefix) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(row.sourceCode[0])) << 8 |
         static_cast<uint8_t>(row.sourceCode[1]);
}

using SourceId = std::pair<uint32_t, RecordKey>;

// A row with sourceItem 0 has no item of its own and falls back to -2, which becomes 0xFFFE in the
// key. Rows that yield equal pairs share one source record; the round trip counts its loads and
// saves by these pairs.
SourceId SourceOf(const PREFERENCE_LOCATION_MAPRECORD& row) {
  const int16_t item = row.sourceItem == 0 ? kDefaultItem : row.sourceItem;
  return {SourceTagOf(row), ItemKey(static_cast<uint16_t>(item), row.sourceIncidence)};
}

RecordKey PrefsKey(int16_t item) { return ItemKey(static_cast<uint16_t>(item)); }

TEST(PreferenceMaps, EveryStructureMapTilesItsRecord) {
  for (const StructureMapCase& map : kStructureMaps) {
    SCOPED_TRACE(map.name);
    auto rows = RowsOf(map);
    ASSERT_EQ(static_cast<int16_t>(rows.size()), map.rows);
    // The gap check walks upwards through the record, so the rows are put in offset order first;
    // the table's own order is not relied upon here.
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.offset < b.offset; });
    int32_t end = 0;
    for (const PREFERENCE_LOCATION_MAPRECORD& row : rows) {
      SCOPED_TRACE(row.offset);
      // Each field must start where the one before it ended. A larger offset is a gap that no load
      // would fill, a smaller one means two rows claim the same bytes.
      EXPECT_EQ(row.offset, end) << "gap or overlap";
      end = row.offset + row.width;
      EXPECT_EQ(row.sourceCode[0] == 'F' || (row.sourceCode[0] >= '0' && row.sourceCode[0] <= '9'),
                true);
      EXPECT_GE(row.wordIndex, 0);
      // A 2-byte field may sit in word 5 (5 + 1 = 6), while a 4-byte field can start no later than
      // word 4 (4 + 2 = 6), since it takes two words.
      EXPECT_LE(row.wordIndex + row.width / 2, 6) << "past the source record's six words";
      if (row.width == 4) {
        EXPECT_EQ(row.conversion, MAPCONV_LONG_HIGHFIRST);
      } else {
        EXPECT_EQ(row.width, 2);
        EXPECT_TRUE(row.conversion == MAPCONV_WORD || row.conversion == MAPCONV_NOT ||
                    row.conversion == MAPCONV_LOWBYTE);
      }
    }
    EXPECT_EQ(end, map.size);
  }
}

// Covers three outcomes of the lookup: a known tag with an item that is not served, a tag that
// serves even a negative item, and a tag without a structure map. Only the last clears the out
// values. The order matters: the 'pfPL' call leaves a real table behind, so the null and the zero
// after 'pfGG' must have been written by that call.
TEST(PreferenceMaps, StructureMapsServeOnlyTheirItems) {
  PREFERENCE_LOCATION_MAPRECORD marker{};
  PREFERENCE_LOCATION_MAPRECORD* table = &marker;
  int16_t rows = 99;
  EXPECT_FALSE(mapPrefStruct(FourCharTag("pfPF"), 1, &table, &rows));
  EXPECT_EQ(table, &marker);  // other 'pfPF' items leave the out values alone
  EXPECT_EQ(rows, 99);
  EXPECT_TRUE(mapPrefStruct(FourCharTag("pfPL"), -7, &table, &rows));
  EXPECT_EQ(table, EDTPlaybackPrefs_MAP_ARRAY);
  EXPECT_FALSE(mapPrefStruct(FourCharTag("pfGG"), 1, &table, &rows));
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(rows, 0);
}

// Looks up the run of source records behind a tag and item: source tag, number of records and
// first incidence. Where items map one record each, the first incidence is the item less one, so
// 'pfGb' item 3 starts at incidence 2 and 'pfSN' item 128 at 127. Items just past a range, and
// 'pfPL', which has a structure map instead, must give three zeros.
TEST(PreferenceMaps, ArrayMapsByTagAndItem) {
  struct Case {
    uint32_t tag;
    int16_t item;
    uint32_t source;
    int16_t count;
    int16_t first;
  };
  const Case cases[] = {
      {FourCharTag("pfPF"), 1, FourCharTag("ot77"), 4, 0},
      {FourCharTag("pfPF"), 0, 0, 0, 0},
      {FourCharTag("pfPF"), 2, 0, 0, 0},
      {FourCharTag("pfGb"), 3, FourCharTag("ot98"), 1, 2},
      {FourCharTag("pfGb"), 4, FourCharTag("ot98"), 1, 3},
      {FourCharTag("pfGb"), 5, 0, 0, 0},
      {FourCharTag("pfGb"), 0, 0, 0, 0},
      {FourCharTag("pfGG"), -3, FourCharTag("ot88"), 11, 0},
      {FourCharTag("pfSN"), 128, FourCharTag("ot40"), 1, 127},
      {FourCharTag("pfSN"), 129, 0, 0, 0},
      {FourCharTag("pfSl"), 15, FourCharTag("ot26"), 1, 14},
      {FourCharTag("pfTs"), 1, FourCharTag("ot90"), 1, 0},
      {FourCharTag("pfTs"), 10, 0, 0, 0},
      {FourCharTag("pfGs"), 1, FourCharTag("ot91"), 1, 0},
      {FourCharTag("pfGs"), 2, 0, 0, 0},
      {FourCharTag("pfTX"), 1, FourCharTag("ot78"), 8, 0},
      {FourCharTag("pfGD"), 1, FourCharTag("ot79"), 1, 0},
      {FourCharTag("pfNd"), 1, FourCharTag("ot66"), 1, 0},
      {FourCharTag("pfPL"), 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tag << std::dec << " item " << c.item);
    // The out values start at 1, so a zero afterwards shows that the lookup wrote it and did not
    // merely leave it alone.
    uint32_t source = 1;
    int16_t count = 1;
    int16_t first = 1;
    mapPrefTag(c.tag, c.item, &source, &count, &first);
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(first, c.first);
  }
}

TEST(PreferenceMaps, FourByteFieldsJoinAndSplitTheirWords) {
  // The low word is negative on purpose. It has to be joined as 0xFFFE without sign extension, or
  // its sign bits would overwrite the 0x1234 in the high half.
  EXPECT_EQ(makePrefsFourbyte(0x1234, -2, MAPCONV_LONG_HIGHFIRST), 0x1234FFFE);
  EXPECT_EQ(makePrefsFourbyte(0x1234, -2, MAPCONV_LONG_LOWFIRST), static_cast<int32_t>(0xFFFE1234));
  // Conversions that are not for long fields join to 0, whatever the words hold.
  EXPECT_EQ(makePrefsFourbyte(0x1234, 0x5678, MAPCONV_WORD), 0);
  EXPECT_EQ(makePrefsFourbyte(0x1234, 0x5678, MAPCONV_LOWBYTE), 0);
  int16_t w = 0;
  int16_t w2 = 0;
  makePrefsTwobytes(static_cast<int32_t>(0x8001FFFF), &w, &w2, MAPCONV_LONG_HIGHFIRST);
  EXPECT_EQ(w, static_cast<int16_t>(0x8001));
  EXPECT_EQ(w2, -1);
  makePrefsTwobytes(0x00020003, &w, &w2, MAPCONV_LONG_LOWFIRST);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(w2, 2);
  // A conversion that is not for long fields writes neither word, so 3 and 2 are still the results
  // of the call before.
  makePrefsTwobytes(0x00040005, &w, &w2, MAPCONV_NOT);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(w2, 2);
}

// Wraps the forwarding functions and the record store so that a test can name records by tag, item
// and incidence. Tests seed source records with PutSource or PutAllSources, call Load and Save,
// then read the stored words back through Source and the logged calls through SavesOf.
class MappedPreferences : public HostTest {
 protected:
  // `size` goes in as the capacity of the block and comes out as the size of the record, so a
  // caller that reuses it passes on the result of the previous load. A null block asks for the
  // size alone.
  int16_t Load(uint32_t tag, int16_t item, void* block, int32_t& size,
               uint32_t version = kVersion) {
    RecordKey key = PrefsKey(item);
    return FX_LoadEData(tag, key.data(), block, &size, version);
  }
  int16_t Save(uint32_t tag, int16_t item, const void* block, int32_t size,
               uint32_t version = kVersion) {
    RecordKey key = PrefsKey(item);
    return FX_SaveEData(tag, key.data(), block, size, version);
  }
  // The array reference of length 5 accepts just a four-character literal with its terminator, so
  // a tag of the wrong length does not compile.
  void PutSource(const char (&tag)[5], int16_t incidence, const std::vector<int16_t>& words,
                 int16_t item = kDefaultItem) {
    Records().Put(FourCharTag(tag), ItemKey(static_cast<uint16_t>(item), incidence), Words(words));
  }
  // Gives a copy of the stored record, so a later save does not alter what a test already holds. A
  // missing record comes back empty, and WordAt then reports a failure instead of reading past the
  // end.
  RecordBytes Source(const char (&tag)[5], int16_t incidence = 0, int16_t item = kDefaultItem) {
    const RecordBytes* record =
        Records().Find(FourCharTag(tag), ItemKey(static_cast<uint16_t>(item), incidence));
    return record != nullptr ? *record : RecordBytes{};
  }
  // Every source record of a structure map present, each word holding `background`.
  void PutAllSources(const StructureMapCase& map, int16_t background) {
    // Several rows can name the same source record; it is then put again with the same content.
    // Call this before PutSource when one record needs words of its own, or the background would
    // replace them.
    for (const auto& row : RowsOf(map)) {
      const auto [tag, key] = SourceOf(row);
      Records().Put(tag, key, Words(std::vector<int16_t>(6, background)));
    }
  }
  // Tag 0 selects the saves of every tag. Refused saves are in the log as well, so this counts
  // attempts, not stored records.
  std::vector<DataRecordCall> SavesOf(uint32_t tag = 0) { return CallsOf("FX_SaveEData", tag); }
};

// With a null block the size comes from the map alone: the sum of the fields for a structure map,
// and 12 bytes per source record for an array map. 'pfGG' has 11 records, hence 132, and 'pfPF'
// item 1 has 4, hence 48. The store holds no source records here and the call log must stay empty.
TEST_F(MappedPreferences, SizeQueriesAreAnsweredWithoutTheHost) {
  struct Case {
    uint32_t tag;
    int16_t item;
    int32_t size;
  };
  const Case cases[] = {
      {FourCharTag("pfPL"), 1, 14}, {FourCharTag("pfGG"), 1, 132}, {FourCharTag("pfPF"), 0, 48},
      {FourCharTag("pfPF"), 1, 48}, {FourCharTag("pfGb"), 4, 12},  {FourCharTag("pfMS"), 1, 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tag << std::dec << " item " << c.item);
    ResetHost();
    int32_t size = 0;
    EXPECT_EQ(Load(c.tag, c.item, nullptr, size), 1);
    EXPECT_EQ(size, c.size);
    EXPECT_TRUE(AllCalls().empty());
  }
}

// One tag takes three different routes depending on its item: a structure map for 0, an array map
// for 1 and the host's own record for 2.
TEST_F(MappedPreferences, PageFormatItemsZeroOneAndTwo) {
  PutSource("ot39", 0, {0, 0, 390, 0, 0, 0});
  PutSource("ot14", 0, {0x0001, 0x0002, 0, 0, 0, 0});
  for (int16_t incidence = 0; incidence < 4; ++incidence) {
    PutSource("ot77", incidence, {incidence, 1, 2, 3, 4, 770});
  }
  Records().Put(FourCharTag("pfPF"), PrefsKey(2), RecordBytes(48, 0x22));

  uint8_t block[48] = {};
  int32_t size = sizeof block;
  EXPECT_EQ(Load(FourCharTag("pfPF"), 0, block, size), 1);  // the score's page format, by fields
  // Word 2 of 'ot39' lands at byte 8, and words 0 and 1 of 'ot14' join into the long at byte 0
  // with the first word as the high half.
  EXPECT_EQ(ReadS16(block, 8), 390);
  EXPECT_EQ(ReadS32(block, 0), 0x00010002);

  EXPECT_EQ(Load(FourCharTag("pfPF"), 1, block, size), 1);  // four 'ot77' records in a row
  EXPECT_EQ(size, 48);
  for (int16_t incidence = 0; incidence < 4; ++incidence) {
    // Each source record fills 12 bytes, so record 2 starts at byte 24 and its last word, 770, is
    // at byte 34.
    EXPECT_EQ(ReadS16(block, 12 * incidence), incidence);
    EXPECT_EQ(ReadS16(block, 12 * incidence + 10), 770);
  }
  // Checked before item 2 is loaded, because that load does reach the host under 'pfPF' and is the
  // one call counted below.
  EXPECT_TRUE(CallsOf("FX_LoadEData", FourCharTag("pfPF")).empty());

  EXPECT_EQ(Load(FourCharTag("pfPF"), 2, block, size), 1);  // not mapped: the host's own record
  EXPECT_EQ(block[47], 0x22);
  EXPECT_EQ(CallsOf("FX_LoadEData", FourCharTag("pfPF")).size(), 1u);
}

TEST_F(MappedPreferences, GlobalBeamItemsMapOneOtRecordEach) {
  PutSource("ot98", 2, {98, 2, 0, 0, 0, 0});
  uint8_t block[12] = {};
  int32_t size = sizeof block;
  EXPECT_EQ(Load(FourCharTag("pfGb"), 3, block, size), 1);
  EXPECT_EQ(ReadS16(block, 0), 98);
  EXPECT_EQ(ReadS16(block, 2), 2);
  EXPECT_TRUE(CallsOf("FX_LoadEData", FourCharTag("pfGb")).empty());
  // The items on either side of the served range 1 to 4 are passed to the host under their own
  // tag. Just the routing is checked; the answer of these loads is not.
  for (int16_t item : {int16_t{5}, int16_t{0}}) {
    ResetHost();
    Load(FourCharTag("pfGb"), item, block, size);
    EXPECT_EQ(CallsOf("FX_LoadEData", FourCharTag("pfGb")).size(), 1u) << "item " << item;
  }
}

// Takes each size one byte short of the record: 13 for 14 and 131 for 132. A refused load answers
// 0 and leaves the first byte of the block at its 0x5A filling, and a refused save, or one from a
// null block, reaches no source record at all.
TEST_F(MappedPreferences, ABlockSmallerThanTheRecordIsRefused) {
  PutSource("ot13", 0, {1, 1, 1, 1, 1, 1});
  uint8_t block[132];
  std::memset(block, 0x5A, sizeof block);
  int32_t size = 13;
  EXPECT_EQ(Load(FourCharTag("pfPL"), 1, block, size), 0);
  EXPECT_EQ(block[0], 0x5A);
  size = 131;
  EXPECT_EQ(Load(FourCharTag("pfGG"), 1, block, size), 0);
  EXPECT_EQ(block[0], 0x5A);
  EXPECT_EQ(Save(FourCharTag("pfPL"), 1, block, 13), 0);
  EXPECT_EQ(Save(FourCharTag("pfGG"), 1, block, 131), 0);
  EXPECT_EQ(Save(FourCharTag("pfPL"), 1, nullptr, 14), 0);
  EXPECT_TRUE(SavesOf().empty());
}

// The fields of a source record that cannot be loaded read as zeros: never what a failing host
// left in the scratch block, nor what an earlier source record put there.
TEST_F(MappedPreferences, FieldsOfAMissingSourceRecordLoadAsZeros) {
  // Only word 1 is mapped to byte 0. The -1 in the other words would show up in later fields if
  // the scratch block still held this record when the next one failed to load.
  PutSource("ot13", 0, {-1, 131, -1, -1, -1, -1});
  FillFailedLoads([](uint32_t, uint8_t* block, int32_t capacity) {
    std::memset(block, 0x77, static_cast<size_t>(capacity));
  });
  uint8_t block[14];
  // A filling other than zero proves that the load wrote the zeros, rather than skipping the
  // fields it had no source for.
  std::memset(block, 0x5A, sizeof block);
  int32_t size = sizeof block;
  EXPECT_EQ(Load(FourCharTag("pfPL"), 1, block, size), 1);
  EXPECT_EQ(ReadS16(block, 0), 131);
  for (int offset = 2; offset < 14; offset += 2) EXPECT_EQ(ReadS16(block, offset), 0) << offset;
}

// A source record the host will not store does not stop the mapping: the others are saved, and
// the mapped save still answers 1.
TEST_F(MappedPreferences, ASourceRecordTheHostRefusesToSaveDoesNotStopTheOthers) {
  PutSource("ot13", 0, {0, 13, 0, 0, 0, 0});
  PutSource("ot39", 0, {0, 0, 0, 39, 0, 0});
  PutSource("ot36", 0, {36, 0, 0, 0, 0, 36});
  PutSource("ot37", 0, {37, 37, 37, 0, 0, 0});
  uint8_t block[14];
  int32_t size = sizeof block;
  ASSERT_EQ(Load(FourCharTag("pfPL"), 1, block, size), 1);
  WriteS16(block, 0, 131);  // word 1 of 'ot13'
  // Sets the low byte of the field at byte 2. Its high byte is already 0 because 39 was loaded
  // there, so the field now reads 40.
  block[2] = 40;         // word 3 of 'ot39'
  ResetHostCalls();
  // One save is refused, whichever comes first. Two source records were changed, so the second
  // attempt goes through.
  Host().Refuse(finalehost::EntryId::FX_SaveEData);
  EXPECT_EQ(Save(FourCharTag("pfPL"), 1, block, 14), 1);
  EXPECT_EQ(Host().Refusals(finalehost::EntryId::FX_SaveEData), 1u);
  const auto saves = SavesOf();
  ASSERT_EQ(saves.size(), 2u);
  // The order in which source records are saved is not assumed. If 'ot13' came first, its save was
  // the refused one: it keeps 13 and 'ot39' becomes 40. Otherwise 'ot13' becomes 131 and 'ot39'
  // keeps 39.
  const bool ot13First = saves[0].tag == FourCharTag("ot13");
  EXPECT_EQ(WordAt(Source("ot13"), 1), ot13First ? 13 : 131);
  EXPECT_EQ(WordAt(Source("ot39"), 3), ot13First ? 40 : 39);
}

// A mapped save reads the present source records, places the caller's fields in them and stores
// those that differ. Changing one field of 'pfPL' therefore costs four loads but one 12-byte save.
TEST_F(MappedPreferences, ASaveWritesOnlyTheSourceRecordsThatChanged) {
  PutSource("ot13", 0, {0, 13, 0, 0, 0, 0});
  PutSource("ot39", 0, {0, 0, 0, 39, 0, 0});
  PutSource("ot36", 0, {36, 0, 0, 0, 0, 36});
  PutSource("ot37", 0, {37, 37, 37, 0, 0, 0});
  uint8_t block[14];
  int32_t size = sizeof block;
  ASSERT_EQ(Load(FourCharTag("pfPL"), 1, block, size), 1);
  block[2] = 40;  // byte 2 is word 3 of 'ot39'
  // Clears the calls of the first load, so the four loads counted at the end are those made by the
  // save itself.
  ResetHostCalls();
  EXPECT_EQ(Save(FourCharTag("pfPL"), 1, block, 14), 1);
  const auto saves = SavesOf();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].tag, FourCharTag("ot39"));
  EXPECT_EQ(saves[0].size, 12);
  EXPECT_EQ(saves[0].version, kVersion);
  EXPECT_EQ(WordAt(Source("ot39"), 3), 40);
  EXPECT_EQ(CallsOf("FX_LoadEData").size(), 4u) << "each source record loaded once";
}

// Mapping of saves begins at version 0x08000000; 0x07FFFFFF, the value just below, goes to the
// host under the preference tag. Loads do not have this limit. The zeroed block differs from the
// stored 39, so the mapped save has something to write to 'ot39'.
TEST_F(MappedPreferences, SavesWithOldVersionsGoToTheHostUnmapped) {
  PutSource("ot39", 0, {0, 0, 0, 39, 0, 0});
  uint8_t loaded[14] = {};
  int32_t size = sizeof loaded;
  EXPECT_EQ(Load(FourCharTag("pfPL"), 1, loaded, size, 0x07000000),
            1);  // loads map whatever the version
  EXPECT_EQ(ReadS16(loaded, 2), 39);
  EXPECT_TRUE(CallsOf("FX_LoadEData", FourCharTag("pfPL")).empty());

  const uint8_t block[14] = {};
  ResetHostCalls();
  Save(FourCharTag("pfPL"), 1, block, 14, 0x07FFFFFF);
  EXPECT_EQ(SavesOf(FourCharTag("pfPL")).size(), 1u);
  EXPECT_TRUE(SavesOf(FourCharTag("ot39")).empty());

  ResetHostCalls();
  EXPECT_EQ(Save(FourCharTag("pfPL"), 1, block, 14, 0x08000000), 1);
  EXPECT_TRUE(SavesOf(FourCharTag("pfPL")).empty());
  EXPECT_EQ(SavesOf(FourCharTag("ot39")).size(), 1u);
}

// 'pfMS' byte 12 is word 1 of 'ot36', inverted.
TEST_F(MappedPreferences, InvertedFieldsLoadAndSaveAsTruthValues) {
  struct Case {
    int16_t sourceWord;
    int16_t loaded;
    int16_t callersValue;
    int16_t savedWord;
  };
  // A nonzero word loads as 0 and zero loads as 1; saving applies the same rule in reverse. The
  // first case loads 7 as 0, and the caller's 5 is saved as 0. In the third, the 0 that was loaded
  // is saved unchanged, yet the word becomes 1 rather than 7, because only the truth value
  // survives the trip.
  const Case cases[] = {{7, 0, 5, 0}, {0, 1, 0, 1}, {7, 0, 0, 1}, {0, 1, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceWord << " / " << c.callersValue);
    ResetHost();
    PutAllSources(MapOf(FourCharTag("pfMS")), 0);
    PutSource("ot36", 0, {0, c.sourceWord, 0, 0, 0, 0});
    uint8_t block[104];
    int32_t size = sizeof block;
    ASSERT_EQ(Load(FourCharTag("pfMS"), 1, block, size), 1);
    EXPECT_EQ(ReadS16(block, 12), c.loaded);
    WriteS16(block, 12, c.callersValue);
    ASSERT_EQ(Save(FourCharTag("pfMS"), 1, block, size), 1);
    EXPECT_EQ(WordAt(Source("ot36"), 1), c.savedWord);
  }
}

// 'pfSS' byte 28 is the low byte of word 5 of 'ot12'.
TEST_F(MappedPreferences, LowByteFieldsLoadUnsignedAndSaveWidenedWithSign) {
  PutAllSources(MapOf(FourCharTag("pfSS")), 0);
  PutSource("ot12", 0, {0, 0, 0, 0, 0, static_cast<int16_t>(0xFF80)});
  uint8_t block[96];
  int32_t size = sizeof block;
  ASSERT_EQ(Load(FourCharTag("pfSS"), 1, block, size), 1);
  // The word 0xFF80 gives just its low byte 0x80, read without sign as 128. On the way back 255 is
  // the byte 0xFF, which widens with sign to the word 0xFFFF, or -1.
  EXPECT_EQ(ReadS16(block, 28), 128);
  WriteS16(block, 28, 255);
  ASSERT_EQ(Save(FourCharTag("pfSS"), 1, block, size), 1);
  EXPECT_EQ(WordAt(Source("ot12"), 5), -1);
}

// 'pfSS' bytes 16 to 19 are words 0 and 1 of 'otFI' item 12, byte 12 its word 4.
TEST_F(MappedPreferences, AThirtyTwoBitFieldIsWrittenHighHalfFirstWithItsNeighbour) {
  // A zero background keeps the untouched fields out of the save: an inverted word of 0 loads as 1
  // and is saved as 0 again. The three changed words all belong to one source record, so one save
  // must carry them.
  PutAllSources(MapOf(FourCharTag("pfSS")), 0);
  uint8_t block[96];
  int32_t size = sizeof block;
  ASSERT_EQ(Load(FourCharTag("pfSS"), 1, block, size), 1);
  WriteS32(block, 16, 0x00120034);
  WriteS16(block, 12, 77);
  ResetHostCalls();
  ASSERT_EQ(Save(FourCharTag("pfSS"), 1, block, size), 1);
  ASSERT_EQ(SavesOf().size(), 1u);
  EXPECT_EQ(SavesOf()[0].tag, FourCharTag("otFI"));
  const RecordBytes source = Source("otFI", 0, 12);
  EXPECT_EQ(WordAt(source, 0), 0x0012);
  EXPECT_EQ(WordAt(source, 1), 0x0034);
  EXPECT_EQ(WordAt(source, 4), 77);
}

// Every row of every structure map: a distinct value in each field is saved into the source
// record and word that the row names, no other word changes, and a load gives the record back.
TEST_F(MappedPreferences, EveryFieldOfEveryStructureMapRoundTrips) {
  // No value saved below equals this background, so every source record differs from what is
  // stored and has to be written. It also makes a stray write to an unnamed word visible.
  constexpr int16_t kBackground = 0x5A5A;
  for (const StructureMapCase& map : kStructureMaps) {
    SCOPED_TRACE(map.name);
    ResetHost();
    PutAllSources(map, kBackground);
    const auto rows = RowsOf(map);
    std::vector<uint8_t> record(static_cast<size_t>(map.size));
    std::map<std::pair<SourceId, int>, int16_t> expected;  // source word -> saved value
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& row = rows[i];
      const SourceId source = SourceOf(row);
      // Numbers the fields from 1, so that none of the values built from it is zero. It has to
      // stay below 128 for the long value to fit in 32 bits and the low-byte value in one byte;
      // the largest map has 49 rows.
      const auto n = static_cast<int16_t>(i + 1);
      switch (row.conversion) {
        case MAPCONV_LONG_HIGHFIRST:
          // Gives the two halves different values: for n = 3 the field is 0x03000003, expected as
          // 0x0300 in the first word and 0x0003 in the next.
          WriteS32(record.data(), row.offset, 0x01000000 * n + n);
          expected[{source, row.wordIndex}] = static_cast<int16_t>(0x0100 * n);
          expected[{source, row.wordIndex + 1}] = n;
          break;
        case MAPCONV_NOT:
          // An inverted field has only two outcomes, so it cannot carry a distinct value; 0 is
          // used because it is saved as 1 and loads back as 0.
          WriteS16(record.data(), row.offset, 0);
          expected[{source, row.wordIndex}] = 1;
          break;
        case MAPCONV_LOWBYTE:
          // Sets the top bit of the byte to exercise the sign: n = 1 stores 0x81, expected as
          // -127. That is the word 0xFF81, so the background's high byte is replaced too, and the
          // load must return 129.
          WriteS16(record.data(), row.offset, static_cast<int16_t>(0x80 + n));
          expected[{source, row.wordIndex}] = static_cast<int8_t>(0x80 + n);
          break;
        default:
          WriteS16(record.data(), row.offset, static_cast<int16_t>(0x100 + n));
          expected[{source, row.wordIndex}] = static_cast<int16_t>(0x100 + n);
          break;
      }
    }
    ASSERT_EQ(Save(map.tag, map.item, record.data(), map.size), 1);

    std::set<SourceId> sources;
    for (const auto& row : rows) sources.insert(SourceOf(row));
    // Rows that share a source record must be gathered into one save, so the count is that of
    // distinct sources, not of rows.
    EXPECT_EQ(SavesOf().size(), sources.size()) << "each source record written once";
    for (const SourceId& source : sources) {
      const RecordBytes* saved = Records().Find(source.first, source.second);
      ASSERT_NE(saved, nullptr);
      for (int word = 0; word < 6; ++word) {
        const auto named = expected.find({source, word});
        // Words that no row names must still hold the background, which shows that the save kept
        // the rest of the record.
        const int16_t want = named != expected.end() ? named->second : kBackground;
        EXPECT_EQ(WordAt(*saved, word), want)
            << "source " << std::hex << source.first << std::dec << " item "
            << static_cast<int16_t>(recordkey::Word(source.second, 0)) << " incidence "
            << recordkey::Word(source.second, 1) << " word " << word;
      }
    }

    ResetHostCalls();
    // Filled with a value other than zero, so that bytes the load fails to write do not pass for
    // zero fields in the comparison with the whole record.
    std::vector<uint8_t> loaded(static_cast<size_t>(map.size), 0xEE);
    int32_t size = map.size;
    ASSERT_EQ(Load(map.tag, map.item, loaded.data(), size), 1);
    EXPECT_EQ(size, map.size);
    EXPECT_EQ(loaded, record);
    EXPECT_EQ(CallsOf("FX_LoadEData").size(), sources.size()) << "each source record loaded once";
  }
}

}  // namespace
}  // namespace hostcalltest
