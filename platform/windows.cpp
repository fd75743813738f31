// The Windows services themselves.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

namespace {

// The plug-in's own module, whose string resources LoadStringResource reads.
HINSTANCE OwnModule() {
  HMODULE module = nullptr;
  // The address of this function lies inside the plug-in, which is how the system finds the right
  // module; a lookup with a null name would give the executable of the process. The reference
  // count is left alone, so no FreeLibrary is owed.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&OwnModule), &module);
  return module;
}

}  // namespace

ModuleHandle FindLoadedModule(const char* name) { return GetModuleHandleA(name); }

void* FindModuleEntry(ModuleHandle module, const char* name) {
  // Lets a caller pass on the result of FindLoadedModule without testing it first.
  if (module == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

WindowHandle ActiveWindow() { return GetActiveWindow(); }

// Besides the kAnswer values, the result can be 0, when Windows could not create the box.
int32_t ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                       uint32_t style) {
  return MessageBoxA(static_cast<HWND>(owner), text, caption, style);
}

int32_t PlayMessageBeep(uint32_t sound) { return MessageBeep(sound); }

int32_t LoadStringResource(uint32_t id, char* buffer, int32_t capacity) {
  return LoadStringA(OwnModule(), id, buffer, capacity);
}

int32_t LoadModuleString(ModuleHandle module, uint32_t id, char* buffer, int32_t capacity) {
  return LoadStringA(static_cast<HINSTANCE>(module), id, buffer, capacity);
}

WindowHandle DialogItem(WindowHandle dialog, int32_t item) {
  return GetDlgItem(static_cast<HWND>(dialog), item);
}

// The result tells whether the window was visible before the call, not whether the call succeeded.
int32_t ShowWindowItem(WindowHandle window, int32_t command) {
  return ShowWindow(static_cast<HWND>(window), command);
}

}  // namespace platform
