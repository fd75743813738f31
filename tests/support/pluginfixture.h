// The host fixture with the plug-in of the build loaded and started as the host starts it.
#pragma once

#include <memory>

#include "host/pluginlibrary.h"
#include "tests/support/hostfixture.h"

namespace testsupport {

class PluginFixture : public HostFixture {
 protected:
  void SetUp() override;

  std::unique_ptr<finalehost::PluginLibrary> plugin_;
};

}  // namespace testsupport
