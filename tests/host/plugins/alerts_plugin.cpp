// A plug-in whose commands each raise one message box of a given style and caption and change
// nothing: which of them `run` takes for a refusal of the command.
#include <cstdint>

#include "platform/platform.h"
#include "boundary/extension.h"

namespace {

struct AlertCommand {
  const char* menuText;
  const char* caption;
  uint32_t style;
};

// Menu index = row.
constexpr AlertCommand kCommands[] = {
    {"Error Icon", "Too Few Notes", 0x10},               // OK, error icon
    {"Error Caption", "Error", 0x00},                     // OK, no icon, captioned as an error
    {"Error In Caption", "Input error:", 0x00},           // the word in another case
    {"Report", "Tuplet Report", 0x00},                    // OK, no icon: a report
    {"Information", "Information", 0x40},                 // OK, information icon
    {"Question Captioned Error", "Error", 0x04},          // a question is no refusal
    {"Warning Icon", "Careful", 0x30},                    // OK, warning icon
    {"Terror Caption", "Terror", 0x00},                   // "error" inside another word
    {"Error Icon With Cancel", "Too Few Notes", 0x11},    // not OK alone
};
constexpr uint32_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

void CopyText(const char* text, char (&field)[64]) {
  for (int i = 0; i < 64; ++i) field[i] = 0;
  for (int i = 0; i < 63 && text[i] != 0; ++i) field[i] = text[i];
}

}  // namespace

FX_EXPORT uint32_t FX_CALL FinaleExtensionVersion(uint32_t hostVersion) { return hostVersion; }

FX_EXPORT uint32_t FX_CALL FinaleExtensionInit(uint32_t, uint32_t* flags) {
  if (flags != nullptr) *flags |= 1;
  return 1;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionEnumerate(uint32_t, uint32_t menuIndex,
                                                    MenuItemRecord* item) {
  if (menuIndex >= kCommandCount || item == nullptr) return 0;
  CopyText(kCommands[menuIndex].menuText, item->menuText);
  CopyText(kCommands[menuIndex].menuText, item->shortTitle);
  for (char& c : item->description) c = 0;
  item->option1 = 1;
  item->option2 = 0;
  return 1;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionGetMenuStatus(uint32_t) { return 1; }

FX_EXPORT void FX_CALL FinaleExtensionTerminate(uint32_t) {}

FX_EXPORT uint32_t FX_CALL FinaleExtensionInvoke(uint32_t, uint32_t menuIndex, EREGION*,
                                                 uint32_t) {
  if (menuIndex >= kCommandCount) return 0;
  const AlertCommand& command = kCommands[menuIndex];
  platform::ShowMessageBox(platform::ActiveWindow(), "The command was not carried out.",
                           command.caption, command.style);
  return 1;
}
