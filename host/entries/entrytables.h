// The entry tables of the substitute host, one per area of its work.
#pragma once

#include <span>
#include <vector>

#include "host/entries/entry.h"

namespace finalehost {

std::span<const EntryBinding> PlatformServiceEntries();
std::span<const EntryBinding> DataRecordEntries();
std::span<const EntryBinding> FrameEntries();
std::span<const EntryBinding> RegionEntries();
std::span<const EntryBinding> UiEntries();
std::span<const EntryBinding> PartEntries();
std::span<const EntryBinding> HostCallSupportEntries();

std::vector<std::span<const EntryBinding>> AllEntryTables();

}  // namespace finalehost
