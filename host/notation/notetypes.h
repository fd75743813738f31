// Note values and durations as the host counts them: a quarter is 1024 units. One table of the
// MusicXML note types, by which the import reads a <type> and the export writes one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace finalehost {

inline constexpr int32_t kQuarterUnits = 1024;
inline constexpr int32_t kWholeUnits = 4096;

struct NoteType {
  std::string_view name;  // as MusicXML's <type> names it
  int32_t units;
};
// From the longest (the maxima, eight whole notes) to the shortest.
std::span<const NoteType> NoteTypes();

// The written value of a note type in units; 0 for a name that is none.
int32_t NoteTypeUnits(std::string_view name);

// A value with `dots` dots: each adds half of what the one before it added.
double DottedUnits(double units, int dots);

// Whether `units` is a note value, plain or with one dot, within `slack`.
bool IsNoteValue(double units, double slack);

// The note type and dots (at most kMostDots) whose value lies nearest a written duration, and
// within `slack` of it; false when none does.
inline constexpr int kMostDots = 3;
bool FindNoteType(double written, double slack, std::string_view& name, int& dots);

}  // namespace finalehost
