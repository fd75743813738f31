// The plug-in's menu commands, one row per menu index.
#pragma once

#include <cstdint>
#include <string_view>

#include "boundary/extension.h"
#include "plugin/tupletchanger.h"

// Version of the running host, as announced by FinaleExtensionVersion; 0 until then.
extern uint32_t FinaleVersion;

// The first host version that is offered the change command.
inline constexpr uint32_t kChangeDefaultsFirstHostVersion = 0x11000000;

struct CommandRow {
  const char* menuText;
  const char* description;
  const char* shortTitle;
};

inline constexpr CommandRow kCommandTable[] = {
    {"Mivo Tuplets - Reset to Defaults",
     "Set the Default Tuplet Definition to all the tuplets in the selected region.",
     "Reset Tuplets"},
    {"Mivo Tuplets - Compare with Defaults...",
     "Reports differences between region's tuplets and the Default Tuplet Definition.",
     "Compare Tuplet Defaults"},
    {"Mivo Tuplets - Change Defaults",
     "Change the Default Tuplet Definition to the tuplet in the selected region.",
     "Change Tuplet Defaults"},
};

// FillMenuItem copies the first 64 characters of every description as they are: each row's
// description must be at least as long as the field.
constexpr bool EveryDescriptionFillsItsField() {
  for (const CommandRow& row : kCommandTable) {
    if (std::string_view(row.description).size() < sizeof MenuItemRecord::description) {
      return false;
    }
  }
  return true;
}
static_assert(EveryDescriptionFillsItsField());

// The row offered for a menu index (low 16 bits, signed), or null past the last command.
const CommandRow* CommandForMenuIndex(int16_t menuIndex);

// The mode a menu index runs: 0 resets, 2 changes the definition, every other index compares.
// The host version is not looked at again: index 2 runs whenever the host passes it.
FCTupletChanger::TUPLETMODE ModeForMenuIndex(int16_t menuIndex);

// Writes a row into the host's record as the host expects it.
void FillMenuItem(const CommandRow& row, MenuItemRecord& item);
