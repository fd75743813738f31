/*
 * Replays a reset of tuplets through host entries found by name. FloorReset loads the definition,
 * prepares it once, then walks the region's cells; ResetCell loads a cell's frames, overwrites the
 * tuplets of the entries inside the region and gives the frames back. Find has to succeed before
 * FloorReset runs, because the entry pointers are called without a check. No state outlives a
 * call.
 */
#include "bench/resetfloor.h"

#include <algorithm>
#include <cstring>

#include "boundary/recordkey.h"
#include "boundary/tags.h"
#include "framework/entries/tupletstyles.h"

namespace bench {

namespace {

constexpr uint32_t kVersion = 0x0F000200;
constexpr int32_t kTupletSize = sizeof(EDTTuplet2005);
constexpr int kFrameSlots = 20;  // the plug-in's frame table per cell
constexpr int32_t kLoadOption = 1;

// What the plug-in makes of the host's answers: 16-bit results widened with sign.
int32_t S16(int32_t answer) { return static_cast<int16_t>(answer); }

template <typename Entry>
bool FindEntry(void* (*lookUp)(const char*), const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(lookUp(name));
  return entry != nullptr;
}

// The definition with its settings as a tuplet takes them, so that each reset is a copy of
// fields: the styles decoded and encoded once here instead of per tuplet.
EDTTuplet2005 CarriedDefinition(const EDTTuplet2005& definition) {
  // Starting from a full copy keeps the definition's values in whatever fields CarryDefinition
  // leaves alone.
  EDTTuplet2005 carried = definition;
  tupletstyles::CarryDefinition(definition, carried, true);
  return carried;
}

// The tuplet after taking the definition, position included: everything from the option flags
// on, except the option bits 5 to 15 and bytes 0 to 7, which stay the tuplet's own.
void Reset(const EDTTuplet2005& carried, EDTTuplet2005& tuplet) {
  // Read before the copy below, which overwrites the flags.
  const uint16_t ownOptions = tuplet.optionFlags & 0xFFE0;
  std::memcpy(reinterpret_cast<uint8_t*>(&tuplet) + sizeof tuplet.reserved,
              reinterpret_cast<const uint8_t*>(&carried) + sizeof carried.reserved,
              sizeof tuplet - sizeof tuplet.reserved);
  // With own flags 0xABE3 and carried flags 0x0014, 0xABE0 is kept and the result is 0xABF4.
  tuplet.optionFlags = static_cast<uint16_t>(ownOptions | (carried.optionFlags & 0x001F));
}

int32_t LayerSlots(const FloorEntries& host) {
  // The clamp keeps layer indices inside the frame table: an answer of 0xFFFF widens to -1 and
  // gives 0 layers, an answer of 25 gives 20.
  return std::clamp<int32_t>(S16(host.getMaxLayers(kVersion)), 0, kFrameSlots);
}

// Expects a measure already within the region; positions only cut its first and last measure,
// bounds included. For measures 3 to 5 from position 1024 to 2048, position 512 is outside in
// measure 3 but inside in measure 4, and 2048 is inside in measure 5.
bool InsideRegion(const EREGION& region, int32_t measure, int32_t position) {
  if (measure == region.startMeasure && position < region.startPos) return false;
  if (measure == region.endMeasure && position > region.endPos) return false;
  return true;
}

// The bytes the host delivered (at most the record's), the rest of the tuplet zeroed; -1 when
// there is no such tuplet.
int32_t LoadTuplet(const FloorEntries& host, uint8_t* key, EDTTuplet2005& tuplet) {
  // Goes in as the room in the block and comes back as the size delivered.
  int32_t size = kTupletSize;
  if (S16(host.loadEData(tags::kTuplet, key, &tuplet, &size, kVersion)) == 0) return -1;
  // Bounds the host's size before it serves as an offset and a length in the memset.
  size = std::clamp(size, 0, kTupletSize);
  std::memset(reinterpret_cast<uint8_t*>(&tuplet) + size, 0,
              static_cast<size_t>(kTupletSize - size));
  return size;
}

void ResetCell(const FloorEntries& host, const EREGION& region, const EDTTuplet2005& carried,
               int32_t measure, int32_t staff) {
  EXTGF2005a* frames[kFrameSlots] = {};
  // A shown layer without a frame stops the loading and leaves the whole cell unchanged, while a
  // hidden layer just keeps its null slot.
  bool loaded = true;
  const int32_t layers = LayerSlots(host);
  for (int32_t layer = 0; layer < layers && loaded; ++layer) {
    if (S16(host.getShowLayer(static_cast<int16_t>(layer), kVersion)) == 0) continue;
    const int32_t slot = S16(host.instToSlot(static_cast<int16_t>(staff), 0, kVersion));
    frames[layer] = host.loadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(measure),
                                 static_cast<int16_t>(layer), kLoadOption, kVersion);
    loaded = frames[layer] != nullptr;
  }
  if (loaded) {
    // May differ from the first count: slots never loaded are null and get skipped.
    const int32_t entryLayers = LayerSlots(host);
    for (int32_t layer = 0; layer < entryLayers; ++layer) {
      if (frames[layer] != nullptr && frames[layer]->entries != nullptr) {
        // The answer is not used; the call is made for its place in the sequence.
        host.slotToInst(frames[layer]->slot, frames[layer]->instrumentList, kVersion);
      }
    }
    for (int32_t layer = 0; layer < entryLayers; ++layer) {
      const EXTGF2005a* frame = frames[layer];
      if (frame == nullptr || frame->entries == nullptr) continue;
      for (int16_t j = 0; j < frame->entryCount; ++j) {
        const EXENTRY& entry = frame->entries[j];
        if (!InsideRegion(region, measure, entry.position) || (entry.flags & kEntryTuplet) == 0) {
          continue;
        }
        EDTTuplet2005 tuplet{};
        // One buffer serves all incidences of the entry, and the first failed load ends the loop.
        for (int16_t incidence = 0;; ++incidence) {
          recordkey::RecordKey key = recordkey::EntryKey(entry.entryNumber, incidence);
          const int32_t size = LoadTuplet(host, key.data(), tuplet);
          if (size < 0) break;
          Reset(carried, tuplet);
          // Saving at the delivered size keeps a short record short. An empty record is not saved,
          // but the search goes on to the next incidence.
          if (size > 0) host.saveEData(tags::kTuplet, key.data(), &tuplet, size, kVersion);
        }
      }
    }
  }
  // Runs after a failed load too, so frames loaded before the failure are also given back.
  for (EXTGF2005a*& frame : frames) {
    if (frame != nullptr) host.freeTGF(frame, kVersion);
    frame = nullptr;
  }
}

}  // namespace

bool FloorEntries::Find(void* (*lookUp)(const char*)) {
  // The chain stops at the first name not found, leaving the entries after it unset.
  return FindEntry(lookUp, "FX_GetCurrentEnigmaDocument", getCurrentEnigmaDocument) &&
         FindEntry(lookUp, "FX_LoadEData", loadEData) &&
         FindEntry(lookUp, "FX_SaveEData", saveEData) &&
         FindEntry(lookUp, "FX_SlotToInst", slotToInst) &&
         FindEntry(lookUp, "FX_InstToSlot", instToSlot) &&
         FindEntry(lookUp, "FX_GetMaxLayers", getMaxLayers) &&
         FindEntry(lookUp, "FX_GetShowLayer", getShowLayer) &&
         FindEntry(lookUp, "FX_LoadTGF", loadTGF) && FindEntry(lookUp, "FX_FreeTGF", freeTGF);
}

void FloorReset(const FloorEntries& host, const EREGION* selection) {
  EREGION region{};
  if (selection != nullptr) {
    region = *selection;
    host.getCurrentEnigmaDocument(kVersion);
  }
  EDTTuplet2005 definition{};
  recordkey::RecordKey definitionKey{};
  int32_t size = kTupletSize;
  // A definition that fails to load or comes back short ends the reset before any cell is touched.
  if (S16(host.loadEData(tags::kTupletPrefs, definitionKey.data(), &definition, &size, kVersion)) ==
          0 ||
      size < kTupletSize) {
    return;
  }
  const EDTTuplet2005 carried = CarriedDefinition(definition);
  // Both ends are inclusive: measures 3 to 5 with slots 1 to 2 make six cells, and an end below
  // its start makes none.
  for (int32_t measure = region.startMeasure; measure <= region.endMeasure; ++measure) {
    for (int32_t slot = region.startSlot; slot <= region.endSlot; ++slot) {
      // The slot counts within the region's own instrument list; ResetCell turns the staff back
      // into a slot of list 0.
      const int32_t staff =
          S16(host.slotToInst(static_cast<int16_t>(slot), region.startInstList, kVersion));
      ResetCell(host, region, carried, measure, staff);
    }
  }
}

}  // namespace bench
