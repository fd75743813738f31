#include "host/validate/resourceusage.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>
#else
#include <dirent.h>
#include <malloc.h>

#include <fstream>
#include <string>
#endif

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator serves the heap; it tells its own figure.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace finalehost::validate {

#if defined(_WIN32)

ResourceUsage CurrentResourceUsage() {
  ResourceUsage usage;
  DWORD handles = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &handles)) usage.handles = handles;
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (K32GetProcessMemoryInfo(GetCurrentProcess(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
    usage.heapBytes = static_cast<int64_t>(memory.PrivateUsage);
  }
  return usage;
}

#else

namespace {

int64_t OpenDescriptors() {
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  int64_t count = 0;
  while (const dirent* item = readdir(folder)) {
    if (item->d_name[0] != '.') ++count;
  }
  closedir(folder);
  return count - 1;  // the descriptor of the listing itself
}

// Mappings of files (libraries among them). Anonymous mappings come and go with the heap's
// allocator and are counted in its figure instead.
int64_t FileMappings() {
  std::ifstream maps("/proc/self/maps");
  if (!maps) return -1;
  int64_t count = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find(" /") != std::string::npos) ++count;
  }
  return count;
}

}  // namespace

ResourceUsage CurrentResourceUsage() {
  ResourceUsage usage;
#if defined(__SANITIZE_ADDRESS__)
  usage.heapBytes = static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 heap = mallinfo2();
  usage.heapBytes = static_cast<int64_t>(heap.uordblks + heap.hblkhd);
#endif
  usage.handles = OpenDescriptors();
  usage.mappings = FileMappings();
  return usage;
}

#endif

}  // namespace finalehost::validate
