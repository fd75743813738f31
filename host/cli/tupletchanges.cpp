/*
 * Pairs each tuplet record that differs between two states of a document with its place and
 * printed measure number, then puts the change into words. An entry carries the record from both
 * states, and DescribeChange picks the side its kind calls for: an added or removed tuplet is set
 * against a definition, a changed one against its own earlier self.
 */
#include "host/cli/tupletchanges.h"

#include "host/cli/printedlabels.h"
#include "host/cli/tupletverdict.h"
#include "host/document/document.h"
#include "host/notation/tuplettext.h"
#include "host/report/tupletspots.h"

namespace finalehost::cli {

std::vector<TupletChange> ChangedTuplets(const DocumentChanges& changes, const Document& before,
                                         const Document& after) {
  std::vector<TupletChange> listed;
  const std::vector<report::ChangedTupletRecord> records =
      report::ChangedTupletRecords(changes, before, after);
  if (records.empty()) return listed;
  // The measures' printed numbers of the state each entry's place is taken from.
  const std::vector<std::string> printedAfter = PrintedMeasureLabels(after);
  std::vector<std::string> printedBefore;
  // A flag rather than a test for an empty list, so the earlier state's labels are read at most
  // once, and only if some place comes from it.
  bool beforeRead = false;
  for (const report::ChangedTupletRecord& record : records) {
    if (record.placedBefore && !beforeRead) {
      printedBefore = PrintedMeasureLabels(before);
      beforeRead = true;
    }
    // The measure must be looked up in the labels of the state the spot was found in, as the two
    // states are labelled separately.
    const std::vector<std::string>& printed = record.placedBefore ? printedBefore : printedAfter;
    listed.push_back({TupletPlace{record.spot, LabelOfMeasure(printed, record.spot.measure)},
                      record.kind, record.before, record.after});
  }
  return listed;
}

std::string DescribeChange(const TupletChange& change, const EDTTuplet2005* definition,
                           bool verbose) {
  switch (change.kind) {
    case RecordChange::Kind::Added:
      return "added: " + DescribeAgainstDefinition(change.after, definition, verbose);
    case RecordChange::Kind::Removed:
      return "removed: " + DescribeAgainstDefinition(change.before, definition, verbose);
    case RecordChange::Kind::Changed: break;
  }
  // Only the record's size can change without any byte of the tuplet changing.
  const std::string what = DescribeTupletChange(change.before, change.after);
  return what.empty() ? "the record's size changed" : what;
}

const char* ChangeKindName(RecordChange::Kind kind) {
  switch (kind) {
    case RecordChange::Kind::Added: return "added";
    case RecordChange::Kind::Removed: return "removed";
    // Leaves the switch for the return below, which also gives a value outside the enumerators a
    // name.
    case RecordChange::Kind::Changed: break;
  }
  return "changed";
}

}  // namespace finalehost::cli
