// The exports every small test plug-in shares (see smallplugin.h).
#include "tests/host/plugins/smallplugin.h"

#include "boundary/extension.h"

// Zeroing all 64 bytes first leaves no old bytes behind a short text. The copy stops at index 62,
// so byte 63 stays zero and even a longer text ends in a terminator.
void smallplugin::CopyText(const char* text, char (&field)[64]) {
  for (int i = 0; i < 64; ++i) field[i] = 0;
  for (int i = 0; i < 63 && text[i] != 0; ++i) field[i] = text[i];
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionVersion(uint32_t hostVersion) { return hostVersion; }

FX_EXPORT uint32_t FX_CALL FinaleExtensionInit(uint32_t, uint32_t* flags) {
  // Sets bit 0 and keeps the other bits the caller passed in.
  if (flags != nullptr) *flags |= 1;
  return 1;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionEnumerate(uint32_t, uint32_t menuIndex,
                                                    MenuItemRecord* item) {
  const char* text = smallplugin::MenuText(menuIndex);
  // An index past the last command returns 0 before the item is touched.
  if (text == nullptr || item == nullptr) return 0;
  smallplugin::CopyText(text, item->menuText);
  smallplugin::CopyText(text, item->shortTitle);
  for (char& c : item->description) c = 0;
  item->option1 = 1;
  item->option2 = 0;
  return 1;
}

FX_EXPORT uint32_t FX_CALL FinaleExtensionGetMenuStatus(uint32_t) { return 1; }

FX_EXPORT void FX_CALL FinaleExtensionTerminate(uint32_t) {}
