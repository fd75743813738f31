// How every forwarding function reaches the host: one lookup per entry, the defaults of missing
// entries, the narrowing of arguments and results, the edit depth and the dialog fallback.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/entryregistry.h"
#include "hostcall/finalepdk.h"

namespace {

// What the test entries received, as raw 32-bit words, and what they answer.
struct Probe {
  std::vector<uint32_t> words;
  int calls = 0;
  int32_t answer = 0;
  void Reset(int32_t newAnswer) {
    words.clear();
    calls = 0;
    answer = newAnswer;
  }
};
// Global because the test entries are plain functions with no context argument. Its state outlives
// a test, so a test that checks it calls Reset first.
Probe probe;

// The count in the name leaves out the version, which arrives as the last word: a call of this
// entry records three words. The return type is 32 bits wide, so any narrowing of the answer
// happens on the forwarding side.
int32_t FX_CALL TwoWordEntry(uint32_t first, uint32_t second, uint32_t version) {
  probe.words = {first, second, version};
  ++probe.calls;
  return probe.answer;
}
int32_t FX_CALL ThreeWordEntry(uint32_t first, uint32_t second, uint32_t third, uint32_t version) {
  probe.words = {first, second, third, version};
  ++probe.calls;
  return probe.answer;
}
int32_t FX_CALL FourWordEntry(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth,
                              uint32_t version) {
  probe.words = {first, second, third, fourth, version};
  ++probe.calls;
  return probe.answer;
}
int32_t FX_CALL OneWordEntry(uint32_t version) {
  probe.words = {version};
  ++probe.calls;
  return probe.answer;
}

// Platform services the dialog fallback uses.
struct DialogProbe {
  int itemCalls = 0;
  std::vector<int32_t> showCommands;
} dialogProbe;
int dialogItem;
// Answers the same item for any dialog and item number, so its address in a result shows that the
// platform path was taken.
void* FX_CALL GetDlgItemService(void*, int32_t) {
  ++dialogProbe.itemCalls;
  return &dialogItem;
}
int32_t FX_CALL ShowWindowService(void* window, int32_t command) {
  // Records the command only if the window is the one GetDlgItemService handed out, which ties the
  // two platform calls together. The 77 differs from the probe answers used in the dialog test, so
  // the result tells which path ran.
  if (window == &dialogItem) dialogProbe.showCommands.push_back(command);
  return 77;
}

// The cast drops the signature, so nothing checks it at compile time: the entry must take as many
// words as the forwarding function passes, version included, with the same calling convention.
template <typename Fn>
void Install(const char* name, Fn* entry) {
  finalehost::EntryRegistry::Global().Set(name, reinterpret_cast<void*>(entry));
}

// Entries this program's host lacks.
const char* const kMissing[] = {
    "FX_GetMaxLayers",   "FX_GetPartName",      "FX_GetCurrentPartID", "FX_GetNextPartID",
    "FX_GetTextEncoding", "FX_CountParts",      "FX_GetPlaybackSystem", "FX_ProcessMidiData",
    "FX_LoadTGF",        "FX_FreeTGF",          "FX_StartFinaleEdit",  "FX_EndFinaleEdit",
    "FX_StartMassEdit",  "FX_EndMassEdit",      "FX_Dialog",
};

// Prepares the registry before the first test. The forwarding functions keep the result of their
// lookup, so an entry replaced after its first use would not be noticed.
class ProbeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto& registry = finalehost::EntryRegistry::Global();
    for (const char* name : kMissing) registry.Set(name, nullptr);
    Install("FX_SlotToInst", &TwoWordEntry);
    Install("FX_InstToSlot", &TwoWordEntry);
    Install("FX_GetMeasureDuration", &TwoWordEntry);
    Install("FX_InsertMergeMusic", &ThreeWordEntry);
    Install("FX_CreatePercMapRefData", &TwoWordEntry);
    Install("FX_SetDefaultMusicFont", &ThreeWordEntry);
    Install("FX_CancelFinaleEdit", &OneWordEntry);
    Install("FX_GetDlgCntl", &TwoWordEntry);
    Install("FX_ShowHideDlgItem", &ThreeWordEntry);
    Install("FX_AlertMessage", &FourWordEntry);
    Install("GetDlgItem", &GetDlgItemService);
    Install("ShowWindow", &ShowWindowService);
  }
};
// Runs during static initialization, before the tests start. GoogleTest takes ownership of the
// environment and deletes it; the variable exists only to make the call happen.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ProbeEnvironment);

uint32_t LookupsOf(const char* name) {
  return finalehost::EntryRegistry::Global().LookupCount(name);
}

TEST(HostModule, IsFoundOnceAndKept) {
  void* module = GetFinaleHandle();
  EXPECT_NE(module, nullptr);
  EXPECT_EQ(GetFinaleHandle(), module);
}

// Each entry is called twice but looked up once, so a missing entry is remembered as missing and
// not searched for again.
TEST(MissingEntries, AnswerTheirDefaultsAndAreLookedUpOnce) {
  struct Case {
    const char* entry;
    std::function<int64_t()> call;
    int64_t expected;
  };
  const Case cases[] = {
      {"FX_GetMaxLayers", [] { return FX_GetMaxLayers(FINALE_FRAMEWORK_VERSION); }, 4},
      {"FX_GetCurrentPartID", [] { return FX_GetCurrentPartID(FINALE_FRAMEWORK_VERSION); }, -1},
      {"FX_GetNextPartID", [] { return FX_GetNextPartID(3, FINALE_FRAMEWORK_VERSION); }, -1},
      {"FX_GetTextEncoding", [] { return FX_GetTextEncoding(FINALE_FRAMEWORK_VERSION); }, -2},
      {"FX_CountParts", [] { return FX_CountParts(FINALE_FRAMEWORK_VERSION); }, -1},
      {"FX_GetPlaybackSystem", [] { return FX_GetPlaybackSystem(FINALE_FRAMEWORK_VERSION); }, -1},
      {"FX_ProcessMidiData", [] { return FX_ProcessMidiData(9, FINALE_FRAMEWORK_VERSION); }, -1},
      {"FX_Dialog", [] { return FX_Dialog(1, 2, 3, 4, 5, FINALE_FRAMEWORK_VERSION); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(c.call(), c.expected);
    EXPECT_EQ(c.call(), c.expected);
    EXPECT_EQ(LookupsOf(c.entry), 1u);
  }
  // Kept out of the table because it answers a string, not a number; the default is one space, not
  // an empty string or null.
  EXPECT_STREQ(FX_GetPartName(1, FINALE_FRAMEWORK_VERSION), " ");
}

// The same wide value goes in as a signed and as an unsigned 16-bit argument. For 0x0001FFFE both
// keep the low half 0xFFFE; widened again, the signed one becomes 0xFFFFFFFE and the unsigned one
// 0x0000FFFE.
TEST(Arguments, SixteenBitArgumentsReachTheHostNarrowedAndWidenedAgain) {
  struct Case {
    int32_t wide;
    uint32_t asSigned;
    uint32_t asUnsigned;
  };
  const Case cases[] = {
      {65535, 0xFFFFFFFF, 0x0000FFFF},
      {0x12345678, 0x00005678, 0x00005678},
      {0x0001FFFE, 0xFFFFFFFE, 0x0000FFFE},
      {-1, 0xFFFFFFFF, 0x0000FFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wide);
    probe.Reset(0);
    FX_SlotToInst(c.wide, c.wide, 0x0F000200);  // s16 slot, u16 instrument list
    ASSERT_EQ(probe.words.size(), 3u);
    EXPECT_EQ(probe.words[0], c.asSigned);
    EXPECT_EQ(probe.words[1], c.asUnsigned);
    EXPECT_EQ(probe.words[2], 0x0F000200u);
  }
  probe.Reset(1);
  int32_t option = 0x1FF;  // a byte argument with stray high bits
  uint8_t clip[28] = {};
  FX_InsertMergeMusic(0x7FFFFFFF, clip, option, FINALE_FRAMEWORK_VERSION);
  ASSERT_EQ(probe.words.size(), 4u);
  // The first argument is 32 bits wide and arrives whole, while the option 0x1FF is cut to its low
  // byte 0xFF. Word 1 is the address of the clip and is not checked here.
  EXPECT_EQ(probe.words[0], 0x7FFFFFFFu);
  EXPECT_EQ(probe.words[2], 0xFFu);
}

// The answers carry bits above the declared width, so a result passed on whole would fail. 65536
// has a zero low half and becomes 0 as s16; 0x1FFFF keeps 0xFFFF, which is -1 as s16; 0x100
// becomes 0 as a byte.
TEST(Results, AreNarrowedAsEachEntryDeclares) {
  probe.Reset(65536);
  EXPECT_EQ(FX_SlotToInst(1, 0, FINALE_FRAMEWORK_VERSION), 0);  // s16
  probe.Reset(0x1FFFF);
  EXPECT_EQ(FX_InstToSlot(1, 0, FINALE_FRAMEWORK_VERSION), -1);
  probe.Reset(65536);
  EXPECT_EQ(FX_GetMeasureDuration(1, 1, FINALE_FRAMEWORK_VERSION), 65536);  // 32-bit
  probe.Reset(0x100);
  uint8_t clip[28] = {};
  EXPECT_EQ(FX_InsertMergeMusic(1, clip, 1, FINALE_FRAMEWORK_VERSION), 0);  // byte
  probe.Reset(0x2FFFF);
  EXPECT_EQ(FX_CreatePercMapRefData(1, 2, FINALE_FRAMEWORK_VERSION), 65535);  // u16
  probe.Reset(0x1FF);
  EXPECT_EQ(FX_SetDefaultMusicFont(1, 2, 3, FINALE_FRAMEWORK_VERSION), 0xFF);
}

// The depth is a global that has to be 0 on entry, and each part of the test brings it back to 0.
// With no edit open, end answers 1 and cancel answers 0 without a host call.
TEST(Edits, EndAndCancelWithoutAnOpenEditNeverReachTheHost) {
  ASSERT_EQ(FinaleEditDepth, 0);
  probe.Reset(5);
  EXPECT_EQ(FX_EndFinaleEdit(FINALE_FRAMEWORK_VERSION), 1);
  EXPECT_EQ(FX_CancelFinaleEdit(FINALE_FRAMEWORK_VERSION), 0);
  EXPECT_EQ(probe.calls, 0);
  EXPECT_EQ(FinaleEditDepth, 0);

  // A start whose entry is missing still opens the depth that an end or cancel closes.
  EXPECT_EQ(FX_StartFinaleEdit("Edit", FINALE_FRAMEWORK_VERSION), 0);
  EXPECT_EQ(FinaleEditDepth, 1);
  // The 5 is still the answer set by the Reset above. The call count is 1 because the start had no
  // entry to reach, so the cancel is the first call the probe sees.
  EXPECT_EQ(FX_CancelFinaleEdit(FINALE_FRAMEWORK_VERSION), 5);
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(FinaleEditDepth, 0);

  FX_StartFinaleEdit("Edit", FINALE_FRAMEWORK_VERSION);
  // The 0 tells this apart from an end without an open edit, which answered 1 above.
  EXPECT_EQ(FX_EndFinaleEdit(FINALE_FRAMEWORK_VERSION), 0);  // forwarded, and missing
  EXPECT_EQ(FinaleEditDepth, 0);
}

// Compares with the values found at the start, so it does not depend on what other tests left in
// the counters. A load that returns null still counts, and the matching free of null takes it
// back.
TEST(Counters, ChangeEvenWhenTheEntryIsMissing) {
  const int32_t frames = LoadedTGFCounter;
  EXPECT_EQ(FX_LoadTGF(0, 1, 1, 0, 0, FINALE_FRAMEWORK_VERSION), nullptr);
  EXPECT_EQ(LoadedTGFCounter, frames + 1);
  FX_FreeTGF(nullptr, FINALE_FRAMEWORK_VERSION);
  EXPECT_EQ(LoadedTGFCounter, frames);

  const int32_t massEdits = MassEditDepth;
  FX_StartMassEdit(0, 0, FINALE_FRAMEWORK_VERSION);
  EXPECT_EQ(MassEditDepth, massEdits + 1);
  FX_EndMassEdit(0, 0, FINALE_FRAMEWORK_VERSION);
  EXPECT_EQ(MassEditDepth, massEdits);
}

// The border lies between 0x0B01FFFF, the highest version tried that goes to the platform, and
// 0x0B020000, which goes to the installed entry. The probe count therefore stays still for the old
// versions and rises by one for each newer one.
TEST(Dialogs, OldInterfaceVersionsUseThePlatformEvenWhenTheHostHasTheEntry) {
  int dialog = 0;
  probe.Reset(0x1234);
  dialogProbe = {};
  EXPECT_EQ(FX_GetDlgCntl(&dialog, 7, 0x0B01FFFF), &dialogItem);
  EXPECT_EQ(probe.calls, 0);
  EXPECT_EQ(dialogProbe.itemCalls, 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(FX_GetDlgCntl(&dialog, 7, 0x0B020000)), 0x1234u);
  EXPECT_EQ(probe.calls, 1);

  EXPECT_EQ(FX_ShowHideDlgItem(&dialog, 7, 5, 0x0B01FFFF), 77);
  EXPECT_EQ(FX_ShowHideDlgItem(&dialog, 7, 0, 0x0A000000), 77);
  // The platform gets a command, not the flag itself: the flag 5 became 1 and the flag 0 stayed 0.
  EXPECT_EQ(dialogProbe.showCommands, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(FX_ShowHideDlgItem(&dialog, 7, 1, 0x0F000200), 0x1234);
  EXPECT_EQ(probe.calls, 2);

  // Forwarded, the item reaches the host whole, the show flag as s16, and the answer comes back
  // whole (an address, a 32-bit value).
  int32_t wide = 0x12348765;
  // The entries record 32-bit words, so the address is reduced to one before it is compared.
  const auto dialogWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&dialog));
  probe.Reset(0x00018765);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(FX_GetDlgCntl(&dialog, wide, 0x0B020000)), 0x00018765u);
  EXPECT_EQ(probe.words, (std::vector<uint32_t>{dialogWord, 0x12348765, 0x0B020000}));
  // The item keeps all of 0x12348765, while the flag is cut to 0x8765 and sign-extended to
  // 0xFFFF8765.
  EXPECT_EQ(FX_ShowHideDlgItem(&dialog, wide, static_cast<int16_t>(wide), 0x0B020000), 0x00018765);
  EXPECT_EQ(probe.words, (std::vector<uint32_t>{dialogWord, 0x12348765, 0xFFFF8765, 0x0B020000}));
}

// Raising the minimum required version leaves the running version alone; only the framework
// version setter moves it.
TEST(Versions, RunningVersionStartsAtTheFrameworkVersionAndFollowsTheHost) {
  EXPECT_EQ(RunningFinaleVersion, 0x0F000200u);
  SetMinRequiredVersion(0x20000000);
  EXPECT_EQ(RunningFinaleVersion, 0x0F000200u);
  SetFinaleFrameworkVersion(0x11000000);
  EXPECT_EQ(RunningFinaleVersion, 0x11000000u);
  // The version is global, so it is put back for the tests that run after this one.
  SetFinaleFrameworkVersion(0x0F000200);
}

TEST(PassThrough, ForwardsEveryWordAndTheVersion) {
  probe.Reset(0x00018002);
  Install("FX_SelectNote", &TwoWordEntry);  // not looked up yet: installing now still counts
  // The answer 0x00018002 keeps its low half 0x8002, which is 32770 - 65536 = -32766 as s16, while
  // the arguments pass whole.
  EXPECT_EQ(FX_SelectNote(0xCAFEBABE, 7, 0x0A000000), -32766);
  EXPECT_EQ(probe.words, (std::vector<uint32_t>{0xCAFEBABE, 7, 0x0A000000}));
}

}  // namespace
