// __FCGlobals: the family of document-wide records, addressed by record number in key bytes
// 0-1; bytes 2-7 are left as they are.
#pragma once

#include <cstdint>

#include "framework/data/basedata.h"

class __FCGlobals : public __FCBaseData {
 public:
  const char* ClassName() override { return "__FCGlobals"; }
  bool Load(int16_t number);
  bool LoadFirst() override { return Load(0); }
};
