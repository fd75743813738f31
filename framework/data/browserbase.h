// __FCBrowserBase: the base of every browser, which offers the records or objects it finds to
// an iteration handler instead of holding them.
#pragma once

#include "framework/data/iteratorbase.h"

class __FCBrowserBase : public __FCIteratorBase {
 public:
  const char* ClassName() override { return "__FCBrowserBase"; }
};
