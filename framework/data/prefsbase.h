// __FCPrefsBase: the family of preferences records, addressed by record number in key bytes
// 0-1; bytes 2-7 are left as they are.
#pragma once

#include <cstdint>

#include "framework/data/basedata.h"

// Answers its parent's class name.
class __FCPrefsBase : public __FCBaseData {
 public:
  virtual bool Load(int16_t number);
  // Record number 1, through the (virtual) Load of the class.
  bool LoadFirst() override { return Load(1); }
};
