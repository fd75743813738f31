// __FCBase: the root of every framework object.
#pragma once

#include <cstdint>

class __FCBase {
 public:
  __FCBase() = default;
  __FCBase(const __FCBase&) = default;
  __FCBase& operator=(const __FCBase&) = default;

  // The class's own name; an abstract base that declares none answers its parent's.
  virtual const char* ClassName() { return "__FCBase"; }
  // Whether this object counts as identical to `other`; true unless a class compares.
  virtual bool IsIdentical(__FCBase* /*other*/) { return true; }
  // Owners destroy framework objects through base pointers.
  virtual ~__FCBase() = default;

  // Sets (state true) or clears the mask bits of a flag word; other bits stay. The word may
  // sit unaligned inside a host record.
  void Set16BitFlag(uint16_t* word, uint16_t mask, bool state);
  void Set32BitFlag(uint32_t* word, uint32_t mask, bool state);

  // Belongs to the caller; never read, and not copied by cloning.
  void* userData = nullptr;
};
