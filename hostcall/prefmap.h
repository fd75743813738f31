// Preference records that the host keeps as fields of its general records. A caller loads and
// saves them as whole records under their own tags ('pf' and two characters); the host stores
// their fields in 12-byte 'ot' records of six 16-bit words. A structure map names, for every
// field of a preference record, the 'ot' record and word it lives in; an array map makes a
// preference record out of consecutive 'ot' records of one tag.
#pragma once

#include <cstdint>

// How a field of a preference record is made from the words w (at the row's word index) and w2
// (the next word) of its source record.
enum MAP_ARRAY_CONVERSION : int32_t {
  MAPCONV_WORD = 0,            // 16-bit field: w
  MAPCONV_LONG_HIGHFIRST = 1,  // 32-bit field: w high, w2 low
  MAPCONV_LONG_LOWFIRST = 2,   // 32-bit field: w2 high, w low
  MAPCONV_NOT = 3,             // 16-bit field: 1 when w is 0, else 0 (saved the same way)
  MAPCONV_LOWBYTE = 4,         // 16-bit field: low byte of w; saved widened with sign
};

// One field of a preference record and where the host keeps it.
struct PREFERENCE_LOCATION_MAPRECORD {
  int16_t processed;    // set once the row is handled in the current call
  char sourceCode[2];   // source tag: 'ot' followed by these two characters
  int16_t sourceItem;   // item number of the source record; 0 stands for -2
  int16_t sourceIncidence;
  int16_t offset;       // byte offset of the field in the preference record
  int16_t wordIndex;    // first source word of the field
  int16_t width;        // 2 or 4 bytes; a 4-byte field takes two words
  MAP_ARRAY_CONVERSION conversion;
};

// The structure maps, defined with their rows in prefmap.cpp. The rows of each map tile its
// preference record without gaps or overlaps.
extern PREFERENCE_LOCATION_MAPRECORD EDTPageFormatPrefsScore_MAP_ARRAY[];  // 'pfPF' item 0, 22 rows
extern PREFERENCE_LOCATION_MAPRECORD EDTExtractPrefs_MAP_ARRAY[];  // 'pfEX', 25 rows
extern PREFERENCE_LOCATION_MAPRECORD EDTPlaybackPrefs_MAP_ARRAY[];  // 'pfPL', 7 rows
extern PREFERENCE_LOCATION_MAPRECORD EDTSmartShapePrefs_MAP_ARRAY[];  // 'pfSS', 43 rows
extern PREFERENCE_LOCATION_MAPRECORD EDTPianoBracePrefs_MAP_ARRAY[];  // 'pfPB', 11 rows
extern PREFERENCE_LOCATION_MAPRECORD EDTRepeatPrefs_MAP_ARRAY[];  // 'pfRP', 20 rows
extern PREFERENCE_LOCATION_MAPRECORD EDTMiscDocPrefs_MAP_ARRAY[];  // 'pfMS', 49 rows
extern PREFERENCE_LOCATION_MAPRECORD EDTSizePrefs_MAP_ARRAY[];  // 'pfSI', 23 rows
extern PREFERENCE_LOCATION_MAPRECORD EDTDistancePrefs_MAP_ARRAY[];  // 'pfDP', 36 rows

// True, with the structure map and its row count, when the preference record `tag` with item
// number `item` has one. Otherwise false, with a null map and 0 rows; except that for 'pfPF',
// whose other items are not structure-mapped, the out values are then left as they were.
bool mapPrefStruct(uint32_t tag, int16_t item, PREFERENCE_LOCATION_MAPRECORD** table,
                   int16_t* rows);

// The array map of `tag` with item number `item`: `count` source records of `sourceTag` (item
// number -2) with the incidences from `first` upward. `sourceTag` is 0, and `count` and `first`
// are 0, when the request has no array map.
void mapPrefTag(uint32_t tag, int16_t item, uint32_t* sourceTag, int16_t* count, int16_t* first);

// A 32-bit field from its two source words for MAPCONV_LONG_HIGHFIRST and MAPCONV_LONG_LOWFIRST;
// 0 for any other conversion.
int32_t makePrefsFourbyte(int16_t w, int16_t w2, MAP_ARRAY_CONVERSION conversion);
// A 32-bit field split into its two source words for the same two conversions; for any other
// conversion nothing is written.
void makePrefsTwobytes(int32_t value, int16_t* w, int16_t* w2, MAP_ARRAY_CONVERSION conversion);
