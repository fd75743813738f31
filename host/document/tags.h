// The record tags the substitute host gives meaning to, and the key form of each.
#pragma once

#include <cstdint>

#include "host/document/recordstore.h"

namespace finalehost {

// Four-character codes, read from the most significant byte down.
constexpr uint32_t FourCharTag(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

inline constexpr uint32_t kTagTuplet = 0x45035450;           // a tuplet on an entry
inline constexpr uint32_t kTagTupletPrefs = 0x70665450;      // 'pfTP', the Default Tuplet Definition
inline constexpr uint32_t kTagArticulation = 0x6564494D;     // an articulation on an entry
inline constexpr uint32_t kTagMeasure = 0x534F4D53;          // 'SOMS', a measure by its number
inline constexpr size_t kMeasureRecordSize = 26;
inline constexpr size_t kMeasureKeyOffset = 2;  // the key value, a 16-bit word

// The key form of every tag: entry details by entry number, preferences and globals by record
// number, cell details by staff and measure, everything else by item number and incidence.
KeyForm TagKeyForm(uint32_t tag);

}  // namespace finalehost
