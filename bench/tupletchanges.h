// What a program changed in the <tuplet> notations of a MusicXML score: each tuplet of the
// written file that the original does not have as it is, named by its note (counted through
// the whole file) and its place among the note's tuplets, with all its attributes. Two
// programs that restate the same tuplets to the same attributes give the same list, however
// they lay out the rest of the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct TupletChange {
  uint32_t note = 0;
  uint32_t order = 0;      // among the note's <tuplet> notations
  std::string attributes;  // `name="value"` each, sorted by name; "(removed)" when gone
  bool operator==(const TupletChange&) const = default;
  bool operator<(const TupletChange& other) const {
    return note != other.note ? note < other.note : order < other.order;
  }
};

struct TupletChanges {
  uint32_t notesBefore = 0;
  uint32_t notesAfter = 0;
  std::vector<TupletChange> changes;  // in note order
};

// False, with the reason in `error`, when either file cannot be read as XML.
bool ReadTupletChanges(const std::string& originalPath, const std::string& writtenPath,
                       TupletChanges& changes, std::string& error);

}  // namespace bench
