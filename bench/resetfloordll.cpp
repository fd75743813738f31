// The floor of the reset command as a library of its own, for the Windows build: a DLL, as the
// plug-in is, that finds the host's entries in FINALE.EXE by name, as the plug-in does, and
// makes the plug-in's host calls for a reset and nothing else (resetfloor.h).
#include <windows.h>

#include "bench/resetfloor.h"

namespace {

void* HostEntry(const char* name) {
  HMODULE host = GetModuleHandleA("FINALE.EXE");
  return host != nullptr ? reinterpret_cast<void*>(GetProcAddress(host, name)) : nullptr;
}

}  // namespace

// Answers 0 when the host lacks an entry of the floor, else 1 after the reset.
FX_EXPORT uint32_t FX_CALL ResetFloorInvoke(EREGION* selection) {
  static bench::FloorEntries entries;
  static const bool found = entries.Find(&HostEntry);
  if (!found) return 0;
  bench::FloorReset(entries, selection);
  return 1;
}
