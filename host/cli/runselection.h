// The selection run invokes a command on: the one the command line asks for, else the one the
// document stores, else everything; it must hold a cell of the document.
#pragma once

#include <string>

#include "boundary/records.h"

namespace finalehost {
class Document;
}  // namespace finalehost

namespace finalehost::cli {

// The selection as the command line gives it, each empty where not given: --measures,
// --printed-measures, --staves, --start-pos, --end-pos.
struct SelectionOptions {
  std::string measures;
  std::string printedMeasures;
  std::string staves;
  std::string startPos;
  std::string endPos;
  bool Given() const;
};

// The selection `asked` for on `document` (`documentName` names it in a refusal of the one it
// stores). Everything of an empty document is nothing, and a command may run on it; a
// selection asked for, or stored, must hold a cell: within the document's measures and
// staves, and in a selection of one measure a start position before the measure's end and not
// after the end position. False with the error otherwise.
bool ChooseSelection(const SelectionOptions& asked, const Document& document,
                     const std::string& documentName, EREGION& selection, std::string& error);

}  // namespace finalehost::cli
