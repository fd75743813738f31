// FCStrings: a collection of FCString objects, which it owns.
#pragma once

#include "framework/data/collection.h"
#include "framework/data/string.h"

class FCStrings : public __FCCollection {
 public:
  const char* ClassName() override { return "FCStrings"; }
};
