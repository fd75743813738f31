// A library that a broken mini plug-in depends on, with one of the six exports in it: the
// plug-in's lookup of that export finds it here, outside the plug-in.
#include "boundary/callconv.h"

FX_EXPORT void FX_CALL FinaleExtensionTerminate(uint32_t) {}
