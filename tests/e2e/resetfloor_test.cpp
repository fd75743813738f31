// The benchmark's floor of the reset command makes exactly the host calls of the plug-in's
// reset, with the same arguments, and leaves the same document: on the whole document, a
// selection that starts inside a measure, no selection, and a host that refuses a frame.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "bench/calltrace.h"
#include "bench/resetfloor.h"
#include "host/commandrun.h"
#include "host/entries/entryid.h"
#include "tests/e2e/tracescore.h"

extern "C" void* FinaleHostEntryAddress(const char* name);

namespace {

enum class Selection { WholeDocument, OneTuplet, None };

struct FloorCase {
  const char* name;
  Selection selection;
  uint64_t refusedFrameLoad;  // the frame load the host refuses, counted from 1; 0: none
};

void PrintTo(const FloorCase& floorCase, std::ostream* out) { *out << floorCase.name; }

const FloorCase kCases[] = {
    {"whole_document", Selection::WholeDocument, 0},
    {"selection_inside_a_measure", Selection::OneTuplet, 0},
    {"no_selection", Selection::None, 0},
    {"refused_frame", Selection::WholeDocument, 5},
};

struct Outcome {
  std::string trace;
  finalehost::Document document;
  bool leftSomethingBehind = false;
};

class ResetFloor : public testsupport::TraceScore,
                   public ::testing::WithParamInterface<FloorCase> {
 protected:
  // Runs `reset` on a fresh trace document with the case's selection and refusal, as part of a
  // CommandRun that it may invoke the plug-in through.
  template <typename Reset>
  Outcome Run(Reset reset) {
    ResetHost();
    MakeTraceScore();
    EREGION region = GetParam().selection == Selection::OneTuplet ? OneTupletSelection()
                                                                  : Document().WholeDocument();
    Document().selection = region;
    if (GetParam().refusedFrameLoad != 0) {
      Host().Refuse(finalehost::EntryId::FX_LoadTGF, GetParam().refusedFrameLoad);
    }
    finalehost::CommandRun run(Host());
    Host().LogCalls(true);
    reset(run, GetParam().selection == Selection::None ? nullptr : &region);
    return {bench::CallTrace(Host()), run.After(), run.LeftSomethingBehind()};
  }
};

TEST_P(ResetFloor, MakesThePluginsCallsAndLeavesItsDocument) {
  bench::FloorEntries entries;
  ASSERT_TRUE(entries.Find(&FinaleHostEntryAddress));
  const Outcome plugin =
      Run([&](finalehost::CommandRun& run, EREGION* region) { run.Invoke(*plugin_, 0, region); });
  const Outcome floor =
      Run([&](finalehost::CommandRun&, EREGION* region) { bench::FloorReset(entries, region); });
  ASSERT_FALSE(plugin.trace.empty());
  EXPECT_EQ(floor.trace, plugin.trace);
  EXPECT_TRUE(floor.document.SameContent(plugin.document));
  EXPECT_FALSE(plugin.leftSomethingBehind);
  EXPECT_FALSE(floor.leftSomethingBehind);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetFloor, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FloorCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
