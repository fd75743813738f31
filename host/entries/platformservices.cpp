// The Windows services that a plug-in outside Windows asks of its host program.
#include <algorithm>
#include <cstring>

#include "host/entries/entrytables.h"
#include "host/host.h"

namespace finalehost::entries {

namespace {
// The window the substitute host owns its message boxes by.
int hostWindow;
}  // namespace

// The services take no version; the call log shows 0 in its place.
int32_t FX_CALL MessageBoxA(void* owner, const char* text, const char* caption, uint32_t style) {
  HOST_ACCEPT(MessageBoxA, 0, owner, LoggedText{text}, caption, style);
  return host.ShowAlert(caption != nullptr ? caption : "", text != nullptr ? text : "", style);
}

void* FX_CALL GetActiveWindow() {
  HOST_ACCEPT(GetActiveWindow, 0);
  return &hostWindow;
}

int32_t FX_CALL MessageBeep(uint32_t sound) {
  HOST_ACCEPT(MessageBeep, 0, sound);
  host.Beeps().push_back(sound);
  return 1;
}

int32_t FX_CALL LoadStringA(void* module, uint32_t id, char* buffer, int32_t capacity) {
  HOST_ACCEPT(LoadStringA, 0, module, id, buffer, capacity);
  if (buffer == nullptr || capacity <= 0) return 0;
  const std::string* text = host.StringResource(id);
  if (text == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  const size_t copied = std::min(text->size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, text->data(), copied);
  buffer[copied] = '\0';
  return static_cast<int32_t>(copied);
}

}  // namespace finalehost::entries

namespace finalehost {

std::span<const EntryBinding> PlatformServiceEntries() {
  static const EntryBinding table[] = {
      HOST_BINDING(MessageBoxA),
      HOST_BINDING(GetActiveWindow),
      HOST_BINDING(MessageBeep),
      HOST_BINDING(LoadStringA),
  };
  return table;
}

}  // namespace finalehost
