#include "framework/regions/documents.h"

#include <cstring>

#include "framework/data/iteratorhandler.h"
#include "hostcall/finalepdk.h"

namespace {
constexpr uint32_t kVersion = FINALE_FRAMEWORK_VERSION;
}  // namespace

char* FCDocument::GetPath() {
  std::memset(path_, 0, sizeof path_);
  // The host's answer is not needed: an unknown document leaves the buffer empty.
  FX_GetDocumentPath(documentID_, path_, kVersion);
  // Whatever the host wrote, the buffer stays a terminated text.
  path_[kPathSize - 1] = '\0';
  return path_;
}

void FCDocuments::LoadAll() {
  _FreeElements();
  count_ = 0;
  // A document met again ends the list: a host whose answers run in a circle cannot make the
  // collection grow without end.
  for (int16_t document = FX_GetNextEnigmaDocument(0, kVersion);
       document != 0 && !Contains(document);
       document = FX_GetNextEnigmaDocument(document, kVersion)) {
    Add(new FCDocument(document));
  }
}

bool FCDocuments::Contains(int16_t documentID) const {
  for (int index = 0; index < GetCount(); ++index) {
    if (GetItemAt(index) != nullptr && GetItemAt(index)->documentID_ == documentID) return true;
  }
  return false;
}

int FCDocuments::ForEachWithScope(FCIteratorHandler* handler, const char* undoText) {
  int visited = 0;
  // The count is read again after every visit: the handler may add or take out documents.
  for (int index = 0; index < GetCount(); ++index) {
    FCDocument* document = GetItemAt(index);
    if (document == nullptr) continue;
    document->savedDocument_ = FX_GetCurrentEnigmaDocument(kVersion);
    FX_SetCurrentEnigmaDocument(document->documentID_, kVersion);
    FX_StartFinaleEdit(undoText != nullptr ? undoText : "Plug-in Edit", kVersion);
    const bool goOn = handler->Iterate(document);
    // The edit is kept whatever the handler answered.
    FX_EndFinaleEdit(kVersion);
    FX_SetCurrentEnigmaDocument(document->savedDocument_, kVersion);
    document->savedDocument_ = 0;
    if (!goOn) break;
    ++visited;
  }
  return visited;
}
