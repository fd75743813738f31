// What the host's keys and frames can number, which a score document keeps within.
#pragma once

#include <cstddef>
#include <cstdint>

namespace finalehost {

// Incidences are signed 16-bit key words: an entry's tuplets are numbered 0 to 32767.
inline constexpr int32_t kLastIncidence = INT16_MAX;
// A frame counts its entries and its tuplets in signed 16-bit words.
inline constexpr size_t kFrameCapacity = INT16_MAX;

}  // namespace finalehost
