// The preference maps and the loads and saves that go through them.
#include "hostcall/prefmap.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hostcall/datarecordsteps.h"
#include "hostcall/hostentries.h"
#include "hostcall/versions.h"

namespace {

// ---- Rows ----------------------------------------------------------------------------------
// A row reads as the field it maps: Word(8, ot("39"), 2) is "the 16-bit field at byte 8 is word
// 2 of 'ot39'"; Long(0, ot("14"), 0) the 32-bit field at byte 0 in words 0 and 1 of 'ot14'.

struct Source {
  // Two characters without a terminator; SourceTag puts them behind the 'ot' prefix, so "14"
  // becomes the tag 0x6F743134.
  char code[2];
  int16_t item;  // 0 stands for item number -2
  int16_t incidence;
};

// The array reference accepts only literals of two characters plus the terminator, so a source
// code of the wrong length does not compile. Item 0 is turned into -2 later, by SourceOf.
constexpr Source ot(const char (&code)[3]) { return {{code[0], code[1]}, 0, 0}; }
constexpr Source otItem(const char (&code)[3], int16_t item) {
  return {{code[0], code[1]}, item, 0};
}
// Rows that differ only in incidence name different source records, and SameSource keeps them
// apart: "77" at incidences 4 and 5 are two loads.
constexpr Source otIncidence(const char (&code)[3], int16_t incidence) {
  return {{code[0], code[1]}, 0, incidence};
}

// `offset` counts bytes in the preference record, `word` counts 16-bit words in the source record.
// `width` is 2 or 4 bytes; RecordSize adds the widths up, so a wrong one changes the size reported
// to callers.
constexpr PREFERENCE_LOCATION_MAPRECORD Row(int16_t offset, Source source, int16_t word,
                                            int16_t width, MAP_ARRAY_CONVERSION conversion) {
  return {0, {source.code[0], source.code[1]}, source.item, source.incidence, offset, word,
          width, conversion};
}
constexpr auto Word(int16_t offset, Source source, int16_t word) {
  return Row(offset, source, word, 2, MAPCONV_WORD);
}
// A 32-bit field takes `word` and the word after it, so `word` may be at most 4 in a six-word
// source. The source holds the high word first: words 0x0001, 0x0002 give 0x00010002, which is
// then stored in the preference record low word first.
constexpr auto Long(int16_t offset, Source source, int16_t word) {
  return Row(offset, source, word, 4, MAPCONV_LONG_HIGHFIRST);
}
constexpr auto Not(int16_t offset, Source source, int16_t word) {
  return Row(offset, source, word, 2, MAPCONV_NOT);
}
// Only one byte of the source word counts, but the field in the preference record still takes 16
// bits, hence the width of 2.
constexpr auto LowByte(int16_t offset, Source source, int16_t word) {
  return Row(offset, source, word, 2, MAPCONV_LOWBYTE);
}

}  // namespace

// ---- Structure maps ------------------------------------------------------------------------

PREFERENCE_LOCATION_MAPRECORD EDTPageFormatPrefsScore_MAP_ARRAY[] = {
    Long(0, ot("14"), 0),  Long(4, ot("15"), 2),  Word(8, ot("39"), 2),
    Word(10, ot("16"), 0), Word(12, ot("16"), 1), Word(14, ot("16"), 2), Word(16, ot("16"), 3),
    Word(18, ot("02"), 0), Word(20, ot("02"), 1), Word(22, ot("02"), 2), Word(24, ot("02"), 3),
    Word(26, ot("17"), 0), Word(28, ot("17"), 1), Word(30, ot("17"), 3), Word(32, ot("17"), 2),
    Word(34, ot("01"), 4), Word(36, ot("02"), 4), Word(38, ot("13"), 5), Word(40, ot("13"), 4),
    Word(42, ot("02"), 5), Word(44, ot("03"), 0), Word(46, ot("03"), 1),
};

// Word 0 of incidence 4 is not mapped here because it belongs to 'pfDP', at byte 72 of that
// record. Saving either structure must therefore keep the other's words in that source record.
PREFERENCE_LOCATION_MAPRECORD EDTExtractPrefs_MAP_ARRAY[] = {
    // 0 to 8: incidence 4, words 1 to 5
    Word(0, otIncidence("77", 4), 1), Word(2, otIncidence("77", 4), 2),
    Word(4, otIncidence("77", 4), 3), Word(6, otIncidence("77", 4), 4),
    Word(8, otIncidence("77", 4), 5),
    // 10 to 20: incidence 5, words 0 to 5
    Word(10, otIncidence("77", 5), 0), Word(12, otIncidence("77", 5), 1),
    Word(14, otIncidence("77", 5), 2), Word(16, otIncidence("77", 5), 3),
    Word(18, otIncidence("77", 5), 4), Word(20, otIncidence("77", 5), 5),
    // 22 to 32: incidence 6, words 0 to 5
    Word(22, otIncidence("77", 6), 0), Word(24, otIncidence("77", 6), 1),
    Word(26, otIncidence("77", 6), 2), Word(28, otIncidence("77", 6), 3),
    Word(30, otIncidence("77", 6), 4), Word(32, otIncidence("77", 6), 5),
    // 34 to 40: incidence 7, words 0 to 3; then 46 and 48 from its words 4 and 5
    Word(34, otIncidence("77", 7), 0), Word(36, otIncidence("77", 7), 1),
    Word(38, otIncidence("77", 7), 2), Word(40, otIncidence("77", 7), 3),
    Word(46, otIncidence("77", 7), 4), Word(48, otIncidence("77", 7), 5),
    // 42 and 44: incidence 8, words 0 and 1
    Word(42, otIncidence("77", 8), 0), Word(44, otIncidence("77", 8), 1),
};

// Shares source "36" with 'pfMS': words 0 and 5 are mapped here, words 1 to 4 there. The seven
// two-byte rows make a record of 14 bytes.
PREFERENCE_LOCATION_MAPRECORD EDTPlaybackPrefs_MAP_ARRAY[] = {
    Word(0, ot("13"), 1), Word(2, ot("39"), 3),  Word(4, ot("36"), 0),  Word(6, ot("36"), 5),
    Word(8, ot("37"), 0), Word(10, ot("37"), 1), Word(12, ot("37"), 2),
};

// The "FI" sources are told apart by item numbers 11 and 12, while the remaining rows use item -2
// and are told apart by code and incidence. The rows of one source may be scattered over the
// table; ForRowsOfSource gathers them into a single load.
PREFERENCE_LOCATION_MAPRECORD EDTSmartShapePrefs_MAP_ARRAY[] = {
    Word(0, ot("92"), 0), Word(2, ot("92"), 1), Word(4, ot("92"), 2), Word(6, ot("92"), 3),
    Word(8, otItem("FI", 11), 0),  Word(10, otItem("FI", 11), 1),
    Word(12, otItem("FI", 12), 4), Word(14, otItem("FI", 11), 4),
    Long(16, otItem("FI", 12), 0), Long(20, otItem("FI", 12), 2),
    Word(24, otItem("FI", 11), 2), Word(26, otItem("FI", 11), 5),
    LowByte(28, ot("12"), 5), LowByte(30, ot("11"), 5), LowByte(32, ot("69"), 4),
    LowByte(34, ot("69"), 5), LowByte(36, ot("69"), 2), LowByte(38, ot("69"), 3),
    Word(40, ot("51"), 5), Word(42, ot("53"), 5), Word(44, ot("51"), 4), Word(46, ot("53"), 4),
    Word(48, ot("50"), 4),
    Word(50, otIncidence("53", 1), 0), Word(52, otIncidence("53", 1), 1),
    Word(54, otIncidence("53", 1), 2), Word(56, otIncidence("53", 1), 3),
    Long(58, ot("51"), 0), Long(62, ot("51"), 2), Word(66, ot("53"), 2), Word(68, ot("53"), 0),
    Word(70, ot("53"), 1), Long(72, ot("93"), 0), Word(76, ot("53"), 3),
    Word(78, ot("50"), 5), Word(80, ot("50"), 0), Word(82, ot("50"), 1), Word(84, ot("50"), 2),
    Word(86, ot("50"), 3),
    Word(88, otIncidence("97", 1), 0), Word(90, otIncidence("97", 1), 1),
    Word(92, otIncidence("97", 1), 2), Word(94, otIncidence("97", 1), 3),
};

// Eleven 32-bit fields, 44 bytes in all. Words 0 and 1 of "65" are left to 'pfDP', which maps them
// at byte 54.
PREFERENCE_LOCATION_MAPRECORD EDTPianoBracePrefs_MAP_ARRAY[] = {
    Long(0, ot("65"), 2),  Long(4, ot("60"), 2),  Long(8, ot("65"), 4),  Long(12, ot("60"), 4),
    Long(16, ot("61"), 0), Long(20, ot("61"), 2), Long(24, ot("61"), 4), Long(28, ot("60"), 0),
    Long(32, ot("64"), 2), Long(36, ot("45"), 2), Long(40, ot("45"), 4),
};

// Takes only word 3 of "05" and word 2 of "76"; 'pfMS' maps further words of both, so these
// sources are shared between the two structures.
PREFERENCE_LOCATION_MAPRECORD EDTRepeatPrefs_MAP_ARRAY[] = {
    Word(0, ot("70"), 0),  Word(2, ot("70"), 1),  Word(4, ot("70"), 2),  Word(6, ot("70"), 3),
    Word(8, ot("70"), 4),  Word(10, ot("70"), 5),
    Word(12, ot("71"), 0), Word(14, ot("71"), 1), Word(16, ot("71"), 2), Word(18, ot("71"), 3),
    Word(20, ot("71"), 4), Word(22, ot("71"), 5),
    Word(24, ot("05"), 3), Word(26, ot("72"), 0), Word(28, ot("76"), 2),
    Word(30, ot("72"), 1), Word(32, ot("72"), 2), Word(34, ot("72"), 3), Word(36, ot("72"), 4),
    Word(38, ot("72"), 5),
};

// The field at byte 12 has the opposite sense of its source word. Source "41" appears with
// incidences 0, 1 and 2, which are three separate records and three separate loads.
PREFERENCE_LOCATION_MAPRECORD EDTMiscDocPrefs_MAP_ARRAY[] = {
    Word(0, ot("36"), 4),  Word(2, ot("03"), 4),  Word(4, ot("03"), 5),  Word(6, ot("09"), 5),
    Word(8, ot("36"), 2),  Word(10, ot("36"), 3), Not(12, ot("36"), 1),  Word(14, ot("41"), 0),
    Word(16, ot("41"), 1), Word(18, ot("20"), 0), Word(20, ot("27"), 1), Word(22, ot("01"), 0),
    Word(24, ot("13"), 2), Word(26, ot("15"), 4), Word(28, ot("27"), 0), Word(30, ot("27"), 4),
    Word(32, ot("44"), 4), Word(34, ot("27"), 2), Word(36, ot("12"), 2), Word(38, ot("12"), 3),
    Word(40, ot("12"), 1), Word(42, otIncidence("41", 2), 1),            Word(44, ot("23"), 1),
    Word(46, ot("19"), 2), Word(48, ot("19"), 3), Word(50, ot("31"), 5),
    LowByte(52, ot("19"), 4), LowByte(54, ot("19"), 5),
    Word(56, ot("44"), 3), Word(58, ot("05"), 4), Word(60, ot("05"), 5), Word(62, ot("13"), 0),
    Word(64, ot("41"), 5), Word(66, ot("12"), 4), Word(68, ot("01"), 1), Word(70, ot("93"), 4),
    Word(72, ot("76"), 4), Word(74, ot("93"), 2), Word(76, ot("76"), 3), Word(78, ot("17"), 5),
    Word(80, ot("23"), 4), Word(82, ot("16"), 5), Long(84, ot("62"), 0), Long(88, ot("62"), 2),
    Word(92, otIncidence("41", 2), 0), Word(94, ot("41"), 2), Long(96, otIncidence("41", 1), 3),
    Word(100, ot("76"), 5), Word(102, otItem("FI", 10), 2),
};

// Source "03" is split over three structures: words 2 and 3 here, 0 and 1 in 'pfPF', 4 and 5 in
// 'pfMS'.
PREFERENCE_LOCATION_MAPRECORD EDTSizePrefs_MAP_ARRAY[] = {
    Word(0, ot("67"), 2),  Word(2, ot("58"), 4),  Long(4, ot("68"), 2),  Long(8, ot("62"), 4),
    Word(12, ot("03"), 3), Word(14, ot("23"), 0), Word(16, ot("14"), 2), Word(18, ot("64"), 1),
    Word(20, ot("27"), 3), Word(22, ot("58"), 5), Word(24, ot("59"), 0), Word(26, ot("59"), 1),
    Word(28, ot("01"), 2), Word(30, ot("59"), 2), Word(32, ot("01"), 3), Long(34, ot("97"), 0),
    Word(38, ot("20"), 4), Word(40, ot("20"), 5), Word(42, ot("03"), 2), Word(44, ot("21"), 2),
    Word(46, ot("64"), 5), Long(48, ot("97"), 2), Word(52, ot("69"), 0),
};

// The row for byte 72 comes last, after byte 74. Row order has no effect on the result, because
// each row carries its own offset; what matters is that the rows together cover the record without
// gaps or overlaps.
PREFERENCE_LOCATION_MAPRECORD EDTDistancePrefs_MAP_ARRAY[] = {
    Word(0, ot("21"), 3),  Word(2, ot("21"), 5),  Word(4, ot("59"), 3),  Word(6, ot("59"), 4),
    Word(8, ot("22"), 1),  Word(10, ot("22"), 2), Word(12, ot("22"), 3), Word(14, ot("67"), 3),
    Word(16, ot("67"), 4), Long(18, ot("68"), 4), Word(22, ot("20"), 1), Word(24, ot("20"), 2),
    Word(26, ot("13"), 3), Word(28, ot("19"), 0), Word(30, ot("19"), 1), Word(32, ot("68"), 0),
    Word(34, ot("21"), 1), Word(36, ot("68"), 1), Word(38, ot("21"), 0), Word(40, ot("27"), 5),
    Word(42, ot("18"), 0), Word(44, ot("18"), 2), Word(46, ot("18"), 1), Word(48, ot("21"), 4),
    Word(50, ot("39"), 0), Word(52, ot("39"), 1), Long(54, ot("65"), 0), Word(58, ot("67"), 1),
    Word(60, ot("18"), 5), Word(62, ot("67"), 0), Word(64, ot("18"), 3), Word(66, ot("18"), 4),
    Word(68, ot("14"), 4), Word(70, ot("14"), 5), Word(74, ot("01"), 5),
    Word(72, otIncidence("77", 4), 0),
};

namespace {

// Packs the first character into the highest byte, so comparing tags as numbers orders them like
// their text: "pfGG" comes before "pfGb", since capitals have lower codes. The casts through
// uint8_t keep a character with its top bit set from spreading into the other bytes.
constexpr uint32_t Tag(const char (&chars)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(chars[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(chars[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(chars[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(chars[3]));
}

// The item numbers a map serves, both bounds included.
struct Items {
  // A range with lowest equal to highest serves a single item, as Only builds it. 'pfPF' depends
  // on this: item 0 is a structure map and item 1 an array map, and other items of that tag are
  // not mapped.
  int16_t lowest;
  int16_t highest;
  constexpr bool Contain(int16_t item) const { return item >= lowest && item <= highest; }
};
constexpr Items kAnyItem{INT16_MIN, INT16_MAX};
constexpr Items Only(int16_t item) { return {item, item}; }

struct StructureMap {
  uint32_t tag;
  Items items;
  // Points at the shared table itself and is not const, because loads and saves write the
  // `processed` marks into its rows.
  PREFERENCE_LOCATION_MAPRECORD* rows;
  int16_t rowCount;
};

// The row count comes from the array's type, so adding a row to a table needs no change here.
template <size_t N>
constexpr StructureMap Map(const char (&tag)[5], Items items,
                           PREFERENCE_LOCATION_MAPRECORD (&rows)[N]) {
  return {Tag(tag), items, rows, static_cast<int16_t>(N)};
}

constexpr StructureMap kStructureMaps[] = {
    Map("pfPF", Only(0), EDTPageFormatPrefsScore_MAP_ARRAY),
    Map("pfEX", kAnyItem, EDTExtractPrefs_MAP_ARRAY),
    Map("pfPL", kAnyItem, EDTPlaybackPrefs_MAP_ARRAY),
    Map("pfSS", kAnyItem, EDTSmartShapePrefs_MAP_ARRAY),
    Map("pfPB", kAnyItem, EDTPianoBracePrefs_MAP_ARRAY),
    Map("pfRP", kAnyItem, EDTRepeatPrefs_MAP_ARRAY),
    Map("pfMS", kAnyItem, EDTMiscDocPrefs_MAP_ARRAY),
    Map("pfSI", kAnyItem, EDTSizePrefs_MAP_ARRAY),
    Map("pfDP", kAnyItem, EDTDistancePrefs_MAP_ARRAY),
};

// An array map: the preference record is `count` consecutive records of `source`, from
// incidence 0, or from the item number - 1 for the maps whose items each name one record.
struct ArrayMap {
  uint32_t tag;
  Items items;
  uint32_t source;
  int16_t count;
  // When true, the item number picks the incidence: item 3 of 'pfGb' is incidence 2 of 'ot98'.
  // When false, the run starts at incidence 0 whatever the item.
  bool firstFromItem;
};

constexpr ArrayMap Run(const char (&tag)[5], Items items, const char (&source)[5],
                       int16_t count) {
  return {Tag(tag), items, Tag(source), count, false};
}
// Items start at 1, so 'pfSN' with 128 items covers incidences 0 to 127 of 'ot40', one 12-byte
// record per request.
constexpr ArrayMap OnePerItem(const char (&tag)[5], int16_t lastItem, const char (&source)[5]) {
  return {Tag(tag), {1, lastItem}, Tag(source), 1, true};
}

// Order is free here, since the lookup uses a copy sorted by tag. A tag may stand once in this
// table, but may also stand in kStructureMaps, as 'pfPF' does.
constexpr ArrayMap kArrayMaps[] = {
    Run("pfPF", Only(1), "ot77", 4),
    Run("pfGd", kAnyItem, "ot80", 1),
    Run("pfGG", kAnyItem, "ot88", 11),
    OnePerItem("pfGb", 4, "ot98"),
    Run("pfTC", kAnyItem, "ot86", 5),
    OnePerItem("pfSN", 128, "ot40"),
    Run("pfSP", kAnyItem, "ot94", 3),
    OnePerItem("pfSl", 15, "ot26"),
    Run("pfMM", kAnyItem, "ot25", 2),
    Run("pfGs", Only(1), "ot91", 1),
    Run("pfTX", kAnyItem, "ot78", 8),
    Run("pfTp", kAnyItem, "ot85", 4),
    OnePerItem("pfTs", 9, "ot90"),
    Run("pfSC", kAnyItem, "ot52", 2),
    Run("pfTI", kAnyItem, "ot84", 4),
    Run("pfND", kAnyItem, "ot04", 1),
    Run("pfNd", kAnyItem, "ot66", 1),
    Run("pfGD", kAnyItem, "ot79", 1),
};

// ---- Finding a tag's map -------------------------------------------------------------------
// Every data-record call asks whether its tag is mapped, and nearly all are not: the question
// is answered from the tag's first two characters for all but the 'pf' tags, and for those by
// halving a table of the mapped tags in tag order, never by going through the maps.

using hostcall::IsPreferenceTag;

// Sorts a copy during compilation, so a new map can be added anywhere in its list and the binary
// search in MapOfTag still finds it. The map types must stay usable in constant expressions,
// default construction included.
template <typename Map, size_t N>
constexpr std::array<Map, N> ByTag(const Map (&maps)[N]) {
  std::array<Map, N> sorted{};
  std::copy(std::begin(maps), std::end(maps), sorted.begin());
  std::sort(sorted.begin(), sorted.end(),
            [](const Map& a, const Map& b) { return a.tag < b.tag; });
  return sorted;
}

// Comparing neighbours is enough to find duplicates because the table is already sorted. Two
// entries with one tag would leave the second unreachable, as the search stops at the first.
template <typename Map, size_t N>
constexpr bool AllPreferenceTagsOnce(const std::array<Map, N>& sorted) {
  for (size_t i = 0; i < N; ++i) {
    if (!IsPreferenceTag(sorted[i].tag) || (i > 0 && sorted[i - 1].tag == sorted[i].tag)) {
      return false;
    }
  }
  return true;
}

constexpr auto kStructureMapsByTag = ByTag(kStructureMaps);
constexpr auto kArrayMapsByTag = ByTag(kArrayMaps);
static_assert(AllPreferenceTagsOnce(kStructureMapsByTag) && AllPreferenceTagsOnce(kArrayMapsByTag),
              "a map is found among the 'pf' tags, by a tag that names one map of its kind");

// The map of `tag` in a table sorted by tag, or null.
template <typename Map, size_t N>
const Map* MapOfTag(const std::array<Map, N>& sorted, uint32_t tag) {
  if (!IsPreferenceTag(tag)) return nullptr;
  // lower_bound yields the first map whose tag is not below the one asked for. That can be the end
  // of the table or a map with a larger tag, so both are ruled out before the result is used.
  const auto found = std::lower_bound(sorted.begin(), sorted.end(), tag,
                                      [](const Map& map, uint32_t key) { return map.tag < key; });
  return found != sorted.end() && found->tag == tag ? &*found : nullptr;
}

}  // namespace

// Hands out the shared table, not a copy. False means that no structure map serves this tag and
// item; an array map may still do so.
bool mapPrefStruct(uint32_t tag, int16_t item, PREFERENCE_LOCATION_MAPRECORD** table,
                   int16_t* rows) {
  const StructureMap* map = MapOfTag(kStructureMapsByTag, tag);
  if (map == nullptr) {
    *table = nullptr;
    *rows = 0;
    return false;
  }
  // The tag is known but not for this item, and the outputs keep whatever the caller had in them.
  // Callers must go by the result; MappingOf clears its row pointer itself.
  if (!map->items.Contain(item)) return false;
  *table = map->rows;
  *rows = map->rowCount;
  return true;
}

// The outputs are zeroed first, so a request without an array map is recognised by a source tag
// and count of 0. `first` is the incidence of the first source record.
void mapPrefTag(uint32_t tag, int16_t item, uint32_t* sourceTag, int16_t* count, int16_t* first) {
  *count = 0;
  *first = 0;
  *sourceTag = 0;
  const ArrayMap* map = MapOfTag(kArrayMapsByTag, tag);
  if (map == nullptr || !map->items.Contain(item)) return;
  *sourceTag = map->source;
  *count = map->count;
  *first = map->firstFromItem ? static_cast<int16_t>(item - 1) : 0;
}

// `w` is the word at the row's index and `w2` the one after it. A conversion that is not one of
// the two 32-bit ones gives 0.
int32_t makePrefsFourbyte(int16_t w, int16_t w2, MAP_ARRAY_CONVERSION conversion) {
  // Both halves pass through uint16_t so that a low word with its top bit set does not spread its
  // sign into the high half: high 1 and low -1 give 0x0001FFFF.
  const auto join = [](int16_t high, int16_t low) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16 |
                                static_cast<uint16_t>(low));
  };
  switch (conversion) {
    case MAPCONV_LONG_HIGHFIRST:
      return join(w, w2);
    case MAPCONV_LONG_LOWFIRST:
      return join(w2, w);
    default:
      return 0;
  }
}

// The inverse of makePrefsFourbyte for the two 32-bit conversions: 0x0001FFFF, high first, gives w
// = 1 and w2 = -1. With another conversion both words keep their values.
void makePrefsTwobytes(int32_t value, int16_t* w, int16_t* w2, MAP_ARRAY_CONVERSION conversion) {
  const auto high = static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
  const auto low = static_cast<int16_t>(value);
  switch (conversion) {
    case MAPCONV_LONG_HIGHFIRST:
      *w = high;
      *w2 = low;
      break;
    case MAPCONV_LONG_LOWFIRST:
      *w = low;
      *w2 = high;
      break;
    default:
      break;
  }
}

namespace {

// ---- Source records ------------------------------------------------------------------------
// Every source record is 12 bytes, six little-endian 16-bit words, under a key that holds its
// item number and incidence and zeros.

constexpr int32_t kSourceSize = 12;
constexpr int kSourceWords = 6;

struct SourceRecord {
  uint32_t tag;
  // The item number takes bytes 0 and 1, the incidence bytes 2 and 3, low byte first; bytes 4 to 7
  // stay zero. Item -2 is stored as FE FF.
  uint8_t key[8];
  int16_t words[kSourceWords];

  // Leaves `words` unset. Load must run, or all six words must be assigned, before Save or a read
  // of `words`.
  SourceRecord(uint32_t sourceTag, int16_t item, int16_t incidence) : tag(sourceTag), key{} {
    StoreS16(key, item);
    StoreS16(key + 2, incidence);
  }

  // A record that cannot be loaded reads as zeros, never as what the scratch held before.
  void Load() {
    uint8_t bytes[kSourceSize] = {};
    int32_t size = kSourceSize;
    // The tags used here begin with 'ot', which LoadMappedPreferences turns down, so this nested
    // call is not mapped a second time. `size` goes in as the capacity of `bytes`.
    if (FX_LoadEData(tag, key, bytes, &size, FINALE_FRAMEWORK_VERSION) == 0) {
      std::memset(bytes, 0, sizeof bytes);
    }
    for (int i = 0; i < kSourceWords; ++i) words[i] = ReadS16(bytes + 2 * i);
  }

  // Writes all six words, not just the changed ones. Words that belong to other preferences
  // survive only if the record was loaded first, as SaveStructure does.
  void Save() {
    uint8_t bytes[kSourceSize];
    for (int i = 0; i < kSourceWords; ++i) StoreS16(bytes + 2 * i, words[i]);
    FX_SaveEData(tag, key, bytes, kSourceSize, FINALE_FRAMEWORK_VERSION);
  }

  // Works byte by byte, so `at` needs no alignment and the result does not depend on the
  // processor's byte order. The cast restores the sign: bytes FE FF read as -2.
  static int16_t ReadS16(const uint8_t* at) {
    return static_cast<int16_t>(at[0] | at[1] << 8);
  }
  static void StoreS16(uint8_t* at, int16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
  }
};

// 0x6F74 is "ot" in ASCII, and the two characters of the source code fill the low 16 bits: "FI"
// gives 0x6F744649. The casts through uint8_t stop a negative char from disturbing the prefix.
constexpr uint32_t SourceTag(const PREFERENCE_LOCATION_MAPRECORD& row) {
  return 0x6F740000u + (static_cast<uint32_t>(static_cast<uint8_t>(row.sourceCode[0])) << 8) +
         static_cast<uint8_t>(row.sourceCode[1]);
}

// Replaces the table's 0 with item number -2 at the last moment. SameSource compares the raw table
// values, which works because the replacement is the same for each row.
SourceRecord SourceOf(const PREFERENCE_LOCATION_MAPRECORD& row) {
  return SourceRecord(SourceTag(row), row.sourceItem == 0 ? int16_t{-2} : row.sourceItem,
                      row.sourceIncidence);
}

bool SameSource(const PREFERENCE_LOCATION_MAPRECORD& a, const PREFERENCE_LOCATION_MAPRECORD& b) {
  return a.sourceCode[0] == b.sourceCode[0] && a.sourceCode[1] == b.sourceCode[1] &&
         a.sourceItem == b.sourceItem && a.sourceIncidence == b.sourceIncidence;
}

// ---- Preference records --------------------------------------------------------------------

int16_t ReadS16At(const void* block, int16_t offset) {
  return SourceRecord::ReadS16(static_cast<const uint8_t*>(block) + offset);
}
void StoreS16At(void* block, int16_t offset, int16_t value) {
  SourceRecord::StoreS16(static_cast<uint8_t*>(block) + offset, value);
}
// The low word comes first in the preference record, the reverse of the source records' high-first
// longs. Reading in two halves through uint16_t keeps the low half's sign out of the high half.
int32_t ReadS32At(const void* block, int16_t offset) {
  const auto low = static_cast<uint16_t>(ReadS16At(block, offset));
  const auto high = static_cast<uint16_t>(ReadS16At(block, static_cast<int16_t>(offset + 2)));
  return static_cast<int32_t>(static_cast<uint32_t>(high) << 16 | low);
}
void StoreS32At(void* block, int16_t offset, int32_t value) {
  StoreS16At(block, offset, static_cast<int16_t>(value));
  StoreS16At(block, static_cast<int16_t>(offset + 2),
             static_cast<int16_t>(static_cast<uint32_t>(value) >> 16));
}

// The 16-bit field a source word gives on load, and the source word a field gives on save.
int16_t LoadedField(int16_t word, MAP_ARRAY_CONVERSION conversion) {
  switch (conversion) {
    case MAPCONV_NOT:
      // Any non-zero word loads as 0, so the field is always 0 or 1.
      return word == 0 ? 1 : 0;
    case MAPCONV_LOWBYTE:
      // The field is the byte without sign: a source word of 0xFFF0 loads as 0x00F0, or 240.
      return static_cast<int16_t>(word & 0xFF);
    default:
      return word;
  }
}
int16_t SavedWord(int16_t field, MAP_ARRAY_CONVERSION conversion) {
  switch (conversion) {
    case MAPCONV_NOT:
      // Yields only 0 or 1. A source word of 5 loads as field 0, and saving that field gives 1,
      // which counts as a change and is written.
      return field == 0 ? 1 : 0;
    case MAPCONV_LOWBYTE:
      // Widens the byte with sign, unlike the load: field 0x00F0 becomes the word 0xFFF0. The
      // field's high byte is ignored.
      return static_cast<int8_t>(field & 0xFF);
    default:
      return field;
  }
}

// The sum of widths equals the record's size only because the rows of a table cover it without
// gaps or overlaps. A new row must keep that true, or the capacity checks will not match the
// offsets written.
int32_t RecordSize(const PREFERENCE_LOCATION_MAPRECORD* rows, int16_t count) {
  int32_t size = 0;
  for (int16_t i = 0; i < count; ++i) size += rows[i].width;
  return size;
}

// Calls `work(row)` for `rows[first]` and every later unprocessed row of the same source, in
// table order, marking each processed.
template <typename Work>
void ForRowsOfSource(PREFERENCE_LOCATION_MAPRECORD* rows, int16_t count, int16_t first,
                     Work work) {
  for (int16_t i = first; i < count; ++i) {
    if (rows[i].processed != 0 || !SameSource(rows[i], rows[first])) continue;
    work(rows[i]);
    rows[i].processed = 1;
  }
}

// The marks live in the shared tables; that holds because mapped calls never overlap: they all
// come from the thread on which the host called the plug-in.
void ClearProcessed(PREFERENCE_LOCATION_MAPRECORD* rows, int16_t count) {
  for (int16_t i = 0; i < count; ++i) rows[i].processed = 0;
}

// Groups the rows by source record so that each source is loaded once: for item 0 of 'pfPF', one
// load of "16" fills bytes 10 to 17.
int16_t LoadStructure(PREFERENCE_LOCATION_MAPRECORD* rows, int16_t count, void* block,
                      int32_t* size) {
  // The capacity must be read before `*size` is overwritten. Afterwards `*size` holds the record's
  // size even when the block is too small and the answer is 0.
  const int32_t capacity = *size;
  const int32_t recordSize = RecordSize(rows, count);
  *size = recordSize;
  // A null block only asks for the size, which is already in place, so this counts as success.
  if (block == nullptr) return 1;
  if (capacity < recordSize) return 0;
  ClearProcessed(rows, count);
  for (int16_t i = 0; i < count; ++i) {
    if (rows[i].processed != 0) continue;
    SourceRecord source = SourceOf(rows[i]);
    source.Load();
    ForRowsOfSource(rows, count, i, [&](const PREFERENCE_LOCATION_MAPRECORD& row) {
      const int16_t w = source.words[row.wordIndex];
      if (row.width == 4) {
        StoreS32At(block, row.offset,
                   makePrefsFourbyte(w, source.words[row.wordIndex + 1], row.conversion));
      } else {
        StoreS16At(block, row.offset, LoadedField(w, row.conversion));
      }
    });
  }
  return 1;
}

// Source records whose fields already hold the caller's values are not written.
int16_t SaveStructure(PREFERENCE_LOCATION_MAPRECORD* rows, int16_t count, const void* block,
                      int32_t size) {
  // A block larger than the record is accepted and the excess ignored; a smaller one is refused
  // before anything is loaded or written.
  if (block == nullptr || size < RecordSize(rows, count)) return 0;
  ClearProcessed(rows, count);
  for (int16_t i = 0; i < count; ++i) {
    if (rows[i].processed != 0) continue;
    SourceRecord source = SourceOf(rows[i]);
    // A source record can hold words of several preferences: 'pfPL' maps words 0 and 5 of "36",
    // and 'pfMS' words 1 to 4. Loading first lets the save carry over the words this structure
    // does not map.
    source.Load();
    bool changed = false;
    ForRowsOfSource(rows, count, i, [&](const PREFERENCE_LOCATION_MAPRECORD& row) {
      // References, so the new values land in `source.words` and go out with the single Save that
      // follows the group.
      int16_t& w = source.words[row.wordIndex];
      if (row.width == 4) {
        int16_t& w2 = source.words[row.wordIndex + 1];
        const int32_t value = ReadS32At(block, row.offset);
        // Leaves only this row unchanged; other rows of the same source may still set `changed`.
        if (makePrefsFourbyte(w, w2, row.conversion) == value) return;
        makePrefsTwobytes(value, &w, &w2, row.conversion);
      } else {
        const int16_t word = SavedWord(ReadS16At(block, row.offset), row.conversion);
        if (word == w) return;
        w = word;
      }
      changed = true;
    });
    if (changed) source.Save();
  }
  return 1;
}

// Joins `count` source records in incidence order, 12 bytes each: item 1 of 'pfPF' is incidences 0
// to 3 of 'ot77', 48 bytes. When the block is too small, `*size` stays as it was, unlike in
// LoadStructure.
int16_t LoadArray(uint32_t sourceTag, int16_t count, int16_t first, void* block, int32_t* size) {
  const int32_t recordSize = count * kSourceSize;
  if (block == nullptr) {
    *size = recordSize;
    return 1;
  }
  if (*size < recordSize) return 0;
  for (int16_t k = 0; k < count; ++k) {
    SourceRecord source(sourceTag, -2, static_cast<int16_t>(first + k));
    source.Load();
    for (int i = 0; i < kSourceWords; ++i) {
      StoreS16At(block, static_cast<int16_t>(kSourceSize * k + 2 * i), source.words[i]);
    }
  }
  *size = recordSize;
  return 1;
}

// Needs no load beforehand, because the caller's block supplies all six words of each source
// record. The records are written without comparing them with what they held.
int16_t SaveArray(uint32_t sourceTag, int16_t count, int16_t first, const void* block,
                  int32_t size) {
  if (block == nullptr || size < count * kSourceSize) return 0;
  for (int16_t k = 0; k < count; ++k) {
    // Item -2 is passed directly, since array maps do not go through SourceOf and its replacement
    // of 0.
    SourceRecord source(sourceTag, -2, static_cast<int16_t>(first + k));
    for (int i = 0; i < kSourceWords; ++i) {
      source.words[i] = ReadS16At(block, static_cast<int16_t>(kSourceSize * k + 2 * i));
    }
    source.Save();
  }
  return 1;
}

// What a request maps to: a structure map, an array map, or neither.
struct Mapping {
  // A null `rows` together with a zero `sourceTag` means that the request is not mapped. Source
  // tags begin with 'ot', so a real one is never 0.
  PREFERENCE_LOCATION_MAPRECORD* rows = nullptr;
  int16_t rowCount = 0;
  uint32_t sourceTag = 0;
  int16_t count = 0;
  int16_t first = 0;

  bool IsStructure() const { return rows != nullptr; }
  bool IsArray() const { return sourceTag != 0; }
};

// The structure map is tried first; the item number of a request is the first word of its key.
Mapping MappingOf(uint32_t tag, const void* key) {
  Mapping mapping;
  const int16_t item = ReadS16At(key, 0);
  if (!mapPrefStruct(tag, item, &mapping.rows, &mapping.rowCount)) {
    // mapPrefStruct may return false without touching its outputs, so the pointer is cleared here
    // to keep IsStructure from reporting a map that was refused.
    mapping.rows = nullptr;
    mapPrefTag(tag, item, &mapping.sourceTag, &mapping.count, &mapping.first);
  }
  return mapping;
}

}  // namespace

namespace hostcall {

// An empty result means the request is not a mapped one and the caller must handle it in another
// way; 0 means it is mapped but failed. The tag and null checks come first because MappingOf reads
// the first two bytes of the key.
std::optional<int16_t> LoadMappedPreferences(uint32_t tag, const void* key, void* block,
                                             int32_t* size) {
  if (!IsPreferenceTag(tag) || key == nullptr || size == nullptr) return std::nullopt;
  const Mapping mapping = MappingOf(tag, key);
  if (mapping.IsStructure()) return LoadStructure(mapping.rows, mapping.rowCount, block, size);
  if (mapping.IsArray()) {
    return LoadArray(mapping.sourceTag, mapping.count, mapping.first, block, size);
  }
  return std::nullopt;
}

// Follows the same lookup as the load, so a tag and item are saved to the source records they are
// loaded from. A null block for a mapped record is a failure (0), not a size query.
std::optional<int16_t> SaveMappedPreferences(uint32_t tag, const void* key, const void* block,
                                             int32_t size) {
  if (!IsPreferenceTag(tag) || key == nullptr) return std::nullopt;
  const Mapping mapping = MappingOf(tag, key);
  if (mapping.IsStructure()) return SaveStructure(mapping.rows, mapping.rowCount, block, size);
  if (mapping.IsArray()) {
    return SaveArray(mapping.sourceTag, mapping.count, mapping.first, block, size);
  }
  return std::nullopt;
}

}  // namespace hostcall
