// The linked parts of the current document: the score (part 0) and the parts extracted from it.
#include <algorithm>

#include "host/entries/entrytables.h"
#include "host/host.h"

namespace finalehost::entries {

namespace {

const PartInfo* FindPart(const Document& document, int16_t id) {
  auto found = std::find_if(document.parts.begin(), document.parts.end(),
                            [id](const PartInfo& part) { return part.id == id; });
  return found == document.parts.end() ? nullptr : &*found;
}

int32_t MakeCurrent(Document& document, int32_t part) {
  if (FindPart(document, static_cast<int16_t>(part)) == nullptr) return 0;
  document.currentPart = static_cast<int16_t>(part);
  return 1;
}

}  // namespace

HOST_ENTRY int32_t FX_CALL FX_GetCurrentPartID(uint32_t version) {
  HOST_ACCEPT(FX_GetCurrentPartID, version);
  return host.CurrentDocument().currentPart;
}

HOST_ENTRY int32_t FX_CALL FX_SetCurrentPartID(int32_t part, uint32_t version) {
  HOST_ACCEPT(FX_SetCurrentPartID, version, part);
  return MakeCurrent(host.CurrentDocument(), part);
}

// The document window shows the current part: putting a part in view makes it current.
HOST_ENTRY int32_t FX_CALL FX_SetCurrentPartInView(int32_t part, uint32_t version) {
  HOST_ACCEPT(FX_SetCurrentPartInView, version, part);
  return MakeCurrent(host.CurrentDocument(), part);
}

// Parts in the document's order; -1 after the last one and for a part that does not exist.
HOST_ENTRY int32_t FX_CALL FX_GetNextPartID(int32_t part, uint32_t version) {
  HOST_ACCEPT(FX_GetNextPartID, version, part);
  const auto& parts = host.CurrentDocument().parts;
  auto found = std::find_if(parts.begin(), parts.end(), [part](const PartInfo& info) {
    return info.id == static_cast<int16_t>(part);
  });
  if (found == parts.end() || found + 1 == parts.end()) return -1;
  return (found + 1)->id;
}

// The name stays valid while the part exists and is not renamed.
HOST_ENTRY const char* FX_CALL FX_GetPartName(int32_t part, uint32_t version) {
  HOST_ACCEPT(FX_GetPartName, version, part);
  const PartInfo* info = FindPart(host.CurrentDocument(), static_cast<int16_t>(part));
  return info != nullptr ? info->name.c_str() : "";
}

HOST_ENTRY int32_t FX_CALL FX_CountParts(uint32_t version) {
  HOST_ACCEPT(FX_CountParts, version);
  return static_cast<int32_t>(host.CurrentDocument().parts.size());
}

}  // namespace finalehost::entries

namespace finalehost {

std::span<const EntryBinding> PartEntries() {
  static const EntryBinding table[] = {
      HOST_BINDING(FX_GetCurrentPartID), HOST_BINDING(FX_SetCurrentPartID),
      HOST_BINDING(FX_SetCurrentPartInView), HOST_BINDING(FX_GetNextPartID),
      HOST_BINDING(FX_GetPartName), HOST_BINDING(FX_CountParts),
  };
  return table;
}

}  // namespace finalehost
