// FCPart and FCParts: the linked parts of the current document (the score itself and the parts
// extracted from it), and a walk that makes each part the host's current part while a handler
// visits it.
#pragma once

#include <cstdint>

#include "framework/data/base.h"
#include "framework/data/collection.h"
#include "framework/data/string.h"

class FCIteratorHandler;

class FCPart : public __FCBase {
 public:
  // Part `partID` of document `document`, with an empty name and nothing saved.
  FCPart(int16_t partID, int16_t document) : partID_(partID), document_(document) {}
  FCPart(const FCPart&) = delete;
  FCPart& operator=(const FCPart&) = delete;

  const char* ClassName() override { return "FCPart"; }
  // The same part number in the same document.
  bool IsIdentical(__FCBase* other) override;

  // Fills the part's own name from the host and answers it (the part keeps ownership). Hosts
  // before 0x11000000 are not asked: their part names cannot be relied on.
  FCString* GetName();

  int16_t GetID() const { return partID_; }
  int16_t GetDocument() const { return document_; }
  // During a scoped visit, the part that was current before; -1 otherwise.
  int16_t GetSavedPartID() const { return savedPartID_; }

 private:
  friend class FCParts;

  FCString name_;
  int16_t partID_;
  int16_t document_;
  int16_t savedPartID_ = -1;
};

class FCParts : public __FCCollection {
 public:
  const char* ClassName() override { return "FCParts"; }

  FCPart* GetItemAt(int index) const {
    return static_cast<FCPart*>(__FCCollection::GetItemAt(index));
  }

  // Replaces the contents by the parts of the current document, in the host's order from
  // part 0 on.
  void LoadAll();
  // Offers each part to the handler, the parts of the current document each as the host's
  // current part; the part current before is restored after every visit, also when the handler
  // stops the walk. Answers the number of visits after which the handler asked to go on.
  int ForEachWithScope(FCIteratorHandler* handler);
  // The element that is the host's current part of the current document, or null.
  FCPart* GetCurrent();

 private:
  bool Contains(int16_t partID) const;
};
