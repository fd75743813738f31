#include "framework/data/recycling.h"

#include <new>

namespace recycling {

namespace detail {

KeptBlock** keptBlocks = nullptr;
Shelf* shelves = nullptr;

void* AllocateFromHeap(std::size_t size) {
  return ::operator new(IsKeptSize(size) ? (ClassOf(size) + 1) * kGrain : size);
}

}  // namespace detail

CommandPool::CommandPool() : outer_(detail::keptBlocks), outerShelves_(detail::shelves) {
  detail::keptBlocks = kept_;
  detail::shelves = shelves_;
}

CommandPool::~CommandPool() {
  // While this pool is still in use: the blocks of the objects destroyed come back to it.
  for (Shelf& shelf : shelves_) {
    if (shelf.destroyAll != nullptr) shelf.destroyAll(shelf);
    shelf = Shelf{};
  }
  for (detail::KeptBlock*& kept : kept_) {
    while (detail::KeptBlock* block = kept) {
      kept = block->next;
      ::operator delete(block);
    }
  }
  detail::keptBlocks = outer_;
  detail::shelves = outerShelves_;
}

}  // namespace recycling
