// The platform services outside Windows. "The host module" is the host program itself, found
// by the lookup function it exports; the services are answered by that program when it offers
// them, and otherwise in the most neutral way (a message box writes to standard error and
// answers as a closed box would).
#include "platform/substitute.h"

#include <dlfcn.h>

#include <cstdio>
#include <string_view>

#include "boundary/callconv.h"
#include "platform/platform.h"

namespace platform {

namespace {

FinaleHostLookup HostLookup() {
  static const FinaleHostLookup lookup =
      reinterpret_cast<FinaleHostLookup>(dlsym(RTLD_DEFAULT, FINALE_HOST_LOOKUP_SYMBOL));
  return lookup;
}

template <typename Signature>
Signature* HostService(const char* name) {
  const FinaleHostLookup lookup = HostLookup();
  return lookup == nullptr ? nullptr : reinterpret_cast<Signature*>(lookup(name));
}

using MessageBoxService = int32_t FX_CALL(void*, const char*, const char*, uint32_t);
using ActiveWindowService = void* FX_CALL();
using MessageBeepService = int32_t FX_CALL(uint32_t);
using LoadStringService = int32_t FX_CALL(void*, uint32_t, char*, int32_t);
using DialogItemService = void* FX_CALL(void*, int32_t);
using ShowWindowService = int32_t FX_CALL(void*, int32_t);

}  // namespace

ModuleHandle FindLoadedModule(const char* name) {
  // The handle is the lookup function itself: FindModuleEntry needs nothing else.
  const bool isHostProgram = name != nullptr && std::string_view(name) == "FINALE.EXE";
  return isHostProgram ? reinterpret_cast<ModuleHandle>(HostLookup()) : nullptr;
}

void* FindModuleEntry(ModuleHandle module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<FinaleHostLookup>(module)(name);
}

WindowHandle ActiveWindow() {
  auto* service = HostService<ActiveWindowService>("GetActiveWindow");
  return service != nullptr ? service() : nullptr;
}

int32_t ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                       uint32_t style) {
  if (auto* service = HostService<MessageBoxService>("MessageBoxA")) {
    return service(owner, text, caption, style);
  }
  std::fprintf(stderr, "[%s] %s\n", caption != nullptr ? caption : "",
               text != nullptr ? text : "");
  return ClosedMessageBoxAnswer(style);
}

int32_t PlayMessageBeep(uint32_t sound) {
  auto* service = HostService<MessageBeepService>("MessageBeep");
  return service != nullptr ? service(sound) : 0;
}

int32_t LoadStringResource(uint32_t id, char* buffer, int32_t capacity) {
  return LoadModuleString(nullptr, id, buffer, capacity);
}

int32_t LoadModuleString(ModuleHandle module, uint32_t id, char* buffer, int32_t capacity) {
  auto* service = HostService<LoadStringService>("LoadStringA");
  if (service != nullptr) return service(module, id, buffer, capacity);
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  return 0;
}

WindowHandle DialogItem(WindowHandle dialog, int32_t item) {
  auto* service = HostService<DialogItemService>("GetDlgItem");
  return service != nullptr ? service(dialog, item) : nullptr;
}

int32_t ShowWindowItem(WindowHandle window, int32_t command) {
  auto* service = HostService<ShowWindowService>("ShowWindow");
  return service != nullptr ? service(window, command) : 0;
}

}  // namespace platform
