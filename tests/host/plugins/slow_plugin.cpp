// A plug-in whose one command takes its time: it waits 200 ms, then moves the first tuplet of
// the document by one. Runs of it started together on one document overlap, so that each
// run's move is kept only when the runs take turns at the file.
#include <time.h>

#include <cstdint>

#include "boundary/extension.h"
#include "boundary/tags.h"
#include "hostcall/finalepdk.h"
#include "tests/host/plugins/smallplugin.h"

namespace {

// What a plug-in of this framework passes with its host calls.
constexpr uint32_t kVersion = FINALE_FRAMEWORK_VERSION;

}  // namespace

const char* smallplugin::MenuText(uint32_t menuIndex) {
  return menuIndex == 0 ? "Move the First Tuplet Slowly" : nullptr;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionInvoke(uint32_t, uint32_t menuIndex, EREGION*,
                                                 uint32_t) {
  if (menuIndex != 0) return 0;
  const timespec pause{0, 200 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  uint8_t key[8] = {};
  EDTTuplet2005 tuplet{};
  int32_t size = sizeof tuplet;
  if (FX_NextEData(tags::kTuplet, key, &tuplet, sizeof tuplet, kVersion) == 0 ||
      FX_LoadEData(tags::kTuplet, key, &tuplet, &size, kVersion) == 0) {
    return 1;
  }
  tuplet.position1 = static_cast<int16_t>(tuplet.position1 + 1);
  FX_SaveEData(tags::kTuplet, key, &tuplet, sizeof tuplet, kVersion);
  return 1;
}
