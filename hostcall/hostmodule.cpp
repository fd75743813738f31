#include "hostcall/forwarding.h"
#include "hostcall/versions.h"
#include "platform/platform.h"

uint32_t RunningFinaleVersion = FINALE_FRAMEWORK_VERSION;
int32_t LoadedTGFCounter = 0;
int32_t FinaleEditDepth = 0;
int32_t MassEditDepth = 0;

void SetFinaleFrameworkVersion(uint32_t version) { RunningFinaleVersion = version; }

void SetMinRequiredVersion(uint32_t) {}

void* GetFinaleHandle() {
  // Only a module already in the process counts; the system never loads one.
  static void* const module = [] {
    void* found = platform::FindLoadedModule("FINALE.EXE");
    return found != nullptr ? found : platform::FindLoadedModule("FINDEMO.EXE");
  }();
  return module;
}

namespace hostcall {

void* LookUpHostEntry(const char* name) {
  return platform::FindModuleEntry(GetFinaleHandle(), name);
}

}  // namespace hostcall
