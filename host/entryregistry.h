// The names under which the substitute host answers entry lookups, and what it counts of them.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "host/entries/entry.h"

namespace finalehost {

class EntryRegistry {
 public:
  // The registry of this process, holding every entry the substitute host implements.
  static EntryRegistry& Global();

  // The address registered under `name`, or null; every call counts as one lookup.
  void* Find(std::string_view name);
  // Registers `address` under `name`; null makes the host lack that entry.
  void Set(std::string_view name, void* address);
  void Add(std::span<const EntryBinding> bindings);

  uint32_t LookupCount(std::string_view name) const;
  bool Has(std::string_view name) const;

 private:
  EntryRegistry();

  std::map<std::string, void*, std::less<>> entries_;
  std::map<std::string, uint32_t, std::less<>> lookups_;
};

}  // namespace finalehost
