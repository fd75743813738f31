// FCMidiExpression: a MIDI expression of a cell, walked through the cell's incidences, a small
// fixed-size record that adds nothing to the load and save protocol but its identity.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/details.h"
#include "framework/data/fixedrecord.h"

class FCMidiExpression : public __FCFixedSizeRecord<FCMidiExpression, __FCCellDetail, 10> {
 public:
  const char* ClassName() override { return "FCMidiExpression"; }
  uint32_t Tag() override { return tags::kMidiExpression; }
  __FCBaseData* CreateObject() override { return new FCMidiExpression; }

  // The expression's position within its measure.
  int32_t GetMeasurePos() const;
};
