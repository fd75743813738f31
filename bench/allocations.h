// Counts the allocations made through operator new in this process, the plug-in library's
// included (the program exports its operator new, which the library then uses).
#pragma once

#include <cstdint>

namespace bench {
uint64_t AllocationCount();
}  // namespace bench
