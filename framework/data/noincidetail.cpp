/*
 * Builds a three-word key from two item numbers and incidence 0.
 */
#include "framework/data/noincidetail.h"

bool __FCNoInciDetail::Load(uint16_t first, uint16_t second) {
  SetKeyWord(0, first);
  SetKeyWord(1, second);
  SetKeyWord(2, 0);
  return LoadDataBlock();
}

bool __FCNoInciDetail::SaveNew(uint16_t first) {
  // An object without data creates nothing.
  if (dataSize_ <= 0) return false;
  SetKeyWord(0, first);
  SetKeyWord(1, recordkey::kAskForNew);
  SetKeyWord(2, 0);
  return CreateDataRecord();
}
