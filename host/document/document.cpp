#include "host/document/document.h"

namespace finalehost {

EREGION Document::WholeDocument() const {
  EREGION region{};
  const auto staves = static_cast<int16_t>(score.GlobalStaves().size());
  region.startInstList = kGlobalInstrumentList;
  region.startSlot = staves > 0 ? 1 : 0;
  region.startMeasure = score.MeasureCount() > 0 ? 1 : 0;
  region.startPos = 0;
  region.endInstList = kGlobalInstrumentList;
  region.endSlot = staves;
  region.endMeasure = score.MeasureCount();
  region.endPos = kRegionEndOfMeasure;
  return region;
}

}  // namespace finalehost
