// The version globals and counters that the host call layer keeps for the life of the plug-in.
#pragma once

#include <cstdint>

// The host interface version the system is written for; the last argument of every host call
// that is not a data-record call.
inline constexpr uint32_t FINALE_FRAMEWORK_VERSION = 0x0F000200;

// Version of the running host, as announced at start-up; read by version-dependent records.
extern uint32_t RunningFinaleVersion;
// FX_LoadTGF calls minus FX_FreeTGF calls.
extern int32_t LoadedTGFCounter;
// Host edits opened through FX_StartFinaleEdit and not yet ended or cancelled; never below 0.
extern int32_t FinaleEditDepth;
// FX_StartMassEdit calls minus FX_EndMassEdit calls.
extern int32_t MassEditDepth;

void SetFinaleFrameworkVersion(uint32_t version);
// Kept beside SetFinaleFrameworkVersion for callers that announce a minimum; it has no effect.
void SetMinRequiredVersion(uint32_t version);

// The host's executable module, found once ("FINALE.EXE", else "FINDEMO.EXE") and kept, also
// when it was not found.
void* GetFinaleHandle();
