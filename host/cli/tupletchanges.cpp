#include "host/document/tupletrecords.h"
#include "host/cli/tupletchanges.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "boundary/tags.h"
#include "host/cli/tupletverdict.h"
#include "host/document/document.h"
#include "host/notation/tuplettext.h"

namespace finalehost::cli {

namespace {

// The entry numbers of the changed tuplets among `changes`, sorted, each once.
std::vector<uint32_t> EntriesOf(const DocumentChanges& changes) {
  std::vector<uint32_t> entries;
  for (const RecordChange& change : changes.records) {
    if (change.tag == tags::kTuplet) entries.push_back(recordkey::EntryNumber(change.key));
  }
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  return entries;
}

// Where each of `entries` is after the command, else before it (an entry the command removed).
std::map<uint32_t, TupletPlace> PlacesBeforeOrAfter(const std::vector<uint32_t>& entries,
                                                    const Document& before,
                                                    const Document& after) {
  std::map<uint32_t, TupletPlace> places = PlacesOfEntries(after, entries);
  std::vector<uint32_t> gone;
  for (const uint32_t entry : entries) {
    if (places.count(entry) == 0) gone.push_back(entry);
  }
  places.merge(PlacesOfEntries(before, gone));
  return places;
}

}  // namespace

std::vector<TupletChange> ChangedTuplets(const DocumentChanges& changes, const Document& before,
                                         const Document& after) {
  std::vector<TupletChange> listed;
  const std::vector<uint32_t> entries = EntriesOf(changes);
  if (entries.empty()) return listed;
  const std::map<uint32_t, TupletPlace> places = PlacesBeforeOrAfter(entries, before, after);
  for (const RecordChange& change : changes.records) {
    if (change.tag != tags::kTuplet) continue;
    TupletChange item;
    item.kind = change.kind;
    const uint32_t entry = recordkey::EntryNumber(change.key);
    if (const auto found = places.find(entry); found != places.end()) {
      item.place = found->second;
    } else {
      item.place.entry = entry;
    }
    item.place.incidence = static_cast<int16_t>(recordkey::Word(change.key, 2));
    FindTuplet(before.records, change.key, item.before);
    FindTuplet(after.records, change.key, item.after);
    listed.push_back(item);
  }
  const auto order = [](const TupletChange& change) {
    const TupletPlace& p = change.place;
    return std::make_tuple(p.layer == 0, p.staff, p.measure, p.layer, p.position, p.entry,
                           p.incidence);
  };
  std::stable_sort(listed.begin(), listed.end(), [&](const TupletChange& a, const TupletChange& b) {
    return order(a) < order(b);
  });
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
    case RecordChange::Kind::Changed: break;
  }
  return "changed";
}

}  // namespace finalehost::cli
