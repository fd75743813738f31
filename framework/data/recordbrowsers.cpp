/*
 * Walks records by reloading one scratch object from CreateAnObject, which its unique_ptr frees on
 * return unless release() passes it to the caller. ForEach and FindFirst frame the walk with the
 * handler's pre- and post-processing; ToEndFrom and GetCount start at an item number and leave
 * that out.
 */
#include "framework/data/recordbrowsers.h"

#include <memory>

#include "framework/data/iteratorhandler.h"

int __FCBrowserBaseData::ForEach(FCIteratorHandler* handler) {
  if (!handler->PreProcess()) return 0;
  std::unique_ptr<__FCBaseData> scratch(CreateAnObject());
  int iterated = 0;
  if (scratch->LoadFirst() && handler->PreProcessIfExist()) {
    do {
      // A refusal ends the walk uncounted: when the third record is refused the result is 2, and
      // both post-processing calls still follow.
      if (!handler->Iterate(scratch.get())) break;
      ++iterated;
    } while (scratch->LoadNext());
    handler->PostProcessIfExist();
  }
  handler->PostProcess();
  return iterated;
}

__FCBase* __FCBrowserBaseData::FindFirst(FCIteratorHandler* handler) {
  if (!handler->PreProcess()) return nullptr;
  std::unique_ptr<__FCBaseData> scratch(CreateAnObject());
  if (scratch->LoadFirst() && handler->PreProcessIfExist()) {
    do {
      if (handler->Match(scratch.get())) {
        handler->PostProcessIfExist();
        // The scratch object itself, still loaded with the match, becomes the caller's; release()
        // keeps the unique_ptr from deleting it.
        return scratch.release();
      }
    } while (scratch->LoadNext());
  }
  handler->PostProcess();
  return nullptr;
}

__FCNoInciOther* __FCBrowserNoInciOther::LoadAnElement(uint16_t item) {
  std::unique_ptr<__FCNoInciOther> element(CreateAnObject());
  if (!element->Load(item)) return nullptr;
  return element.release();
}

int __FCBrowserNoInciOther::ToEndFrom(uint16_t item, FCIteratorHandler* handler) {
  std::unique_ptr<__FCNoInciOther> scratch(CreateAnObject());
  int iterated = 0;
  if (!scratch->Load(item)) return 0;
  do {
    if (!handler->Iterate(scratch.get())) break;
    ++iterated;
  } while (scratch->LoadNext());
  return iterated;
}

int __FCBrowserNoInciOther::GetCount() {
  std::unique_ptr<__FCNoInciOther> scratch(CreateAnObject());
  if (!scratch->Load(1)) return 0;
  int count = 1;
  while (scratch->LoadNext()) ++count;
  return count;
}
