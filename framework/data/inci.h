// __FCInci: records by item number in key bytes 0-1 and incidence in bytes 2-3, without a walk
// or a create of the family's own.
#pragma once

#include <cstdint>

#include "framework/data/basedata.h"

class __FCInci : public __FCBaseData {
 public:
  bool Load(uint16_t item, int16_t incidence);
};
