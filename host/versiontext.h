// A host version as run, list, validate and their reports write it: "0x11000000".
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace finalehost {

inline std::string VersionText(uint32_t version) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08" PRIX32, version);
  return text;
}

}  // namespace finalehost
