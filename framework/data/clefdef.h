// FCClefDef: a clef definition, by clef number, a small fixed-size record that adds nothing to
// the load and save protocol but its identity.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/globals.h"

class FCClefDef : public __FCFixedSizeRecord<FCClefDef, __FCGlobals, 18> {
 public:
  const char* ClassName() override { return "FCClefDef"; }
  uint32_t Tag() override { return tags::kClefDef; }
  __FCBaseData* CreateObject() override { return new FCClefDef; }

  // The clef's offset in staff steps, which places a note's displacement on the staff.
  int16_t GetStaffOffset() const { return ReadS16(0); }
};
