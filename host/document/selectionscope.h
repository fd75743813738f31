// Which changes of a document lie outside a selection: cells outside it whose music changed,
// and records of entries outside it. Records that belong to no entry (preferences, document
// records) are counted apart, as a command on a selection may own document-wide settings.
#pragma once

#include <vector>

#include "host/document/changes.h"
#include "host/document/document.h"

namespace finalehost {

struct ChangesOutsideSelection {
  std::vector<std::pair<int16_t, int16_t>> cells;  // staff, measure
  std::vector<RecordChange> entryRecords;
  std::vector<RecordChange> documentRecords;
  bool Empty() const { return cells.empty() && entryRecords.empty(); }
};

ChangesOutsideSelection ChangesOutside(const Document& before, const DocumentChanges& changes,
                                       const EREGION& selection);

}  // namespace finalehost
