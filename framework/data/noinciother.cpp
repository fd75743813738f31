/*
 * Addresses records by item number alone, holding the incidence at 0 for loads and saves.
 */
#include "framework/data/noinciother.h"

bool __FCNoInciOther::Load(uint16_t item) {
  SetKeyWord(0, item);
  SetKeyWord(1, 0);
  return LoadDataBlock();
}

bool __FCNoInciOther::SaveAs(uint16_t item) {
  // The key keeps this item number afterwards, so GetItemNo() answers it.
  SetKeyWord(0, item);
  SetKeyWord(1, 0);
  return Save();
}

bool __FCNoInciOther::SaveNew() {
  if (dataSize_ <= 0) return false;
  SetKeyWord(0, recordkey::kAskForNew);
  SetKeyWord(1, recordkey::kAskForNew);
  return CreateDataRecord();
}

uint16_t __FCNoInciOther::GetItemNo() { return GetKeyWord(0); }
