// The checks of the library's life: its exports, its start-up, loading it again and again, and
// calls out of the host's order.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include "host/host.h"
#include "host/validate/checklist.h"
#include "host/validate/invocation.h"
#include "host/validate/pluginsession.h"
#include "host/validate/resourceusage.h"
#include "host/validate/scope.h"
#include "platform/platform.h"

namespace finalehost::validate {

namespace {

constexpr double kStartupBudgetSeconds = 2.0;
// Must stay above kWarmUpCycles, because the first measure is taken when the cycle number equals
// that constant.
constexpr int kLoadCycles = 100;
// Loads before the first measure: what the first loads leave for good (caches of the loader,
// the host's first lookups) is not growth.
constexpr int kWarmUpCycles = 10;
// Heap that may come and go between two measures without counting as growth.
constexpr int64_t kHeapNoiseBytes = 16 * 1024;
// The same for the process's memory, which moves in pages and in the allocator's own blocks.
constexpr int64_t kMemoryNoiseBytes = 4 * 1024 * 1024;
// What AddressSanitizer's own bookkeeping keeps of every load of an instrumented library
// (about 90 kB for the plug-in), which is no growth of the plug-in's.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kMemoryNoiseBytesPerLoad = 256 * 1024;
#else
constexpr int64_t kMemoryNoiseBytesPerLoad = 0;
#endif

// Whether `address` lies in the library's own module rather than in one it depends on.
bool InsideLibrary(const PluginLibrary& library, const void* address) {
#if defined(_WIN32)
  HMODULE owner = nullptr;
  // With these flags the call takes an address inside a module instead of a name, and it leaves
  // the module's reference count alone, so there is no handle to release here.
  const DWORD flags =
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!GetModuleHandleExA(flags, static_cast<LPCSTR>(address), &owner)) return false;
  return owner == static_cast<HMODULE>(library.Module());
#else
  // The loader's name for the opened library is compared with the name of the object that holds
  // the address. If either lookup fails the answer is false, which the exports check reports as a
  // problem.
  link_map* map = nullptr;
  if (dlinfo(library.Module(), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return false;
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
  return std::string(info.dli_fname) == map->l_name;
#endif
}

// The lookup may answer with an address in another module: dlsym also searches the libraries this
// one depends on, and a Windows export can be forwarded. That is why ExportsCheck passes the
// address on to InsideLibrary.
const void* ExportAddress(const PluginLibrary& library, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<const void*>(
      GetProcAddress(static_cast<HMODULE>(library.Module()), name));
#else
  return dlsym(library.Module(), name);
#endif
}

// The steady clock does not jump when the system time is set, so the span cannot come out
// negative.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
  return text;
}

}  // namespace

// Looks up each name of the export list and tests where it resolves. If the library cannot be
// opened, the outcome filled in by OpenPlugin is returned as it is.
CheckOutcome ExportsCheck(const CheckSettings& settings, CheckLog& log) {
  CheckOutcome failure;
  auto library = OpenPlugin(settings, log, failure);
  if (!library) return failure;
  Findings findings(log);
  for (const char* name : kExtensionExportNames) {
    log.Step(std::string("finding ") + name);
    if (!InsideLibrary(*library, ExportAddress(*library, name))) {
      findings.Add(std::string(name) + " resolves outside the library (in a module it depends on)");
    }
  }
  return findings.Outcome("the six exports resolve inside the library");
}

CheckOutcome StartupCheck(const CheckSettings& settings, CheckLog& log) {
  // Taken before the library is opened, so that loading counts towards the budget.
  const auto start = std::chrono::steady_clock::now();
  CheckOutcome failure;
  auto library = OpenPlugin(settings, log, failure);
  if (!library) return failure;
  const std::vector<PluginCommand> commands = StartPlugin(*library, settings, log);
  // Read before the menu is written to the log and before Terminate, neither of which belongs to
  // the start-up time.
  const double seconds = SecondsSince(start);
  for (const PluginCommand& command : commands) {
    log.Note(std::to_string(command.menuIndex) + "  " + command.menuText);
  }
  // Stands before the verdicts, so the plug-in is terminated on the failing paths as well.
  library->Terminate();
  const std::string took = "load, version, init and menu took " + Milliseconds(seconds) +
                           " (budget " + Milliseconds(kStartupBudgetSeconds) + ")";
  // The time is judged first: a plug-in that needs 2.5 seconds and offers no command is reported
  // as too slow, with "2500.0 ms" against a budget of "2000.0 ms".
  if (seconds > kStartupBudgetSeconds) return CheckOutcome::Fail(took);
  if (commands.empty()) return CheckOutcome::Fail("the plug-in offers no command; " + took);
  return CheckOutcome::Pass(took + ", " + std::to_string(commands.size()) +
                            (commands.size() == 1 ? " command" : " commands"));
}

// Loads, starts, terminates and unloads the plug-in in a loop, and compares the process's
// resources after the warm-up with those after the last cycle. Growth is measured over the whole
// span, so a small leak in each load adds up to something visible.
CheckOutcome LoadUnloadCheck(const CheckSettings& settings, CheckLog& log) {
  // Above the default strictness the base of 100 loads is multiplied by the strictness less 4, so
  // a strictness of 7 gives 300 loads.
  const int cycles = settings.strictness <= kDefaultStrictness
                         ? kLoadCycles
                         : kLoadCycles * (settings.strictness - 4);
  ResourceUsage first;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    {
      log.Step("loading and unloading (" + std::to_string(cycle) + " of " + std::to_string(cycles) +
               ")");
      CheckOutcome failure;
      // The library lives in this inner block, so it is released before the measure below is
      // taken. Moved outside, it would still be loaded when the figures are read.
      auto library = OpenPlugin(settings, log, failure);
      if (!library) {
        // A failure to load in any cycle is passed on with this flag cleared and with the number
        // of the cycle in front of the reason.
        failure.unusableLibrary = false;
        failure.reason = "load " + std::to_string(cycle) + " failed: " + failure.reason;
        return failure;
      }
      library->StartUp(*settings.host, settings.hostVersion);
      library->Terminate();
    }
    if (cycle == kWarmUpCycles) first = CurrentResourceUsage();
  }
  // Read after the last unload, the same point of the cycle as the first measure, so that the two
  // can be compared.
  const ResourceUsage last = CurrentResourceUsage();
  const std::string over = " over the last " + std::to_string(cycles - kWarmUpCycles) + " loads";
  Findings findings(log);
  const int64_t heapGrowth = last.heapBytes - first.heapBytes;
  // A negative first figure means there is nothing to compare with, and the test is skipped.
  // Growth of exactly 16384 bytes still passes.
  if (first.heapBytes >= 0 && heapGrowth > kHeapNoiseBytes) {
    findings.Add("the heap grew by " + std::to_string(heapGrowth) + " bytes" + over);
  }
  // Handles and mappings get no allowance, unlike the memory figures: a single one more after the
  // last load than after the warm-up is a finding.
  if (first.handles >= 0 && last.handles > first.handles) {
    findings.Add(std::to_string(last.handles - first.handles) + " more open handles" + over);
  }
  if (first.mappings >= 0 && last.mappings > first.mappings) {
    findings.Add(std::to_string(last.mappings - first.mappings) + " more file mappings" + over);
  }
  // A block the plug-in maps for itself is no heap, but the process holds it all the same.
  const struct {
    const char* what;
    int64_t first;
    int64_t last;
  } memories[] = {{"address space", first.addressSpaceBytes, last.addressSpaceBytes},
                  {"resident memory", first.residentBytes, last.residentBytes}};
  // For 100 loads the allowance covers the 90 after the warm-up. Without AddressSanitizer it stays
  // at 4 MB; with it, 90 times 256 kB are added, 26.5 MB in all.
  const int64_t memoryNoise =
      kMemoryNoiseBytes + kMemoryNoiseBytesPerLoad * (cycles - kWarmUpCycles);
  for (const auto& memory : memories) {
    if (memory.first >= 0 && memory.last - memory.first > memoryNoise) {
      findings.Add("the process's " + std::string(memory.what) + " grew by " +
                   std::to_string(memory.last - memory.first) + " bytes" + over);
    }
  }
  log.Note(
      "heap in use " + std::to_string(first.heapBytes) + " -> " + std::to_string(last.heapBytes) +
      " bytes, open handles " + std::to_string(first.handles) + " -> " +
      std::to_string(last.handles) + ", file mappings " + std::to_string(first.mappings) + " -> " +
      std::to_string(last.mappings) + ", address space " + std::to_string(first.addressSpaceBytes) +
      " -> " + std::to_string(last.addressSpaceBytes) + " bytes, resident " +
      std::to_string(first.residentBytes) + " -> " + std::to_string(last.residentBytes) + " bytes");
  return findings.Outcome(std::to_string(cycles) + " loads and unloads, nothing grew");
}

// Takes one loaded library through an unusual order of calls: enumerate and invoke before Version,
// Init twice, Terminate, enumerate and invoke again, Terminate twice, then a normal new start. The
// steps build on each other's state, so their order is part of the check.
CheckOutcome CallOrderCheck(const CheckSettings& settings, CheckLog& log) {
  ExampleSession session;
  CheckOutcome failure;
  if (!OpenOnExample(settings, log, session, failure)) return failure;
  Findings findings(log);
  // The first passes a null pointer and leaves the document its own selection; the second passes a
  // zeroed record and makes it the document's selection too.
  const std::vector<NamedSelection> selections = {{"a null selection", std::nullopt},
                                                  {"an empty selection", EREGION{}}};

  // Invokes every index the plug-in offered, with nothing selected: whatever state the plug-in
  // is in, such a call may fail but must not crash, write or leave anything behind.
  auto invokeEach = [&](size_t count, const std::string& when) {
    for (size_t index = 0; index < count; ++index) {
      // The command is made up from the bare index, because after Terminate there need not be a
      // menu to take it from. Its text serves the messages alone.
      PluginCommand command;
      command.menuIndex = static_cast<int16_t>(index);
      command.menuText = "menu index " + std::to_string(index);
      for (const NamedSelection& selection : selections) {
        log.Step("invoking " + command.menuText + " " + when + " on " + selection.name);
        const Run run{&session.example, &selection, &command, platform::kAnswerYes,
                      settings.hostVersion};
        const RunResult result = RunCommand(*settings.host, *session.library, run);
        // The comparison is given the selection RunCommand stored, since that may differ from the
        // one in the example document without the plug-in having done anything.
        std::vector<std::string> problems =
            AnyChanges(session.example.document, result.after, result.storedSelection);
        // Of the run properties only the balance is asked here; changes to the document are
        // already covered by the stricter AnyChanges.
        for (std::string& problem : RunProblems(run, result, kBalance)) {
          problems.push_back(std::move(problem));
        }
        for (const std::string& problem : problems) {
          findings.Add(command.menuText + " invoked " + when + " on " + selection.name + ": " +
                       problem);
        }
      }
    }
  };

  // This tells the host its version, not the plug-in, which first hears of it through Version
  // further down.
  settings.host->SetVersion(settings.hostVersion);
  log.Step("enumerating before the version is told");
  // A plug-in may offer nothing at this point; the count is then 0 and the early invocations do
  // nothing.
  const size_t offeredEarly = EnumerateMenu(*session.library).size();
  invokeEach(offeredEarly, "before the version is told");

  log.Step("telling the version, then init twice");
  session.library->Version(settings.hostVersion);
  uint32_t flags = 0;
  session.library->Init(flags);
  session.library->Init(flags);
  // The menu after the double Init is the yardstick for the rest of the check: its size sets the
  // indexes invoked after Terminate, and the menu of the new start must equal it.
  const std::vector<MenuRecordBytes> afterDoubleInit = EnumerateMenu(*session.library);

  log.Step("terminating, then enumerating");
  session.library->Terminate();
  // The result is dropped on purpose of the sequence: what counts is that the call returns, and
  // the size taken before Terminate is used for the invocations.
  EnumerateMenu(*session.library);
  invokeEach(afterDoubleInit.size(), "after terminate");
  log.Step("terminating a second time");
  session.library->Terminate();

  log.Step("starting again after terminate");
  session.library->Version(settings.hostVersion);
  session.library->Init(flags);
  // The comparison covers the number of records, their order and their contents, so an Init that
  // appended commands a second time would show as a longer menu on one side.
  if (EnumerateMenu(*session.library) != afterDoubleInit) {
    findings.Add(
        "the menu after terminate and a new start differs from the menu after a double "
        "init");
  }
  session.library->Terminate();
  log.Note("before the version was told the plug-in offered " + std::to_string(offeredEarly) +
           " commands, after it " + std::to_string(afterDoubleInit.size()));
  return findings.Outcome(
      "enumerate and invoke before the version is told and after terminate, double init and "
      "terminate: nothing written, nothing left behind");
}

}  // namespace finalehost::validate
