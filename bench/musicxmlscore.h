// Generated MusicXML scores for the run benchmark: four parts of 4/4 measures, each measure a
// beamed triplet of eighths, a beamed quintuplet of sixteenths, a quarter note and a triplet of
// flagged eighths, every tuplet written with <time-modification> and <tuplet> start and stop
// notations. Every second tuplet of a part reads otherwise than the Default Tuplet Definition
// a MusicXML import gives (placement manual, number style number, shape bracket), the others
// read as it says, each in one of a few ways of writing it.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct GeneratedScore {
  std::string text;
  uint32_t notes = 0;
  uint32_t tuplets = 0;
  uint32_t tupletsNotAsDefined = 0;  // the tuplets a reset to the definition restates
};

// A score of about `notes` notes (whole measures of all four parts, at least one).
GeneratedScore GenerateMusicXmlScore(uint32_t notes);

}  // namespace bench
