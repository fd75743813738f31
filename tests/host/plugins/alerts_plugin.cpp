// A plug-in whose commands each raise one message box of a given style and caption and change
// nothing: which of them `run` takes for a refusal of the command.
#include <cstdint>

#include "platform/platform.h"
#include "boundary/extension.h"
#include "tests/host/plugins/smallplugin.h"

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

}  // namespace

const char* smallplugin::MenuText(uint32_t menuIndex) {
  return menuIndex < kCommandCount ? kCommands[menuIndex].menuText : nullptr;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionInvoke(uint32_t, uint32_t menuIndex, EREGION*,
                                                 uint32_t) {
  if (menuIndex >= kCommandCount) return 0;
  const AlertCommand& command = kCommands[menuIndex];
  platform::ShowMessageBox(platform::ActiveWindow(), "The command was not carried out.",
                           command.caption, command.style);
  return 1;
}
