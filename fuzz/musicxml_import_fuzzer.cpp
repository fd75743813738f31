// libFuzzer target: the MusicXML import followed by a round trip through the score format.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzharness::AbortOn(fuzzharness::CheckMusicXmlImport(data, size).problem);
  return 0;
}
