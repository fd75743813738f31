// The calling convention of the plug-in boundary, shared by the plug-in's exports and the
// host's entry points. Every value crosses the boundary as a 32-bit stack word.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define FX_CALL __stdcall
#define FX_EXPORT extern "C" __declspec(dllexport)
#else
#define FX_CALL
#define FX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

static_assert(sizeof(void*) == 4, "the host's records hold 32-bit pointers: build for 32-bit x86");
