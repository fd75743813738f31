// libFuzzer target: the score reader and writer, text to document to text to document.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzharness::AbortOn(fuzzharness::CheckScoreReader(data, size).problem);
  return 0;
}
