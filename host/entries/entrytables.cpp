/*
 * Gathers the binding tables of the separate areas into one list, where the platform services
 * appear only outside Windows.
 */
#include "host/entries/entrytables.h"

namespace finalehost {

std::vector<std::span<const EntryBinding>> AllEntryTables() {
  return {
      DataRecordEntries(),
      FrameEntries(),
      RegionEntries(),
      UiEntries(),
      PartEntries(),
      HostCallSupportEntries(),
#if !defined(_WIN32)
      PlatformServiceEntries(),
#endif
  };
}

}  // namespace finalehost
