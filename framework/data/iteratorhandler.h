// FCIteratorHandler: the callback object of every walk. A walker offers each element to
// Iterate (or IterateIndex), asks Match when it searches and Compare when it sorts; the record
// browsers also ask the pre- and post-processing questions around a walk.
#pragma once

#include "framework/data/base.h"

class FCIteratorHandler : public __FCBase {
 public:
  const char* ClassName() override { return "FCIteratorHandler"; }
  // False stops the walk at once: no further element is offered.
  virtual bool Iterate(__FCBase* element);
  // The same for walks that pass the element's position.
  virtual bool IterateIndex(__FCBase* element, int index);
  // True ends a search with this element.
  virtual bool Match(__FCBase* element);
  // Above 0: a belongs after b.
  virtual int32_t Compare(__FCBase* a, __FCBase* b);
  // Asked before a browser walks or searches; false cancels before anything is loaded.
  virtual bool PreProcess();
  // Asked once the first element is loaded, before it is offered; false ends the walk.
  virtual bool PreProcessIfExist();
  // Told at the end of a browser's walk or search.
  virtual void PostProcess();
  virtual void PostProcessIfExist();

  // Asks the note-entry region browser to save each cell after its entries were offered.
  bool GetSaveAfterIterate() const { return saveAfterIterate_; }
  void SetSaveAfterIterate(bool state) { saveAfterIterate_ = state; }

 protected:
  // Three flags that no walker reads, kept so that the handler's fields stay in their place.
  bool flag1_ = false;
  bool flag2_ = false;
  bool flag3_ = false;
  bool saveAfterIterate_ = false;
};
