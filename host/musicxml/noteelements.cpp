/*
 * Sorts the children of a <note> into named slots in one pass, so that later steps need not search
 * the tree again by name. NotesOfPart builds one such record per <note> of a part, in file order,
 * then looks at neighbouring records to mark where a chord goes on. The records hold node handles
 * and views into the tree's text, so the parsed tree must outlive them.
 */
#include "host/musicxml/noteelements.h"

#include <string_view>

namespace finalehost {

// The result is a view into `text`, not a copy: " 1 2 " gives "1 2", with the inner space kept,
// and text of white space alone gives an empty view.
std::string_view TrimmedText(const char* text) {
  while (IsWhiteSpace(*text)) ++text;
  // One pass to the end, keeping where the last character that is no white space ends.
  const char* end = text;
  for (const char* at = text; *at != '\0'; ++at) {
    if (!IsWhiteSpace(*at)) end = at + 1;
  }
  return {text, static_cast<size_t>(end - text)};
}

NoteElements::NoteElements(const pugi::xml_node& of) : note(of) {
  for (pugi::xml_node child = of.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const char* name = child.name();
    // Keeps the first child of each name, as pugixml's child(name) finds it.
    const auto take = [this, &child](pugi::xml_node& slot, Child bit) {
      if (Has(bit)) return false;
      given |= bit;
      slot = child;
      return true;
    };
    // By the first letter, then the whole name: most children are told apart by one compare.
    switch (name[0]) {
      case 'b':
        if (NameIs(name, "beam")) take(beam, kBeam);
        break;
      case 'c':
        if (NameIs(name, "chord")) {
          take(chord, kChord);
        } else if (NameIs(name, "cue")) {
          take(cue, kCue);
        }
        break;
      case 'd':
        if (NameIs(name, "duration")) {
          take(duration, kDuration);
        } else if (NameIs(name, "dot")) {
          // Counted rather than slotted, since each <dot> lengthens the note further.
          ++dots;
        }
        break;
      case 'g':
        if (NameIs(name, "grace")) take(grace, kGrace);
        break;
      case 'n':
        if (NameIs(name, "notations")) take(notations, kNotations);
        break;
      case 'p':
        if (NameIs(name, "pitch")) take(pitch, kPitch);
        break;
      case 'r':
        if (NameIs(name, "rest")) take(rest, kRest);
        break;
      case 's':
        if (NameIs(name, "staff")) take(staff, kStaff);
        break;
      case 't':
        if (NameIs(name, "type")) {
          take(type, kType);
        } else if (NameIs(name, "time-modification")) {
          take(timeModification, kTimeModification);
        } else if (NameIs(name, "tie") && NameIs(child.attribute("type").value(), "start")) {
          // Looks at every <tie>, because a note in the middle of a tie chain has both a stop and
          // a start.
          tieStart = true;
        }
        break;
      case 'u':
        if (NameIs(name, "unpitched")) take(unpitched, kUnpitched);
        break;
      case 'v':
        // The name is read only when the slot is taken, so a second <voice> cannot replace it.
        if (NameIs(name, "voice") && take(voice, kVoice)) {
          voiceName = TrimmedText(child.child_value());
        }
        break;
      default:
        break;
    }
  }
}

std::vector<NoteElements> NotesOfPart(const pugi::xml_node& part) {
  std::vector<NoteElements> notes;
  for (pugi::xml_node measure : part.children("measure")) {
    const size_t first = notes.size();
    for (pugi::xml_node child = measure.first_child(); child; child = child.next_sibling()) {
      if (NameIs(child.name(), "note")) notes.emplace_back(child);
    }
    // Starts at this measure's first note, so a chord is not joined across a barline; `i + 1` also
    // keeps an empty measure from underflowing.
    for (size_t i = first; i + 1 < notes.size(); ++i) {
      if (!notes[i + 1].chord) continue;
      pugi::xml_node next = notes[i].note.next_sibling();
      while (next && next.type() != pugi::node_element) next = next.next_sibling();
      // Only an adjacent element counts: with a <backup> between the two notes, `next` is that
      // <backup> and the flag is false.
      notes[i].chordFollows = next == notes[i + 1].note;
    }
  }
  return notes;
}

}  // namespace finalehost
