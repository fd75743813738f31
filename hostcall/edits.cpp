// Forwarding of the edit entries. FinaleEditDepth guards the host: an end or cancel without a
// matching start never reaches it.
#include "hostcall/forwarding.h"
#include "hostcall/hostentries.h"
#include "hostcall/versions.h"

int32_t FX_StartFinaleEdit(const char* undoText, uint32_t version) {
  ++FinaleEditDepth;
  FX_FORWARD(0, hostcall::Word, undoText, version);
}

int16_t FX_EndFinaleEdit(uint32_t version) {
  if (FinaleEditDepth <= 0) return 1;
  --FinaleEditDepth;
  FX_FORWARD(0, hostcall::S16, version);
}

int32_t FX_CancelFinaleEdit(uint32_t version) {
  if (FinaleEditDepth <= 0) return 0;
  --FinaleEditDepth;
  FX_FORWARD(0, hostcall::Word, version);
}

int32_t FX_StartMassEdit(HostWord first, HostWord second, uint32_t version) {
  ++MassEditDepth;
  FX_FORWARD(0, hostcall::Word, first, second, version);
}

int32_t FX_EndMassEdit(HostWord first, int16_t second, uint32_t version) {
  --MassEditDepth;
  FX_FORWARD(0, hostcall::Word, first, second, version);
}
