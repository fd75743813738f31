// __FCNoInciOther: the family of records of which there is one per item number: item number
// in key bytes 0-1, incidence (bytes 2-3) always 0.
#pragma once

#include <cstdint>

#include "framework/data/other.h"

class __FCNoInciOther : public __FCOther {
 public:
  const char* ClassName() override { return "__FCNoInciOther"; }
  virtual bool Load(uint16_t item);
  // Replaces the record of `item` with this object's data.
  virtual bool SaveAs(uint16_t item);
  // Creates a record under a new item number, which the host picks and GetItemNo() then answers.
  virtual bool SaveNew();
  virtual uint16_t GetItemNo();
  bool LoadFirst() override { return Load(1); }
};
