// The children of a <note> that the MusicXML modules read, found in one pass over them: the
// import and the write-back's balance of tuplet notations read each note once, by name,
// rather than asking it for one child after another. For the MusicXML modules only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace finalehost {

struct NoteElements {
  pugi::xml_node note;
  // The first child of each name, as pugixml's child(name) finds it; null where none is given.
  pugi::xml_node chord, grace, cue, rest, duration, staff, voice, pitch, unpitched, type;
  pugi::xml_node timeModification, beam, notations;
  // Which of the children above are given, a bit each, so that a reader need not ask a node
  // whether it is null (every question is a call into the parser's library).
  enum Child : uint32_t {
    kChord = 1u << 0,
    kGrace = 1u << 1,
    kCue = 1u << 2,
    kRest = 1u << 3,
    kDuration = 1u << 4,
    kStaff = 1u << 5,
    kVoice = 1u << 6,
    kPitch = 1u << 7,
    kUnpitched = 1u << 8,
    kType = 1u << 9,
    kTimeModification = 1u << 10,
    kBeam = 1u << 11,
    kNotations = 1u << 12,
  };
  uint32_t given = 0;
  bool Has(Child child) const { return (given & child) != 0; }
  int dots = 0;           // how many <dot>
  bool tieStart = false;  // a <tie type="start">
  // The voice it names, in the tree's text without the white space around it; "1" where it
  // names none.
  std::string_view voiceName = "1";
  // Whether the element after the note is a note of its chord.
  bool chordFollows = false;

  explicit NoteElements(const pugi::xml_node& of);

  // Calls `visit` with every <notations> of the note, in order.
  template <typename Visit>
  void ForEachNotations(const Visit& visit) const {
    if (!Has(kNotations)) return;
    for (pugi::xml_node at = notations; at; at = at.next_sibling("notations")) visit(at);
  }
};

// Whether an element's name is `literal`, compared up to the first difference: no length is
// measured first.
template <size_t N>
bool NameIs(const char* name, const char (&literal)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (name[i] != literal[i]) return false;
  }
  return true;
}

// White space as the MusicXML modules trim it: space, tab, line breaks.
inline bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without the white space around it, in place.
std::string_view TrimmedText(const char* text);

// The <note> elements of a <part>, measure after measure, each read once.
std::vector<NoteElements> NotesOfPart(const pugi::xml_node& part);

}  // namespace finalehost
