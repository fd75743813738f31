// __FCIteratorBase: what every iterator (collections, record browsers) offers a handler.
#pragma once

#include "framework/data/base.h"

class FCIteratorHandler;

class __FCIteratorBase : public __FCBase {
 public:
  const char* ClassName() override { return "__FCIteratorBase"; }
  // Offers every element to the handler; answers how many Iterate calls answered true.
  virtual int ForEach(FCIteratorHandler* handler) = 0;
  // The first element the handler matches, or null.
  virtual __FCBase* FindFirst(FCIteratorHandler* handler) = 0;
};
