// libFuzzer target: the score reader followed by every command of the plug-in, loaded into
// this process the way the host loads it.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzzharness::AbortOn(fuzzharness::LoadPlugin(FUZZ_PLUGIN_PATH));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzharness::AbortOn(fuzzharness::CheckCommands(data, size, FUZZ_PLUGIN_PATH).problem);
  return 0;
}
