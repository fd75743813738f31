// __FCCollection: an owned, growable array of framework objects, walked, searched and sorted
// through an iteration handler. The collection destroys the elements it holds.
#pragma once

#include <cstdint>

#include "framework/data/iteratorbase.h"

class __FCCollection : public __FCIteratorBase {
 public:
  __FCCollection() = default;
  // The collection owns its elements: a copy would destroy them twice.
  __FCCollection(const __FCCollection&) = delete;
  __FCCollection& operator=(const __FCCollection&) = delete;

  const char* ClassName() override { return "__FCCollection"; }
  int ForEach(FCIteratorHandler* handler) override;
  __FCBase* FindFirst(FCIteratorHandler* handler) override;
  ~__FCCollection() override;
  // As ForEach, passing each element's index to IterateIndex.
  virtual int ForEachIndex(FCIteratorHandler* handler);

  // As ForEach, from index `start` on.
  int ToEndFrom(int start, FCIteratorHandler* handler);
  // Exchange sort, ascending by the handler's Compare.
  void Sort(FCIteratorHandler* handler);

  int32_t GetCount() const { return count_; }
  int32_t GetCapacity() const { return capacity_; }
  // Null outside 0 .. count - 1.
  __FCBase* GetItemAt(int index) const {
    return index >= 0 && index < count_ ? items_[index] : nullptr;
  }
  // Appends the element; the collection owns it from now on.
  void Add(__FCBase* element) {
    if (count_ >= capacity_) _RequireElement(1);
    items_[count_++] = element;
  }
  // Stores the element at `index`, moving the later ones up; beyond the end it appends.
  void InsertItemAt(__FCBase* element, int index);
  // Takes the element out without destroying it; the caller owns it then.
  bool DeleteItemAt(int index);
  // By pointer identity.
  bool ElementExists(__FCBase* element) const;
  int GetIndexOf(__FCBase* element) const;
  __FCBase* FindUserData(void* data) const;

  // Makes room for `extra` further elements, growing in steps of ten slots.
  void _RequireElement(int extra);
  static constexpr int32_t kGrowthStep = 10;
  // The capacity of a collection that was empty, without slots, after `count` Adds.
  static constexpr int32_t CapacityAfterAdds(int32_t count) {
    return count <= 0 ? 0 : (count + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
  }
  // Moves the elements into an array of exactly `capacity` slots (at least the count; none
  // for 0), as a collection that took over another's array does to have the slots its own
  // growth would have given it.
  void _ResizeElements(int32_t capacity);
  // Destroys every element and nulls its slot; the count stays, for the caller to reset.
  void _FreeElements();
  // Destroys every element and gives the slots back: the collection is as a new one.
  void _FreeAll();
  // Gives back an element array that a collection handed over (recycling.h), its elements
  // already destroyed.
  static void _ReleaseElementArray(__FCBase** elements, int32_t capacity);

 protected:
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  __FCBase** items_ = nullptr;

 private:
  int Walk(int start, FCIteratorHandler* handler, bool withIndex);
};
