// Forwarding of the frame entries. Every frame that goes back to the host is cleaned first; the
// counters change and the cleaning happens before the entry is even looked at.
#include "hostcall/forwarding.h"
#include "hostcall/framecleaning.h"
#include "hostcall/hostentries.h"
#include "hostcall/versions.h"

// Forwards the calls that load, change, save and free a frame. A frame comes from FX_LoadTGF and
// goes back through FX_FreeTGF; in between, saving, inserting, deleting and reducing clean it in
// place, so its note IDs and flags may differ afterwards.
int16_t FX_GetMaxLayers(uint32_t version) {
  FX_FORWARD(4, hostcall::S16, version);
}

// Counts calls, not frames: the counter rises even when the answer is null.
EXTGF2005a* FX_LoadTGF(uint16_t instList, int16_t slot, int16_t measure, int16_t layerIndex,
                       int16_t loadOption, uint32_t version) {
  ++LoadedTGFCounter;
  FX_FORWARD(nullptr, hostcall::Address<EXTGF2005a>, instList, slot, measure, layerIndex,
             loadOption, version);
}

// Written out without FX_FORWARD because there is no answer to return.
void FX_FreeTGF(EXTGF2005a* frame, uint32_t version) {
  --LoadedTGFCounter;
  FX_ENTRY();
  if (entry != nullptr) hostcall::CallHost(entry, frame, version);
}

int16_t FX_SaveTGF(EXTGF2005a* frame, uint32_t version) {
  CleanTGF(frame);
  FX_FORWARD(0, hostcall::S16, frame, version);
}

// Cleaning runs before the host inserts, so this call does not clean the entries the host adds.
int16_t FX_InsertEXENTRY(EXTGF2005a* frame, int16_t index, int16_t count, uint32_t version) {
  CleanTGF(frame);
  FX_FORWARD(0, hostcall::S16, frame, index, count, version);
}

int16_t FX_DeleteEXENTRY(EXTGF2005a* frame, int16_t index, int16_t count, uint32_t version) {
  CleanTGF(frame);
  FX_FORWARD(0, hostcall::S16, frame, index, count, version);
}

int32_t FX_ReduceEntries(EXTGF2005a* frame, uint32_t version) {
  CleanTGF(frame);
  FX_FORWARD(0, hostcall::Word, frame, version);
}

// Passes the frame on uncleaned, so the call itself leaves its notes as they are.
int32_t FX_GetTGFDuration(EXTGF2005a* frame, uint32_t version) {
  FX_FORWARD(0, hostcall::Word, frame, version);
}

int16_t FX_GetShowLayer(int16_t layerIndex, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, layerIndex, version);
}
