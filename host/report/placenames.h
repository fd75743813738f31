// Places in a score as musicians name them: the measure by the number the score prints, the
// beat, the staff by its name and the layer ("m. 12, beat 2.5, Violin I, layer 1"), before the
// entry and position the plug-in works with. And staves chosen by their names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/document/document.h"
#include "host/report/tupletspots.h"

namespace finalehost::report {

// The beat at `position` in a measure, counted from 1 in quarter notes (1024 units each):
// "1", "2.5", "1.333". The document keeps no time signature (a measure record holds its key
// alone, and a length of 3072 may be 3/4 or 6/8), so the quarter note is the one beat every
// measure shares. Thousandths at most, without trailing zeros.
std::string BeatText(int32_t position);

class PlaceNames {
 public:
  // Reads the printed measure numbers and the staff names once (host/musicxml/scorelabels.h;
  // the Windows host reads none: each measure's own number, and no names).
  explicit PlaceNames(const Document& document);

  // The number the score prints for `measure`; the measure's own number where it prints none
  // and for a measure outside the document.
  std::string Measure(int16_t measure) const;
  // The staff in `slot` by its name; where several staves share the name (the staves of one
  // part), which of them: "Piano (staff 2 of 2)". "staff 3" for a staff without a name, "a
  // staff in no slot" for slot 0.
  std::string Staff(int16_t slot) const;
  // "m. 12, beat 2.5, Violin I, layer 1"; for an entry that no cell holds, "Violin I, in no
  // measure".
  std::string Musical(const TupletSpot& spot) const;
  // "entry 18 at 2048, tuplet 0": the place the plug-in works with.
  static std::string Plugin(const TupletSpot& spot);
  // Both: "m. 12, beat 2.5, Violin I, layer 1 (entry 18 at 2048, tuplet 0)".
  std::string Full(const TupletSpot& spot) const;

 private:
  std::vector<std::string> printed_;  // by measure
  std::vector<std::string> staves_;   // by slot, as Staff() names them
};

// Slots from `first` to `last`.
struct SlotRange {
  int16_t first = 0;
  int16_t last = 0;
};

// The staves a name chooses, for --staves "Violin I": the staves whose name is `name`, else
// those of the one name that contains it; letters compared without case, spaces around the
// name ignored. A part of several staves gives them all. False with an error that names the
// candidates when no staff's name holds it, or several names do, or the staves of the name
// are not next to each other. Slot numbers ("2", "1-3") are not names: the caller reads those
// first.
bool SlotsNamed(const Document& document, std::string_view name, SlotRange& slots,
                std::string& error);

}  // namespace finalehost::report
