// The documents and selections the checks run the plug-in's commands on: an empty document,
// the shipped example (or the user's document), a generated large one and random small ones;
// the selections a user makes, the odd ones a host may pass, and random ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/document/document.h"
#include "host/validate/check.h"
#include "host/validate/seededrandom.h"

namespace finalehost::validate {

struct NamedDocument {
  std::string name;  // "the example document", as it reads in a sentence
  Document document;
};

struct NamedSelection {
  std::string name;               // "the partial selection"
  std::optional<EREGION> region;  // none: the host passes a null pointer
};

// The tuplet definition of the large document, which the reset benchmark's documents share.
EDTTuplet2005 LargeDefinition();
// A document with nothing in it: no staves, no measures, no records.
Document EmptyDocument();
// The user's document when the settings name one, else the example shipped with the host.
bool ExampleDocument(const CheckSettings& settings, NamedDocument& document, std::string& error);
// Eight staves (numbered with gaps, so that staff numbers and slots differ) of `measures`
// measures, two layers of four entries a cell, a tuplet on every other entry (one on each beat),
// each tuplet different from the definition and from the others, and records of other kinds beside
// them.
NamedDocument LargeDocument(int measures);
// The measures of the large document at a strictness: 10 for each level.
int LargeDocumentMeasures(int strictness);
// The empty, the example and the large document (of `largeMeasures`, by default those of the
// strictness), in that order.
bool CheckDocuments(const CheckSettings& settings, std::vector<NamedDocument>& documents,
                    std::string& error, int largeMeasures = 0);
// A small document of random staves, measures, layers, entries, tuplets, definition and other
// records. The staves are numbered with gaps, in slot order unless `reorderStaves` (a score whose
// staves were moved: the host's region walks go by staff number, so a command on some of its
// slots may reach staves of others).
Document RandomDocument(SeededRandom& random, bool reorderStaves);
// Random documents reorder their staves from this strictness on.
inline constexpr int kReorderedStavesStrictness = 7;

// The selections of a user: the whole document, inner measures and staves, parts of measures,
// one beat of one cell.
std::vector<NamedSelection> UsualSelections(const Document& document);
// What a host may pass besides: nothing selected, positions that leave nothing, a reversed
// selection, one that reaches past the end of the document and one that lies beyond it (and
// at higher strictness one before its start).
std::vector<NamedSelection> OddSelections(const Document& document, int strictness);
// A selection of whole cells or parts of them that lies inside the document, bounds in order.
EREGION RandomSelection(const Document& document, SeededRandom& random);

// "measures 2-3, staves 1-2, positions 512 to 2047" / "no region record".
std::string DescribeRegion(const std::optional<EREGION>& region);

}  // namespace finalehost::validate
