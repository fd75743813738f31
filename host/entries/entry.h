// How the substitute host declares and opens its entry points. They live in namespace
// finalehost::entries under the host's own names ("FX_LoadEData"), so they never collide with
// the plug-in's forwarding functions of the same name in one program. The Windows build of
// the host is an executable named FINALE.EXE that exports them by name.
#pragma once

#include <cstdint>

#include "boundary/callconv.h"

// FINALE.EXE exports its entries, where a Windows plug-in finds them by name; elsewhere the
// plug-in asks FinaleHostEntryAddress, and the entries need no linkage of their own.
#if defined(_WIN32)
#define HOST_ENTRY FX_EXPORT
#else
#define HOST_ENTRY
#endif

namespace finalehost {

struct EntryBinding {
  const char* name;
  void* address;
};

}  // namespace finalehost

// Opens every entry (in a file that includes host/host.h): `host` is the host of this process,
// which counts and logs the call with the version and the arguments to log (see Host::Accept).
// A call the host was told to refuse answers at once with the entry's empty answer, 0 or null,
// and changes nothing.
#define HOST_ACCEPT(name, ...)                              \
  ::finalehost::Host& host = ::finalehost::Host::Current(); \
  if (!host.Accept(::finalehost::EntryId::name, __VA_ARGS__)) return {}

#define HOST_BINDING(name) \
  ::finalehost::EntryBinding { #name, reinterpret_cast<void*>(&::finalehost::entries::name) }
