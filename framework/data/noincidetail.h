// __FCNoInciDetail: the family of records by two item numbers, the first in key bytes 0-1 and
// the second in bytes 2-3, with the incidence (bytes 4-5) always 0.
#pragma once

#include <cstdint>

#include "framework/data/basedata.h"

class __FCNoInciDetail : public __FCBaseData {
 public:
  bool Load(uint16_t first, uint16_t second);
  // Creates a record of `first` under a second item number that the host picks.
  bool SaveNew(uint16_t first);
};
