/*
 * Compares the tuplet elements of two MusicXML files by place and attributes. Each file becomes a
 * map from place, meaning the note's number in the file and the tuplet's order within that note,
 * to a text of its attributes, and the two maps are then matched both ways. Places are purely
 * positional, so an inserted note shifts all later ones; the note counts handed back reveal a
 * differing total.
 */
#include "bench/tupletchanges.h"

#include <algorithm>
#include <map>
#include <pugixml.hpp>
#include <utility>

namespace bench {

namespace {

using TupletPlace = std::pair<uint32_t, uint32_t>;  // note, order

// While reading, the count is also the number of the current note; notes without tuplets count
// too.
struct ScoreTuplets {
  uint32_t notes = 0;
  std::map<TupletPlace, std::string> attributes;
};

// Sorting by name makes attribute order irrelevant: type="start" number="1" gives number="1"
// type="start".
std::string SortedAttributes(const pugi::xml_node& tuplet) {
  std::vector<std::string> named;
  for (const pugi::xml_attribute& attribute : tuplet.attributes()) {
    named.push_back(std::string(attribute.name()) + "=\"" + attribute.value() + "\"");
  }
  std::sort(named.begin(), named.end());
  std::string joined;
  for (const std::string& one : named) joined += (joined.empty() ? "" : " ") + one;
  return joined;
}

// Adds to what `tuplets` holds, so it needs an empty one for each file.
bool ReadTuplets(const std::string& path, ScoreTuplets& tuplets, std::string& error) {
  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_file(path.c_str());
  if (!parsed) {
    error = path + ": " + parsed.description();
    return false;
  }
  for (pugi::xml_node part : xml.document_element().children("part")) {
    for (pugi::xml_node measure : part.children("measure")) {
      for (pugi::xml_node note : measure.children("note")) {
        // Runs on across the note's notations: two with one tuplet each give orders 0 and 1.
        uint32_t order = 0;
        for (pugi::xml_node notations : note.children("notations")) {
          for (pugi::xml_node tuplet : notations.children("tuplet")) {
            tuplets.attributes[{tuplets.notes, order++}] = SortedAttributes(tuplet);
          }
        }
        // Never restarts at a measure or part: after a first part of 10 notes, the second begins
        // at 10.
        ++tuplets.notes;
      }
    }
  }
  return true;
}

}  // namespace

bool ReadTupletChanges(const std::string& originalPath, const std::string& writtenPath,
                       TupletChanges& changes, std::string& error) {
  ScoreTuplets before;
  ScoreTuplets after;
  // A failed read returns before `changes` is touched.
  if (!ReadTuplets(originalPath, before, error) || !ReadTuplets(writtenPath, after, error)) {
    return false;
  }
  changes.notesBefore = before.notes;
  changes.notesAfter = after.notes;
  changes.changes.clear();
  // Catches new and altered tuplets; the loop after it finds those that are gone.
  for (const auto& [place, attributes] : after.attributes) {
    const auto was = before.attributes.find(place);
    if (was == before.attributes.end() || was->second != attributes) {
      changes.changes.push_back({place.first, place.second, attributes});
    }
  }
  for (const auto& [place, attributes] : before.attributes) {
    if (after.attributes.count(place) == 0) {
      changes.changes.push_back({place.first, place.second, "(removed)"});
    }
  }
  // Merges the removals, appended last, into the rest.
  std::sort(changes.changes.begin(), changes.changes.end());
  return true;
}

}  // namespace bench
