#include "tests/framework/liveblocks.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
int64_t liveBlocks = 0;
}  // namespace

#if defined(__SANITIZE_ADDRESS__)

// Under AddressSanitizer the allocator keeps its own operator new (and its checks of new and
// delete in pairs); it tells every allocation and release to these hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onAllocate)(const volatile void*, size_t), void (*onRelease)(const volatile void*));

namespace {
void OnAllocate(const volatile void*, size_t) { ++liveBlocks; }
void OnRelease(const volatile void*) { --liveBlocks; }
[[maybe_unused]] const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnRelease);
}  // namespace

#else

namespace {
void* Allocate(std::size_t size) {
  if (void* block = std::malloc(size != 0 ? size : 1)) {
    ++liveBlocks;
    return block;
  }
  throw std::bad_alloc();
}
void Release(void* block) {
  if (block == nullptr) return;
  --liveBlocks;
  std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }

#endif

namespace frameworktests {
int64_t LiveHeapBlocks() { return liveBlocks; }
}  // namespace frameworktests
