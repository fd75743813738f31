// How the substitute host declares its entry points. They live in namespace
// finalehost::entries under the host's own names ("FX_LoadEData"), so they never collide with
// the plug-in's forwarding functions of the same name in one program. The Windows build of
// the host is an executable named FINALE.EXE that exports them by name.
#pragma once

#include <cstdint>

#include "hostcall/callconv.h"

#if defined(_WIN32)
#define HOST_ENTRY extern "C" __declspec(dllexport)
#else
#define HOST_ENTRY
#endif

namespace finalehost {

struct EntryBinding {
  const char* name;
  void* address;
};

}  // namespace finalehost

#define HOST_BINDING(name) \
  ::finalehost::EntryBinding { #name, reinterpret_cast<void*>(&::finalehost::entries::name) }
