#include "framework/data/collection.h"

#include <algorithm>

#include "framework/data/iteratorhandler.h"
#include "framework/data/recycling.h"

namespace {

// Element arrays come and go with every cell of a walk: their blocks are recycled.
__FCBase** AllocateElements(int32_t capacity) {
  return static_cast<__FCBase**>(
      recycling::Allocate(static_cast<size_t>(capacity) * sizeof(__FCBase*)));
}
void ReleaseElements(__FCBase** elements, int32_t capacity) {
  recycling::Release(elements, static_cast<size_t>(capacity) * sizeof(__FCBase*));
}

}  // namespace

__FCCollection::~__FCCollection() { _FreeAll(); }

void __FCCollection::_ReleaseElementArray(__FCBase** elements, int32_t capacity) {
  ReleaseElements(elements, capacity);
}

void __FCCollection::_FreeAll() {
  _FreeElements();
  ReleaseElements(items_, capacity_);
  items_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

int __FCCollection::ForEach(FCIteratorHandler* handler) { return Walk(0, handler, false); }

int __FCCollection::ToEndFrom(int start, FCIteratorHandler* handler) {
  return Walk(start, handler, false);
}

int __FCCollection::ForEachIndex(FCIteratorHandler* handler) { return Walk(0, handler, true); }

int __FCCollection::Walk(int start, FCIteratorHandler* handler, bool withIndex) {
  int iterated = 0;
  // The count is read again after every call: the handler may add or take out elements.
  for (int index = std::max(start, 0); index < count_; ++index) {
    __FCBase* element = GetItemAt(index);
    if (element == nullptr) continue;
    const bool goOn =
        withIndex ? handler->IterateIndex(element, index) : handler->Iterate(element);
    if (!goOn) break;
    ++iterated;
  }
  return iterated;
}

__FCBase* __FCCollection::FindFirst(FCIteratorHandler* handler) {
  for (int index = 0; index < count_; ++index) {
    __FCBase* element = GetItemAt(index);
    if (element != nullptr && handler->Match(element)) return element;
  }
  return nullptr;
}

void __FCCollection::Sort(FCIteratorHandler* handler) {
  // The earlier slot is always compared first; the count is read again after every Compare.
  for (int i = 0; i < count_ - 1; ++i) {
    for (int j = i + 1; j < count_; ++j) {
      __FCBase* a = GetItemAt(i);
      __FCBase* b = GetItemAt(j);
      if (a == nullptr || b == nullptr) continue;
      if (handler->Compare(a, b) > 0 && i < count_ && j < count_) std::swap(items_[i], items_[j]);
    }
  }
}

void __FCCollection::InsertItemAt(__FCBase* element, int index) {
  if (index >= count_) {
    Add(element);
    return;
  }
  // A negative index inserts at the front, so that the collection still takes the element.
  index = std::max(index, 0);
  _RequireElement(1);
  for (int slot = count_; slot > index; --slot) items_[slot] = items_[slot - 1];
  items_[index] = element;
  ++count_;
}

bool __FCCollection::DeleteItemAt(int index) {
  if (index < 0 || index >= count_) return false;
  for (int slot = index; slot < count_ - 1; ++slot) items_[slot] = items_[slot + 1];
  items_[--count_] = nullptr;
  return true;
}

bool __FCCollection::ElementExists(__FCBase* element) const { return GetIndexOf(element) >= 0; }

int __FCCollection::GetIndexOf(__FCBase* element) const {
  for (int index = 0; index < count_; ++index) {
    if (items_[index] == element) return index;
  }
  return -1;
}

__FCBase* __FCCollection::FindUserData(void* data) const {
  for (int index = 0; index < count_; ++index) {
    if (items_[index] != nullptr && items_[index]->userData == data) return items_[index];
  }
  return nullptr;
}

void __FCCollection::_RequireElement(int extra) {
  if (extra <= 0) return;
  const int32_t need = count_ + extra;
  if (capacity_ >= need) return;
  // The next multiple of ten above what is needed: 1 gives 10, 10 gives 20.
  const int32_t newCapacity = (need + kGrowthStep) / kGrowthStep * kGrowthStep;
  __FCBase** grown = AllocateElements(newCapacity);
  if (count_ == 0 && newCapacity == kGrowthStep) {
    // A collection's first ten slots, the growth of every note entry's notes: a known size, so
    // the slots are nulled in place rather than through a call.
    std::fill_n(grown, kGrowthStep, nullptr);
  } else {
    std::copy(items_, items_ + count_, grown);
    std::fill(grown + count_, grown + newCapacity, nullptr);
  }
  ReleaseElements(items_, capacity_);
  items_ = grown;
  capacity_ = newCapacity;
}

void __FCCollection::_ResizeElements(int32_t capacity) {
  capacity = std::max(capacity, count_);
  if (capacity == capacity_) return;
  __FCBase** resized = capacity > 0 ? AllocateElements(capacity) : nullptr;
  if (resized != nullptr) {
    std::copy(items_, items_ + count_, resized);
    std::fill(resized + count_, resized + capacity, nullptr);
  }
  ReleaseElements(items_, capacity_);
  items_ = resized;
  capacity_ = capacity;
}

void __FCCollection::_FreeElements() {
  for (int index = 0; index < count_; ++index) {
    delete items_[index];
    items_[index] = nullptr;
  }
}
