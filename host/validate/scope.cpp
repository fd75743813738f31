/*
 * Compares a document before and after a call into the plug-in and words each forbidden difference
 * as one sentence. ChangesBeyondScope and AnyChanges both end in ForbiddenChanges, whose
 * commandRan flag decides whether tuplets in the selection and the definition are let through. It
 * goes through the changed records, then the changed cells, then the structure, the stored
 * selection and the parts. An empty answer means that nothing forbidden was found.
 */
#include "host/validate/scope.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "boundary/tags.h"
#include "host/document/changes.h"
#include "host/document/selectionscope.h"

namespace finalehost::validate {

namespace {

// Tag and key must both match: a kTupletPrefs record under another key is an ordinary record,
// which a command may not change.
bool IsDefinition(uint32_t tag, const RecordKey& key) {
  return tag == tags::kTupletPrefs && key == ItemKey(0);
}

const char* KindText(RecordChange::Kind kind) {
  switch (kind) {
    case RecordChange::Kind::Added:
      return "added";
    case RecordChange::Kind::Changed:
      return "changed";
    case RecordChange::Kind::Removed:
      return "removed";
  }
  // Reached only by a value outside the enum; it gives every path a text to return.
  return "changed";
}

std::string TagText(uint32_t tag) {
  char code[5];
  // The highest byte comes first, so 0x70665450 reads 'pfTP'.
  for (int i = 0; i < 4; ++i) code[i] = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
  code[4] = '\0';
  // A quote would break the quoted form, so it counts as unprintable. Bytes from 0x80 up fail the
  // test whether char is signed or not.
  const bool printable =
      std::all_of(code, code + 4, [](char c) { return c >= 0x20 && c < 0x7F && c != '\''; });
  if (printable) return std::string("'") + code + "'";
  // Room for "0x", eight digits and the closing zero.
  char hex[11];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(tag));
  return hex;
}

// The instrument lists that hold staves (an empty list is no list).
bool SameInstrumentLists(const Score& a, const Score& b) {
  auto filled = [](const Score& score) {
    // The map sorts by list number, so the order in which a score holds its lists does not matter,
    // while the order of the staves within a list does.
    std::map<uint16_t, std::vector<int16_t>> lists;
    for (const auto& [list, staves] : score.InstrumentLists()) {
      if (!staves.empty()) lists.emplace(list, staves);
    }
    return lists;
  };
  return filled(a) == filled(b);
}

// The score's structure: everything of it but the music of its cells, which is compared cell
// by cell.
bool SameStructure(const Score& a, const Score& b) {
  // The next entry number is part of this, so a call that only used up entry numbers shows as
  // well.
  return SameInstrumentLists(a, b) && a.MeasureDurations() == b.MeasureDurations() &&
         a.ShownLayers() == b.ShownLayers() && a.ReportedLayers() == b.ReportedLayers() &&
         a.NextEntryNumber() == b.NextEntryNumber();
}

// Compares field by field, so other bytes of the record, such as padding, make no difference.
bool SameRegion(const EREGION& a, const EREGION& b) {
  return a.startInstList == b.startInstList && a.startSlot == b.startSlot &&
         a.startMeasure == b.startMeasure && a.startPos == b.startPos &&
         a.endInstList == b.endInstList && a.endSlot == b.endSlot && a.endMeasure == b.endMeasure &&
         a.endPos == b.endPos;
}

}  // namespace

// Tuplets and the definition are named before the key forms are tried, so they get their own
// wording and not the general one with the tag.
std::string DescribeRecord(uint32_t tag, const RecordKey& key) {
  if (tag == tags::kTuplet) {
    return "the tuplet record of entry " + std::to_string(recordkey::EntryNumber(key)) +
           " (incidence " + std::to_string(recordkey::Word(key, 2)) + ")";
  }
  if (IsDefinition(tag, key)) return "the Default Tuplet Definition";
  switch (KeyFormOf(tag)) {
    case KeyForm::EntryIncidence:
      return TagText(tag) + " record of entry " + std::to_string(recordkey::EntryNumber(key)) +
             " (incidence " + std::to_string(recordkey::Word(key, 2)) + ")";
    case KeyForm::Numbered:
      return TagText(tag) + " record " + std::to_string(recordkey::Word(key, 0));
    case KeyForm::ItemIncidence:
      return TagText(tag) + " record of item " + std::to_string(recordkey::Word(key, 0)) +
             " (incidence " + std::to_string(recordkey::Word(key, 1)) + ")";
    case KeyForm::ItemPairIncidence:
      return TagText(tag) + " record of items " + std::to_string(recordkey::Word(key, 0)) +
             " and " + std::to_string(recordkey::Word(key, 1)) + " (incidence " +
             std::to_string(recordkey::Word(key, 2)) + ")";
    // The position is split over two words, the low half in word 2 and the high half in word 3:
    // 0x0400 and 0x0001 give 0x10400, printed as 66560.
    case KeyForm::ItemPairPosition:
      return TagText(tag) + " record of items " + std::to_string(recordkey::Word(key, 0)) +
             " and " + std::to_string(recordkey::Word(key, 1)) + " at position " +
             std::to_string(recordkey::Word(key, 2) |
                            (static_cast<uint32_t>(recordkey::Word(key, 3)) << 16));
  }
  // A key form without a case above is named by its tag alone.
  return TagText(tag) + " record";
}

namespace {

// The changes beyond the scope of a tuplet command on `selection`; with `commandRan` false
// nothing is in scope.
std::vector<std::string> ForbiddenChanges(const Document& before, const Document& after,
                                          const EREGION* selection, const EREGION& storedSelection,
                                          bool commandRan) {
  std::vector<std::string> problems;
  const DocumentChanges changes = ChangesBetween(before, after);
  // A null selection becomes a zeroed region, which stands for nothing selected.
  const EREGION region = selection != nullptr ? *selection : EREGION{};
  const ChangesOutsideSelection outside = ChangesOutside(before, changes, region);
  // Tag and key together name a record, so the kind of change need not be compared.
  auto isOutside = [&](const RecordChange& change) {
    return std::any_of(
        outside.entryRecords.begin(), outside.entryRecords.end(),
        [&](const RecordChange& o) { return o.tag == change.tag && o.key == change.key; });
  };
  for (const RecordChange& change : changes.records) {
    const std::string what = DescribeRecord(change.tag, change.key) + " " + KindText(change.kind);
    // No command ran, so tuplets and the definition are reported like any other record.
    if (!commandRan) {
      problems.push_back(what);
      continue;
    }
    if (IsDefinition(change.tag, change.key)) {
      // The definition may be added or changed, but a command that removes it has gone too far.
      if (change.kind == RecordChange::Kind::Removed) problems.push_back(what);
      continue;
    }
    if (change.tag == tags::kTuplet && !isOutside(change)) continue;  // a tuplet inside
    // Tuplets inside the selection have been passed over by now, so one that gets here lies
    // outside: "the tuplet record of entry 9 (incidence 0) changed outside the selection".
    if (change.tag == tags::kTuplet) {
      problems.push_back(what + " outside the selection");
    } else {
      problems.push_back(what + ": a tuplet command may change only tuplets and the definition");
    }
  }
  // The music of a cell is off limits even inside the selection, so neither the region nor
  // commandRan is asked.
  for (const auto& [staff, measure] : changes.cells) {
    problems.push_back("the music of staff " + std::to_string(staff) + " in measure " +
                       std::to_string(measure) + " changed");
  }
  if (!SameStructure(before.score, after.score)) {
    problems.push_back("the score's staves, measures, layers or entry numbering changed");
  }
  // The document is held against the caller's region, not before.selection; a caller whose earlier
  // copy holds another selection must pass the one it expects.
  if (!SameRegion(storedSelection, after.selection)) {
    problems.push_back("the selection stored in the document changed");
  }
  // The current part is compared on its own, so merely switching to another part is reported too.
  if (!(before.parts == after.parts) || before.currentPart != after.currentPart) {
    problems.push_back("the document's parts changed");
  }
  return problems;
}

}  // namespace

std::vector<std::string> ChangesBeyondScope(const Document& before, const Document& after,
                                            const EREGION* selection,
                                            const EREGION& storedSelection) {
  return ForbiddenChanges(before, after, selection, storedSelection, true);
}

std::vector<std::string> AnyChanges(const Document& before, const Document& after,
                                    const EREGION& storedSelection) {
  // The null selection has no effect on the answer, as with commandRan false each record is
  // reported before the region is consulted.
  return ForbiddenChanges(before, after, nullptr, storedSelection, false);
}

std::vector<std::string> AnyChanges(const Document& before, const Document& after) {
  // Fits calls for which the host left the selection as it was in the earlier document.
  return AnyChanges(before, after, before.selection);
}

}  // namespace finalehost::validate
