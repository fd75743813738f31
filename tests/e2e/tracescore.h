// The fixture of the trace tests: the plug-in loaded and started as the host starts it, and the
// small document whose host calls they keep: two staves, two measures, layers 0, 1 and 3
// shown. It has an entry with two tuplets, one without tuplets, one whose tuplet flag is set
// without a tuplet record, a tuplet equal to the definition, a tuplet on a hidden layer, a
// tuplet before the start of a selection, a shown layer that is empty and an empty cell.
#pragma once

#include "tests/support/pluginfixture.h"

namespace testsupport {

class TraceScore : public PluginFixture {
 protected:
  // Builds the document in the host.
  void MakeTraceScore();
  // Measure 2 from position 512 on both staves: it holds exactly one tuplet of a shown layer.
  EREGION OneTupletSelection();
};

}  // namespace testsupport
