// Every row of the forwarding table against entries that record the 32-bit words they receive:
// which arguments reach the host narrowed (s16 with sign, u16 and bytes with zeros) and which
// whole, and how each answer comes back. This program stands in for the platform itself, so it
// also sees how the host module and its entries are looked up: the module once, "FINALE.EXE"
// before "FINDEMO.EXE", every entry once, and the dialog fallbacks of a host without them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "boundary/tags.h"
#include "hostcall/finalepdk.h"
#include "platform/platform.h"

namespace {

// ---- Entries that record what they receive ---------------------------------------------------

struct Probe {
  // Holds the words of the latest call only, since each call replaces them, while the count goes
  // on rising until the probe is reset.
  std::vector<uint32_t> words;
  int calls = 0;
} probe;

// What every probe answers: high bits above 16 set, and a low half whose sign bit is set.
constexpr int32_t kAnswer = 0x00018765;
// The four expected results all differ, so a row whose function narrows to another width or sign
// fails. 0x8765 is 34661; as s16 that is 34661 - 65536 = -30875.
constexpr int64_t kS16 = -30875;  // int16_t(0x8765)
constexpr int64_t kU16 = 0x8765;
constexpr int64_t kByte = 0x65;
constexpr int64_t kWord = 0x00018765;

// One template serves all word counts: each instantiation is a separate function with the host's
// calling convention, and all of them write to the same probe. Every word is taken as 32 bits, so
// it shows what the forwarding function really passed, stray bits or sign extension included.
template <typename... Words>
int32_t FX_CALL RecordingEntry(Words... words) {
  probe.words = {static_cast<uint32_t>(words)...};
  ++probe.calls;
  return kAnswer;
}
// Ignores its index. Expanding it over N indices is a way to write uint32_t N times.
template <size_t>
using Word32 = uint32_t;
// For the indices 0, 1 and 2 this picks RecordingEntry<uint32_t, uint32_t, uint32_t>, an entry of
// three words.
template <size_t... I>
void* EntryOfWords(std::index_sequence<I...>) {
  return reinterpret_cast<void*>(&RecordingEntry<Word32<I>...>);
}
// N counts the version too, as Row::words does.
template <size_t N>
void* EntryOf() {
  return EntryOfWords(std::make_index_sequence<N>());
}

// ---- The platform: one host module holding the recording entries ------------------------------

int demoModule;
// Never cleared, so it shows the module queries of the whole program and not of one test.
std::vector<std::string> moduleQueries;
// Counts over the whole program as well. A lookup of a name the host lacks is counted too.
std::map<std::string, int> entryLookups;
std::map<std::string, void*> hostEntries;  // filled before the first forwarding call
int dialogItem;
std::vector<std::pair<void*, int32_t>> dialogItemQueries;
std::vector<std::pair<void*, int32_t>> showWindowCalls;

}  // namespace

namespace platform {

// Only a demo version of the host is running.
ModuleHandle FindLoadedModule(const char* name) {
  // The query is noted before it is answered, so the name that finds nothing is recorded too.
  // Refusing "FINALE.EXE" is what makes the search go on to the second name.
  moduleQueries.emplace_back(name);
  return moduleQueries.back() == "FINDEMO.EXE" ? &demoModule : nullptr;
}

void* FindModuleEntry(ModuleHandle module, const char* name) {
  // An entry asked of another module is neither counted nor found, so a forwarding function using
  // a wrong handle would fail its row.
  if (module != &demoModule) return nullptr;
  ++entryLookups[name];
  // Uses find and not operator[], which would add a null entry for each missing name and so upset
  // the count check in ExpectForwarded.
  const auto found = hostEntries.find(name);
  return found != hostEntries.end() ? found->second : nullptr;
}

// Answers one fixed item and keeps the dialog and item number asked for, so a test can check both
// the query and that its result went on to ShowWindowItem.
WindowHandle DialogItem(WindowHandle dialog, int32_t item) {
  dialogItemQueries.emplace_back(dialog, item);
  return &dialogItem;
}

int32_t ShowWindowItem(WindowHandle window, int32_t command) {
  showWindowCalls.emplace_back(window, command);
  // Differs from all forms of kAnswer, so this result can only come from the platform.
  return 31;
}

}  // namespace platform

namespace {

// ---- The rows -------------------------------------------------------------------------------

constexpr uint32_t kVersion = 0x0F000200;
// Passed for every narrowed argument, with stray high bits (a variable, so that the narrowing
// happens at run time): as s16 it reaches the host as 0xFFFF8765, as u16 as 0x00008765, as a
// byte as 0x65; a 32-bit argument reaches it whole.
int32_t stray = 0x12348765;
constexpr uint32_t kWhole = 0x12348765;
constexpr uint32_t kAsS16 = 0xFFFF8765;
constexpr uint32_t kAsU16 = 0x00008765;
constexpr uint32_t kAsByte = 0x65;
constexpr uint32_t kUnmappedTag = tags::FourCharTag("test");  // no translation, map or special load

// The objects the rows pass by address. They have static storage, so the addresses written into
// the expected words stay valid and are the same ones the calls pass later, and the lambdas need
// no captures.
EXTGF2005a frame{};
EREGION regions[2] = {};
uint8_t key[8] = {1, 0};
uint8_t block[16] = {};
int32_t size = 8;
char text[260] = "text";
uint8_t record[1024] = {};
int32_t unused = 0;

// The low 32 bits of an address, the form in which a recording entry sees a pointer.
uint32_t Address(const void* at) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)); }
// Goes through an unsigned type, so a returned address is widened with zeros and can be compared
// with kWord.
int64_t AddressResult(const void* at) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(at)); }

// One forwarding function: how to call it, the words its entry must receive and the result the
// caller must get. The words are listed in argument order with the version last, so expectedWords
// has as many elements as the words field says.
struct Row {
  const char* entry;
  size_t words;  // the entry's arguments, the version included
  std::function<int64_t()> call;
  std::vector<uint32_t> expectedWords;
  int64_t expectedResult;
};

// Built once, on first use, and shared by the environment that installs the entries and the test
// that calls them, so a new row gets its entry without further work. To add one, pass stray for
// each argument that is narrowed and expect kAsS16, kAsU16 or kAsByte for it; the result constant
// follows the declared return type.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"FX_GetMaxLayers", 1, [] { return int64_t{FX_GetMaxLayers(kVersion)}; }, {kVersion}, kS16},
      {"FX_LoadTGF", 6,
       [] { return AddressResult(FX_LoadTGF(stray, stray, stray, stray, stray, kVersion)); },
       {kAsU16, kAsS16, kAsS16, kAsS16, kAsS16, kVersion}, kWord},
      {"FX_FreeTGF", 2, [] { FX_FreeTGF(&frame, kVersion); return int64_t{0}; },
       {Address(&frame), kVersion}, 0},
      {"FX_SaveTGF", 2, [] { return int64_t{FX_SaveTGF(&frame, kVersion)}; },
       {Address(&frame), kVersion}, kS16},
      {"FX_InsertEXENTRY", 4,
       [] { return int64_t{FX_InsertEXENTRY(&frame, stray, stray, kVersion)}; },
       {Address(&frame), kAsS16, kAsS16, kVersion}, kS16},
      {"FX_DeleteEXENTRY", 4,
       [] { return int64_t{FX_DeleteEXENTRY(&frame, stray, stray, kVersion)}; },
       {Address(&frame), kAsS16, kAsS16, kVersion}, kS16},
      {"FX_ReduceEntries", 2, [] { return int64_t{FX_ReduceEntries(&frame, kVersion)}; },
       {Address(&frame), kVersion}, kWord},
      {"FX_GetTGFDuration", 2, [] { return int64_t{FX_GetTGFDuration(&frame, kVersion)}; },
       {Address(&frame), kVersion}, kWord},
      {"FX_GetShowLayer", 2, [] { return int64_t{FX_GetShowLayer(stray, kVersion)}; },
       {kAsS16, kVersion}, kS16},
      {"FX_LoadEData", 5,
       [] {
         // ExpectForwarded runs a row twice and the function gets a pointer to the size, so it is
         // set again to let both calls start from 8.
         size = 8;
         return int64_t{FX_LoadEData(kUnmappedTag, key, block, &size, kVersion)};
       },
       {kUnmappedTag, Address(key), Address(block), Address(&size), kVersion}, kS16},
      {"FX_SaveEData", 5,
       [] { return int64_t{FX_SaveEData(kUnmappedTag, key, block, stray, kVersion)}; },
       {kUnmappedTag, Address(key), Address(block), kWhole, kVersion}, kS16},
      {"FX_CreateEData", 5,
       [] { return int64_t{FX_CreateEData(kUnmappedTag, key, block, stray, kVersion)}; },
       {kUnmappedTag, Address(key), Address(block), kWhole, kVersion}, kS16},
      {"FX_PreviousEData", 5,
       [] { return int64_t{FX_PreviousEData(kUnmappedTag, key, block, stray, kVersion)}; },
       {kUnmappedTag, Address(key), Address(block), kWhole, kVersion}, kS16},
      {"FX_NextEData", 5,
       [] { return int64_t{FX_NextEData(kUnmappedTag, key, block, stray, kVersion)}; },
       {kUnmappedTag, Address(key), Address(block), kWhole, kVersion}, kS16},
      {"FX_DeleteEData", 3, [] { return int64_t{FX_DeleteEData(kUnmappedTag, key, kVersion)}; },
       {kUnmappedTag, Address(key), kVersion}, kS16},
      {"FX_AlertMessage", 5,
       [] { return int64_t{FX_AlertMessage(kWhole, stray, kWhole, text, kVersion)}; },
       {kWhole, kAsU16, kWhole, Address(text), kVersion}, kS16},
      {"FX_SlotToInst", 3, [] { return int64_t{FX_SlotToInst(stray, stray, kVersion)}; },
       {kAsS16, kAsU16, kVersion}, kS16},
      {"FX_InstToSlot", 3, [] { return int64_t{FX_InstToSlot(stray, stray, kVersion)}; },
       {kAsS16, kAsU16, kVersion}, kS16},
      {"FX_GetCurERegions", 4,
       [] { return int64_t{FX_GetCurERegions(&unused, &regions[0], &regions[1], kVersion)}; },
       {Address(&unused), Address(&regions[0]), Address(&regions[1]), kVersion}, kS16},
      {"FX_RedrawMusic", 2, [] { return int64_t{FX_RedrawMusic(&regions[0], kVersion)}; },
       {Address(&regions[0]), kVersion}, kWord},
      {"FX_SetCurERegion", 2, [] { return int64_t{FX_SetCurERegion(&regions[0], kVersion)}; },
       {Address(&regions[0]), kVersion}, kWord},
      {"FX_ScrollTo", 3, [] { return int64_t{FX_ScrollTo(stray, stray, kVersion)}; },
       {kAsS16, kAsS16, kVersion}, kWord},
      {"FX_FontNameToNum", 2, [] { return int64_t{FX_FontNameToNum(text, kVersion)}; },
       {Address(text), kVersion}, kS16},
      {"FX_FontNumToName", 3, [] { return int64_t{FX_FontNumToName(stray, text, kVersion)}; },
       {kAsS16, Address(text), kVersion}, kS16},
      {"FX_GetMeasureDuration", 3,
       [] { return int64_t{FX_GetMeasureDuration(stray, stray, kVersion)}; },
       {kAsS16, kAsS16, kVersion}, kWord},
      {"FX_SetCurrentEnigmaDocument", 2,
       [] { return int64_t{FX_SetCurrentEnigmaDocument(stray, kVersion)}; }, {kAsS16, kVersion},
       kS16},
      {"FX_GetNextEnigmaDocument", 2,
       [] { return int64_t{FX_GetNextEnigmaDocument(stray, kVersion)}; }, {kAsS16, kVersion},
       kS16},
      {"FX_GetCurrentEnigmaDocument", 1,
       [] { return int64_t{FX_GetCurrentEnigmaDocument(kVersion)}; }, {kVersion}, kS16},
      {"FX_GetDocumentPath", 3,
       [] { return int64_t{FX_GetDocumentPath(stray, text, kVersion)}; },
       {kAsS16, Address(text), kVersion}, kS16},
      {"FX_StartFinaleEdit", 2, [] { return int64_t{FX_StartFinaleEdit(text, kVersion)}; },
       {Address(text), kVersion}, kWord},
      // An end or a cancel reaches the host only inside an open edit.
      {"FX_EndFinaleEdit", 1,
       [] {
         // The start reaches a recording entry as well, so the probe counts two calls here. The
         // end comes last and replaces the recorded words, which leaves just the version to
         // compare.
         FX_StartFinaleEdit(text, kVersion);
         return int64_t{FX_EndFinaleEdit(kVersion)};
       },
       {kVersion}, kS16},
      {"FX_CancelFinaleEdit", 1,
       [] {
         // Opens a new edit on each run of the row, because the cancel before it has closed the
         // last one.
         FX_StartFinaleEdit(text, kVersion);
         return int64_t{FX_CancelFinaleEdit(kVersion)};
       },
       {kVersion}, kWord},
      {"FX_StartMassEdit", 3, [] { return int64_t{FX_StartMassEdit(kWhole, kWhole, kVersion)}; },
       {kWhole, kWhole, kVersion}, kWord},
      {"FX_EndMassEdit", 3, [] { return int64_t{FX_EndMassEdit(kWhole, stray, kVersion)}; },
       {kWhole, kAsS16, kVersion}, kWord},
      {"FX_ExecuteMenuItem", 2, [] { return int64_t{FX_ExecuteMenuItem(kWhole, kVersion)}; },
       {kWhole, kVersion}, kS16},
      {"FX_GetCurrentWindowInfo", 2,
       [] { return int64_t{FX_GetCurrentWindowInfo(record, kVersion)}; },
       {Address(record), kVersion}, kS16},
      {"FX_GetCurrentPartID", 1, [] { return int64_t{FX_GetCurrentPartID(kVersion)}; },
       {kVersion}, kS16},
      {"FX_GetNextPartID", 2, [] { return int64_t{FX_GetNextPartID(stray, kVersion)}; },
       {kAsS16, kVersion}, kS16},
      {"FX_SetCurrentPartID", 2, [] { return int64_t{FX_SetCurrentPartID(stray, kVersion)}; },
       {kAsS16, kVersion}, kWord},
      {"FX_GetPartName", 2, [] { return AddressResult(FX_GetPartName(stray, kVersion)); },
       {kAsS16, kVersion}, kWord},
      {"FX_CopyCutMusic", 3, [] { return int64_t{FX_CopyCutMusic(record, stray, kVersion)}; },
       {Address(record), kAsS16, kVersion}, kWord},
      {"FX_InsertMergeMusic", 4,
       [] { return int64_t{FX_InsertMergeMusic(stray, record, stray, kVersion)}; },
       {kWhole, Address(record), kAsByte, kVersion}, kByte},
      {"FX_DisposeFinClipFileToken", 2,
       [] { return int64_t{FX_DisposeFinClipFileToken(stray, kVersion)}; }, {kWhole, kVersion},
       kByte},
      {"FX_SetDefaultMusicFont", 4,
       [] { return int64_t{FX_SetDefaultMusicFont(stray, stray, stray, kVersion)}; },
       {kAsS16, kAsS16, kAsU16, kVersion}, kByte},
      {"FX_CreatePercMapRefData", 3,
       [] { return int64_t{FX_CreatePercMapRefData(kWhole, kWhole, kVersion)}; },
       {kWhole, kWhole, kVersion}, kU16},
      {"FX_CountParts", 1, [] { return int64_t{FX_CountParts(kVersion)}; }, {kVersion}, kWord},
      {"FX_GetPlaybackSystem", 1, [] { return int64_t{FX_GetPlaybackSystem(kVersion)}; },
       {kVersion}, kS16},
      {"FX_ProcessMidiData", 2, [] { return int64_t{FX_ProcessMidiData(kWhole, kVersion)}; },
       {kWhole, kVersion}, kWord},
      {"FX_GetTextEncoding", 1, [] { return int64_t{FX_GetTextEncoding(kVersion)}; }, {kVersion},
       kWord},
  };
  return rows;
}

// The entries forwarded without interpretation: their words whole, the version, an s16 answer.
#define FX_WORDS_0
// Each list ends in a comma so that the version can follow it directly; the list of no words is
// empty for the same reason. The words are all different, which shows a swapped or dropped
// argument, and have high bits set, which shows a narrowed one: 0xA0000001 cut to 16 bits would
// arrive as 1.
#define FX_WORDS_1 0xA0000001u,
#define FX_WORDS_2 FX_WORDS_1 0xA0000002u,
#define FX_WORDS_3 FX_WORDS_2 0xA0000003u,
#define FX_WORDS_4 FX_WORDS_3 0xA0000004u,
#define FX_WORDS_5 FX_WORDS_4 0xA0000005u,
#define FX_WORDS_6 FX_WORDS_5 0xA0000006u,
#define FX_WORDS_7 FX_WORDS_6 0xA0000007u,
#define FX_WORDS_8 FX_WORDS_7 0xA0000008u,
#define FX_WORDS_9 FX_WORDS_8 0xA0000009u,
// Nine words from the list before and ten more, 0x0A to 0x13 in the low byte, make 19. An entry
// with a count that has no list here, such as 12, does not compile until one is added.
#define FX_WORDS_19 FX_WORDS_9 0xA000000Au, 0xA000000Bu, 0xA000000Cu, 0xA000000Du, 0xA000000Eu, \
    0xA000000Fu, 0xA0000010u, 0xA0000011u, 0xA0000012u, 0xA0000013u,

// The rows come from the list macro of the pass-through entries, so a name added to that list is
// tested without a change here, provided its word count has a list above.
const std::vector<Row>& PassThroughRows() {
// For a count of 2 the row has 3 words, calls the function with 0xA0000001, 0xA0000002 and
// kVersion, and expects those same three back from the probe. The answer is expected as s16 for
// all of them.
#define FX_PASSTHROUGH_ROW(name, count)                                        \
  {#name, count + 1, [] { return int64_t{name(FX_WORDS_##count kVersion)}; }, \
   {FX_WORDS_##count kVersion}, kS16},
  static const std::vector<Row> rows = {FX_PASSTHROUGH_ENTRIES(FX_PASSTHROUGH_ROW)};
#undef FX_PASSTHROUGH_ROW
  return rows;
}

// Bridges a count known at run time and a template argument: the row's count is compared with N,
// and only rows that match get the entry instantiated for N words.
template <size_t N>
void InstallEntriesOf(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    if (row.words == N) hostEntries[row.entry] = EntryOf<N>();
  }
}

// Goes through the rows once for each N of the sequence, so each row is given the entry that fits
// it.
template <size_t... N>
void InstallEntries(const std::vector<Row>& rows, std::index_sequence<N...>) {
  (InstallEntriesOf<N>(rows), ...);
}

// Fills hostEntries before the first test. The forwarding functions look an entry up once and keep
// the answer, so an entry added after its first call would stay missing.
class RecordingHost : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const auto* rows : {&Rows(), &PassThroughRows()}) {
      // Covers 0 to 20 words; the longest pass-through row needs 20, its 19 words and the version.
      // A row with more would get no entry and stop at the first assertion of ExpectForwarded.
      InstallEntries(*rows, std::make_index_sequence<21>());
    }
  }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new RecordingHost);

// Runs one row twice: the first call checks the words and the result, the second shows that the
// entry found before is used again.
void ExpectForwarded(const Row& row) {
  SCOPED_TRACE(row.entry);
  // Stops here if no entry was installed, since the call would then give the default of a missing
  // entry and the failures after it would mislead.
  ASSERT_EQ(hostEntries.count(row.entry), 1u) << "no entry of " << row.words << " words";
  probe = {};
  EXPECT_EQ(row.call(), row.expectedResult);
  // At least one call and not exactly one, because the rows that end or cancel an edit also start
  // it, which makes two.
  EXPECT_GE(probe.calls, 1);
  EXPECT_EQ(probe.words, row.expectedWords);
  // Called again, the entry is not looked up again.
  row.call();
  // The count covers the whole program, so it holds even if another test has already called the
  // same entry, as the module test does with FX_GetMaxLayers.
  EXPECT_EQ(entryLookups[row.entry], 1);
}

TEST(ForwardingTable, EveryRowNarrowsItsArgumentsAndItsResultAsDeclared) {
  for (const Row& row : Rows()) ExpectForwarded(row);
}

TEST(ForwardingTable, EntriesForwardedWithoutInterpretationPassEveryWordWhole) {
  for (const Row& row : PassThroughRows()) ExpectForwarded(row);
}

// Asks for the handle before and after a forwarding call, yet the two names appear once each: the
// function uses the module already found. The list is never cleared, so this also covers lookups
// made by tests that ran earlier.
TEST(HostModule, IsLookedUpOnceFinaleFirstThenTheDemoVersion) {
  EXPECT_EQ(GetFinaleHandle(), &demoModule);
  FX_GetMaxLayers(kVersion);
  EXPECT_EQ(GetFinaleHandle(), &demoModule);
  EXPECT_EQ(moduleQueries, (std::vector<std::string>{"FINALE.EXE", "FINDEMO.EXE"}));
}

// Without the two dialog entries the platform stands in for them at every interface version,
// also above 0x0B01FFFF.
TEST(Dialogs, AHostWithoutTheDialogEntriesIsServedByThePlatform) {
  int dialog = 0;
  // The first version lies at the upper end of the range served by the platform in any case; the
  // other two would go to the host if it had the entries.
  for (uint32_t version : {0x0B01FFFFu, 0x0B020000u, 0x0F000200u}) {
    SCOPED_TRACE(version);
    dialogItemQueries.clear();
    showWindowCalls.clear();
    EXPECT_EQ(FX_GetDlgCntl(&dialog, 7, version), &dialogItem);
    // The cast leaves 0, since 0x10000 has a zero low half, so the item is hidden with command 0.
    // The -1 below is nonzero and becomes command 1.
    EXPECT_EQ(FX_ShowHideDlgItem(&dialog, 8, static_cast<int16_t>(0x10000), version), 31);
    EXPECT_EQ(FX_ShowHideDlgItem(&dialog, 9, -1, version), 31);
    // Showing or hiding an item first asks the platform for it, so items 8 and 9 appear here next
    // to the direct query for 7.
    EXPECT_EQ(dialogItemQueries, (std::vector<std::pair<void*, int32_t>>{
                                     {&dialog, 7}, {&dialog, 8}, {&dialog, 9}}));
    EXPECT_EQ(showWindowCalls, (std::vector<std::pair<void*, int32_t>>{
                                   {&dialogItem, 0}, {&dialogItem, 1}}));
  }
  // One lookup in total over the three versions, although it found nothing: the missing entry is
  // remembered.
  EXPECT_EQ(entryLookups["FX_GetDlgCntl"], 1);
  EXPECT_EQ(entryLookups["FX_ShowHideDlgItem"], 1);
}

}  // namespace
