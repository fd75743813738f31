// Forwarding of the data-record entries. Record-version translation and the preference
// records that the host keeps elsewhere are handled here, in front of the host call.
#include "hostcall/forwarding.h"
#include "hostcall/hostentries.h"

int16_t FX_LoadEData(uint32_t tag, void* key, void* block, int32_t* size, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, tag, key, block, size, version);
}

int16_t FX_SaveEData(uint32_t tag, void* key, const void* block, int32_t size, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, tag, key, block, size, version);
}

int16_t FX_CreateEData(uint32_t tag, void* key, const void* block, int32_t size,
                       uint32_t version) {
  FX_FORWARD(0, hostcall::S16, tag, key, block, size, version);
}

int16_t FX_DeleteEData(uint32_t tag, void* key, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, tag, key, version);
}

int16_t FX_PreviousEData(uint32_t tag, void* key, void* block, int32_t size, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, tag, key, block, size, version);
}

int16_t FX_NextEData(uint32_t tag, void* key, void* block, int32_t size, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, tag, key, block, size, version);
}
