// What every small test plug-in shares: smallplugin.cpp, built into each of them, answers the
// host's version with the host's own, asks for nothing at start-up, lists the plug-in's menu
// texts (the short title the same, no description) and keeps them enabled. A plug-in defines
// smallplugin::MenuText and its FinaleExtensionInvoke.
#pragma once

#include <cstdint>

namespace smallplugin {

// The menu text of the plug-in's command at `menuIndex`, or nullptr past its last command.
const char* MenuText(uint32_t menuIndex);

// `text` into a 64-byte field of a menu item, cut to 63 characters, zero-padded.
void CopyText(const char* text, char (&field)[64]);

}  // namespace smallplugin
