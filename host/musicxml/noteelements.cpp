#include "host/musicxml/noteelements.h"

#include <string_view>

namespace finalehost {

NoteElements::NoteElements(const pugi::xml_node& of) : note(of) {
  for (pugi::xml_node child = of.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    const auto take = [&child](pugi::xml_node& slot) {
      if (!slot) slot = child;
    };
    // By the first letter, then the whole name: most children are told apart by one compare.
    switch (name.empty() ? '\0' : name[0]) {
      case 'b':
        if (name == "beam") take(beam);
        break;
      case 'c':
        if (name == "chord") {
          take(chord);
        } else if (name == "cue") {
          take(cue);
        }
        break;
      case 'd':
        if (name == "duration") {
          take(duration);
        } else if (name == "dot") {
          ++dots;
        }
        break;
      case 'g':
        if (name == "grace") take(grace);
        break;
      case 'n':
        if (name == "notations") take(notations);
        break;
      case 'p':
        if (name == "pitch") take(pitch);
        break;
      case 'r':
        if (name == "rest") take(rest);
        break;
      case 's':
        if (name == "staff") take(staff);
        break;
      case 't':
        if (name == "type") {
          take(type);
        } else if (name == "time-modification") {
          take(timeModification);
        } else if (name == "tie" && std::string_view(child.attribute("type").value()) == "start") {
          tieStart = true;
        }
        break;
      case 'u':
        if (name == "unpitched") take(unpitched);
        break;
      case 'v':
        if (name == "voice") take(voice);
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
    for (pugi::xml_node note : measure.children("note")) notes.emplace_back(note);
    for (size_t i = first; i + 1 < notes.size(); ++i) {
      if (!notes[i + 1].chord) continue;
      pugi::xml_node next = notes[i].note.next_sibling();
      while (next && next.type() != pugi::node_element) next = next.next_sibling();
      notes[i].chordFollows = next == notes[i + 1].note;
    }
  }
  return notes;
}

std::string VoiceOfNote(const NoteElements& note) {
  if (!note.voice) return "1";
  const std::string_view value = note.voice.child_value();
  const size_t first = value.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(value.substr(first, value.find_last_not_of(" \t\r\n") + 1 - first));
}

}  // namespace finalehost
