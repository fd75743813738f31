/*
 * Keeps the addresses the substitute host answers with by name and counts what is asked for, in
 * one registry that fills itself from the entry tables on first use.
 */
#include "host/entryregistry.h"

#include "boundary/callconv.h"
#include "host/entries/entrytables.h"
#include "platform/substitute.h"

namespace finalehost {

EntryRegistry& EntryRegistry::Global() {
  static EntryRegistry registry;
  return registry;
}

EntryRegistry::EntryRegistry() {
  // Add goes through Set, so if two tables share a name, the later table's address stands.
  for (auto table : AllEntryTables()) Add(table);
}

void* EntryRegistry::Find(std::string_view name) {
  auto counted = lookups_.find(name);
  if (counted == lookups_.end()) counted = lookups_.emplace(std::string(name), 0).first;
  // Counted before the search, so names the host lacks are counted too.
  ++counted->second;
  auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : found->second;
}

void EntryRegistry::Set(std::string_view name, void* address) {
  if (address == nullptr) {
    if (auto found = entries_.find(name); found != entries_.end()) entries_.erase(found);
    return;
  }
  entries_.insert_or_assign(std::string(name), address);
}

void EntryRegistry::Add(std::span<const EntryBinding> bindings) {
  for (const EntryBinding& binding : bindings) Set(binding.name, binding.address);
}

uint32_t EntryRegistry::LookupCount(std::string_view name) const {
  // Uses find so that asking for a count does not create one.
  auto found = lookups_.find(name);
  return found == lookups_.end() ? 0 : found->second;
}

bool EntryRegistry::Has(std::string_view name) const { return entries_.contains(name); }

}  // namespace finalehost

#if !defined(_WIN32)
// The one symbol through which a plug-in outside Windows finds the host's entries; under
// Windows the plug-in asks FINALE.EXE's export table instead.
FX_EXPORT void* FinaleHostEntryAddress(const char* name) {
  // A null name cannot become a string_view, so it is turned away here and not counted.
  if (name == nullptr) return nullptr;
  return finalehost::EntryRegistry::Global().Find(name);
}
#endif
