// What the process holds, to tell whether loading and unloading a library again and again makes
// it grow, and how much memory a call took: heap bytes in use, open handles (file descriptors),
// mappings of files, and the process's memory as the system counts it (resident and address
// space, now and at their peak), which sees blocks the heap never served as well. A figure the
// platform cannot tell is -1.
#pragma once

#include <cstdint>

namespace finalehost::validate {

struct ResourceUsage {
  int64_t heapBytes = -1;
  int64_t handles = -1;
  int64_t mappings = -1;  // of files, libraries among them
  // In memory now, and the most there was since the start or the last ResetPeakResident.
  int64_t residentBytes = -1;
  int64_t peakResidentBytes = -1;
  // The address space the process holds (under Windows the private bytes it committed), now
  // and the most it ever held.
  int64_t addressSpaceBytes = -1;
  int64_t peakAddressSpaceBytes = -1;
};

ResourceUsage CurrentResourceUsage();

// Starts the resident peak afresh at what is resident now; false where the platform cannot,
// and the peak then stays the most since the start.
bool ResetPeakResident();

}  // namespace finalehost::validate
