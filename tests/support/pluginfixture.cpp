/*
 * Loads and starts the plug-in on a fresh host before each test.
 */
#include "tests/support/pluginfixture.h"

#include <string>

namespace testsupport {

void PluginFixture::SetUp() {
  HostFixture::SetUp();
  std::string error;
  plugin_ = finalehost::PluginLibrary::Open(TEST_PLUGIN_PATH, error);
  // A failed load leaves SetUp here, before plugin_ is dereferenced.
  ASSERT_TRUE(plugin_) << error;
  plugin_->StartUp(Host(), finalehost::Host::kAnnouncedVersion);
}

}  // namespace testsupport
