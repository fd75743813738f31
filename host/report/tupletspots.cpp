/*
 * Places tuplet records in the score and words what is to be said of them. One walk over the
 * cells, ForEachEntrySpot, serves both the visit of each tuplet and the lookup of given entries.
 * For two states of a document, the record changes are reduced to entry numbers, these are looked
 * up in the later state and then in the earlier one, and the placed records are sorted and worded.
 * For a single document, each tuplet met on the walk is compared with the definition, and those
 * without a difference are left out.
 */
#include "host/document/tupletrecords.h"
#include "host/report/tupletspots.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>

#include "boundary/tags.h"
#include "host/document/changes.h"
#include "host/notation/tuplettext.h"

namespace finalehost::report {

namespace {

// Every numbered entry of the document with its place, incidence 0: cell by cell, layer by
// layer in entry order, while `visit` answers true.
void ForEachEntrySpot(const Document& document,
                      const std::function<bool(const TupletSpot&)>& visit) {
  const Score& score = document.score;
  for (const auto& [cell, music] : score.Cells()) {
    const int16_t slot = score.SlotOfStaff(cell.first, kGlobalInstrumentList);
    for (int layer = 0; layer < kHostLayers; ++layer) {
      for (const EXENTRY& entry : music.layers[layer]) {
        // Fields of packed records are read as values, never bound to references.
        const uint32_t number = entry.entryNumber;
        // An entry numbered 0 is passed over: it is not a numbered entry, and no tuplet is looked
        // up for it.
        if (number == 0) continue;
        // Layers count from 0 in the cell and from 1 in the spot, which keeps 0 free for an entry
        // that no cell holds.
        const TupletSpot spot{cell.first, slot, cell.second, layer + 1, number, entry.position, 0};
        // Leaves all three loops at once, so a visitor can end the whole walk.
        if (!visit(spot)) return;
      }
    }
  }
}

// The entry numbers of the changed tuplets among `changes`, sorted, each once.
std::vector<uint32_t> ChangedEntries(const DocumentChanges& changes) {
  std::vector<uint32_t> entries;
  for (const RecordChange& change : changes.records) {
    if (change.tag == tags::kTuplet) entries.push_back(recordkey::EntryNumber(change.key));
  }
  // unique() drops only neighbours that are equal, so the sort comes first. SpotsOfEntries relies
  // on both steps: the order for its binary search, the single occurrence for its count.
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  return entries;
}

// The value a tuplet's fields give the item `name` (TupletFields names every item that
// TupletDifferences names).
std::string ValueOf(const std::vector<TupletField>& fields, std::string_view name) {
  for (const TupletField& field : fields) {
    if (name == field.name) return field.value;
  }
  return {};
}

// "placement above (definition: stem side)"
std::string DifferenceText(const char* name, const std::string& own, const std::string& defined) {
  return std::string(name) + " " + own + " (definition: " + defined + ")";
}

// Changed leaves the switch and shares the return below it. Kind::Differs never comes from here;
// DifferingTuplets sets it.
ListedTuplet::Kind KindOf(RecordChange::Kind kind) {
  switch (kind) {
    case RecordChange::Kind::Added:
      return ListedTuplet::Kind::Added;
    case RecordChange::Kind::Removed:
      return ListedTuplet::Kind::Removed;
    case RecordChange::Kind::Changed:
      break;
  }
  return ListedTuplet::Kind::Changed;
}

}  // namespace

void ForEachTupletSpot(const Document& document,
                       const std::function<void(const TupletSpot&, const EDTTuplet2005&)>& visit) {
  ForEachEntrySpot(document, [&](const TupletSpot& entrySpot) {
    // Incidences are signed 16-bit key words: an entry has at most 32768 tuplets.
    for (int32_t incidence = 0; incidence <= INT16_MAX; ++incidence) {
      TupletSpot spot = entrySpot;
      // The counter is wider than the key word because a 16-bit one could not pass INT16_MAX to
      // end the loop.
      spot.incidence = static_cast<int16_t>(incidence);
      EDTTuplet2005 tuplet{};
      // The first gap ends the entry: with incidences 0, 1 and 3 on record, 0 and 1 are visited
      // and 3 is not.
      if (!FindTuplet(document.records, EntryKey(spot.entry, spot.incidence), tuplet)) break;
      visit(spot, tuplet);
    }
    return true;
  });
}

// An entry that no cell holds is simply absent from the map; callers test for that.
std::map<uint32_t, TupletSpot> SpotsOfEntries(const Document& document,
                                              const std::vector<uint32_t>& entries) {
  std::map<uint32_t, TupletSpot> spots;
  if (entries.empty()) return spots;
  ForEachEntrySpot(document, [&](const TupletSpot& spot) {
    if (std::binary_search(entries.begin(), entries.end(), spot.entry)) {
      // emplace() keeps a spot that is already there, so the first place met on the walk wins.
      spots.emplace(spot.entry, spot);
    }
    // Compares distinct entries found with entries asked for. A duplicate in `entries` would keep
    // the sizes apart and the walk would run to the end of the score.
    return spots.size() < entries.size();
  });
  return spots;
}

std::vector<ChangedTupletRecord> ChangedTupletRecords(const DocumentChanges& changes,
                                                      const Document& before,
                                                      const Document& after) {
  std::vector<ChangedTupletRecord> listed;
  const std::vector<uint32_t> entries = ChangedEntries(changes);
  if (entries.empty()) return listed;
  const std::map<uint32_t, TupletSpot> spotsAfter = SpotsOfEntries(after, entries);
  // Entries that the later state no longer places. Only these are looked for in the earlier state,
  // so its walk is skipped when there are none.
  std::vector<uint32_t> gone;
  for (const uint32_t entry : entries) {
    if (spotsAfter.count(entry) == 0) gone.push_back(entry);
  }
  const std::map<uint32_t, TupletSpot> spotsBefore = SpotsOfEntries(before, gone);
  for (const RecordChange& change : changes.records) {
    if (change.tag != tags::kTuplet) continue;
    ChangedTupletRecord item;
    item.kind = change.kind;
    const uint32_t entry = recordkey::EntryNumber(change.key);
    if (const auto found = spotsAfter.find(entry); found != spotsAfter.end()) {
      item.spot = found->second;
    } else if (const auto was = spotsBefore.find(entry); was != spotsBefore.end()) {
      item.spot = was->second;
      item.placedBefore = true;
    } else {
      // Neither state places the entry, so only its number is known and layer stays 0.
      item.spot.entry = entry;
    }
    // The spots found above belong to entries and carry incidence 0; the tuplet's own incidence
    // comes from its key. Two changed tuplets on one entry differ here alone.
    item.spot.incidence = static_cast<int16_t>(recordkey::Word(change.key, 2));
    // Both states are asked whatever the kind of change. For an added or removed tuplet, one of
    // them has no record, and that side keeps its zeros.
    FindTuplet(before.records, change.key, item.before);
    FindTuplet(after.records, change.key, item.after);
    listed.push_back(item);
  }
  const auto order = [](const ChangedTupletRecord& item) {
    const TupletSpot& s = item.spot;
    // The first element is false for a placed tuplet and true for one in no cell, and false sorts
    // before true. Without it, the unplaced ones, with staff 0 and measure 0, would come ahead of
    // staff 1.
    return std::make_tuple(s.layer == 0, s.staff, s.measure, s.layer, s.position, s.entry,
                           s.incidence);
  };
  std::stable_sort(listed.begin(), listed.end(),
                   [&](const ChangedTupletRecord& a, const ChangedTupletRecord& b) {
                     return order(a) < order(b);
                   });
  return listed;
}

std::vector<ListedTuplet> ChangedTuplets(const Document& before, const Document& after) {
  std::vector<ListedTuplet> listed;
  for (const ChangedTupletRecord& record :
       ChangedTupletRecords(ChangesBetween(before, after), before, after)) {
    // The text starts empty and is filled in by kind: an added tuplet is described from the later
    // record, a removed one from the earlier, a changed one from both.
    ListedTuplet item{record.spot, KindOf(record.kind), {}};
    switch (item.kind) {
      case ListedTuplet::Kind::Added:
        item.what = "added: ratio " + DescribeTupletRatio(record.after) + ", " +
                    DescribeTuplet(record.after);
        break;
      case ListedTuplet::Kind::Removed:
        item.what = "removed: ratio " + DescribeTupletRatio(record.before) + ", " +
                    DescribeTuplet(record.before);
        break;
      default:
        item.what = DescribeTupletChange(record.before, record.after);
        // Only the record's size can change without any byte of the tuplet changing.
        if (item.what.empty()) item.what = "the record's size changed";
    }
    listed.push_back(std::move(item));
  }
  return listed;
}

std::vector<ListedTuplet> DifferingTuplets(const Document& document) {
  std::vector<ListedTuplet> listed;
  EDTTuplet2005 definition{};
  if (!FindTupletDefinition(document.records, definition)) return listed;
  ForEachTupletSpot(document, [&](const TupletSpot& spot, const EDTTuplet2005& tuplet) {
    std::string what = DescribeDifferences(tuplet, definition);
    // An empty description means that the tuplet carries the definition, so it is not listed.
    if (what.empty()) return;
    listed.push_back({spot, ListedTuplet::Kind::Differs, std::move(what)});
  });
  return listed;
}

std::string DescribeDifferences(const EDTTuplet2005& tuplet, const EDTTuplet2005& definition) {
  const std::vector<const char*> differences = TupletDifferences(tuplet, definition);
  if (differences.empty()) return {};
  const std::vector<TupletField> own = TupletFields(tuplet);
  const std::vector<TupletField> defined = TupletFields(definition);
  std::string text;
  for (const char* difference : differences) {
    // The separator depends on `text` being empty, so the first item gets none: "placement above
    // (definition: stem side)", then ", shape slur (definition: bracket)".
    text += (text.empty() ? "" : ", ") +
            DifferenceText(difference, ValueOf(own, difference), ValueOf(defined, difference));
  }
  return text;
}

}  // namespace finalehost::report
