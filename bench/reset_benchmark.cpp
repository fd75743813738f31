// The reset command on generated documents from about a thousand to a hundred thousand
// tuplets, against two baselines run on the same substitute host in the same run:
//
//   floor   exactly the host calls the plug-in makes, in its order and with its arguments, and
//           no other work (resetfloor.h): what the host costs; the rest is the plug-in's;
//   fewest  the fewest host calls that give the same document: each frame of a layer with
//           entries loaded and freed once, each tuplet the frame lists loaded and saved once.
//
// Both call the host's entries directly, as the plug-in's host call layer does at its end. The
// run checks that the plug-in and the floor make the same calls (the full trace on the smallest
// document, the count of every entry on each) and that all three leave the same document. Per
// size it prints the time per tuplet of each, the plug-in's against both baselines, host calls
// per tuplet, heap allocations per tuplet (the plug-in's own and the host's) and the most heap
// the plug-in held at once; then the host's own cost per call of the entries on the path.
//
// `reset_benchmark profile plug-in|floor|fewest MEASURES [TIMES]` runs one command on one size
// (once, or that many times) and prints nothing, for a profiler: under valgrind
// --tool=callgrind, collect only FinaleExtensionInvoke, bench::FloorReset or
// (anonymous namespace)::FewestCallsReset.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/allocations.h"
#include "bench/calltrace.h"
#include "bench/resetfloor.h"
#include "boundary/tags.h"
#include "framework/entries/tupletstyles.h"
#include "host/commandrun.h"
#include "host/entryregistry.h"
#include "host/host.h"
#include "host/pluginlibrary.h"
#include "host/validate/testdocuments.h"

#if !defined(_WIN32)
extern "C" void* FinaleHostEntryAddress(const char* name);
#endif

namespace {

#if defined(_WIN32)
// The host's entries as this program, FINALE.EXE, exports them (once the registry, which
// names them all, is linked in: see main).
void* HostEntry(const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), name));
}
// The plug-in library links a C++ runtime of its own: its heap is not seen from here.
constexpr bool kPluginHeapSeen = false;
#else
void* HostEntry(const char* name) { return FinaleHostEntryAddress(name); }
constexpr bool kPluginHeapSeen = true;
#endif

using finalehost::CommandRun;
using finalehost::Document;
using finalehost::Host;

constexpr int kStaves = 16;
constexpr int kLayers = 2;
constexpr int kEntriesPerLayer = 4;  // two of them start a tuplet
constexpr uint32_t kVersion = 0x0F000200;
constexpr int kSizes[] = {16, 125, 1000, 1600};  // measures
// Every size is run at least this often and for at least this long; the best run counts. The
// three commands take turns, and so do the sizes, in rounds of a slice of that time each, so
// that a slower phase of the machine meets all three commands and all sizes alike.
constexpr int kMinimumRepeats = 5;
constexpr double kMinimumSeconds = 1.0;
constexpr int kRounds = 8;

// measures x 16 staves x 2 layers, 4 entries a layer, tuplets on entries 0 and 2 that all
// differ from the definition. All four layers are shown: two of each cell's frames are empty.
Document MakeDocument(int measures) {
  Document document;
  auto& staves = document.score.InstrumentList(finalehost::kGlobalInstrumentList);
  for (int staff = 1; staff <= kStaves; ++staff) staves.push_back(static_cast<int16_t>(staff));
  EDTTuplet2005 different = finalehost::validate::LargeDefinition();
  different.styleFlags = 0x0042;
  different.position1 = 17;
  const auto* differentBytes = reinterpret_cast<const uint8_t*>(&different);
  const EDTTuplet2005 definition = finalehost::validate::LargeDefinition();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&definition);
  document.records.Put(tags::kTupletPrefs, finalehost::ItemKey(0),
                       finalehost::RecordBytes(bytes, bytes + sizeof definition));
  for (int measure = 1; measure <= measures; ++measure) {
    document.score.AddMeasure(4096);
    for (int staff = 1; staff <= kStaves; ++staff) {
      for (int layer = 0; layer < kLayers; ++layer) {
        auto& entries = document.score.Layer(static_cast<int16_t>(staff),
                                             static_cast<int16_t>(measure), layer);
        for (int i = 0; i < kEntriesPerLayer; ++i) {
          const EXENTRY entry = finalehost::SingleNoteEntry(
              document.score.TakeEntryNumber(), 1024 * i, 1024, i % 2 == 0 ? kEntryTuplet : 0);
          entries.push_back(entry);
          if (i % 2 == 0) {
            document.records.Put(
                tags::kTuplet, finalehost::EntryKey(entry.entryNumber),
                finalehost::RecordBytes(differentBytes, differentBytes + sizeof different));
          }
        }
      }
    }
  }
  return document;
}

// Puts `source` into a fresh host, as a document the host has just opened: its record store
// has its lookup index (built on the first lookup).
void OpenDocument(const Document& source) {
  Host& host = Host::Current();
  host.Reset();
  host.OpenDocument(source).records.Find(tags::kTupletPrefs, finalehost::ItemKey(0));
}

// The fewest calls: for each cell and each of the layers that hold entries its frame once, and
// for each tuplet the frame lists one load and one save of its record.
void FewestCallsReset(const bench::FloorEntries& host) {
  EDTTuplet2005 definition{};
  uint8_t key[8] = {};
  int32_t size = sizeof definition;
  if (host.loadEData(tags::kTupletPrefs, key, &definition, &size, kVersion) == 0) return;
  EDTTuplet2005 carried = definition;
  tupletstyles::CarryDefinition(definition, carried, true);
  const Document& document = Host::Current().CurrentDocument();
  const int16_t measures = document.score.MeasureCount();
  const auto slots = static_cast<int16_t>(document.score.GlobalStaves().size());
  for (int16_t measure = 1; measure <= measures; ++measure) {
    for (int16_t slot = 1; slot <= slots; ++slot) {
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        EXTGF2005a* frame = host.loadTGF(0, slot, measure, layer, 0, kVersion);
        if (frame == nullptr) continue;
        for (int16_t t = 0; t < frame->tupletCount; ++t) {
          const EXTGFTUPLET& start = frame->tuplets[t];
          uint8_t tupletKey[8] = {};
          std::memcpy(tupletKey, &frame->entries[start.entryIndex].entryNumber, 4);
          std::memcpy(tupletKey + 4, &start.tupletNumber, 2);
          EDTTuplet2005 tuplet{};
          int32_t tupletSize = sizeof tuplet;
          if (host.loadEData(tags::kTuplet, tupletKey, &tuplet, &tupletSize, kVersion) == 0) {
            continue;
          }
          EDTTuplet2005 reset = carried;
          std::memcpy(reset.reserved, tuplet.reserved, sizeof reset.reserved);
          reset.optionFlags =
              static_cast<uint16_t>((carried.optionFlags & 0x001F) | (tuplet.optionFlags & 0xFFE0));
          host.saveEData(tags::kTuplet, tupletKey, &reset, sizeof reset, kVersion);
        }
        host.freeTGF(frame, kVersion);
      }
    }
  }
}

struct Run {
  double seconds = 1e30;
  uint64_t pluginAllocations = 0;
  uint64_t otherAllocations = 0;
  int64_t pluginPeakBytes = 0;
  std::map<std::string, uint64_t> calls;
  Document result;
  bool kept = false;
};

// Runs `command` once on `source` and keeps the run if it is the fastest yet. Only the
// command is timed: the run starts on `source` itself (no copy), and what it left is looked at
// after the clock stopped. False when the command left a frame unfreed or an edit open.
template <typename Command>
bool MeasureOnce(const Document& source, Command command, Run& best) {
  OpenDocument(source);
  CommandRun run(Host::Current(), source);
  bench::ResetPluginPeak();
  const bench::AllocationCounts before = bench::Allocations();
  const auto start = std::chrono::steady_clock::now();
  command(run);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bench::AllocationCounts after = bench::Allocations();
  if (seconds < best.seconds) {
    best.seconds = seconds;
    best.pluginAllocations = after.plugin - before.plugin;
    best.otherAllocations = after.other - before.other;
    best.pluginPeakBytes = after.pluginPeakBytes - before.pluginBytes;
    best.calls = run.CallCounts();
  }
  if (!best.kept) {
    best.result = run.After();
    best.kept = true;
  }
  return !run.LeftSomethingBehind();
}

template <typename Command>
std::string TraceOf(const Document& source, Command command) {
  OpenDocument(source);
  CommandRun run(Host::Current(), source);
  Host::Current().LogCalls(true);
  command(run);
  std::string trace = bench::CallTrace(Host::Current());
  Host::Current().LogCalls(false);
  return trace;
}

uint64_t Total(const std::map<std::string, uint64_t>& calls) {
  uint64_t total = 0;
  for (const auto& [entry, count] : calls) total += count;
  return total;
}

// ---- The host's cost per call ---------------------------------------------------------------

template <typename Call>
double NanosecondsPerCall(int calls, Call call) {
  double best = 1e30;
  for (int repeat = 0; repeat < 5; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) call(i);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
  }
  return best / calls * 1e9;
}

void PrintHostCosts(const bench::FloorEntries& host, const Document& source) {
  OpenDocument(source);
  const Document& document = Host::Current().CurrentDocument();
  const int16_t measures = document.score.MeasureCount();
  // The tuplets' keys in the order of the walk, so that the loads meet the store as the reset
  // meets it.
  std::vector<uint32_t> entryNumbers;
  for (int16_t measure = 1; measure <= measures; ++measure) {
    for (int16_t staff = 1; staff <= kStaves; ++staff) {
      for (int layer = 0; layer < kLayers; ++layer) {
        for (const EXENTRY& entry : *document.score.FindLayer(staff, measure, layer)) {
          if ((entry.flags & kEntryTuplet) != 0) entryNumbers.push_back(entry.entryNumber);
        }
      }
    }
  }
  const int tuplets = static_cast<int>(entryNumbers.size());
  const auto keyOf = [&](int i, int16_t incidence) {
    std::array<uint8_t, 8> key{};
    std::memcpy(key.data(), &entryNumbers[static_cast<size_t>(i)], 4);
    std::memcpy(key.data() + 4, &incidence, 2);
    return key;
  };
  EDTTuplet2005 tuplet{};
  const int cells = measures * kStaves;
  struct Row {
    const char* what;
    double nanoseconds;
  };
  const Row rows[] = {
      {"FX_GetMaxLayers", NanosecondsPerCall(tuplets, [&](int) { host.getMaxLayers(kVersion); })},
      {"FX_GetShowLayer", NanosecondsPerCall(tuplets, [&](int i) {
         host.getShowLayer(i % 4, kVersion);
       })},
      {"FX_InstToSlot", NanosecondsPerCall(tuplets, [&](int i) {
         host.instToSlot(1 + i % kStaves, 0, kVersion);
       })},
      {"FX_SlotToInst", NanosecondsPerCall(tuplets, [&](int i) {
         host.slotToInst(1 + i % kStaves, 0, kVersion);
       })},
      {"FX_LoadEData, a tuplet", NanosecondsPerCall(tuplets, [&](int i) {
         auto key = keyOf(i, 0);
         int32_t size = sizeof tuplet;
         host.loadEData(tags::kTuplet, key.data(), &tuplet, &size, kVersion);
       })},
      {"FX_LoadEData, no such incidence", NanosecondsPerCall(tuplets, [&](int i) {
         auto key = keyOf(i, 1);
         int32_t size = sizeof tuplet;
         host.loadEData(tags::kTuplet, key.data(), &tuplet, &size, kVersion);
       })},
      {"FX_SaveEData, a tuplet", NanosecondsPerCall(tuplets, [&](int i) {
         auto key = keyOf(i, 0);
         host.saveEData(tags::kTuplet, key.data(), &tuplet, sizeof tuplet, kVersion);
       })},
      {"FX_LoadTGF + FX_FreeTGF, 4 entries", NanosecondsPerCall(cells * kLayers, [&](int i) {
         const int cell = i / kLayers;
         EXTGF2005a* frame =
             host.loadTGF(0, 1 + cell % kStaves, 1 + cell / kStaves, i % kLayers, 1, kVersion);
         host.freeTGF(frame, kVersion);
       })},
      {"FX_LoadTGF + FX_FreeTGF, empty", NanosecondsPerCall(cells * kLayers, [&](int i) {
         const int cell = i / kLayers;
         EXTGF2005a* frame = host.loadTGF(0, 1 + cell % kStaves, 1 + cell / kStaves,
                                          kLayers + i % kLayers, 1, kVersion);
         host.freeTGF(frame, kVersion);
       })},
  };
  std::printf("\nThe host's own cost per call, largest document (%d records), best of 5:\n",
              static_cast<int>(document.records.Size()));
  for (const Row& row : rows) std::printf("  %-36s %7.1f ns\n", row.what, row.nanoseconds);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
#if defined(_WIN32)
  // The registry refers to every entry, so that the linker keeps them all for the export table.
  finalehost::EntryRegistry::Global();
  // FINALE.EXE PLUGIN.DLL FLOOR.DLL [profile ...]: the two libraries by their Windows paths.
  if (argc < 3) {
    std::fprintf(stderr, "usage: FINALE.EXE TestExtension.dll ResetFloor.dll [profile ...]\n");
    return 2;
  }
  const std::string pluginPath = argv[1];
  HMODULE floorLibrary = LoadLibraryA(argv[2]);
  using FloorInvoke = uint32_t FX_CALL(EREGION*);
  auto* floorInvoke = floorLibrary != nullptr
                          ? reinterpret_cast<FloorInvoke*>(
                                reinterpret_cast<void*>(GetProcAddress(floorLibrary, "ResetFloorInvoke")))
                          : nullptr;
  if (floorInvoke == nullptr) {
    std::fprintf(stderr, "%s: no floor library with ResetFloorInvoke\n", argv[2]);
    return 2;
  }
  argc -= 2;
  argv += 2;
#else
  const std::string pluginPath = TEST_PLUGIN_PATH;
#endif
  auto plugin = finalehost::PluginLibrary::Open(pluginPath, error);
  if (!plugin) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  plugin->StartUp(Host::Current(), Host::kAnnouncedVersion);
#if !defined(_WIN32)
  bench::CountAsPlugin(plugin->Module() != nullptr
                           ? dlsym(plugin->Module(), "FinaleExtensionInvoke")
                           : nullptr);
#endif
  bench::FloorEntries host;
  if (!host.Find(&HostEntry)) {
    std::fprintf(stderr, "the host lacks an entry of the floor\n");
    return 2;
  }

  // The three commands, each run as part of a CommandRun: the plug-in's through it, the two
  // baselines beside it.
  const auto pluginReset = [&](CommandRun& run) {
    EREGION region = run.After().WholeDocument();
    run.Invoke(*plugin, 0, &region);
  };
  const auto floorReset = [&](CommandRun& run) {
    EREGION region = run.After().WholeDocument();
#if defined(_WIN32)
    floorInvoke(&region);
#else
    bench::FloorReset(host, &region);
#endif
  };
  const auto fewestReset = [&](CommandRun&) { FewestCallsReset(host); };

  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "profile") {
    const std::string which = argv[2];
    const Document source = MakeDocument(std::atoi(argv[3]));
    const int repeats = argc == 5 ? std::atoi(argv[4]) : 1;
    for (int repeat = 0; repeat < repeats; ++repeat) {
      OpenDocument(source);
      CommandRun run(Host::Current(), source);
      if (which == "plug-in") {
        pluginReset(run);
      } else if (which == "floor") {
        floorReset(run);
      } else if (which == "fewest") {
        fewestReset(run);
      } else {
        std::fprintf(stderr, "profile plug-in, floor or fewest\n");
        return 2;
      }
    }
    return 0;
  }

  std::printf("Reset command on generated documents: %d staves x %d layers (4 shown), %d entries"
              " a layer,\n2 tuplets a layer; best of at least %d runs and %.1f s per size, the"
              " sizes taking turns in %d rounds.\n\n",
              kStaves, kLayers, kEntriesPerLayer, kMinimumRepeats, kMinimumSeconds, kRounds);
  std::printf("                     time per tuplet, us      plug-in against  host calls/tuplet"
              "  plug-in's own heap         host\n");
  std::printf(" measures  tuplets  plug-in  floor fewest   own     floor  fewest   plug-in  fewest"
              "  allocs/tuplet  peak bytes  allocs/tuplet\n");
  std::vector<double> perTuplet;
  std::vector<double> ownPerTuplet;
  std::vector<double> againstFloor;
  std::map<std::string, uint64_t> lastCalls;
  std::map<std::string, uint64_t> lastFewestCalls;
  double lastTuplets = 1;
  const Document* largest = nullptr;
  bool sameTrace = true;
  // Every size's documents and runs, the sizes measured in turn.
  struct Size {
    int measures = 0;
    Document source;
    Run pluginRun, floorRun, fewestRun;
    int repeats = 0;
    double spent = 0;
  };
  std::vector<Size> sizes;
  for (int measures : kSizes) {
    Size& size = sizes.emplace_back();
    size.measures = measures;
    size.source = MakeDocument(measures);
    if (measures == kSizes[0] &&
        TraceOf(size.source, pluginReset) != TraceOf(size.source, floorReset)) {
      std::fprintf(stderr, "the plug-in and the floor made different calls\n");
      sameTrace = false;
    }
  }
  for (int round = 0; round < kRounds; ++round) {
    const bool last = round + 1 == kRounds;
    for (Size& size : sizes) {
      const double slice = kMinimumSeconds * (round + 1) / kRounds;
      while (size.spent < slice || (last && size.repeats < kMinimumRepeats) ||
             size.repeats <= round) {
        const auto start = std::chrono::steady_clock::now();
        const bool clean = MeasureOnce(size.source, pluginReset, size.pluginRun) &&
                           MeasureOnce(size.source, floorReset, size.floorRun) &&
                           MeasureOnce(size.source, fewestReset, size.fewestRun);
        if (!clean) {
          std::fprintf(stderr, "a reset left a frame unfreed or an edit open\n");
          return 1;
        }
        size.spent +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++size.repeats;
      }
    }
  }
  for (Size& size : sizes) {
    const int measures = size.measures;
    const Document& source = size.source;
    const Run& pluginRun = size.pluginRun;
    const Run& floorRun = size.floorRun;
    const Run& fewestRun = size.fewestRun;
    const double tuplets = measures * kStaves * kLayers * 2.0;
    if (pluginRun.calls != floorRun.calls) {
      std::fprintf(stderr, "the plug-in and the floor made different numbers of calls\n");
      return 1;
    }
    if (!pluginRun.result.SameContent(floorRun.result) ||
        !pluginRun.result.SameContent(fewestRun.result)) {
      std::fprintf(stderr, "the plug-in and the baselines left different documents\n");
      return 1;
    }
    if (kPluginHeapSeen && (floorRun.pluginAllocations != 0 ||
                            pluginRun.otherAllocations != floorRun.otherAllocations)) {
      std::fprintf(stderr, "note: the host allocated %" PRIu64 " blocks under the plug-in and %"
                   PRIu64 " under the floor\n", pluginRun.otherAllocations,
                   floorRun.otherAllocations);
    }
    perTuplet.push_back(pluginRun.seconds / tuplets * 1e6);
    ownPerTuplet.push_back((pluginRun.seconds - floorRun.seconds) / tuplets * 1e6);
    againstFloor.push_back(pluginRun.seconds / floorRun.seconds);
    char pluginHeap[40] = "         -             -";
    if (kPluginHeapSeen) {
      std::snprintf(pluginHeap, sizeof pluginHeap, "%10.3f %13" PRId64,
                    static_cast<double>(pluginRun.pluginAllocations) / tuplets,
                    pluginRun.pluginPeakBytes);
    }
    std::printf("%9d %8.0f %8.3f %6.3f %6.3f %5.3f %9.3f %7.2f %9.2f %7.2f %s %7.2f\n", measures,
                tuplets, perTuplet.back(), floorRun.seconds / tuplets * 1e6,
                fewestRun.seconds / tuplets * 1e6, ownPerTuplet.back(), againstFloor.back(),
                pluginRun.seconds / fewestRun.seconds,
                static_cast<double>(Total(pluginRun.calls)) / tuplets,
                static_cast<double>(Total(fewestRun.calls)) / tuplets, pluginHeap,
                static_cast<double>(pluginRun.otherAllocations) / tuplets);
    lastCalls = pluginRun.calls;
    lastFewestCalls = fewestRun.calls;
    lastTuplets = tuplets;
    if (measures == kSizes[std::size(kSizes) - 1]) largest = &source;
  }
  if (!sameTrace) return 1;

  const auto spreadOf = [](const std::vector<double>& times) {
    const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
    return *slowest / *fastest;
  };
  const double spread = spreadOf(perTuplet);
  const double ownSpread = spreadOf(ownPerTuplet);
  std::printf("\nown: the plug-in's time beyond the floor's. The plug-in and the floor made the"
              " same calls:\nthe whole trace on %d measures, every entry's count on all.\n",
              kSizes[0]);
  std::printf("Time per tuplet, slowest size against fastest: %.2f (%s 1.10); the plug-in's own:"
              " %.2f (%s 1.10).\n",
              spread, spread <= 1.10 ? "within" : "NOT within", ownSpread,
              ownSpread <= 1.10 ? "within" : "NOT within");
  const double worstFromSecond = *std::max_element(againstFloor.begin() + 1, againstFloor.end());
  std::printf("Plug-in against floor from %d tuplets up: at most %.3f (%s 1.05).\n",
              kSizes[1] * kStaves * kLayers * 2, worstFromSecond,
              worstFromSecond <= 1.05 ? "within" : "NOT within");
  std::printf("\nHost calls per tuplet by entry point, largest document:\n");
  std::printf("  %-28s %14s %8s\n", "entry", "plug-in, floor", "fewest");
  for (const auto& [entry, count] : lastCalls) {
    const auto fewest = lastFewestCalls.find(entry);
    std::printf("  %-28s %14.3f %8.3f\n", entry.c_str(), count / lastTuplets,
                fewest == lastFewestCalls.end() ? 0.0 : fewest->second / lastTuplets);
  }
  PrintHostCosts(host, *largest);
  return 0;
}
