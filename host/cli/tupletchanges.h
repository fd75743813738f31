// The tuplet records a command added, changed or removed, each where its entry is, in the order
// show lists tuplets, and how run says what changed.
#pragma once

#include <string>
#include <vector>

#include "boundary/records.h"
#include "host/cli/tupletplaces.h"
#include "host/document/changes.h"

namespace finalehost::cli {

struct TupletChange {
  TupletPlace place;  // after the command, else before it
  RecordChange::Kind kind = RecordChange::Kind::Changed;
  EDTTuplet2005 before{};
  EDTTuplet2005 after{};
};

// The tuplet records among `changes`, those of entries in no cell last. Only the entries of
// changed tuplets are looked up in the documents.
std::vector<TupletChange> ChangedTuplets(const DocumentChanges& changes, const Document& before,
                                         const Document& after);

// "number style ratio -> number"; "added: ratio 3:2; matches the definition", "removed: ...":
// a tuplet added or removed against `definition` (the one after the command for one added,
// before it for one removed; null for none), its settings that match it only with `verbose`
// (tupletverdict.h).
std::string DescribeChange(const TupletChange& change, const EDTTuplet2005* definition,
                           bool verbose);
// "changed", "added" or "removed", as --json names the kinds.
const char* ChangeKindName(RecordChange::Kind kind);

}  // namespace finalehost::cli
