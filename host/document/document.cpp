#include "host/document/document.h"

namespace finalehost {

EREGION Document::WholeDocument() const {
  // Every slot of the global list and every measure; an empty score gives slot and measure 0.
  const auto staves = static_cast<int16_t>(score.GlobalStaves().size());
  return SlotRegion(staves > 0 ? 1 : 0, staves, score.MeasureCount() > 0 ? 1 : 0,
                    score.MeasureCount());
}

}  // namespace finalehost
