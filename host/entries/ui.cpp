// The document window, edits and fonts.
#include <algorithm>
#include <cstring>

#include "host/entries/entrytables.h"
#include "host/host.h"

namespace finalehost::entries {

namespace {

// The document an edit belongs to; the current one if it has been closed since.
Document& EditedDocument(Host& host, const OpenEdit& edit) {
  Document* document = host.FindDocument(edit.documentNumber);
  return document != nullptr ? *document : host.CurrentDocument();
}

}  // namespace

HOST_ENTRY int32_t FX_CALL FX_GetCurrentWindowInfo(void* info, uint32_t version) {
  // The log keeps the record as it came: the caller clears the part it does not read.
  HOST_ACCEPT(FX_GetCurrentWindowInfo, version, LoggedBytes{info, sizeof(WindowInfo)});
  // The caller's record is left untouched when no document window is open.
  if (info == nullptr || !host.Window().documentWindowOpen) return 0;
  const Document& document = host.CurrentDocument();
  // Fields not set below reach the caller as zero, because the whole record is copied over its
  // own.
  WindowInfo record{};
  // The value is made from the document number, so document 3 gives 0x1003 and different documents
  // give different values.
  record.documentWindow = 0x1000u + static_cast<uint32_t>(document.number);
  record.pageView = document.window.pageView ? 1 : 0;
  record.zoomLevel = document.window.zoomLevel;
  record.currentPage = document.window.currentPage;
  std::memcpy(info, &record, sizeof record);
  return 1;
}

// Nothing is drawn: the region is added to a list, in call order. Scrolls and menu items below are
// likewise recorded and not acted on.
HOST_ENTRY int32_t FX_CALL FX_RedrawMusic(EREGION* region, uint32_t version) {
  HOST_ACCEPT(FX_RedrawMusic, version, LoggedBytes{region, sizeof(EREGION)});
  if (region == nullptr) return 0;
  host.Window().redraws.push_back(*region);
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_ScrollTo(int32_t measure, int32_t staff, uint32_t version) {
  HOST_ACCEPT(FX_ScrollTo, version, measure, staff);
  host.Window().scrolls.emplace_back(static_cast<int16_t>(measure), static_cast<int16_t>(staff));
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_ExecuteMenuItem(uint32_t menuItem, uint32_t version) {
  HOST_ACCEPT(FX_ExecuteMenuItem, version, menuItem);
  host.Window().menuItems.push_back(menuItem);
  return 1;
}

// An edit remembers the document as it was, so that cancelling it can restore it; ending it
// makes one undo step of everything changed since.
HOST_ENTRY int32_t FX_CALL FX_StartFinaleEdit(const char* undoText, uint32_t version) {
  HOST_ACCEPT(FX_StartFinaleEdit, version, LoggedText{undoText});
  // The copy covers the whole document, and the number finds the live one again even if another
  // has become current. Edits form a stack, so the one started last is ended or cancelled first.
  host.OpenEdits().push_back({undoText != nullptr ? undoText : "", host.CurrentDocument(),
                              host.CurrentDocumentNumber()});
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_EndFinaleEdit(uint32_t version) {
  HOST_ACCEPT(FX_EndFinaleEdit, version);
  auto& edits = host.OpenEdits();
  if (edits.empty()) return 0;
  // The undo step goes to the document the edit began in. The text has to be read before the edit
  // is popped.
  EditedDocument(host, edits.back()).undoSteps.push_back(edits.back().undoText);
  edits.pop_back();
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_CancelFinaleEdit(uint32_t version) {
  HOST_ACCEPT(FX_CancelFinaleEdit, version);
  auto& edits = host.OpenEdits();
  if (edits.empty()) return 0;
  Document& document = EditedDocument(host, edits.back());
  // Only records and score go back; the selection, window state, current part and undo steps keep
  // their present values. Moving them out is fine because the edit is dropped right after.
  document.records = std::move(edits.back().before.records);
  document.score = std::move(edits.back().before.score);
  edits.pop_back();
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_FontNumToName(int32_t font, char* name, uint32_t version) {
  HOST_ACCEPT(FX_FontNumToName, version, font, name);
  auto found = host.Fonts().find(static_cast<int16_t>(font));
  if (name == nullptr || found == host.Fonts().end()) return 0;
  // The caller's buffer must hold 256 bytes; a name of 300 bytes arrives as its first 255 and a
  // terminator.
  constexpr size_t kNameBuffer = 256;
  const size_t length = std::min(found->second.size(), kNameBuffer - 1);
  std::memcpy(name, found->second.data(), length);
  name[length] = '\0';
  return 1;
}

// The comparison is exact, including case, and the first match wins. Null and unknown names give
// 0.
HOST_ENTRY int32_t FX_CALL FX_FontNameToNum(const char* name, uint32_t version) {
  HOST_ACCEPT(FX_FontNameToNum, version, LoggedText{name});
  if (name == nullptr) return 0;
  for (const auto& [number, known] : host.Fonts()) {
    if (known == name) return number;
  }
  return 0;
}

}  // namespace finalehost::entries

namespace finalehost {

std::span<const EntryBinding> UiEntries() {
  static const EntryBinding table[] = {
      HOST_BINDING(FX_GetCurrentWindowInfo), HOST_BINDING(FX_RedrawMusic),
      HOST_BINDING(FX_ScrollTo),             HOST_BINDING(FX_ExecuteMenuItem),
      HOST_BINDING(FX_StartFinaleEdit),      HOST_BINDING(FX_EndFinaleEdit),
      HOST_BINDING(FX_CancelFinaleEdit),     HOST_BINDING(FX_FontNumToName),
      HOST_BINDING(FX_FontNameToNum),
  };
  return table;
}

}  // namespace finalehost
