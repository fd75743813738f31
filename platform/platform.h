// The operating-system services the system uses. Under Windows these are the Windows calls of
// the same names; elsewhere the host program answers them through its exported entry lookup
// (see substitute.cpp), so that the plug-in runs and is tested natively.
#pragma once

#include <cstdint>

namespace platform {

using ModuleHandle = void*;
using WindowHandle = void*;

// GetModuleHandleA: a module already loaded into the process, or null. Never loads one.
ModuleHandle FindLoadedModule(const char* name);
// GetProcAddress: the address of a module's export by name, or null (also for a null module).
void* FindModuleEntry(ModuleHandle module, const char* name);

// MessageBoxA styles and answers that the system uses.
inline constexpr uint32_t kMessageBoxOk = 0x00;
inline constexpr uint32_t kMessageBoxOkCancel = 0x01;
inline constexpr uint32_t kMessageBoxYesNoCancel = 0x03;
inline constexpr uint32_t kMessageBoxYesNo = 0x04;
inline constexpr uint32_t kMessageBoxButtonMask = 0x0F;
inline constexpr uint32_t kMessageBoxIconError = 0x10;
inline constexpr uint32_t kMessageBoxIconInformation = 0x40;
inline constexpr int32_t kAnswerOk = 1;
inline constexpr int32_t kAnswerCancel = 2;
inline constexpr int32_t kAnswerYes = 6;
inline constexpr int32_t kAnswerNo = 7;

// GetActiveWindow.
WindowHandle ActiveWindow();
// MessageBoxA: a modal box; the button the user chose.
int32_t ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                       uint32_t style);
// MessageBeep: non-zero when the sound was played.
int32_t PlayMessageBeep(uint32_t sound);
// LoadStringA on the plug-in's own module: copies string resource `id` into `buffer` (at most
// capacity - 1 characters and a terminating zero) and answers the characters copied, 0 when
// there is no such string.
int32_t LoadStringResource(uint32_t id, char* buffer, int32_t capacity);
// LoadStringA on a given module; a null module is the executable of the process.
int32_t LoadModuleString(ModuleHandle module, uint32_t id, char* buffer, int32_t capacity);

// GetDlgItem and ShowWindow, the fallback of the dialog entries of old hosts.
WindowHandle DialogItem(WindowHandle dialog, int32_t item);
inline constexpr int32_t kShowWindowHide = 0;
inline constexpr int32_t kShowWindowShow = 1;
int32_t ShowWindowItem(WindowHandle window, int32_t command);

// The answer a message box gives when the user closes it without choosing a button.
int32_t ClosedMessageBoxAnswer(uint32_t style);

}  // namespace platform
