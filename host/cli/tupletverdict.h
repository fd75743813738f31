// How show and run say what a tuplet's settings are: its ratio, how it compares with the
// Default Tuplet Definition (each item that differs named, with its value and the
// definition's), and the settings that match the definition only when asked (--verbose).
#pragma once

#include <string>
#include <vector>

#include "boundary/records.h"

namespace finalehost::cli {

struct Verdict {
  // As --json names it: "matches", "differs", "differs in position only", "no definition".
  const char* name;
  std::vector<const char*> differences;  // the items that differ, as TupletDifferences names them
};

// The verdict on `tuplet` against `definition` (null where the document holds none).
Verdict CompareWithDefinition(const EDTTuplet2005& tuplet, const EDTTuplet2005* definition);

// The verdict as the text says it: "matches the definition", "differs from the definition in
// shape slur (definition: bracket)", "differs from the definition in position only: (0, 24)
// (definition: (0, 0))". `verdict` is CompareWithDefinition's on the same two.
std::string VerdictText(const Verdict& verdict, const EDTTuplet2005& tuplet,
                        const EDTTuplet2005* definition);

// The ratio the tuplet shows, and the one it plays where its record holds another:
// "7:5 (plays 7:4)", "3:2 (assumed)".
std::string RatioText(const EDTTuplet2005& tuplet);

// "ratio 3:2 (assumed); differs from the definition in shape slur (definition: bracket)": the
// ratio, every setting where `verbose` or where there is no definition to compare with, then
// the verdict (CompareWithDefinition's on the same two, where the caller holds it).
std::string DescribeAgainstDefinition(const EDTTuplet2005& tuplet, const EDTTuplet2005* definition,
                                      bool verbose);
std::string DescribeAgainstDefinition(const EDTTuplet2005& tuplet, const EDTTuplet2005* definition,
                                      const Verdict& verdict, bool verbose);

}  // namespace finalehost::cli
