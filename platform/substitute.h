// How a program that hosts the plug-in outside Windows offers its services. The host program
// exports one C function under this name; it answers the address of the entry with the given
// name (a host entry such as "FX_LoadEData", or one of the platform services below), or null.
#pragma once

#define FINALE_HOST_LOOKUP_SYMBOL "FinaleHostEntryAddress"

extern "C" {
using FinaleHostLookup = void* (*)(const char* name);
}

// Platform services a substitute host may answer, with the signatures of their Windows
// namesakes (calling convention FX_CALL):
//   "MessageBoxA"      int32_t (void* owner, const char* text, const char* caption, uint32_t style)
//   "GetActiveWindow"  void* ()
//   "MessageBeep"      int32_t (uint32_t sound)
//   "LoadStringA"      int32_t (void* instance, uint32_t id, char* buffer, int32_t capacity)
//   "GetDlgItem"       void* (void* dialog, int32_t item)
//   "ShowWindow"       int32_t (void* window, int32_t command)
