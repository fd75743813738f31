// The plug-in's own heap while its commands walk documents of 1, 4 and 16 measures of the same
// music: it allocates for its first cell only, so the count of its allocations and the most
// heap it holds at once are the same for every size. Allocations are the plug-in's when code
// of the plug-in library asked for them (bench/allocations.h); the host's do not count.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/allocations.h"
#include "boundary/tags.h"
#include "host/commandrun.h"
#include "host/pluginlibrary.h"
#include "tests/support/pluginfixture.h"

namespace {

struct Heap {
  uint64_t allocations;
  int64_t peakBytes;
  bool operator==(const Heap&) const = default;
};

class PluginMemory : public testsupport::PluginFixture {
 protected:
  void SetUp() override {
    PluginFixture::SetUp();
    if (HasFatalFailure()) return;
    bench::CountAsPlugin(dlsym(plugin_->Module(), "FinaleExtensionInvoke"));
  }

  // Two staves, two layers of four entries, tuplets on every other entry, none equal to the
  // definition.
  void MakeMusic(int measures) {
    ResetHost();
    Host().LogCalls(false);
    MakeScore(2, measures);
    EDTTuplet2005 definition{};
    definition.setting1 = 96;
    PutRecord(tags::kTupletPrefs, finalehost::ItemKey(0), definition);
    EDTTuplet2005 different = definition;
    different.setting2 = 7;
    for (int16_t measure = 1; measure <= measures; ++measure) {
      for (int16_t staff = 1; staff <= 2; ++staff) {
        for (int layer = 0; layer < 2; ++layer) {
          for (int i = 0; i < 4; ++i) {
            const uint32_t number = AddEntry(staff, measure, layer, 1024, {{0, 0, 1}});
            if (i % 2 != 0) continue;
            AddEntryFlags(number, kEntryTuplet);
            PutRecord(tags::kTuplet, finalehost::EntryKey(number), different);
          }
        }
      }
    }
  }

  // The plug-in's heap while the command ran; the host's copy of the document before it is
  // made before the counting starts.
  Heap Run(uint16_t menuIndex) {
    EREGION region = Document().WholeDocument();
    finalehost::CommandRun run(Host());
    bench::ResetPluginPeak();
    const bench::AllocationCounts before = bench::Allocations();
    EXPECT_EQ(run.Invoke(*plugin_, menuIndex, &region), 1u);
    const bench::AllocationCounts after = bench::Allocations();
    EXPECT_EQ(after.pluginBytes, before.pluginBytes) << "the plug-in gave back all it took";
    EXPECT_FALSE(run.LeftSomethingBehind());
    return {after.plugin - before.plugin, after.pluginPeakBytes - before.pluginBytes};
  }
};

TEST_F(PluginMemory, TheCommandsAllocateForTheirFirstCellOnly) {
  for (uint16_t menuIndex : {0, 1}) {
    SCOPED_TRACE(menuIndex == 0 ? "reset" : "compare");
    std::vector<Heap> heaps;
    for (int measures : {1, 4, 16}) {
      MakeMusic(measures);
      heaps.push_back(Run(menuIndex));
    }
    EXPECT_GT(heaps[0].allocations, 0u) << "the first cell's objects come from the heap";
    for (size_t i = 1; i < heaps.size(); ++i) {
      EXPECT_EQ(heaps[i].allocations, heaps[0].allocations) << "size " << i;
      EXPECT_EQ(heaps[i].peakBytes, heaps[0].peakBytes) << "size " << i;
    }
  }
}

}  // namespace
