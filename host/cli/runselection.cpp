/*
 * Turns the options and the document's stored selection into one region, and refuses a region that
 * can hold no cell. A base region is picked first, the options then overwrite only the fields they
 * name, and the result is checked as a whole. A malformed option ends the work before that check,
 * and the region may by then be partly changed.
 */
#include "host/cli/runselection.h"

#include <cstdint>

#include "host/cli/arguments.h"
#include "host/document/document.h"

namespace finalehost::cli {

namespace {

// Why no cell of the document can fall in `selection`, or nothing when one can.
std::string WhyNothingIsSelected(const EREGION& selection, const Document& document) {
  // The end measure and end slot of the whole document serve as its counts, so a zero in either
  // means there is no cell at all.
  const EREGION whole = document.WholeDocument();
  if (whole.endMeasure == 0 || whole.endSlot == 0) {
    return "the document has " + std::to_string(whole.endMeasure) + " measures and " +
           std::to_string(whole.endSlot) + " staves: there is nothing to select";
  }
  if (selection.startMeasure < 1 || selection.startMeasure > selection.endMeasure ||
      selection.startSlot < 1 || selection.startSlot > selection.endSlot) {
    return "the selection's measures " + std::to_string(selection.startMeasure) + "-" +
           std::to_string(selection.endMeasure) + " or slots " +
           std::to_string(selection.startSlot) + "-" + std::to_string(selection.endSlot) +
           " are no range";
  }
  if (selection.endMeasure > whole.endMeasure || selection.endSlot > whole.endSlot) {
    return "the selection reaches past the document's " + std::to_string(whole.endMeasure) +
           " measures and " + std::to_string(whole.endSlot) + " staves";
  }
  // Positions are compared only inside one measure. From position 3000 of measure 1 to position
  // 500 of measure 2 is a proper selection, although its start position is the larger number.
  if (selection.startMeasure != selection.endMeasure) return {};
  const std::string measure = std::to_string(selection.startMeasure);
  if (selection.startPos > selection.endPos) {
    return "the start position " + std::to_string(selection.startPos) +
           " is after the end position " + std::to_string(selection.endPos) + " in measure " +
           measure;
  }
  // Positions in a measure run from 0 to one short of its length.
  const int32_t length = document.score.MeasureDuration(selection.startMeasure);
  // Position 0 passes whatever the length. In a measure of length 4096, 4095 passes and 4096 is
  // refused.
  if (selection.startPos > 0 && selection.startPos >= length) {
    return "the start position " + std::to_string(selection.startPos) +
           " is past the end of measure " + measure + " (its length is " +
           std::to_string(length) + ")";
  }
  return {};
}

// The options' measures, slots and positions over `selection`. The region is packed: its
// fields are read into aligned numbers first.
bool ApplyOptions(const SelectionOptions& asked, const Document& document, EREGION& selection,
                  std::string& error) {
  int16_t first = 0;
  int16_t last = 0;
  if (!asked.measures.empty()) {
    if (!ParseRange(asked.measures, first, last)) {
      error = "--measures: '" + asked.measures + "' is not a measure or range like 2-5";
      return false;
    }
    selection.startMeasure = first;
    selection.endMeasure = last;
  }
  if (!asked.printedMeasures.empty()) {
    // ParsePrintedRange and ParseStaves need the document and word their own errors; ParseRange
    // only answers false, so its error is worded here.
    if (!ParsePrintedRange(document, asked.printedMeasures, first, last, error)) return false;
    selection.startMeasure = first;
    selection.endMeasure = last;
  }
  if (!asked.staves.empty()) {
    if (!ParseStaves(document, asked.staves, first, last, error)) return false;
    selection.startSlot = first;
    selection.endSlot = last;
  }
  const std::string largest = std::to_string(INT32_MAX);
  int32_t position = 0;
  if (!asked.startPos.empty()) {
    if (!ParsePosition(asked.startPos, position)) {
      error = "--start-pos: '" + asked.startPos + "' is not a position (a whole number up to " +
              largest + ")";
      return false;
    }
    selection.startPos = position;
  }
  // 'end' keeps the end position of the base region. That is the whole document's, because giving
  // any option, this one included, sets the stored selection aside.
  if (!asked.endPos.empty() && asked.endPos != "end") {
    if (!ParsePosition(asked.endPos, position)) {
      error = "--end-pos: '" + asked.endPos + "' is not a position (a whole number up to " +
              largest + ") or 'end'";
      return false;
    }
    selection.endPos = position;
  }
  return true;
}

}  // namespace

bool SelectionOptions::Given() const {
  return !measures.empty() || !printedMeasures.empty() || !staves.empty() || !startPos.empty() ||
         !endPos.empty();
}

bool ChooseSelection(const SelectionOptions& asked, const Document& document,
                     const std::string& documentName, EREGION& selection, std::string& error) {
  const bool given = asked.Given();
  // A stored start measure of 0 counts as no stored selection.
  const bool wholeDocument = !given && document.selection.startMeasure == 0;
  // One option is enough to drop the stored selection: --staves 2 alone takes slot 2 over all
  // measures, not over the stored ones.
  selection = given || wholeDocument ? document.WholeDocument() : document.selection;
  if (!ApplyOptions(asked, document, selection, error)) return false;
  // This return must come before the check, which would refuse a document without measures or
  // staves.
  if (wholeDocument) return true;
  const std::string nothing = WhyNothingIsSelected(selection, document);
  if (nothing.empty()) return true;
  error = given ? nothing : documentName + ": stored selection: " + nothing;
  return false;
}

}  // namespace finalehost::cli
