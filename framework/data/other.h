// __FCOther: the common base of the families of records by item number in key bytes 0-1 and
// incidence in bytes 2-3 (__FCNoInciOther, __FCInciOther).
#pragma once

#include "framework/data/basedata.h"

class __FCOther : public __FCBaseData {
 public:
  const char* ClassName() override { return "__FCOther"; }
};
