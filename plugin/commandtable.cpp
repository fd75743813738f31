#include "plugin/commandtable.h"

#include <cstring>

uint32_t FinaleVersion = 0;

const CommandRow* CommandForMenuIndex(int16_t menuIndex) {
  if (menuIndex <= 0) return &kCommandTable[0];
  if (menuIndex == 1) return &kCommandTable[1];
  if (menuIndex > 2) return nullptr;
  if (FinaleVersion < kChangeDefaultsFirstHostVersion) return nullptr;
  return &kCommandTable[2];
}

namespace {

// strncpy's contract: the text, then zero bytes to the end of the field; cut at the field.
template <size_t Width>
void CopyZeroPadded(char (&field)[Width], const char* text) {
  const size_t length = strnlen(text, Width);
  std::memcpy(field, text, length);
  std::memset(field + length, 0, Width - length);
}

}  // namespace

FCTupletChanger::TUPLETMODE ModeForMenuIndex(int16_t menuIndex) {
  switch (menuIndex) {
    case 0: return FCTupletChanger::TUPLETMODE_RESET;
    case 2: return FCTupletChanger::TUPLETMODE_CHANGEDEFAULTS;
    default: return FCTupletChanger::TUPLETMODE_COMPARE;
  }
}

void FillMenuItem(const CommandRow& row, MenuItemRecord& item) {
  CopyZeroPadded(item.menuText, row.menuText);
  // Every description is at least as long as the field (checked beside the table): the field
  // holds its first 64 characters exactly.
  std::memcpy(item.description, row.description, sizeof item.description);
  CopyZeroPadded(item.shortTitle, row.shortTitle);
  item.option1 = 1;
  item.option2 = 0;
}
