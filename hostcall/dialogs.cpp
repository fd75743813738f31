// Dialog entries that older hosts did not have: up to interface version 0x0B01FFFF the
// platform's own dialog services stand in for them. The test is on the version the caller
// passes, not on the running host's.
#include "hostcall/forwarding.h"
#include "hostcall/hostentries.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kLastVersionWithoutDialogEntries = 0x0B01FFFF;

}  // namespace

void* FX_GetDlgCntl(void* dialog, int32_t item, uint32_t version) {
  FX_ENTRY();
  if (version > kLastVersionWithoutDialogEntries && entry != nullptr) {
    return hostcall::CallHost<void*>(entry, dialog, item, version);
  }
  return platform::DialogItem(dialog, item);
}

int32_t FX_ShowHideDlgItem(void* dialog, int32_t item, int16_t show, uint32_t version) {
  FX_ENTRY();
  if (version > kLastVersionWithoutDialogEntries && entry != nullptr) {
    return hostcall::CallHost(entry, dialog, item, show, version);
  }
  return platform::ShowWindowItem(platform::DialogItem(dialog, item),
                                  show != 0 ? platform::kShowWindowShow
                                            : platform::kShowWindowHide);
}
