// The reset command on generated documents from about a thousand to a hundred thousand
// tuplets: host calls per tuplet by entry point, time per tuplet, allocations per tuplet, and
// the plug-in's time against a baseline that makes the fewest host calls giving the same
// document (one frame load and free per cell and layer, one tuplet load and save per tuplet).
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/allocations.h"
#include "host/document/tags.h"
#include "host/host.h"
#include "host/pluginlibrary.h"
#include "hostcall/finalepdk.h"

namespace {

using finalehost::Document;
using finalehost::Host;

constexpr int kStaves = 16;
constexpr int kLayers = 2;
constexpr int kEntriesPerLayer = 4;  // two of them start a tuplet
// Every size is run at least this often and for at least this long; the best run counts.
constexpr int kMinimumRepeats = 3;
constexpr double kMinimumSeconds = 0.5;

EDTTuplet2005 Definition() {
  EDTTuplet2005 tuplet{};
  tuplet.styleFlags = 0x2111;
  tuplet.optionFlags = 0x000A;
  tuplet.setting1 = 96;
  return tuplet;
}

// measures x 16 staves x 2 layers, 4 entries a layer, tuplets on entries 0 and 2 that all
// differ from the definition.
Document MakeDocument(int measures) {
  Document document;
  auto& staves = document.score.InstrumentList(finalehost::kGlobalInstrumentList);
  for (int staff = 1; staff <= kStaves; ++staff) staves.push_back(static_cast<int16_t>(staff));
  EDTTuplet2005 different = Definition();
  different.styleFlags = 0x0042;
  different.position1 = 17;
  const auto* definitionBytes = reinterpret_cast<const uint8_t*>(&different);
  const EDTTuplet2005 definition = Definition();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&definition);
  document.records.Put(finalehost::kTagTupletPrefs, finalehost::ItemKey(0),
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
            document.records.Put(finalehost::kTagTuplet, finalehost::EntryKey(entry.entryNumber),
                                 finalehost::RecordBytes(definitionBytes,
                                                         definitionBytes + sizeof different));
          }
        }
      }
    }
  }
  return document;
}

struct Run {
  double seconds = 1e30;
  uint64_t allocations = 0;
  std::map<std::string, uint64_t> calls;
  Document result;
};

template <typename Command>
Run Measure(const Document& source, Command command) {
  Run best;
  double spent = 0;
  for (int repeat = 0; repeat < kMinimumRepeats || spent < kMinimumSeconds; ++repeat) {
    Host& host = Host::Current();
    host.Reset();
    host.CurrentDocument() = source;
    host.CurrentDocument().number = 1;
    host.ClearCallCounts();
    const uint64_t allocationsBefore = bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    command();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
    spent += seconds;
    if (seconds < best.seconds) {
      best.seconds = seconds;
      best.allocations = allocations;
      best.calls = host.CallCounts();
    }
    if (repeat == 0) best.result = host.CurrentDocument();
  }
  return best;
}

// The fewest host calls: each frame once, and for each tuplet the frame lists, one load and
// one save of its record.
void BaselineReset() {
  EDTTuplet2005 definition{};
  uint8_t key[8] = {};
  int32_t size = sizeof definition;
  if (!FX_LoadEData(0x70665450, key, &definition, &size, FINALE_FRAMEWORK_VERSION)) return;
  const Document& document = Host::Current().CurrentDocument();
  const int16_t measures = document.score.MeasureCount();
  const auto slots = static_cast<int16_t>(document.score.GlobalStaves().size());
  for (int16_t measure = 1; measure <= measures; ++measure) {
    for (int16_t slot = 1; slot <= slots; ++slot) {
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, slot, measure, layer, 0, FINALE_FRAMEWORK_VERSION);
        if (frame == nullptr) continue;
        for (int16_t t = 0; t < frame->tupletCount; ++t) {
          const EXTGFTUPLET& start = frame->tuplets[t];
          const EXENTRY& entry = frame->entries[start.entryIndex];
          uint8_t tupletKey[8] = {};
          const uint32_t number = entry.entryNumber;
          std::memcpy(tupletKey, &number, 4);
          std::memcpy(tupletKey + 4, &start.tupletNumber, 2);
          EDTTuplet2005 tuplet{};
          int32_t tupletSize = sizeof tuplet;
          if (!FX_LoadEData(0x45035450, tupletKey, &tuplet, &tupletSize, FINALE_FRAMEWORK_VERSION))
            continue;
          EDTTuplet2005 reset = definition;
          std::memcpy(reset.reserved, tuplet.reserved, sizeof reset.reserved);
          reset.optionFlags = static_cast<uint16_t>((definition.optionFlags & 0x001F) |
                                                    (tuplet.optionFlags & 0xFFE0));
          FX_SaveEData(0x45035450, tupletKey, &reset, sizeof reset, FINALE_FRAMEWORK_VERSION);
        }
        FX_FreeTGF(frame, FINALE_FRAMEWORK_VERSION);
      }
    }
  }
}

uint64_t Total(const std::map<std::string, uint64_t>& calls) {
  uint64_t total = 0;
  for (const auto& [entry, count] : calls) total += count;
  return total;
}

}  // namespace

int main() {
  std::string error;
  auto plugin = finalehost::PluginLibrary::Open(TEST_PLUGIN_PATH, error);
  if (!plugin) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  plugin->StartUp(0x11000000);

  std::printf("Reset command on generated documents: %d staves x %d layers, %d entries a layer,"
              " 2 tuplets a layer;\nbest of at least %d runs and %.1f s per size.\n\n",
              kStaves, kLayers, kEntriesPerLayer, kMinimumRepeats, kMinimumSeconds);
  std::printf("%9s %8s %11s %11s %7s %10s %13s %14s\n", "measures", "tuplets", "plug-in s",
              "baseline s", "ratio", "us/tuplet", "calls/tuplet", "allocs/tuplet");
  std::vector<double> perTuplet;
  std::map<std::string, uint64_t> lastCalls;
  std::map<std::string, uint64_t> lastBaselineCalls;
  double lastTuplets = 1;
  for (int measures : {16, 125, 1000, 1600}) {
    const Document source = MakeDocument(measures);
    const double tuplets = measures * kStaves * kLayers * 2.0;
    const Run pluginRun = Measure(source, [&] {
      EREGION region = Host::Current().CurrentDocument().WholeDocument();
      plugin->Invoke(0, &region);
    });
    const Run baselineRun = Measure(source, BaselineReset);
    if (!pluginRun.result.SameContent(baselineRun.result)) {
      std::fprintf(stderr, "the plug-in and the baseline left different documents\n");
      return 1;
    }
    perTuplet.push_back(pluginRun.seconds / tuplets * 1e6);
    // The host allocates the same for both (frames); the difference is the plug-in's own.
    const double ownAllocations =
        (static_cast<double>(pluginRun.allocations) - static_cast<double>(baselineRun.allocations)) /
        tuplets;
    std::printf("%9d %8.0f %11.4f %11.4f %7.2f %10.3f %6.2f (%4.2f) %14.2f\n", measures,
                tuplets, pluginRun.seconds, baselineRun.seconds,
                pluginRun.seconds / baselineRun.seconds, perTuplet.back(),
                static_cast<double>(Total(pluginRun.calls)) / tuplets,
                static_cast<double>(Total(baselineRun.calls)) / tuplets, ownAllocations);
    lastCalls = pluginRun.calls;
    lastBaselineCalls = baselineRun.calls;
    lastTuplets = tuplets;
  }
  // Flat: the largest document costs no more per tuplet than half as much again as the smallest.
  const double growth = perTuplet.back() / perTuplet.front();
  std::printf("\ncalls/tuplet: plug-in (baseline). allocs/tuplet: the plug-in's own, beyond the"
              " host's.\n");
  std::printf("Time per tuplet, largest document against smallest: %.2f: %s.\n", growth,
              growth <= 1.5 ? "stays flat as the document grows" : "GROWS with the document");
  std::printf("\nHost calls per tuplet by entry point, largest document:\n");
  std::printf("%-28s %10s %10s\n", "entry", "plug-in", "baseline");
  for (const auto& [entry, count] : lastCalls) {
    const auto baseline = lastBaselineCalls.find(entry);
    std::printf("%-28s %10.3f %10.3f\n", entry.c_str(), count / lastTuplets,
                baseline == lastBaselineCalls.end() ? 0.0 : baseline->second / lastTuplets);
  }
  return 0;
}
