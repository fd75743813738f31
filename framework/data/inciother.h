// __FCInciOther: the family of records of which there are several per item number, told apart
// by incidence: item number in key bytes 0-1, incidence in bytes 2-3.
#pragma once

#include <cstdint>

#include "framework/data/other.h"

// Answers its parent's class name.
class __FCInciOther : public __FCOther {
 public:
  virtual bool Load(uint16_t item, int16_t incidence);
  // Appends a record as the next incidence of `item`.
  virtual bool SaveNew(uint16_t item);
  // These records have no walk of their own: they are reached per item number.
  bool LoadFirst() override { return false; }
};
