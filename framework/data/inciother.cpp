/*
 * Addresses records by item number and incidence, for loading or for appending.
 */
#include "framework/data/inciother.h"

bool __FCInciOther::Load(uint16_t item, int16_t incidence) {
  SetKeyWord(0, item);
  SetKeyWord(1, static_cast<uint16_t>(incidence));
  return LoadDataBlock();
}

bool __FCInciOther::SaveNew(uint16_t item) {
  if (dataSize_ <= 0) return false;
  SetKeyWord(0, item);
  // The placeholder incidence requests a new one.
  SetKeyWord(1, recordkey::kAskForNew);
  return CreateDataRecord();
}
