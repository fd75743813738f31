// Reuse of the blocks of the objects the framework makes over and over while it walks a score:
// note entries, notes and the element arrays of collections, built anew for every cell. While a
// CommandPool lives, a block of such an object given back is kept, by its size, and handed out
// again for the next object of that size, so that a walk allocates for its first cell and then
// no more. The objects themselves stay what they are and are owned as before: their class's
// operator new and delete come here.
//
// Every block is a heap block from Allocate, its size rounded up to its size class, so that a
// block kept in a class serves any size of the class: one allocated before the pool may be given
// back into it, and one given back after the pool ended goes to the heap. Release takes only
// blocks from Allocate. The pool gives everything it kept back to the heap when it ends. The
// innermost pool is the one in use; the system runs on one thread, so there is no locking.
//
// Beside the blocks a pool keeps whole objects on shelves, one shelf per class that asks for one:
// a collection that is done with all its elements at once puts them on the shelf of the pool
// in use whole, in their element array, and the next collection of their kind takes them over
// as they stand and binds each anew, as a new one would start, instead of building them. When
// the pool ends it destroys what is left on its shelves, with the function the class put beside
// them, before it gives its blocks back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace recycling {

// Blocks up to this size are kept, in classes of kGrain bytes.
inline constexpr std::size_t kGrain = 8;
inline constexpr std::size_t kLargestKept = 256;
inline constexpr std::size_t kSizeClasses = kLargestKept / kGrain;

// The classes that keep objects on shelves.
enum class ShelfOf { kNoteEntries, kCount };

// The objects kept of one class, the elements of one collection in the element array they
// filled, and how the class destroys them.
struct Shelf {
  void* elements = nullptr;     // a block from Allocate of `elementCapacity` pointer slots
  int32_t elementCount = 0;     // its first slots, each holding a kept object
  int32_t elementCapacity = 0;
  void (*destroyAll)(Shelf& shelf) = nullptr;
};

namespace detail {
struct KeptBlock {
  KeptBlock* next;
};
// The kept blocks of the pool in use, a list per size class; null while no pool is in use.
extern KeptBlock** keptBlocks;
// The shelves of the pool in use, by ShelfOf; null while no pool is in use.
extern Shelf* shelves;
// A kept size, and its class; a size of 0 or beyond kLargestKept is no kept size.
constexpr bool IsKeptSize(std::size_t size) { return size - 1 < kLargestKept; }
constexpr std::size_t ClassOf(std::size_t size) { return (size - 1) / kGrain; }
void* AllocateFromHeap(std::size_t size);
}  // namespace detail

// A block of at least `size` bytes: a kept one of its class when the pool in use has one.
inline void* Allocate(std::size_t size) {
  if (detail::keptBlocks != nullptr && detail::IsKeptSize(size)) {
    detail::KeptBlock*& kept = detail::keptBlocks[detail::ClassOf(size)];
    if (detail::KeptBlock* block = kept) {
      kept = block->next;
      return block;
    }
  }
  return detail::AllocateFromHeap(size);
}

// Gives back a block from Allocate(size); the pool in use keeps it, else the heap takes it.
inline void Release(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (detail::keptBlocks != nullptr && detail::IsKeptSize(size)) {
    detail::KeptBlock*& kept = detail::keptBlocks[detail::ClassOf(size)];
    auto* released = static_cast<detail::KeptBlock*>(block);
    released->next = kept;
    kept = released;
    return;
  }
  ::operator delete(block);
}

// The shelf of `kind` of the pool in use; null while no pool is in use.
inline Shelf* ShelfFor(ShelfOf kind) {
  return detail::shelves != nullptr ? &detail::shelves[static_cast<int>(kind)] : nullptr;
}

class CommandPool {
 public:
  CommandPool();
  // Destroys every object shelved, then frees every block kept; the pool around this one, if
  // any, is in use again.
  ~CommandPool();
  CommandPool(const CommandPool&) = delete;
  CommandPool& operator=(const CommandPool&) = delete;

 private:
  detail::KeptBlock* kept_[kSizeClasses] = {};
  Shelf shelves_[static_cast<int>(ShelfOf::kCount)] = {};
  detail::KeptBlock** outer_;
  Shelf* outerShelves_;
};

}  // namespace recycling
