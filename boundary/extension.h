// The six functions the host finds in the plug-in's export table, and the menu item record it
// hands to FinaleExtensionEnumerate. Shared by the plug-in and the programs that host it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "boundary/callconv.h"

struct EREGION;

#pragma pack(push, 1)
// The part of the host's menu item record that the plug-in fills; the host may allocate more.
struct MenuItemRecord {
  char menuText[64];     // zero-padded
  char description[64];  // the first 64 characters of the description, no terminating zero
  char shortTitle[64];   // zero-padded
  uint16_t option1;      // always 1
  uint16_t option2;      // always 0
};
#pragma pack(pop)
static_assert(sizeof(MenuItemRecord) == 196);
static_assert(offsetof(MenuItemRecord, description) == 64);
static_assert(offsetof(MenuItemRecord, shortTitle) == 128);
static_assert(offsetof(MenuItemRecord, option1) == 192);
static_assert(offsetof(MenuItemRecord, option2) == 194);

// Names of the exports, in the order of the export table.
inline constexpr const char* kExtensionExportNames[] = {
    "FinaleExtensionEnumerate", "FinaleExtensionGetMenuStatus", "FinaleExtensionInit",
    "FinaleExtensionInvoke",    "FinaleExtensionTerminate",     "FinaleExtensionVersion",
};

using FinaleExtensionEnumerateFn = uint32_t FX_CALL(uint32_t, uint32_t menuIndex,
                                                    MenuItemRecord* item);
using FinaleExtensionGetMenuStatusFn = uint32_t FX_CALL(uint32_t);
using FinaleExtensionInitFn = uint32_t FX_CALL(uint32_t, uint32_t* flags);
using FinaleExtensionInvokeFn = uint32_t FX_CALL(uint32_t, uint32_t menuIndex,
                                                 EREGION* selection, uint32_t);
using FinaleExtensionTerminateFn = void FX_CALL(uint32_t);
using FinaleExtensionVersionFn = uint32_t FX_CALL(uint32_t hostVersion);
