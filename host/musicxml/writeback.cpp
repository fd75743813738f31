// The write-back edits the file's text where the tuplets changed and copies every other byte:
// the XML declaration, the DOCTYPE, comments, processing instructions, whitespace, attribute
// order and quoting, character references and line ends stay as they were. The one thing it
// writes in a form of its own is what it adds:
// - in a <tuplet type="start"> it changes, the display attributes (placement, bracket,
//   show-number, show-type, line-shape) take the values of the display table
//   (tupletdisplay.h): one it drops is removed with the space before it, one it adds goes
//   after the last attribute, quoted as the tag's first attribute is; nothing else in the tag
//   changes; added ones come in MusicXML's order (bracket, show-number, show-type,
//   line-shape, placement);
// - a <tuplet> it adds (a tuplet the file implied by <time-modification> alone, or a stop the
//   file never gave) goes first in the note's first <notations>, or in a new <notations>
//   placed where MusicXML orders it (before <lyric>, <play> and <listen>, else after the
//   note's last element). Its attributes come in the order type, number, then the display
//   attributes in the same order; it carries <tuplet-actual>/<tuplet-normal> when the ratio it shows is not
//   the one a reader takes from the note's <time-modification>. Each added line is indented
//   like the element it follows or precedes, one step deeper (the step the file indents
//   a note's children by) for children, and not at all in a file without line breaks.
// A tuplet added takes the lowest number that no other tuplet of its part open at its notes
// has.
#include "host/musicxml/writeback.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "boundary/tags.h"
#include "host/file/tuplettext.h"
#include "host/musicxml/importtrace.h"

namespace finalehost {

namespace {

// ---- The file's text -----------------------------------------------------------------------

// Where an element's start tag begins ('<').
size_t TagStart(const pugi::xml_node& element) {
  return static_cast<size_t>(element.offset_debug() - 1);
}

// Past the '>' of the tag that starts at `at`, quoted attribute values skipped.
size_t TagEnd(const std::string& text, size_t at) {
  char quote = 0;
  for (size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return text.size();
}

bool SelfClosing(const std::string& text, size_t tagEnd) {
  return tagEnd >= 2 && text[tagEnd - 2] == '/';
}

// Past the end of the element whose start tag begins at `at`.
size_t ElementEnd(const std::string& text, size_t at) {
  size_t end = TagEnd(text, at);
  if (SelfClosing(text, end)) return end;
  int depth = 1;
  const auto skipPast = [&](size_t from, std::string_view close) {
    const size_t found = text.find(close, from);
    return found == std::string::npos ? text.size() : found + close.size();
  };
  for (size_t i = text.find('<', end); i != std::string::npos && i < text.size(); i = text.find('<', i)) {
    if (text.compare(i, 4, "<!--") == 0) {
      i = skipPast(i + 4, "-->");
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      i = skipPast(i + 9, "]]>");
    } else if (text.compare(i, 2, "<?") == 0) {
      i = skipPast(i + 2, "?>");
    } else if (text.compare(i, 2, "</") == 0) {
      i = TagEnd(text, i);
      if (--depth == 0) return i;
    } else {
      const size_t tagEnd = TagEnd(text, i);
      if (!SelfClosing(text, tagEnd) && text.compare(i, 2, "<!") != 0) ++depth;
      i = tagEnd;
    }
  }
  return text.size();
}

// The line break and indentation before the tag at `at`; empty when something else stands
// before it on its line.
std::string LineIndent(const std::string& text, size_t at) {
  size_t start = at;
  while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
  if (start == 0 || text[start - 1] != '\n') return {};
  --start;
  if (start > 0 && text[start - 1] == '\r') --start;
  return text.substr(start, at - start);
}

// ---- Edits ---------------------------------------------------------------------------------

struct Edit {
  size_t at;
  size_t length;  // of the text replaced
  std::string text;
};

std::string Applied(const std::string& original, std::vector<Edit>& edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
  std::string text;
  size_t added = 0;
  for (const Edit& edit : edits) added += edit.text.size();
  text.reserve(original.size() + added);
  size_t copied = 0;
  for (const Edit& edit : edits) {
    text.append(original, copied, edit.at - copied);
    text += edit.text;
    copied = edit.at + edit.length;
  }
  text.append(original, copied, std::string::npos);
  return text;
}

// ---- Tuplet notations ----------------------------------------------------------------------

struct DisplayAttribute {
  const char* name;
  std::string_view value;
};

std::vector<DisplayAttribute> DisplayAttributes(const TupletAttributes& attributes) {
  // In the order MusicXML lists them.
  return {{"bracket", attributes.bracket},
          {"show-number", attributes.showNumber},
          {"show-type", attributes.showType},
          {"line-shape", attributes.lineShape},
          {"placement", attributes.placement}};
}

// One attribute of a start tag, by its place in the tag's text.
struct TagAttribute {
  std::string name;
  size_t spaceStart;  // where the space before it starts
  size_t valueStart;  // the first character inside the quotes
  size_t valueEnd;    // the closing quote
};

std::vector<TagAttribute> ParseTagAttributes(const std::string& tag) {
  std::vector<TagAttribute> found;
  size_t i = 1;
  while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i])) && tag[i] != '/' && tag[i] != '>') ++i;
  while (i < tag.size()) {
    const size_t spaceStart = i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || tag[i] == '/' || tag[i] == '>') break;
    const size_t nameStart = i;
    while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    const std::string name = tag.substr(nameStart, i - nameStart);
    while (i < tag.size() && (tag[i] == '=' || std::isspace(static_cast<unsigned char>(tag[i])))) ++i;
    if (i >= tag.size()) break;
    const char quote = tag[i];
    const size_t valueStart = i + 1;
    const size_t valueEnd = tag.find(quote, valueStart);
    if (valueEnd == std::string::npos) break;
    found.push_back({name, spaceStart, valueStart, valueEnd});
    i = valueEnd + 1;
  }
  return found;
}

// The start tag `tag` with its display attributes set to `attributes`.
std::string RestatedTag(const std::string& tag, const TupletAttributes& attributes) {
  const std::vector<TagAttribute> present = ParseTagAttributes(tag);
  const char quote = present.empty() ? '"' : tag[present.front().valueStart - 1];
  std::vector<Edit> edits;
  std::string added;
  for (const DisplayAttribute& wanted : DisplayAttributes(attributes)) {
    const auto found = std::find_if(present.begin(), present.end(),
                                    [&](const TagAttribute& a) { return a.name == wanted.name; });
    if (found == present.end()) {
      if (!wanted.value.empty()) added += std::string(" ") + wanted.name + "=" + quote + std::string(wanted.value) + quote;
    } else if (wanted.value.empty()) {
      edits.push_back({found->spaceStart, found->valueEnd + 1 - found->spaceStart, {}});
    } else if (tag.compare(found->valueStart, found->valueEnd - found->valueStart, wanted.value) != 0) {
      edits.push_back({found->valueStart, found->valueEnd - found->valueStart, std::string(wanted.value)});
    }
  }
  if (!added.empty()) {
    const size_t after = present.empty() ? tag.find_first_of(" \t\r\n/>", 1) : present.back().valueEnd + 1;
    edits.push_back({after, 0, added});
  }
  return Applied(tag, edits);
}

// A <tuplet> the file does not have, indented by `indent` (line break included) and `step`.
std::string TupletElement(const ImportedTuplet& tuplet, bool start, const std::string& number,
                          const TupletAttributes& attributes, const std::string& indent,
                          const std::string& step) {
  std::string element = std::string("<tuplet type=\"") + (start ? "start" : "stop") + "\" number=\"" + number + "\"";
  if (!start) return element + "/>";
  for (const DisplayAttribute& attribute : DisplayAttributes(attributes)) {
    if (!attribute.value.empty()) element += std::string(" ") + attribute.name + "=\"" + std::string(attribute.value) + "\"";
  }
  if (tuplet.shown == tuplet.firstNoteModification || !tuplet.shown.Held()) return element + "/>";
  const std::string inner = indent.empty() ? std::string() : indent + step;
  const std::string innermost = indent.empty() ? std::string() : inner + step;
  element += ">";
  const std::pair<const char*, uint16_t> parts[] = {{"tuplet-actual", tuplet.shown.actual},
                                                    {"tuplet-normal", tuplet.shown.normal}};
  for (const auto& [name, value] : parts) {
    element += inner + "<" + name + ">" + innermost + "<tuplet-number>" + std::to_string(value) +
               "</tuplet-number>" + inner + "</" + name + ">";
  }
  return element + indent + "</tuplet>";
}

// What is added to one note: <tuplet> elements, built once the note's indentation is known.
struct NoteAdditions {
  pugi::xml_node note;
  std::vector<std::pair<const ImportedTuplet*, std::pair<bool, std::string>>> tuplets;  // start?, number
  std::vector<TupletAttributes> attributes;
};

bool IsAfterNotations(std::string_view name) {
  return name == "lyric" || name == "play" || name == "listen";
}

void AddToNote(const std::string& text, const NoteAdditions& additions, std::vector<Edit>& edits) {
  const pugi::xml_node note = additions.note;
  const std::string noteIndent = LineIndent(text, TagStart(note));
  pugi::xml_node lastChild;
  pugi::xml_node anchor;
  for (pugi::xml_node child : note.children()) {
    if (child.type() != pugi::node_element) continue;
    if (!anchor && IsAfterNotations(child.name())) anchor = child;
    lastChild = child;
  }
  const pugi::xml_node notations = note.child("notations");
  const pugi::xml_node reference = notations ? notations : anchor ? anchor : lastChild;
  const std::string childIndent = reference ? LineIndent(text, TagStart(reference)) : std::string();
  std::string step;
  if (!childIndent.empty()) {
    step = childIndent.size() > noteIndent.size() && childIndent.compare(0, noteIndent.size(), noteIndent) == 0
               ? childIndent.substr(noteIndent.size())
               : "  ";
  }
  const auto elements = [&](const std::string& indent, bool leading) {
    std::string joined;
    for (size_t i = 0; i < additions.tuplets.size(); ++i) {
      const auto& [tuplet, startAndNumber] = additions.tuplets[i];
      if (leading) joined += indent;
      joined += TupletElement(*tuplet, startAndNumber.first, startAndNumber.second,
                             additions.attributes[i], indent, step);
      if (!leading) joined += indent;
    }
    return joined;
  };
  if (notations) {
    pugi::xml_node first = notations.first_child();
    while (first && first.type() != pugi::node_element) first = first.next_sibling();
    if (first) {
      const size_t at = TagStart(first);
      edits.push_back({at, 0, elements(LineIndent(text, at), false)});
      return;
    }
    const size_t start = TagStart(notations);
    const size_t end = TagEnd(text, start);
    const std::string inner = elements(childIndent.empty() ? std::string() : childIndent + step, true) + childIndent;
    if (SelfClosing(text, end)) {
      edits.push_back({start, end - start, "<notations>" + inner + "</notations>"});
    } else {
      edits.push_back({end, 0, inner});
    }
    return;
  }
  const std::string block = "<notations>" +
                            elements(childIndent.empty() ? std::string() : childIndent + step, true) +
                            childIndent + "</notations>";
  if (anchor) {
    edits.push_back({TagStart(anchor), 0, block + childIndent});
  } else if (lastChild) {
    edits.push_back({ElementEnd(text, TagStart(lastChild)), 0, childIndent + block});
  } else {
    edits.push_back({TagEnd(text, TagStart(note)), 0, block});
  }
}

std::string TupletNumberOf(const pugi::xml_node& element) {
  const pugi::xml_attribute number = element.attribute("number");
  return number ? number.value() : "1";
}

EDTTuplet2005 TupletOf(const RecordBytes& bytes) {
  EDTTuplet2005 tuplet{};
  std::memcpy(&tuplet, bytes.data(), std::min(bytes.size(), sizeof tuplet));
  return tuplet;
}

bool SameDisplay(const TupletStyles& a, const TupletStyles& b) {
  return a.placement == b.placement && a.numberStyle == b.numberStyle && a.shapeStyle == b.shapeStyle &&
         a.appearance == b.appearance;
}

std::string TagName(uint32_t tag) {
  std::string code;
  for (int shift = 24; shift >= 0; shift -= 8) code += static_cast<char>((tag >> shift) & 0xFF);
  return "'" + code + "'";
}

// What the document changed beyond the tuplets the file names.
void NoteUnwritten(const Document& document, const Document& imported, const ImportTrace& trace,
                   std::vector<std::string>& notes) {
  if (!(document.score == imported.score)) {
    notes.push_back("the music changed (staves, measures, entries or notes): a MusicXML file is "
                    "written back with only its tuplets changed, so these changes are not in it");
  }
  std::map<uint32_t, std::vector<std::pair<RecordKey, const RecordBytes*>>> before;
  std::map<uint32_t, std::vector<std::pair<RecordKey, const RecordBytes*>>> after;
  imported.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag != tags::kTuplet) before[tag].push_back({key, &bytes});
  });
  document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag != tags::kTuplet) after[tag].push_back({key, &bytes});
  });
  std::set<uint32_t> tags;
  for (const auto& [tag, records] : before) tags.insert(tag);
  for (const auto& [tag, records] : after) tags.insert(tag);
  for (uint32_t tag : tags) {
    const auto& a = before[tag];
    const auto& b = after[tag];
    const bool same = std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
      return x.first == y.first && *x.second == *y.second;
    });
    if (same) continue;
    notes.push_back(
        tag == tags::kTupletPrefs
            ? std::string("the Default Tuplet Definition changed: a MusicXML file has no "
                          "place for it, so the change is not in it")
            : "records of type " + TagName(tag) +
                  " changed: a MusicXML file has no place "
                  "for them, so the change is not in it");
  }
  std::set<RecordKey> traced;
  for (const ImportedTuplet& tuplet : trace.tuplets) traced.insert(tuplet.key);
  document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes&) {
    if (tag == tags::kTuplet && !traced.contains(key)) {
      notes.push_back("a tuplet added on entry " + std::to_string(recordkey::EntryNumber(key)) +
                      " is not written: its record does not say which notes it spans");
    }
  });
  for (const ImportedTuplet& tuplet : trace.tuplets) {
    if (document.records.Find(tags::kTuplet, tuplet.key) == nullptr) {
      notes.push_back("the tuplet of entry " + std::to_string(recordkey::EntryNumber(tuplet.key)) +
                      " was removed: its notations stay in the file");
    }
  }
}

}  // namespace

bool WriteBackMusicXml(const std::string& original, const std::string& source,
                       const Document& document, std::string& text,
                       std::vector<std::string>& notes, std::string& error) {
  pugi::xml_document xml;
  if (!ParseMusicXmlText(original, source, xml, error)) return false;
  MusicXmlImport imported;
  ImportTrace trace;
  if (!ImportMusicXmlTree(xml, original, source, {}, imported, error, &trace)) return false;
  notes.clear();
  NoteUnwritten(document, imported.document, trace, notes);

  std::vector<Edit> edits;
  std::map<ptrdiff_t, NoteAdditions> additions;  // by the note's offset, in file order
  // Tuplets open at the notes being looked at, part by part: their numbers and last notes.
  std::vector<std::pair<std::string, size_t>> open;
  int part = -1;
  for (const ImportedTuplet& tuplet : trace.tuplets) {
    if (tuplet.part != part) {
      part = tuplet.part;
      open.clear();
    }
    std::erase_if(open, [&](const auto& other) { return other.second < tuplet.startOrder; });
    const RecordBytes* now = document.records.Find(tags::kTuplet, tuplet.key);
    const RecordBytes* was = imported.document.records.Find(tags::kTuplet, tuplet.key);
    bool changed = false;
    TupletStyles styles{};
    if (now != nullptr && was != nullptr && now->size() == sizeof(EDTTuplet2005)) {
      styles = DecodeTupletStyles(TupletOf(*now));
      const TupletStyles said = DecodeTupletStyles(TupletOf(*was));
      const TupletStyles written =
          ReadTupletDisplay(WriteTupletDisplay(styles), tuplet.firstNoteBeamed).styles;
      changed = !SameDisplay(written, said);
    }
    std::string number;
    if (tuplet.startElement) {
      number = TupletNumberOf(tuplet.startElement);
    } else if (changed) {
      for (int candidate = 1;; ++candidate) {
        number = std::to_string(candidate);
        if (std::none_of(open.begin(), open.end(), [&](const auto& other) { return other.first == number; })) break;
      }
    }
    if (!number.empty()) open.push_back({number, tuplet.stopOrder});
    if (!changed) continue;
    const TupletAttributes attributes = WriteTupletDisplay(styles);
    if (tuplet.startElement) {
      const size_t start = TagStart(tuplet.startElement);
      const size_t end = TagEnd(original, start);
      edits.push_back({start, end - start, RestatedTag(original.substr(start, end - start), attributes)});
    } else {
      NoteAdditions& at = additions[tuplet.startNote.offset_debug()];
      at.note = tuplet.startNote;
      at.tuplets.push_back({&tuplet, {true, number}});
      at.attributes.push_back(attributes);
    }
    if (!tuplet.stopElement) {
      NoteAdditions& at = additions[tuplet.stopNote.offset_debug()];
      at.note = tuplet.stopNote;
      at.tuplets.push_back({&tuplet, {false, number}});
      at.attributes.push_back({});
    }
  }
  for (auto& added : additions) {
    const NoteAdditions& note = added.second;
    // Starts first, outer ones first; then stops, inner ones first.
    std::vector<size_t> order(note.tuplets.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return note.tuplets[i].second.first; });
    const auto firstStop = std::find_if(order.begin(), order.end(), [&](size_t i) { return !note.tuplets[i].second.first; });
    std::reverse(firstStop, order.end());
    NoteAdditions sorted;
    sorted.note = note.note;
    for (size_t i : order) {
      sorted.tuplets.push_back(note.tuplets[i]);
      sorted.attributes.push_back(note.attributes[i]);
    }
    AddToNote(original, sorted, edits);
  }
  if (!edits.empty() && MusicXmlTextIsWide(original)) {
    error = source + ": only a file in UTF-8 is written back with changed tuplets; this one is in "
                     "UTF-16 or UTF-32";
    return false;
  }
  text = edits.empty() ? original : Applied(original, edits);
  return true;
}

}  // namespace finalehost
