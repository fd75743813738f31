/*
 * Judges a tuplet against a definition and words the result. CompareWithDefinition gives the
 * verdict that VerdictText turns into text, and DescribeAgainstDefinition puts the ratio in front.
 * A null definition is accepted throughout and ends in "no definition".
 */
#include "host/cli/tupletverdict.h"

#include <cstring>

#include "host/notation/tupletdisplay.h"
#include "host/notation/tuplettext.h"
#include "host/report/tupletspots.h"

namespace finalehost::cli {

namespace {

// Finds the value by its field name; the result is empty if no field has that name.
std::string PositionOf(const EDTTuplet2005& tuplet) {
  for (const TupletField& field : TupletFields(tuplet)) {
    if (std::strcmp(field.name, "position") == 0) return field.value;
  }
  return {};
}

}  // namespace

Verdict CompareWithDefinition(const EDTTuplet2005& tuplet, const EDTTuplet2005* definition) {
  if (definition == nullptr) return {"no definition", {}};
  Verdict verdict{"differs", TupletDifferences(tuplet, *definition)};
  if (verdict.differences.empty()) {
    verdict.name = "matches";
  } else if (verdict.differences.size() == 1 &&
             std::strcmp(verdict.differences[0], "position") == 0) {
    verdict.name = "differs in position only";
  }
  return verdict;
}

std::string VerdictText(const Verdict& verdict, const EDTTuplet2005& tuplet,
                        const EDTTuplet2005* definition) {
  if (definition == nullptr) return "no definition";
  if (verdict.differences.empty()) return "matches the definition";
  const std::string text = "differs from the definition in ";
  // Compares the characters, so this wording must stay the same as the name CompareWithDefinition
  // sets; otherwise the general text below is used.
  if (std::strcmp(verdict.name, "differs in position only") == 0) {
    return text + "position only: " + PositionOf(tuplet) +
           " (definition: " + PositionOf(*definition) + ")";
  }
  return text + report::DescribeDifferences(tuplet, *definition);
}

std::string RatioText(const EDTTuplet2005& tuplet) {
  std::string text = DescribeTupletRatio(tuplet);
  // With 7:5 shown and 7:4 played, " (plays 7:4)" is added; with 3:2 for both, nothing is.
  if (const TupletRatio played = PlayedTupletRatio(tuplet); !(played == ShownTupletRatio(tuplet))) {
    text += " (plays " + std::to_string(played.actual) + ":" + std::to_string(played.normal) + ")";
  }
  return text;
}

std::string DescribeAgainstDefinition(const EDTTuplet2005& tuplet, const EDTTuplet2005* definition,
                                      bool verbose) {
  return DescribeAgainstDefinition(tuplet, definition, CompareWithDefinition(tuplet, definition),
                                   verbose);
}

std::string DescribeAgainstDefinition(const EDTTuplet2005& tuplet, const EDTTuplet2005* definition,
                                      const Verdict& verdict, bool verbose) {
  std::string text = "ratio " + RatioText(tuplet);
  // Without a definition no differences can be named, so the settings are given in full even when
  // verbose is false.
  if (verbose || definition == nullptr) text += ", " + DescribeTuplet(tuplet);
  return text + "; " + VerdictText(verdict, tuplet, definition);
}

}  // namespace finalehost::cli
