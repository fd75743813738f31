// The random numbers of the fuzzing checks: a small generator of its own (SplitMix64), so that
// one seed gives the same cases in every build and on every platform.
#pragma once

#include <cstdint>

namespace finalehost::validate {

class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  // The generator of case `index` of a run with `seed`: cases are independent of each other, so
  // that one of them can be told apart and reproduced.
  static SeededRandom ForCase(uint64_t seed, uint64_t index) {
    SeededRandom mixer(seed ^ (index * 0xD1B54A32D192ED03ull));
    return SeededRandom(mixer.Next());
  }

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from `low` to `high`, both included (low <= high).
  int32_t Between(int32_t low, int32_t high) {
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return static_cast<int32_t>(low + static_cast<int64_t>(Next() % span));
  }
  // True `percent` times in a hundred.
  bool Chance(int percent) { return Between(0, 99) < percent; }
  uint8_t Byte() { return static_cast<uint8_t>(Next()); }

 private:
  uint64_t state_;
};

}  // namespace finalehost::validate
