// A small plug-in for the validator's self-test, calling the host's entries directly through
// FinaleHostEntryAddress. Its one command, "Mini Tuplets - Flatten", sets the always-flat bit of
// every tuplet in the selection. Built as it is, it passes every check; built with one of the
// MINI_FAULT_ definitions below, it carries that one fault, and validate must fail it on the
// check that names the fault.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "boundary/extension.h"
#include "boundary/records.h"
#include "boundary/tags.h"
#include "platform/substitute.h"

namespace {

constexpr uint32_t kVersion = 0x0F000200;
constexpr uint16_t kAlwaysFlat = 0x0001;

void* HostEntry(const char* name) {
  static const auto lookup =
      reinterpret_cast<FinaleHostLookup>(dlsym(RTLD_DEFAULT, FINALE_HOST_LOOKUP_SYMBOL));
  return lookup != nullptr ? lookup(name) : nullptr;
}

template <typename Signature>
Signature* Entry(const char* name) {
  return reinterpret_cast<Signature*>(HostEntry(name));
}

using LoadTGF = EXTGF2005a* FX_CALL(uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);
using FreeTGF = int32_t FX_CALL(EXTGF2005a*, uint32_t);
using LoadEData = int32_t FX_CALL(uint32_t, void*, void*, int32_t*, uint32_t);
using SaveEData = int32_t FX_CALL(uint32_t, void*, const void*, int32_t, uint32_t);

void TupletKey(uint32_t entryNumber, uint16_t incidence, uint8_t (&key)[8]) {
  std::memset(key, 0, sizeof key);
  std::memcpy(key, &entryNumber, 4);
  std::memcpy(key + 4, &incidence, 2);
}

// Flattens the tuplets of the entry if it lies inside the region.
void FlattenEntry(const EXENTRY& entry, int32_t measure, const EREGION& region) {
  if (measure == region.startMeasure && entry.position < region.startPos) return;
  if (measure == region.endMeasure && entry.position > region.endPos) return;
  if ((entry.flags & kEntryTuplet) == 0) return;
  for (uint16_t incidence = 0;; ++incidence) {
    uint8_t key[8];
    TupletKey(entry.entryNumber, incidence, key);
    EDTTuplet2005 tuplet;
    int32_t size = sizeof tuplet;
    if (Entry<LoadEData>("FX_LoadEData")(tags::kTuplet, key, &tuplet, &size, kVersion) == 0) return;
    tuplet.optionFlags = static_cast<uint16_t>(tuplet.optionFlags | kAlwaysFlat);
#if defined(MINI_FAULT_CLOCK_DEPENDENT)
    // The fault: stamps the tuplet with the time of the run.
    tuplet.setting7 =
        static_cast<int16_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFF);
#endif
#if defined(MINI_FAULT_SHORT_TUPLET)
    // The fault: saves the tuplet without its last byte.
    size -= 1;
#endif
    Entry<SaveEData>("FX_SaveEData")(tags::kTuplet, key, &tuplet, size, kVersion);
  }
}

void FlattenCell(int32_t slot, int32_t measure, const EREGION& region) {
  for (int32_t layer = 0; layer < 4; ++layer) {
    EXTGF2005a* frame =
        Entry<LoadTGF>("FX_LoadTGF")(region.startInstList, slot, measure, layer, 0, kVersion);
    if (frame == nullptr) continue;
    for (int16_t index = 0; index < frame->entryCount; ++index) {
      FlattenEntry(frame->entries[index], measure, region);
    }
#if defined(MINI_FAULT_WRITES_OUTSIDE)
    // The fault: keeps a record of its own of every frame it visited.
    using CreateEData = int32_t FX_CALL(uint32_t, void*, const void*, int32_t, uint32_t);
    uint8_t key[8] = {0xFF, 0xFF};
    const int32_t visited[2] = {slot, measure};
    Entry<CreateEData>("FX_CreateEData")(tags::FourCharTag("MINI"), key, visited, sizeof visited,
                                         kVersion);
#endif
#if !defined(MINI_FAULT_LEAKS_FRAME)
    Entry<FreeTGF>("FX_FreeTGF")(frame, kVersion);
#endif
#if defined(MINI_FAULT_FREES_FRAME_TWICE)
    // The fault: gives the frame back once more.
    Entry<FreeTGF>("FX_FreeTGF")(frame, kVersion);
#endif
  }
}

void Flatten(EREGION* selection) {
#if defined(MINI_FAULT_HANGS_ON_REVERSED)
  // The fault: waits for a reversed selection to come into order, which it never does.
  while (selection != nullptr && selection->startMeasure > selection->endMeasure) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
#endif
#if !defined(MINI_FAULT_CRASHES_ON_NULL)
  if (selection == nullptr) return;
#endif
#if defined(MINI_FAULT_OVERWRITES_SELECTION)
  // The fault: walks the measures with the host's own record as its counter.
  for (; selection->startMeasure <= selection->endMeasure; ++selection->startMeasure) {
    for (int32_t slot = selection->startSlot; slot <= selection->endSlot; ++slot) {
      FlattenCell(slot, selection->startMeasure, *selection);
    }
  }
#else
  const EREGION region = *selection;
  for (int32_t measure = region.startMeasure; measure <= region.endMeasure; ++measure) {
    for (int32_t slot = region.startSlot; slot <= region.endSlot; ++slot) {
      FlattenCell(slot, measure, region);
    }
  }
#endif
}

#if defined(MINI_FAULT_STATE_FROM_INIT)
// The fault: a state that only exists between init and terminate, used by invoke regardless.
struct State {
  int invocations = 0;
};
State* state = nullptr;
#endif

#if defined(MINI_FAULT_UNSTABLE_MENU)
int enumerations = 0;
#endif

#if defined(MINI_FAULT_TAKES_MEMORY_IN_INVOKE)
// The fault: takes 4 GB for every command, in blocks of 64 MB (as many as the process can map),
// and gives them back before it returns.
void TakeMemoryForAMoment() {
  constexpr size_t kBlockBytes = size_t{64} << 20;
  constexpr int kBlocks = 64;
  void* blocks[kBlocks];
  int taken = 0;
  for (; taken < kBlocks; ++taken) {
    void* block = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) break;
    static_cast<volatile char*>(block)[0] = 1;
    blocks[taken] = block;
  }
  for (int block = 0; block < taken; ++block) munmap(blocks[block], kBlockBytes);
}
#endif

#if defined(MINI_FAULT_CRASHES_LATE)
// The fault: a thread of its own, started with the first command, that crashes one second after
// the last command returned. (The library stays loaded, so that the thread's code stays too.)
std::atomic<int64_t> crashAtMilliseconds{0};

int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CrashLater() {
  static std::atomic<bool> started{false};
  crashAtMilliseconds = NowMilliseconds() + 1000;
  if (started.exchange(true)) return;
  std::thread([] {
    while (NowMilliseconds() < crashAtMilliseconds) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *static_cast<volatile int*>(nullptr) = 1;
  }).detach();
}
#endif

#if defined(MINI_FAULT_MAPS_BLOCK_ON_LOAD)
// The fault: maps a block of 1 MB at every start, fills it and never gives it back. The block
// is none of the heap's.
void MapBlock() {
  constexpr size_t kBlockBytes = size_t{1} << 20;
  void* block =
      mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block != MAP_FAILED) std::memset(block, 0x5A, kBlockBytes);
}
#endif

#if defined(MINI_FAULT_LEAKS_MEMORY_ON_LOAD)
constexpr int kMostLeaks = 100000;
void* leakedBuffers[kMostLeaks];  // a plain array: nothing destroys it at the end
int leakedCount = 0;
#endif

}  // namespace

FX_EXPORT uint32_t FX_CALL FinaleExtensionVersion(uint32_t hostVersion) { return hostVersion; }

FX_EXPORT uint32_t FX_CALL FinaleExtensionInit(uint32_t, uint32_t* flags) {
  if (flags != nullptr) *flags |= 1;
#if defined(MINI_FAULT_LEAKS_ON_LOAD)
  // The fault: opens a file at every start and never closes it.
  open("/dev/null", O_RDONLY);
#endif
#if defined(MINI_FAULT_LEAKS_MEMORY_ON_LOAD)
  // The fault: takes a buffer at every start and never gives it back. (It keeps them in a list
  // of its own, and the library stays loaded: the heap grows, yet nothing is lost for a leak
  // checker at the end of the process.)
  if (leakedCount < kMostLeaks) leakedBuffers[leakedCount++] = std::malloc(4096);
#endif
#if defined(MINI_FAULT_MAPS_BLOCK_ON_LOAD)
  MapBlock();
#endif
#if defined(MINI_FAULT_SLOW_STARTUP)
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
#endif
#if defined(MINI_FAULT_STATE_FROM_INIT)
  delete state;
  state = new State;
#endif
  return 1;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionEnumerate(uint32_t, uint32_t menuIndex,
                                                    MenuItemRecord* item) {
  if (item == nullptr) return 0;
#if defined(MINI_FAULT_NO_COMMANDS)
  // The fault: offers nothing.
  return 0;
#endif
#if defined(MINI_FAULT_WRITES_MENU_INDEX_7)
  // The fault: a command it took out of its menu still sets the options of its record.
  if (menuIndex == 7) {
    item->option1 = 1;
    return 0;
  }
#endif
#if defined(MINI_FAULT_WRITES_BEYOND_MENU_RECORD)
  // The fault: for index 7 it clears a record of its own, larger than the host's.
  if (menuIndex == 7) {
    std::memset(item, 0, sizeof *item + 8);
    return 0;
  }
#endif
  if (menuIndex != 0) {
#if defined(MINI_FAULT_WRITES_PAST_MENU)
    // The fault: clears the record before it finds that the index is past its list.
    std::memset(item->menuText, 0, sizeof item->menuText);
#endif
    return 0;
  }
  std::memset(item, 0, sizeof *item);
  std::strncpy(item->menuText, "Mini Tuplets - Flatten", sizeof item->menuText);
#if defined(MINI_FAULT_UNSTABLE_MENU)
  // The fault: the menu text counts how often it was asked for.
  item->menuText[22] = static_cast<char>('0' + enumerations++ % 10);
#endif
  std::strncpy(item->description, "Sets the always-flat bit of every tuplet in the selection.",
               sizeof item->description);
  std::strncpy(item->shortTitle, "Flatten Tuplets", sizeof item->shortTitle);
  item->option1 = 1;
  return 1;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionGetMenuStatus(uint32_t) {
#if defined(MINI_FAULT_STATUS_WRITES)
  // The fault: remembers in the document when its menu was last shown.
  using CreateEData = int32_t FX_CALL(uint32_t, void*, const void*, int32_t, uint32_t);
  uint8_t key[8] = {0xFF, 0xFF};
  const uint8_t shown[2] = {1, 0};
  Entry<CreateEData>("FX_CreateEData")(tags::FourCharTag("MENU"), key, shown, sizeof shown,
                                       kVersion);
#endif
  return 1;
}

#if !defined(MINI_FAULT_TERMINATE_ELSEWHERE)
FX_EXPORT void FX_CALL FinaleExtensionTerminate(uint32_t) {
#if defined(MINI_FAULT_STATE_FROM_INIT)
  delete state;
  state = nullptr;
#endif
}
#endif  // the fault: the export is found in a library the plug-in depends on (minielsewhere.cpp)

FX_EXPORT uint32_t FX_CALL FinaleExtensionInvoke(uint32_t, uint32_t menuIndex, EREGION* selection,
                                                 uint32_t) {
#if defined(MINI_FAULT_STATE_FROM_INIT)
  ++state->invocations;
#endif
  if (menuIndex != 0) return 1;
#if defined(MINI_FAULT_TAKES_MEMORY_IN_INVOKE)
  TakeMemoryForAMoment();
#endif
#if defined(MINI_FAULT_OFF_THREAD)
  // The fault: does its work on a thread of its own.
  std::thread worker([selection] { Flatten(selection); });
  worker.join();
#else
  Flatten(selection);
#endif
#if defined(MINI_FAULT_CRASHES_LATE)
  CrashLater();
#endif
  return 1;
}
