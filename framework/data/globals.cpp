/*
 * Writes the record number into key word 0, then loads that record.
 */
#include "framework/data/globals.h"

bool __FCGlobals::Load(int16_t number) {
  SetKeyWord(0, static_cast<uint16_t>(number));
  return LoadDataBlock();
}
