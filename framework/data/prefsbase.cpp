/*
 * Writes the preferences number into key word 0, then loads that record.
 */
#include "framework/data/prefsbase.h"

bool __FCPrefsBase::Load(int16_t number) {
  SetKeyWord(0, static_cast<uint16_t>(number));
  return LoadDataBlock();
}
