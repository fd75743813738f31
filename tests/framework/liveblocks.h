// The heap blocks a framework test program holds, counted as they are allocated and released,
// so that a test can show who releases what: an operation that leaks, or releases a block
// twice, changes the count.
#pragma once

#include <cstdint>

namespace frameworktests {

// Blocks allocated and not yet released, by every part of the program.
int64_t LiveHeapBlocks();

// The blocks allocated since construction and still held.
class LiveBlocks {
 public:
  LiveBlocks() : start_(LiveHeapBlocks()) {}
  int64_t Added() const { return LiveHeapBlocks() - start_; }

 private:
  int64_t start_;
};

}  // namespace frameworktests
