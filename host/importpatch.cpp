/*
 * Walks the import directory of a module already loaded in memory and swaps slots of its address
 * table for the functions that Replacement picks by name. From then on, the module's calls through
 * those slots land here and are passed to whichever Host is current at the time of the call.
 * Elsewhere than on Windows a stub changes nothing and returns 0.
 */
#include "host/importpatch.h"

#if defined(_WIN32)

#include <windows.h>

#include <cstring>
#include <string>

#include "host/host.h"

namespace finalehost {

namespace {

// Only its address is used, as a window handle that is not null.
int hostWindow;

int WINAPI HostMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT style) {
  return Host::Current().ShowAlert(caption != nullptr ? caption : "", text != nullptr ? text : "",
                                   style);
}

HWND WINAPI HostActiveWindow() { return reinterpret_cast<HWND>(&hostWindow); }

BOOL WINAPI HostMessageBeep(UINT sound) {
  Host::Current().Beeps().push_back(sound);
  return TRUE;
}

// Null leaves the import alone; the match is exact, so MessageBoxW stays as it was.
void* Replacement(const char* name) {
  if (std::strcmp(name, "MessageBoxA") == 0) return reinterpret_cast<void*>(&HostMessageBox);
  if (std::strcmp(name, "GetActiveWindow") == 0) return reinterpret_cast<void*>(&HostActiveWindow);
  if (std::strcmp(name, "MessageBeep") == 0) return reinterpret_cast<void*>(&HostMessageBeep);
  return nullptr;
}

}  // namespace

int RedirectAlertImports(void* module) {
  auto* base = static_cast<uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return 0;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return 0;
  int rewritten = 0;
  // The descriptors end with one whose Name is 0.
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       import->Name != 0; ++import) {
    if (_stricmp(reinterpret_cast<const char*>(base + import->Name), "USER32.dll") != 0) continue;
    if (import->OriginalFirstThunk == 0) continue;  // no names to go by
    // Both tables run in parallel: the name at index i belongs to the address slot at index i, so
    // skipped entries must advance both pointers too.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
      // An import by ordinal holds a number here, not an offset to a name.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      void* replacement = Replacement(reinterpret_cast<const char*>(byName->Name));
      if (replacement == nullptr) continue;
      DWORD protection = 0;
      // The slot may lie in a read-only page, so it is made writable for the store, then given
      // back its saved protection.
      VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE,
                     &protection);
      addresses->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
      VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection,
                     &protection);
      ++rewritten;
    }
  }
  // Importing MessageBoxA and MessageBeep once each by name, but not GetActiveWindow, gives 2.
  return rewritten;
}

}  // namespace finalehost

#else

namespace finalehost {

// Outside Windows the plug-in asks the host for these services itself.
int RedirectAlertImports(void*) { return 0; }

}  // namespace finalehost

#endif
