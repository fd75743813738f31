// A plug-in that changes the document and leaves something behind: command 0 leaves its edit
// open, command 1 a frame unfreed, command 2 frees a frame twice, command 3 refuses itself with
// an error alert and leaves its edit open all the same. Each moves the first tuplet of the
// document by one, so that a document written after it differs from the one read.
#include <cstdint>

#include "boundary/extension.h"
#include "boundary/tags.h"
#include "hostcall/finalepdk.h"
#include "platform/platform.h"
#include "tests/host/plugins/smallplugin.h"

namespace {

// What a plug-in of this framework passes with its host calls.
constexpr uint32_t kVersion = FINALE_FRAMEWORK_VERSION;

const char* const kMenuTexts[] = {"Leave an Edit Open", "Leave a Frame Unfreed",
                                  "Free a Frame Twice", "Refuse and Leave an Edit Open"};
constexpr uint32_t kCommands = sizeof kMenuTexts / sizeof kMenuTexts[0];

void MoveFirstTuplet() {
  uint8_t key[8] = {};
  EDTTuplet2005 tuplet{};
  if (FX_NextEData(tags::kTuplet, key, &tuplet, sizeof tuplet, kVersion) == 0) return;
  tuplet.position1 = static_cast<int16_t>(tuplet.position1 + 1);
  FX_SaveEData(tags::kTuplet, key, &tuplet, sizeof tuplet, kVersion);
}

}  // namespace

const char* smallplugin::MenuText(uint32_t menuIndex) {
  return menuIndex < kCommands ? kMenuTexts[menuIndex] : nullptr;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionInvoke(uint32_t, uint32_t menuIndex,
                                                 EREGION* selection, uint32_t) {
  if (menuIndex == 0) {
    FX_StartFinaleEdit("Leave an Edit Open", kVersion);
    MoveFirstTuplet();
  } else if (menuIndex == 3) {
    FX_StartFinaleEdit("Refuse and Leave an Edit Open", kVersion);
    MoveFirstTuplet();
    platform::ShowMessageBox(platform::ActiveWindow(), "The command was not carried out.",
                             "Too Few Notes", platform::kMessageBoxOk |
                                                  platform::kMessageBoxIconError);
  } else if (selection != nullptr) {
    EXTGF2005a* frame = FX_LoadTGF(selection->startInstList, selection->startSlot,
                                   selection->startMeasure, 0, 0, kVersion);
    if (menuIndex == 2) {
      FX_FreeTGF(frame, kVersion);
      FX_FreeTGF(frame, kVersion);
    }
    MoveFirstTuplet();
  }
  return 1;
}
