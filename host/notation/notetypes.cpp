/*
 * Looks note values up in one constant table, by name or by nearest duration, and keeps no other
 * state. Durations come in as doubles and match within the slack the caller gives, while a name
 * must match exactly.
 */
#include "host/notation/notetypes.h"

#include <cmath>

namespace finalehost {

namespace {

constexpr NoteType kNoteTypes[] = {{"maxima", 8 * kWholeUnits},
                                   {"long", 4 * kWholeUnits},
                                   {"breve", 2 * kWholeUnits},
                                   {"whole", kWholeUnits},
                                   {"half", 2048},
                                   {"quarter", kQuarterUnits},
                                   {"eighth", 512},
                                   {"16th", 256},
                                   {"32nd", 128},
                                   {"64th", 64},
                                   {"128th", 32},
                                   {"256th", 16},
                                   {"512th", 8},
                                   {"1024th", 4}};

}  // namespace

std::span<const NoteType> NoteTypes() { return kNoteTypes; }

int32_t NoteTypeUnits(std::string_view name) {
  for (const NoteType& type : kNoteTypes) {
    if (type.name == name) return type.units;
  }
  return 0;
}

// A quarter with two dots is 1024 x 1.75 = 1792; a zero or negative count gives the plain value.
// The result can be fractional: 4 units with three dots is 7.5.
double DottedUnits(double units, int dots) {
  // units x (2 - 2^-dots): the sum of the halves, exact for every value of the table.
  return dots <= 0 ? units : units * (2.0 - std::ldexp(1.0, -dots));
}

// The slack is inclusive. 1536 passes as 1.5 x 1024, but 1792, a quarter with two dots, fails with
// slack 0.
bool IsNoteValue(double units, double slack) {
  for (const NoteType& type : kNoteTypes) {
    if (std::abs(units - type.units) <= slack || std::abs(units - 1.5 * type.units) <= slack) {
      return true;
    }
  }
  return false;
}

bool FindNoteType(double written, double slack, std::string_view& name, int& dots) {
  // The 1e-9 lets the strict comparison below accept a distance equal to the slack, so slack 0
  // still finds exact values.
  double best = slack + 1e-9;
  bool found = false;
  for (const NoteType& type : kNoteTypes) {
    for (int dotCount = 0; dotCount <= kMostDots; ++dotCount) {
      const double distance = std::abs(written - DottedUnits(type.units, dotCount));
      if (distance < best) {
        best = distance;
        name = type.name;
        dots = dotCount;
        found = true;
      }
    }
  }
  return found;
}

}  // namespace finalehost
