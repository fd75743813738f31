#include "host/validate/resourceusage.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>
#else
#include <dirent.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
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
    usage.residentBytes = static_cast<int64_t>(memory.WorkingSetSize);
    usage.peakResidentBytes = static_cast<int64_t>(memory.PeakWorkingSetSize);
    // Windows keeps no peak of the address space reserved, but one of the bytes committed.
    usage.addressSpaceBytes = static_cast<int64_t>(memory.PagefileUsage);
    usage.peakAddressSpaceBytes = static_cast<int64_t>(memory.PeakPagefileUsage);
  }
  return usage;
}

bool ResetPeakResident() { return false; }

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

// The process's memory from /proc/self/status, whose figures are in kB.
void ReadMemoryStatus(ResourceUsage& usage) {
  std::ifstream status("/proc/self/status");
  const struct {
    const char* name;
    int64_t ResourceUsage::*figure;
  } kFigures[] = {{"VmRSS:", &ResourceUsage::residentBytes},
                  {"VmHWM:", &ResourceUsage::peakResidentBytes},
                  {"VmSize:", &ResourceUsage::addressSpaceBytes},
                  {"VmPeak:", &ResourceUsage::peakAddressSpaceBytes}};
  for (std::string line; std::getline(status, line);) {
    for (const auto& figure : kFigures) {
      if (line.rfind(figure.name, 0) != 0) continue;
      const long long kilobytes = std::atoll(line.c_str() + std::strlen(figure.name));
      usage.*figure.figure = static_cast<int64_t>(kilobytes) * 1024;
    }
  }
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
  ReadMemoryStatus(usage);
  return usage;
}

bool ResetPeakResident() {
  // "5" resets the peak resident size of the process (and nothing else).
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

#endif

}  // namespace finalehost::validate
