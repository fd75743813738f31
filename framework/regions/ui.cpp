/*
 * Carries out the user-interface calls by handing them to the platform layer (boxes, sounds) or to
 * the host's FX_ functions, and maps their integer results to the values callers get. Each window
 * question builds a new FilledWindowInfo, so its answer comes from the host at the time of the
 * call and nothing is cached. FCUndoBlock runs a handler between the host's start call and an end
 * or cancel call chosen by the handler's answer.
 */
#include "framework/regions/ui.h"

#include <cstring>

#include "framework/data/staff.h"
#include "framework/data/string.h"
#include "hostcall/finalepdk.h"
#include "platform/platform.h"

namespace {

int32_t ShowBox(const char* text, const char* caption, uint32_t style) {
  return platform::ShowMessageBox(platform::ActiveWindow(), text, caption, style);
}

constexpr uint32_t kExclamationSound = 0x30;
constexpr uint32_t kSimpleBeep = 0xFFFFFFFF;
constexpr uint32_t kMenuItem12106 = 12106;
constexpr int16_t kLastStaffTried = 101;

// The window information record as the host fills it, read field by field from a buffer with
// room to spare (the host owns the layout past the fields read here).
class FilledWindowInfo {
 public:
  // The member initializers run before this body, so the host writes into zeroed bytes and a field
  // it leaves alone reads as 0.
  FilledWindowInfo() { filled = FX_GetCurrentWindowInfo(bytes_, FINALE_FRAMEWORK_VERSION) != 0; }

  // The record's fields are copied out: the record is packed.
  WindowInfo Fields() const {
    WindowInfo fields;
    std::memcpy(&fields, bytes_, sizeof fields);
    return fields;
  }

  bool filled = false;

 private:
  uint8_t bytes_[1024] = {};
};
// Fields() copies sizeof(WindowInfo) bytes out of the 1024-byte buffer; a record that outgrew it
// would be read past its end, so the build stops instead.
static_assert(sizeof(WindowInfo) <= 1024);

}  // namespace

int32_t FCUI::AlertError(const char* text, const char* caption) {
  return ShowBox(text, caption != nullptr ? caption : "Error", platform::kMessageBoxIconError);
}

int32_t FCUI::AlertError(FCString* text, FCString* caption) {
  // A null caption is passed on as null, which leaves the choice of the default title to the
  // overload above.
  return AlertError(text->GetCString(), caption != nullptr ? caption->GetCString() : nullptr);
}

int32_t FCUI::AlertYesNo(const char* text, const char* caption) {
  switch (ShowBox(text, caption != nullptr ? caption : "Error", platform::kMessageBoxYesNo)) {
    case platform::kAnswerYes: return 0;
    case platform::kAnswerNo: return 1;
    default: return 2;
  }
}

int32_t FCUI::AlertNeutral(const char* text, const char* caption) {
  return ShowBox(text, caption != nullptr ? caption : "", platform::kMessageBoxOk);
}

int32_t FCUI::AlertInfo(const char* text, const char* caption) {
  return ShowBox(text, caption != nullptr ? caption : "Information",
                 platform::kMessageBoxIconInformation);
}

int32_t FCUI::Beep() {
  const int32_t played = platform::PlayMessageBeep(kExclamationSound);
  // The result is that of the last sound tried, so 0 means that neither played.
  return played != 0 ? played : platform::PlayMessageBeep(kSimpleBeep);
}

bool FCUI::MenuCommand(MENU_COMMANDS command) {
  // The enumerator's own value is 0, so it cannot be passed to the host as it is; the menu item's
  // number comes from kMenuItem12106.
  if (command != MENUCOMMAND_12106) return false;
  return FX_ExecuteMenuItem(kMenuItem12106, FINALE_FRAMEWORK_VERSION) != 0;
}

void FCUI::RedrawDocument() {
  int32_t unused = 0;
  EREGION selection{};
  EREGION wholeDocument{};
  FX_GetCurERegions(&unused, &selection, &wholeDocument, FINALE_FRAMEWORK_VERSION);
  FX_RedrawMusic(&wholeDocument, FINALE_FRAMEWORK_VERSION);
}

bool FCUI::IsPageView() {
  const FilledWindowInfo info;
  return info.filled && info.Fields().pageView != 0;
}

int32_t FCUI::GetCurrentPage() {
  const FilledWindowInfo info;
  // 0 covers both a missing window and one that is not in page view; the two cannot be told apart
  // by this answer.
  if (!info.filled || info.Fields().pageView == 0) return 0;
  return info.Fields().currentPage;
}

int32_t FCUI::GetZoomLevel() {
  const FilledWindowInfo info;
  return info.filled ? info.Fields().zoomLevel : 100;
}

uint32_t FCUI::GetDocumentWindow() {
  const FilledWindowInfo info;
  return info.filled ? info.Fields().documentWindow : 0;
}

void FCUI::MoveToMeasure(int32_t measure, int32_t staff) {
  if (staff != 0) {
    FX_ScrollTo(static_cast<int16_t>(measure), static_cast<int16_t>(staff),
                FINALE_FRAMEWORK_VERSION);
    return;
  }
  FCStaff record;
  for (int16_t number = 1; number <= kLastStaffTried; ++number) {
    // Staff numbers may have gaps, so each is tested by loading its record. With only staves 3 and
    // 5 present, 1 and 2 fail to load and the scroll goes to 3. When none loads, nothing scrolls.
    if (record.Load(static_cast<uint16_t>(number))) {
      FX_ScrollTo(static_cast<int16_t>(measure), number, FINALE_FRAMEWORK_VERSION);
      return;
    }
  }
}

bool FCUndoBlock::Execute(__FCUndoBlockHandler* handler, FCString* undoText) {
  if (FX_StartFinaleEdit(undoText != nullptr ? undoText->GetCString() : "",
                         FINALE_FRAMEWORK_VERSION) == 0) {
    return false;
  }
  // The handler must not be null: it is called without a test, with the host edit already open.
  const bool ok = handler->PerformEdit();
  if (ok) {
    FX_EndFinaleEdit(FINALE_FRAMEWORK_VERSION);
  } else {
    FX_CancelFinaleEdit(FINALE_FRAMEWORK_VERSION);
  }
  return ok;
}
