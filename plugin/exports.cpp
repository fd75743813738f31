// The six functions the host calls.
#include "framework/data/recycling.h"
#include "framework/regions/musicregion.h"
#include "framework/regions/ui.h"
#include "hostcall/finalepdk.h"
#include "plugin/commandtable.h"
#include "boundary/extension.h"

FX_EXPORT uint32_t FX_CALL FinaleExtensionVersion(uint32_t hostVersion) {
  SetFinaleFrameworkVersion(hostVersion);
  FinaleVersion = hostVersion;
  return hostVersion;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionInit(uint32_t, uint32_t* flags) {
  if (flags != nullptr) *flags |= 1;
  return 1;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionEnumerate(uint32_t, uint32_t menuIndex,
                                                    MenuItemRecord* item) {
  const CommandRow* row = CommandForMenuIndex(static_cast<int16_t>(menuIndex));
  if (row == nullptr || item == nullptr) return 0;
  FillMenuItem(*row, *item);
  return 1;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionGetMenuStatus(uint32_t) { return 1; }

FX_EXPORT void FX_CALL FinaleExtensionTerminate(uint32_t) {}

FX_EXPORT uint32_t FX_CALL FinaleExtensionInvoke(uint32_t, uint32_t menuIndex,
                                                 EREGION* selection, uint32_t) {
  // Outlives everything the command builds: the entries and notes of every cell reuse the
  // blocks of the cell before, and all of them go back to the heap when the command ends.
  recycling::CommandPool pool;
  FCUI ui;
  FCMusicRegion region(selection);
  ApplyResetTuplets(&region, ModeForMenuIndex(static_cast<int16_t>(menuIndex)), &ui);
  return 1;
}
