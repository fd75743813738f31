/*
 * Fills key words 0 and 1, then loads that one record.
 */
#include "framework/data/inci.h"

bool __FCInci::Load(uint16_t item, int16_t incidence) {
  SetKeyWord(0, item);
  SetKeyWord(1, static_cast<uint16_t>(incidence));
  return LoadDataBlock();
}
