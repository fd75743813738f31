// Under Windows the plug-in calls the system's message-box functions itself. To answer its
// alerts like the substitute host does elsewhere (recorded, scripted, without a desktop), the
// host points the plug-in's imports of those functions at its own after loading it.
#pragma once

namespace finalehost {

// Rewrites the module's import table entries for MessageBoxA, GetActiveWindow and MessageBeep
// (from USER32.dll) to the host's own services. Answers how many entries were rewritten.
int RedirectAlertImports(void* module);

}  // namespace finalehost
