#include "framework/data/recycling.h"

#include <new>

namespace recycling {

namespace detail {

KeptBlock** keptBlocks = nullptr;

void* AllocateFromHeap(std::size_t size) {
  return ::operator new(IsKeptSize(size) ? (ClassOf(size) + 1) * kGrain : size);
}

}  // namespace detail

CommandPool::CommandPool() : outer_(detail::keptBlocks) { detail::keptBlocks = kept_; }

CommandPool::~CommandPool() {
  for (detail::KeptBlock*& kept : kept_) {
    while (detail::KeptBlock* block = kept) {
      kept = block->next;
      ::operator delete(block);
    }
  }
  detail::keptBlocks = outer_;
}

}  // namespace recycling
