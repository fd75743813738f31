// FCDocument and FCDocuments: the documents the host has open, and a walk that makes each one
// the host's current document, inside an undoable edit of its own, while a handler visits it.
#pragma once

#include <cstdint>

#include "framework/data/base.h"
#include "framework/data/collection.h"

class FCIteratorHandler;

class FCDocument : public __FCBase {
 public:
  // The host's buffer size for a document path, terminator included.
  static constexpr int kPathSize = 260;

  explicit FCDocument(int16_t documentID) : documentID_(documentID) {}
  FCDocument(const FCDocument&) = delete;
  FCDocument& operator=(const FCDocument&) = delete;

  const char* ClassName() override { return "FCDocument"; }

  // Fills the document's own path buffer from the host and answers it; empty for a document
  // the host does not know.
  char* GetPath();

  int16_t GetID() const { return documentID_; }
  // During a scoped visit, the document that was current before; 0 otherwise.
  int16_t GetSavedDocument() const { return savedDocument_; }

 private:
  friend class FCDocuments;

  int16_t documentID_;
  int16_t savedDocument_ = 0;
  char path_[kPathSize] = {};
};

class FCDocuments : public __FCCollection {
 public:
  const char* ClassName() override { return "FCDocuments"; }

  FCDocument* GetItemAt(int index) const {
    return static_cast<FCDocument*>(__FCCollection::GetItemAt(index));
  }

  // Replaces the contents by the open documents, in the host's order.
  void LoadAll();
  // Offers each document to the handler as the host's current document, inside a host edit
  // under `undoText` ("Plug-in Edit" when null), so that each document's changes make one undo
  // step of its own. The current document is restored after every visit, also when the handler
  // stops the walk. Answers the number of visits after which the handler asked to go on.
  int ForEachWithScope(FCIteratorHandler* handler, const char* undoText);

 private:
  bool Contains(int16_t documentID) const;
};
