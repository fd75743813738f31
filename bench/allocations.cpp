#include "bench/allocations.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

bench::AllocationCounts counts;
uintptr_t pluginCodeFirst = 0;
uintptr_t pluginCodeEnd = 0;

// Every block carries its size and whose it is in front of it; the header keeps the block
// aligned as operator new must align it.
struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) BlockHeader {
  std::size_t size;
  bool plugin;
};

bool IsPluginCode(const void* caller) {
  const auto address = reinterpret_cast<uintptr_t>(caller);
  return address >= pluginCodeFirst && address < pluginCodeEnd;
}

void* Allocate(std::size_t size, const void* caller) {
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (header == nullptr) throw std::bad_alloc();
  header->size = size;
  header->plugin = IsPluginCode(caller);
  if (header->plugin) {
    ++counts.plugin;
    counts.pluginBytes += static_cast<int64_t>(size);
    counts.pluginPeakBytes = std::max(counts.pluginPeakBytes, counts.pluginBytes);
  } else {
    ++counts.other;
  }
  return header + 1;
}

void Release(void* block) {
  if (block == nullptr) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  if (header->plugin) counts.pluginBytes -= static_cast<int64_t>(header->size);
  std::free(header);
}

#if !defined(_WIN32)
// The code segments of the object loaded at `base`.
int FindCode(dl_phdr_info* info, size_t, void* base) {
  if (reinterpret_cast<void*>(info->dlpi_addr) != base) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
    const uintptr_t first = info->dlpi_addr + segment.p_vaddr;
    const uintptr_t end = first + segment.p_memsz;
    pluginCodeFirst = pluginCodeFirst == 0 ? first : std::min(pluginCodeFirst, first);
    pluginCodeEnd = std::max(pluginCodeEnd, end);
  }
  return 1;
}
#endif

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }

namespace bench {

void CountAsPlugin(const void* addressInLibrary) {
#if defined(_WIN32)
  // A DLL allocates through a C++ runtime of its own: none of its blocks come here.
  (void)addressInLibrary;
#else
  Dl_info library{};
  if (dladdr(addressInLibrary, &library) == 0) return;
  dl_iterate_phdr(FindCode, library.dli_fbase);
#endif
}

AllocationCounts Allocations() { return counts; }

void ResetPluginPeak() { counts.pluginPeakBytes = counts.pluginBytes; }

}  // namespace bench
