/*
 * Copies record bytes 0-3 unchanged into a signed 32-bit integer.
 */
#include "framework/data/midiexpression.h"

#include <cstring>

int32_t FCMidiExpression::GetMeasurePos() const {
  int32_t position;
  std::memcpy(&position, record_, sizeof position);
  return position;
}
