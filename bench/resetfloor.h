// The floor of the reset command: a program path that makes exactly the host calls the plug-in
// makes for it, in the same order and with the same arguments, and does nothing else. What the
// plug-in costs beyond this path is its own work; what the path costs is the host's.
//
// The calls, per cell of the region (measure by measure, staff by staff): the layer count, for
// every layer whether it is shown and, for a shown one, its staff's slot and its frame; the layer
// count again and the staff of every frame that holds entries; for every entry inside the
// region with the tuplet flag its tuplet of incidence 0 and, after the save of each loaded
// tuplet, the next incidence until a load fails; at the end every frame given back. Before the
// walk: the current document (for a selection passed in) and the Default Tuplet Definition.
#pragma once

#include <cstdint>

#include "boundary/callconv.h"
#include "boundary/records.h"

namespace bench {

// The host entries of the path, called through their true types: 32-bit words in, a 32-bit
// word or a frame out.
struct FloorEntries {
  int32_t(FX_CALL* getCurrentEnigmaDocument)(uint32_t version) = nullptr;
  int32_t(FX_CALL* loadEData)(uint32_t tag, void* key, void* block, int32_t* size,
                              uint32_t version) = nullptr;
  int32_t(FX_CALL* saveEData)(uint32_t tag, void* key, const void* block, int32_t size,
                              uint32_t version) = nullptr;
  int32_t(FX_CALL* slotToInst)(int32_t slot, uint32_t instList, uint32_t version) = nullptr;
  int32_t(FX_CALL* instToSlot)(int32_t staff, uint32_t instList, uint32_t version) = nullptr;
  int32_t(FX_CALL* getMaxLayers)(uint32_t version) = nullptr;
  int32_t(FX_CALL* getShowLayer)(int32_t layerIndex, uint32_t version) = nullptr;
  EXTGF2005a*(FX_CALL* loadTGF)(uint32_t instList, int32_t slot, int32_t measure,
                                int32_t layerIndex, int32_t loadOption,
                                uint32_t version) = nullptr;
  int32_t(FX_CALL* freeTGF)(EXTGF2005a* frame, uint32_t version) = nullptr;

  // Finds every entry by name with `lookUp`; false when the host lacks one of them.
  bool Find(void* (*lookUp)(const char* name));
};

// Runs the reset on the region passed in (null: the empty region, as the plug-in takes it).
// Leaves the document as the plug-in's reset leaves it. Allocates nothing.
void FloorReset(const FloorEntries& host, const EREGION* selection);

}  // namespace bench
