/*
 * Gathers a document's printed labels into vectors sized by its measures and staves before any
 * label is read, so a Windows build returns the same sizes filled with empty strings.
 */
#include "host/cli/printedlabels.h"

#include "host/document/document.h"
#ifndef _WIN32
#include "host/musicxml/scorelabels.h"
#endif

namespace finalehost::cli {

std::vector<std::string> PrintedMeasureLabels(const Document& document) {
  std::vector<std::string> labels(static_cast<size_t>(document.score.MeasureCount()));
#ifndef _WIN32
  const std::vector<std::string> printed = PrintedMeasureNumbers(document);
  for (size_t m = 0; m < printed.size() && m < labels.size(); ++m) {
    // Index m stands for measure m + 1: at m = 4 a printed "5" leaves the label empty, while "4"
    // is kept.
    if (printed[m] != std::to_string(m + 1)) labels[m] = printed[m];
  }
#endif
  return labels;
}

std::vector<std::string> StaffNameLabels(const Document& document) {
  std::vector<std::string> names(document.score.GlobalStaves().size());
#ifndef _WIN32
  for (size_t slot = 0; slot < names.size(); ++slot) {
    names[slot] = StaffName(document, document.score.GlobalStaves()[slot]);
  }
#endif
  return names;
}

const std::string& LabelOfMeasure(const std::vector<std::string>& labels, int16_t measure) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  return measure >= 1 && static_cast<size_t>(measure) <= labels.size()
             ? labels[static_cast<size_t>(measure) - 1]
             : none;
}

}  // namespace finalehost::cli
