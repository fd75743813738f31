// What the host's keys and frames can number, which a score document keeps within and an
// imported score is held to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace finalehost {

// Incidences are signed 16-bit key words: an entry's tuplets are numbered 0 to 32767.
inline constexpr int32_t kLastIncidence = INT16_MAX;
inline constexpr size_t kEntryTupletLimit = static_cast<size_t>(kLastIncidence) + 1;
// A frame counts its entries and its tuplets in signed 16-bit words.
inline constexpr size_t kFrameCapacity = INT16_MAX;

}  // namespace finalehost
