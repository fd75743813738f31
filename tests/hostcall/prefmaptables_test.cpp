// The preference maps against an independent statement of them (prefmaps.txt, typed from the
// description of the system): every row of every structure map and every array map, compared
// one by one, and every array map loaded and saved through the forwarding functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "hostcall/finalepdk.h"
#include "testhost.h"

namespace hostcalltest {
namespace {

// Parses a text statement of the maps and holds the compiled tables against it. ReadStatement
// turns the file into structures with rows and into array runs, and Stated keeps the one parsed
// copy that the tests share. ItemsInside and ItemsOutside then choose item numbers on both sides
// of each map's limits, and the lookups must agree with the statement at each of them. The last
// test takes every array map through a real load and save, with neighbouring records in place to
// catch a run that is too long or begins too early.
constexpr int16_t kSourceItem = -2;  // the item number of a source record without its own
// Six 16-bit words; it is also the distance between consecutive records in the block of an array
// map.
constexpr int32_t kSourceSize = 12;

// ---- The statement ----------------------------------------------------------------------------

struct StatedRow {
  std::string line;
  int16_t offset = 0;
  std::string code;  // the two characters after 'ot'
  int16_t item = kSourceItem;
  int16_t incidence = 0;
  int16_t word = 0;
  int16_t width = 2;
  MAP_ARRAY_CONVERSION conversion = MAPCONV_WORD;
};

// The item numbers a map serves: all, or lowest to highest.
struct StatedItems {
  bool any = false;
  int16_t lowest = 0;
  int16_t highest = 0;
};

// The rows keep the order of the file, and they are compared with the table by index, so the
// statement must list them in the table's order.
struct StatedStructure {
  std::string tag;
  StatedItems items;
  int32_t size = 0;
  std::vector<StatedRow> rows;
};

struct StatedArray {
  std::string line;
  std::string tag;
  StatedItems items;
  std::string source;
  int16_t count = 0;
  bool firstFromItem = false;  // "item-1"; otherwise the first incidence is `first`
  int16_t first = 0;
};

struct Statement {
  std::vector<StatedStructure> structures;
  std::vector<StatedArray> arrays;
};

// Reads "any", a single number or a range: "1-4" gives 1 and 4, and "3" gives 3 for both bounds.
// Numbers are written without a sign, since the first dash is taken as the separator.
StatedItems ItemsOf(const std::string& text) {
  StatedItems items;
  if (text == "any") {
    items.any = true;
    return items;
  }
  const size_t dash = text.find('-');
  items.lowest = static_cast<int16_t>(std::stoi(text.substr(0, dash)));
  items.highest =
      dash == std::string::npos ? items.lowest : static_cast<int16_t>(std::stoi(text.substr(dash + 1)));
  return items;
}

// Reads one field line. "16 = otFI (item 12).0+1" is offset 16, source 'otFI' item 12, words 0 and
// 1 as a long; "28 = ot12.5 low byte" is offset 28, word 5 of 'ot12'. The parentheses hold an item
// or an incidence, not both, and whatever is left out keeps the default of StatedRow. A line of
// another form gives nullopt, for the caller to report.
std::optional<StatedRow> RowOf(const std::string& line) {
  static const std::regex form(
      R"(^(\d+) = ot(\w\w)(?: \((item|incidence) (\d+)\))?\.(\d)(?:\+(\d))?( not| low byte)?$)");
  std::smatch match;
  if (!std::regex_match(line, match, form)) return std::nullopt;
  StatedRow row;
  row.line = line;
  row.offset = static_cast<int16_t>(std::stoi(match[1]));
  row.code = match[2];
  if (match[3] == "item") row.item = static_cast<int16_t>(std::stoi(match[4]));
  if (match[3] == "incidence") row.incidence = static_cast<int16_t>(std::stoi(match[4]));
  row.word = static_cast<int16_t>(std::stoi(match[5]));
  if (match[6].matched) {
    // A long field takes two adjacent words, and the map stores only the first, so a statement
    // such as ".0+2" could not be expressed and is reported.
    EXPECT_EQ(std::stoi(match[6]), row.word + 1) << line;
    row.width = 4;
    row.conversion = MAPCONV_LONG_HIGHFIRST;
  }
  if (match[7] == " not") row.conversion = MAPCONV_NOT;
  if (match[7] == " low byte") row.conversion = MAPCONV_LOWBYTE;
  return row;
}

Statement ReadStatement() {
  Statement statement;
  std::ifstream file(PREFERENCE_MAPS_FILE);
  EXPECT_TRUE(file.good()) << PREFERENCE_MAPS_FILE;
  std::string line;
  while (std::getline(file, line)) {
    // Blank lines and lines that begin with '#' carry no statement.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "struct") {
      StatedStructure structure;
      std::string items;
      words >> structure.tag >> items >> structure.size;
      structure.items = ItemsOf(items);
      statement.structures.push_back(structure);
    } else if (kind == "array") {
      StatedArray array;
      std::string items;
      std::string first;
      array.line = line;
      words >> array.tag >> items >> array.source >> array.count >> first;
      array.items = ItemsOf(items);
      // With "item-1" the run depends on the item asked for, so item 3 begins at incidence 2; any
      // other text must be a plain number.
      array.firstFromItem = first == "item-1";
      if (!array.firstFromItem) array.first = static_cast<int16_t>(std::stoi(first));
      statement.arrays.push_back(array);
    } else if (auto row = RowOf(line); row && !statement.structures.empty()) {
      statement.structures.back().rows.push_back(*row);
    } else {
      ADD_FAILURE() << "cannot read the line '" << line << "'";
    }
  }
  return statement;
}

// Parsed once, on first use inside a running test. Failures found while reading are therefore
// reported in whichever test asks first, and not again in later ones.
const Statement& Stated() {
  static const Statement statement = ReadStatement();
  return statement;
}

// Items to try for a map: its bounds and one between, or a few anywhere.
std::vector<int16_t> ItemsInside(const StatedItems& items) {
  if (items.any) return {-32768, -3, 0, 1, 7, 32767};
  return {items.lowest, static_cast<int16_t>((items.lowest + items.highest) / 2), items.highest};
}
// For items 1 to 4 these are 0 and 5. A map that serves any item has nothing outside it, so the
// loops over this list do not run.
std::vector<int16_t> ItemsOutside(const StatedItems& items) {
  if (items.any) return {};
  return {static_cast<int16_t>(items.lowest - 1), static_cast<int16_t>(items.highest + 1)};
}

// ---- The maps against the statement ---------------------------------------------------------

TEST(PreferenceMapTables, TheStatementHoldsNineStructureMapsAndEighteenArrayMaps) {
  EXPECT_EQ(Stated().structures.size(), 9u);
  EXPECT_EQ(Stated().arrays.size(), 18u);
}

TEST(PreferenceMapTables, EveryStructureMapIsItsStatedTableRowByRow) {
  for (const StatedStructure& stated : Stated().structures) {
    SCOPED_TRACE(stated.tag);
    const uint32_t tag = FourCharTag(stated.tag);
    int32_t size = 0;
    for (const StatedRow& row : stated.rows) size += row.width;
    EXPECT_EQ(size, stated.size) << "the statement's rows tile its record";
    for (int16_t item : ItemsInside(stated.items)) {
      SCOPED_TRACE(item);
      PREFERENCE_LOCATION_MAPRECORD* table = nullptr;
      int16_t rows = 0;
      ASSERT_TRUE(mapPrefStruct(tag, item, &table, &rows));
      // Has to stop the test on a mismatch, because the loop below uses the table's row count to
      // index the stated rows.
      ASSERT_EQ(rows, static_cast<int16_t>(stated.rows.size()));
      for (int16_t i = 0; i < rows; ++i) {
        const StatedRow& want = stated.rows[static_cast<size_t>(i)];
        const PREFERENCE_LOCATION_MAPRECORD& have = table[i];
        SCOPED_TRACE(want.line);
        EXPECT_EQ(have.offset, want.offset);
        // The length is given explicitly, so the comparison does not depend on a terminator after
        // the two characters.
        EXPECT_EQ(std::string(have.sourceCode, 2), want.code);
        // The table writes 0 where a source has no item of its own; it is brought to -2 here, the
        // value the statement uses for the same case.
        EXPECT_EQ(have.sourceItem == 0 ? kSourceItem : have.sourceItem, want.item);
        EXPECT_EQ(have.sourceIncidence, want.incidence);
        EXPECT_EQ(have.wordIndex, want.word);
        EXPECT_EQ(have.width, want.width);
        EXPECT_EQ(have.conversion, want.conversion);
      }
    }
    for (int16_t item : ItemsOutside(stated.items)) {
      PREFERENCE_LOCATION_MAPRECORD* table = nullptr;
      int16_t rows = 0;
      EXPECT_FALSE(mapPrefStruct(tag, item, &table, &rows)) << "item " << item;
    }
  }
}

TEST(PreferenceMapTables, EveryArrayMapIsItsStatedRun) {
  for (const StatedArray& stated : Stated().arrays) {
    SCOPED_TRACE(stated.line);
    const uint32_t tag = FourCharTag(stated.tag);
    for (int16_t item : ItemsInside(stated.items)) {
      SCOPED_TRACE(item);
      uint32_t source = 0;
      int16_t count = 0;
      // Starts at -1 because 0 is a valid first incidence and would not show whether the lookup
      // had set it.
      int16_t first = -1;
      mapPrefTag(tag, item, &source, &count, &first);
      EXPECT_EQ(source, FourCharTag(stated.source));
      EXPECT_EQ(count, stated.count);
      EXPECT_EQ(first, stated.firstFromItem ? item - 1 : stated.first);
    }
    for (int16_t item : ItemsOutside(stated.items)) {
      SCOPED_TRACE(item);
      // Starting from 1 proves that the lookup clears all three values for an item it does not
      // serve.
      uint32_t source = 1;
      int16_t count = 1;
      int16_t first = 1;
      mapPrefTag(tag, item, &source, &count, &first);
      EXPECT_EQ(source, 0u);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(first, 0);
    }
  }
}

// ---- Every array map through the forwarding functions --------------------------------------

class ArrayMaps : public HostTest {
 protected:
  static RecordKey PrefsKey(int16_t item) { return ItemKey(static_cast<uint16_t>(item)); }
  static RecordKey SourceKey(int16_t incidence) {
    return ItemKey(static_cast<uint16_t>(kSourceItem), incidence);
  }
};

// Each array map at an item it serves: the load is the run of source records, one after the
// other, without the preference tag reaching the host; the save writes each part back into its
// source record and answers 1. Just outside its items no source record is read.
TEST_F(ArrayMaps, EveryArrayMapLoadsAndSavesItsRunOfSourceRecords) {
  for (const StatedArray& stated : Stated().arrays) {
    SCOPED_TRACE(stated.line);
    const uint32_t tag = FourCharTag(stated.tag);
    const uint32_t source = FourCharTag(stated.source);
    // The highest item gives the largest first incidence where the run follows the item.
    const int16_t item = ItemsInside(stated.items).back();
    const int16_t first = stated.firstFromItem ? static_cast<int16_t>(item - 1) : stated.first;
    const int32_t size = stated.count * kSourceSize;
    ResetHost();
    // The run, and a record on either side of it (below it only where there is room).
    const int16_t below = first > 0 ? int16_t{-1} : int16_t{0};
    for (int16_t k = below; k <= stated.count; ++k) {
      // Every record gets its own number: 100 for the one below the run, 200 for the first in it,
      // 300 for the next. A record in the wrong place therefore shows at once, and -n in the last
      // word shows that its end came along.
      const auto n = static_cast<int16_t>(100 * (k + 2));
      Records().Put(source, SourceKey(static_cast<int16_t>(first + k)),
                    Words({n, int16_t(n + 1), int16_t(n + 2), int16_t(n + 3), int16_t(n + 4),
                           static_cast<int16_t>(-n)}));
    }

    std::vector<uint8_t> block(static_cast<size_t>(size) + 4, 0xEE);
    // The block is offered with 4 bytes to spare. The load must lower this to the size of the run
    // and leave the byte just past it at 0xEE.
    int32_t loaded = size + 4;
    RecordKey key = PrefsKey(item);
    ASSERT_EQ(FX_LoadEData(tag, key.data(), block.data(), &loaded, kVersion), 1);
    EXPECT_EQ(loaded, size);
    for (int16_t k = 0; k < stated.count; ++k) {
      const auto n = static_cast<int16_t>(100 * (k + 2));
      EXPECT_EQ(ReadS16(block.data(), kSourceSize * k), n) << "record " << k;
      EXPECT_EQ(ReadS16(block.data(), kSourceSize * k + 10), -n) << "record " << k;
    }
    EXPECT_EQ(block[static_cast<size_t>(size)], 0xEE);
    EXPECT_TRUE(CallsOf("FX_LoadEData", tag).empty());

    for (int16_t k = 0; k < stated.count; ++k) {
      // Changes word 1 of every record in the run, so that each differs from what is stored and
      // must be saved once.
      WriteS16(block.data(), kSourceSize * k + 2, static_cast<int16_t>(7000 + k));
    }
    ASSERT_EQ(FX_SaveEData(tag, key.data(), block.data(), size, kVersion), 1);
    EXPECT_TRUE(CallsOf("FX_SaveEData", tag).empty());
    EXPECT_EQ(CallsOf("FX_SaveEData", source).size(), static_cast<size_t>(stated.count));
    for (int16_t k = below; k <= stated.count; ++k) {
      const RecordBytes* saved = Records().Find(source, SourceKey(static_cast<int16_t>(first + k)));
      ASSERT_NE(saved, nullptr);
      // The neighbours must keep their own word 1, and word 5 must be intact in every record,
      // inside the run or not.
      const bool inRun = k >= 0 && k < stated.count;
      EXPECT_EQ(WordAt(*saved, 1), inRun ? 7000 + k : 100 * (k + 2) + 1) << "record " << k;
      EXPECT_EQ(WordAt(*saved, 5), -100 * (k + 2)) << "record " << k;
    }

    for (int16_t outside : ItemsOutside(stated.items)) {
      ResetHostCalls();
      RecordKey other = PrefsKey(outside);
      // Set afresh for each item, since a load may change it. What the host answers for such an
      // item is left open; only reads of the source records are ruled out.
      int32_t capacity = size;
      FX_LoadEData(tag, other.data(), block.data(), &capacity, kVersion);
      EXPECT_TRUE(CallsOf("FX_LoadEData", source).empty()) << "item " << outside;
    }
  }
}

}  // namespace
}  // namespace hostcalltest
