// A plug-in that changes the document and leaves something behind: command 0 leaves its edit
// open, command 1 a frame unfreed, command 2 frees a frame twice, command 3 refuses itself with
// an error alert and leaves its edit open all the same. Each moves the first tuplet of the
// document by one, so that a document written after it differs from the one read.
#include <cstdint>

#include "boundary/extension.h"
#include "boundary/tags.h"
#include "hostcall/finalepdk.h"
#include "platform/platform.h"

namespace {

// What a plug-in of this framework passes with its host calls.
constexpr uint32_t kVersion = FINALE_FRAMEWORK_VERSION;

const char* const kMenuTexts[] = {"Leave an Edit Open", "Leave a Frame Unfreed",
                                  "Free a Frame Twice", "Refuse and Leave an Edit Open"};
constexpr uint32_t kCommands = sizeof kMenuTexts / sizeof kMenuTexts[0];

void CopyText(const char* text, char (&field)[64]) {
  for (int i = 0; i < 64; ++i) field[i] = 0;
  for (int i = 0; i < 63 && text[i] != 0; ++i) field[i] = text[i];
}

void MoveFirstTuplet() {
  uint8_t key[8] = {};
  EDTTuplet2005 tuplet{};
  if (FX_NextEData(tags::kTuplet, key, &tuplet, sizeof tuplet, kVersion) == 0) return;
  tuplet.position1 = static_cast<int16_t>(tuplet.position1 + 1);
  FX_SaveEData(tags::kTuplet, key, &tuplet, sizeof tuplet, kVersion);
}

}  // namespace

FX_EXPORT uint32_t FX_CALL FinaleExtensionVersion(uint32_t hostVersion) { return hostVersion; }

FX_EXPORT uint32_t FX_CALL FinaleExtensionInit(uint32_t, uint32_t* flags) {
  if (flags != nullptr) *flags |= 1;
  return 1;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionEnumerate(uint32_t, uint32_t menuIndex,
                                                    MenuItemRecord* item) {
  if (menuIndex >= kCommands || item == nullptr) return 0;
  CopyText(kMenuTexts[menuIndex], item->menuText);
  CopyText(kMenuTexts[menuIndex], item->shortTitle);
  for (char& c : item->description) c = 0;
  item->option1 = 1;
  item->option2 = 0;
  return 1;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionGetMenuStatus(uint32_t) { return 1; }

FX_EXPORT void FX_CALL FinaleExtensionTerminate(uint32_t) {}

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
