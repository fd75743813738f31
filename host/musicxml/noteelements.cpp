#include "host/musicxml/noteelements.h"

#include <string_view>

namespace finalehost {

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
    const auto take = [&child](pugi::xml_node& slot) {
      if (!slot) slot = child;
    };
    // By the first letter, then the whole name: most children are told apart by one compare.
    switch (name[0]) {
      case 'b':
        if (NameIs(name, "beam")) take(beam);
        break;
      case 'c':
        if (NameIs(name, "chord")) {
          take(chord);
        } else if (NameIs(name, "cue")) {
          take(cue);
        }
        break;
      case 'd':
        if (NameIs(name, "duration")) {
          take(duration);
        } else if (NameIs(name, "dot")) {
          ++dots;
        }
        break;
      case 'g':
        if (NameIs(name, "grace")) take(grace);
        break;
      case 'n':
        if (NameIs(name, "notations")) take(notations);
        break;
      case 'p':
        if (NameIs(name, "pitch")) take(pitch);
        break;
      case 'r':
        if (NameIs(name, "rest")) take(rest);
        break;
      case 's':
        if (NameIs(name, "staff")) take(staff);
        break;
      case 't':
        if (NameIs(name, "type")) {
          take(type);
        } else if (NameIs(name, "time-modification")) {
          take(timeModification);
        } else if (NameIs(name, "tie") && NameIs(child.attribute("type").value(), "start")) {
          tieStart = true;
        }
        break;
      case 'u':
        if (NameIs(name, "unpitched")) take(unpitched);
        break;
      case 'v':
        if (NameIs(name, "voice") && !voice) {
          voice = child;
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
    for (size_t i = first; i + 1 < notes.size(); ++i) {
      if (!notes[i + 1].chord) continue;
      pugi::xml_node next = notes[i].note.next_sibling();
      while (next && next.type() != pugi::node_element) next = next.next_sibling();
      notes[i].chordFollows = next == notes[i + 1].note;
    }
  }
  return notes;
}

std::string VoiceOfNote(const NoteElements& note) { return std::string(note.voiceName); }

}  // namespace finalehost
