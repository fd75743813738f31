// The plug-in's start-up export called in this program, against the host call layer it links:
// the version the host announces becomes both versions the system keeps.
#include <gtest/gtest.h>

#include <cstdint>

#include "hostcall/finalepdk.h"
#include "plugin/commandtable.h"

extern "C" uint32_t FX_CALL FinaleExtensionVersion(uint32_t hostVersion);

namespace {

TEST(StartUp, TheHostsVersionIsThePlugInsAndTheFrameworksRunningVersion) {
  for (uint32_t version : {0x0E000000u, 0x11000000u, 0x0F000200u}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(FinaleExtensionVersion(version), version);
    EXPECT_EQ(FinaleVersion, version);
    EXPECT_EQ(RunningFinaleVersion, version);
  }
}

}  // namespace
