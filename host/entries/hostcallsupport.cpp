// The entries that the plug-in's host call layer reaches on its own account: the message entry
// of its developer warnings, and frame reduction, which it calls after cleaning a frame.
#include "host/entries/entrytables.h"
#include "host/host.h"
#include "boundary/records.h"

namespace finalehost::entries {

HOST_ENTRY int32_t FX_CALL FX_AlertMessage(uint32_t first, uint32_t second, uint32_t third,
                                           const char* text, uint32_t version) {
  HOST_ACCEPT(FX_AlertMessage, version, first, second, third, LoggedText{text});
  host.Messages().Record(
      {first, static_cast<uint16_t>(second), third, text != nullptr ? text : "", version});
  return 1;
}

// The substitute host keeps frames in no reduced form: it takes the frame as it is and leaves
// it unchanged.
HOST_ENTRY int32_t FX_CALL FX_ReduceEntries(EXTGF2005a* frame, uint32_t version) {
  HOST_ACCEPT(FX_ReduceEntries, version, frame);
  return frame != nullptr ? 1 : 0;
}

}  // namespace finalehost::entries

namespace finalehost {

std::span<const EntryBinding> HostCallSupportEntries() {
  static const EntryBinding table[] = {
      HOST_BINDING(FX_AlertMessage),
      HOST_BINDING(FX_ReduceEntries),
  };
  return table;
}

}  // namespace finalehost
