// The host calls of the three commands, every one with its arguments and in order, on a small
// document, against the traces kept in traces/. The order is what the host relies on: every
// shown layer's frame, the layer count, each frame's staff, the first incidence of a tuplet and
// each next one until a load fails, one save per tuplet. A change in the plug-in that adds,
// drops or reorders a call shows here as a changed line.
//
// MIVO_UPDATE_TRACES=1 in the environment writes the traces afresh from the current plug-in
// (then read the difference before keeping it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "bench/calltrace.h"
#include "host/commandrun.h"
#include "tests/e2e/tracescore.h"
#include "tests/support/files.h"

namespace {

struct TracedRun {
  const char* name;  // the trace file, in traces/ with the extension .trace
  uint16_t menuIndex;
  bool oneTupletSelection;
  int32_t answer;  // to the yes/no question: 6 Yes, 7 No
};

void PrintTo(const TracedRun& run, std::ostream* out) { *out << run.name; }

const TracedRun kRuns[] = {
    {"reset", 0, false, 7},
    {"compare", 1, false, 7},
    {"change-yes", 2, true, 6},
    {"change-no", 2, true, 7},
};

class CallTraces : public testsupport::TraceScore,
                   public ::testing::WithParamInterface<TracedRun> {};

TEST_P(CallTraces, MatchTheGoldenTrace) {
  const TracedRun& run = GetParam();
  MakeTraceScore();
  EREGION region = run.oneTupletSelection ? OneTupletSelection() : Document().WholeDocument();
  Document().selection = region;
  Host().SetAlertAnswerer([&run](const finalehost::Alert& alert) {
    return (alert.style & 0xF) == 4 ? run.answer : 1;
  });
  finalehost::CommandRun command(Host());
  Host().LogCalls(true);
  ASSERT_EQ(command.Invoke(*plugin_, run.menuIndex, &region), 1u);
  EXPECT_FALSE(command.LeftSomethingBehind());
  const std::string trace = bench::CallTrace(Host());

  const std::filesystem::path golden =
      std::filesystem::path(TRACE_DIR) / (std::string(run.name) + ".trace");
  if (std::getenv("MIVO_UPDATE_TRACES") != nullptr) std::ofstream(golden, std::ios::binary) << trace;
  const std::string expected = testsupport::ReadText(golden);
  ASSERT_FALSE(expected.empty()) << "no trace at " << golden;
  EXPECT_EQ(trace, expected) << "the calls of " << run.name << " differ from " << golden;
}

INSTANTIATE_TEST_SUITE_P(Commands, CallTraces, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<TracedRun>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
