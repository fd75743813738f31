// Record browsers: iterators that hold no elements. They walk the document's records of one
// class through a single scratch record and hand each record to an iteration handler, which
// sees the scratch object only for the length of one call: it is reloaded in place for the
// next record. (The expression browsers, which walk a region, are in
// framework/regions/expressionbrowsers.h.)
#pragma once

#include <cstdint>

#include "framework/data/basedata.h"
#include "framework/data/browserbase.h"
#include "framework/data/measure.h"
#include "framework/data/noinciother.h"

class FCIteratorHandler;

// Browsers over every record of a class, with the handler's full pre- and post-processing:
// PreProcess before anything is made, PreProcessIfExist once the first record is loaded,
// PostProcessIfExist after a walk that had records, PostProcess at the end.
class __FCBrowserBaseData : public __FCBrowserBase {
 public:
  const char* ClassName() override { return "__FCBrowserBaseData"; }
  // Every record from the scratch record's LoadFirst() on; answers the number of Iterate calls
  // that answered true.
  int ForEach(FCIteratorHandler* handler) override;
  // The first record the handler matches, as a new object the caller owns; null if none. A
  // search that finds its record tells PostProcessIfExist but not PostProcess.
  __FCBase* FindFirst(FCIteratorHandler* handler) override;
  // A new, empty record of the browsed class; the caller owns it.
  virtual __FCBaseData* CreateAnObject() = 0;
};

// Browsers over the records of the one-record-per-item family.
class __FCBrowserNoInciOther : public __FCBrowserBaseData {
 public:
  const char* ClassName() override { return "__FCBrowserNoInciOther"; }
  __FCNoInciOther* CreateAnObject() override = 0;

  // A new record (the caller's) loaded with item `item`; null, with nothing kept, when there
  // is none.
  __FCNoInciOther* LoadAnElement(uint16_t item);
  // Iterate on the record of `item` and on each one after it, without pre- or
  // post-processing; answers the number of Iterate calls that answered true.
  int ToEndFrom(uint16_t item, FCIteratorHandler* handler);
  // The number of records from item 1 on; every record is loaded to be counted.
  int GetCount();
};

class FCBrowserMeasures : public __FCBrowserNoInciOther {
 public:
  const char* ClassName() override { return "FCBrowserMeasures"; }
  FCMeasure* CreateAnObject() override { return new FCMeasure; }
};
