// Counts the heap allocations made through operator new in this process, the plug-in library's
// included (the program exports its operator new and delete, which the library then uses), and
// tells the plug-in's own from the host's by the code that asked for the block: a block
// allocated by code of the plug-in library is the plug-in's. For the plug-in's blocks it also
// keeps the bytes they hold, so that its peak use of the heap can be read.
#pragma once

#include <cstdint>

namespace bench {

struct AllocationCounts {
  uint64_t plugin = 0;  // blocks allocated by the plug-in library's code
  uint64_t other = 0;   // by everything else: the host, this program, the C++ library
  int64_t pluginBytes = 0;      // held now in the plug-in's blocks
  int64_t pluginPeakBytes = 0;  // the most held at once since the last ResetPluginPeak
};

// From now on, code of the library that holds `addressInLibrary` counts as the plug-in's.
void CountAsPlugin(const void* addressInLibrary);
AllocationCounts Allocations();
// The peak starts again from what the plug-in holds now.
void ResetPluginPeak();

}  // namespace bench
