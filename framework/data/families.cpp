/*
 * Turns item numbers and incidences into key words and then leaves the host access to the base
 * class. The key is always filled before the load, save or create, because those calls take no
 * number themselves. It stays in the object afterwards, so it can be read back or stepped from.
 */
#include "framework/data/families.h"

namespace {
constexpr uint16_t kAskForNew = recordkey::kAskForNew;
}  // namespace

bool __FCPrefsBase::Load(int16_t number) {
  SetKeyWord(0, static_cast<uint16_t>(number));
  return LoadDataBlock();
}

bool __FCGlobals::Load(int16_t number) {
  SetKeyWord(0, static_cast<uint16_t>(number));
  return LoadDataBlock();
}

bool __FCNoInciOther::Load(uint16_t item) {
  SetKeyWord(0, item);
  // Set each time, since the key may still hold another value from an earlier create.
  SetKeyWord(1, 0);
  return LoadDataBlock();
}

bool __FCNoInciOther::SaveAs(uint16_t item) {
  SetKeyWord(0, item);
  SetKeyWord(1, 0);
  return Save();
}

bool __FCNoInciOther::SaveNew() {
  // Without data there is nothing to create, and the key is left as it was.
  if (dataSize_ <= 0) return false;
  SetKeyWord(0, kAskForNew);
  SetKeyWord(1, kAskForNew);
  return CreateDataRecord();
}

uint16_t __FCNoInciOther::GetItemNo() { return GetKeyWord(0); }

bool __FCInciOther::Load(uint16_t item, int16_t incidence) {
  SetKeyWord(0, item);
  SetKeyWord(1, static_cast<uint16_t>(incidence));
  return LoadDataBlock();
}

bool __FCInciOther::SaveNew(uint16_t item) {
  if (dataSize_ <= 0) return false;
  SetKeyWord(0, item);
  // Only the incidence is left to the host; the item number stays the caller's.
  SetKeyWord(1, kAskForNew);
  return CreateDataRecord();
}

bool __FCInci::Load(uint16_t item, int16_t incidence) {
  SetKeyWord(0, item);
  SetKeyWord(1, static_cast<uint16_t>(incidence));
  return LoadDataBlock();
}

bool __FCNoInciDetail::Load(uint16_t first, uint16_t second) {
  SetKeyWord(0, first);
  SetKeyWord(1, second);
  SetKeyWord(2, 0);
  return LoadDataBlock();
}

bool __FCNoInciDetail::SaveNew(uint16_t first) {
  if (dataSize_ <= 0) return false;
  SetKeyWord(0, first);
  // Here the second item number is the open one.
  SetKeyWord(1, kAskForNew);
  SetKeyWord(2, 0);
  return CreateDataRecord();
}
