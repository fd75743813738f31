// What differs between two states of a document: which records were added, changed or
// removed, and whether the music of any cell changed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/document/document.h"

namespace finalehost {

struct RecordChange {
  uint32_t tag;
  RecordKey key;
  enum class Kind { Added, Changed, Removed } kind;
};

struct DocumentChanges {
  std::vector<RecordChange> records;
  // Cells (staff, measure) whose entries differ.
  std::vector<std::pair<int16_t, int16_t>> cells;

  bool Empty() const { return records.empty() && cells.empty(); }
  size_t CountOfTag(uint32_t tag) const;
};

DocumentChanges ChangesBetween(const Document& before, const Document& after);

}  // namespace finalehost
