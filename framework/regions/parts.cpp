#include "framework/regions/parts.h"

#include "framework/data/iteratorhandler.h"
#include "hostcall/finalepdk.h"

namespace {

constexpr uint32_t kVersion = FINALE_FRAMEWORK_VERSION;
constexpr int16_t kNoPart = -1;
// Hosts up to this version answer part names that cannot be trusted.
constexpr uint32_t kLastHostWithoutPartNames = 0x10FFFFFF;

int16_t CurrentDocument() { return FX_GetCurrentEnigmaDocument(kVersion); }

}  // namespace

bool FCPart::IsIdentical(__FCBase* other) {
  auto* part = dynamic_cast<FCPart*>(other);
  return part != nullptr && part->partID_ == partID_ && part->document_ == document_;
}

FCString* FCPart::GetName() {
  if (RunningFinaleVersion > kLastHostWithoutPartNames) {
    // The host's text is valid only for a while: it is copied at once.
    name_.SetCString(FX_GetPartName(partID_, kVersion));
  } else {
    name_.SetCString("Not available (due to a bug)");
  }
  return &name_;
}

void FCParts::LoadAll() {
  _FreeElements();
  count_ = 0;
  const int16_t document = CurrentDocument();
  // A part met again ends the list: a host whose answers run in a circle cannot make the
  // collection grow without end.
  for (int16_t part = 0; part != kNoPart && !Contains(part); part = FX_GetNextPartID(part, kVersion)) {
    Add(new FCPart(part, document));
  }
}

int FCParts::ForEachWithScope(FCIteratorHandler* handler) {
  int visited = 0;
  // The count is read again after every visit: the handler may add or take out parts.
  for (int index = 0; index < GetCount(); ++index) {
    FCPart* part = GetItemAt(index);
    if (part == nullptr) continue;
    if (part->document_ == CurrentDocument() && part->savedPartID_ == kNoPart) {
      part->savedPartID_ = FX_GetCurrentPartID(kVersion);
      FX_SetCurrentPartID(part->partID_, kVersion);
    }
    const bool goOn = handler->Iterate(part);
    if (part->savedPartID_ != kNoPart && part->document_ == CurrentDocument()) {
      FX_SetCurrentPartID(part->savedPartID_, kVersion);
      part->savedPartID_ = kNoPart;
    }
    if (!goOn) break;
    ++visited;
  }
  return visited;
}

bool FCParts::Contains(int16_t partID) const {
  for (int index = 0; index < GetCount(); ++index) {
    if (GetItemAt(index) != nullptr && GetItemAt(index)->partID_ == partID) return true;
  }
  return false;
}

FCPart* FCParts::GetCurrent() {
  const int16_t current = FX_GetCurrentPartID(kVersion);
  const int16_t document = CurrentDocument();
  for (int index = 0; index < GetCount(); ++index) {
    FCPart* part = GetItemAt(index);
    if (part != nullptr && part->partID_ == current && part->document_ == document) return part;
  }
  return nullptr;
}
