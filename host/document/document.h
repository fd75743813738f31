// One score document of the substitute host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/document/recordstore.h"
#include "host/document/score.h"
#include "boundary/records.h"

namespace finalehost {

struct PartInfo {
  int16_t id = 0;
  std::string name;
  bool operator==(const PartInfo&) const = default;
};

// What the document window shows, as the window information record reports it.
struct WindowState {
  bool pageView = false;
  int16_t zoomLevel = 100;
  int16_t currentPage = 1;
  bool operator==(const WindowState&) const = default;
};

class Document {
 public:
  int16_t number = 1;
  std::string path;
  RecordStore records;
  Score score;
  EREGION selection{};
  std::vector<PartInfo> parts{{0, "Score"}};
  int16_t currentPart = 0;
  WindowState window;
  // Names of the edits done, oldest first: one undo step each.
  std::vector<std::string> undoSteps;
  // The keys of the tuplet records the plug-in saved (FX_SaveEData), once for each save: a
  // MusicXML file written back states each of them as its record says, even where its record
  // did not change (host/musicxml/writeback.h).
  std::vector<RecordKey> savedTuplets;

  // The region of every staff and measure.
  EREGION WholeDocument() const;
  // The music and the records, everything a command may change.
  bool SameContent(const Document& other) const {
    return records == other.records && score == other.score;
  }
};

}  // namespace finalehost
