// The write-back edits the file's text where the tuplets changed and copies every other byte:
// the XML declaration, the DOCTYPE, comments, processing instructions, whitespace, attribute
// order and quoting, character references and line ends stay as they were. Every place it
// edits is one the import traced (importtrace.h): it starts where the parser placed an
// element, and the tag there is read from the text as XML writes a tag (XmlSpans::StartTagAt),
// for the few tags it edits only. The one thing it writes in a form of its own is what it adds:
// - in a <tuplet type="start"> it changes, the display attributes (placement, bracket,
//   show-number, show-type, line-shape) take the values of the display table
//   (tupletdisplay.h): one it drops is removed with the space before it, one it adds goes
//   after the last attribute, quoted as the tag's first attribute is; nothing else in the tag
//   changes; added ones come in MusicXML's order (bracket, show-number, show-type,
//   line-shape, placement);
// - a <tuplet> it adds (a tuplet the file implied by <time-modification> alone, or a stop the
//   file never gave) goes first in the note's first <notations>, or in a new <notations>
//   placed where MusicXML orders it (before <lyric>, <play> and <listen>, else after the
//   note's last element); the stop of a tuplet that starts and ends on one note goes right
//   after its start, so that a reader meets the start first. Its attributes come in the
//   order type, number, then the display attributes in the same order; it carries
//   <tuplet-actual>/<tuplet-normal> when the ratio it shows is not the one a reader takes
//   from the note's <time-modification>. Each added line is indented like the element it
//   follows or precedes, one step deeper (the step the file indents a note's children by)
//   for children, and not at all in a file without line breaks.
// A tuplet added takes the lowest number that no other tuplet of its part open at its notes
// has.
// Before the text is handed on it proves itself: parsed and imported again, it must give the
// document the file gave, with each restated tuplet's display as the table reads it back.
#include "host/document/tupletrecords.h"
#include "host/musicxml/writeback.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "boundary/tags.h"
#include "host/musicxml/definitionfield.h"
#include "host/musicxml/importtrace.h"
#include "host/musicxml/noteelements.h"
#include "host/notation/tuplettext.h"

namespace finalehost {

namespace {

// ---- The file's text -----------------------------------------------------------------------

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

// Past a start tag's last attribute, or its name when it has none: where attributes are added
// and where the "/>" of a self-closing tag begins, white space included.
size_t AttributesEnd(const StartTagSpan& tag) {
  return tag.attributes.empty() ? tag.nameEnd : tag.attributes.back().valueEnd + 1;
}

// A value as the import compares it: without the white space around it.
std::string Trimmed(const std::string& value) {
  const size_t first = value.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(" \t\r\n") + 1 - first);
}

// A value as an attribute in double quotes holds it.
std::string Escaped(std::string_view value) {
  std::string escaped;
  for (const char c : value) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '"': escaped += "&quot;"; break;
      // White space other than a space reads back as a space unless written as a reference.
      case '\t':
      case '\n':
      case '\r': escaped += "&#" + std::to_string(static_cast<int>(c)) + ";"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// ---- Edits ---------------------------------------------------------------------------------

// The text from `begin` up to `end` (the same for an insertion) replaced by `text`.
struct Edit {
  size_t begin;
  size_t end;
  std::string text;
};

// `original` with the edits made, in the order of their places: at one place insertions come
// before the replacement that starts there, in the order they were made. False, with the
// place in `clash`, where two edits would change the same text.
bool Applied(const std::string& original, std::vector<Edit>& edits, std::string& text,
             size_t& clash) {
  const auto order = [](const Edit& edit) {
    return std::tuple(edit.begin, edit.end != edit.begin);
  };
  std::stable_sort(edits.begin(), edits.end(),
                   [&](const Edit& a, const Edit& b) { return order(a) < order(b); });
  size_t added = 0;
  for (const Edit& edit : edits) added += edit.text.size();
  text.clear();
  text.reserve(original.size() + added);
  size_t copied = 0;
  for (const Edit& edit : edits) {
    if (edit.begin < copied || edit.end < edit.begin || edit.end > original.size()) {
      clash = edit.begin;
      return false;
    }
    text.append(original, copied, edit.begin - copied);
    text += edit.text;
    copied = edit.end;
  }
  text.append(original, copied, std::string::npos);
  return true;
}

// ---- Tuplet notations ----------------------------------------------------------------------

struct DisplayAttribute {
  const char* name;
  std::string_view value;
};

// What a restated <tuplet type="start"> says of its tuplet: the display and the position.
struct StatedTuplet {
  TupletAttributes display;
  TupletOffsetAttributes offsets;
};

std::array<DisplayAttribute, 9> DisplayAttributes(const StatedTuplet& stated) {
  // In the order MusicXML lists them. The default offsets are the record's to hold only as
  // part of its position: a restated start gives relative ones.
  const TupletAttributes& attributes = stated.display;
  return {{{"bracket", attributes.bracket},
           {"show-number", attributes.showNumber},
           {"show-type", attributes.showType},
           {"line-shape", attributes.lineShape},
           {"default-x", {}},
           {"default-y", {}},
           {"relative-x", stated.offsets.relativeX},
           {"relative-y", stated.offsets.relativeY},
           {"placement", attributes.placement}}};
}

// The edits that give the start tag `tag` of `text` the display attributes and offsets of
// `stated`.
void Restate(const std::string& text, const StartTagSpan& tag, const StatedTuplet& stated,
             std::vector<Edit>& edits) {
  const std::vector<AttributeSpan>& present = tag.attributes;
  const char quote = present.empty() ? '"' : text[present.front().valueBegin - 1];
  std::string added;
  for (const DisplayAttribute& wanted : DisplayAttributes(stated)) {
    const std::string_view name = wanted.name;
    const auto found = std::find_if(present.begin(), present.end(),
                                    [&](const AttributeSpan& a) { return a.name == name; });
    if (found == present.end()) {
      if (!wanted.value.empty()) {
        added.append(" ").append(name).append("=");
        added.append(1, quote).append(wanted.value).append(1, quote);
      }
    } else if (wanted.value.empty()) {
      edits.push_back({found->spaceBegin, found->valueEnd + 1, {}});
    } else if (text.compare(found->valueBegin, found->valueEnd - found->valueBegin, wanted.value) !=
               0) {
      edits.push_back({found->valueBegin, found->valueEnd, std::string(wanted.value)});
    }
  }
  if (!added.empty()) edits.push_back({AttributesEnd(tag), AttributesEnd(tag), added});
}

// A <tuplet> the file does not have, indented by `indent` (line break included) and `step`.
std::string TupletElement(const ImportedTuplet& tuplet, bool start, const std::string& number,
                          const StatedTuplet& attributes, const std::string& indent,
                          const std::string& step) {
  std::string element = std::string("<tuplet type=\"") + (start ? "start" : "stop") +
                        "\" number=\"" + Escaped(number) + "\"";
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

// The tags the write-back edits, read from the file's text where the import placed them
// (importtrace.h). A text in UTF-16 or UTF-32 has no places (ImportTrace::placed): its tags
// read as empty, so that what would change is still found, and then refused.
class TracedTags {
 public:
  TracedTags(const std::string& text, bool placed) : spans_(text), placed_(placed) {}
  StartTagSpan StartTag(size_t begin) const {
    return placed_ ? spans_.StartTagAt(begin) : StartTagSpan{};
  }
  size_t ElementEnd(size_t begin) const { return placed_ ? spans_.ElementEndAt(begin) : 0; }

 private:
  XmlSpans spans_;
  bool placed_;
};

// One <tuplet> to add: of which tuplet, a start or a stop, its number and display.
struct AddedTuplet {
  const ImportedTuplet* tuplet;
  bool start;
  std::string number;
  StatedTuplet attributes;
};

// The <tuplet> elements added to one note, in the order they go in: starts first, outer ones
// first; then stops, inner ones first. They go right after `after`, a <tuplet> of the note,
// where one is given; else first into its notations.
void AddToNote(const TracedTags& tags, const std::string& text, const NoteSpans& note,
               const TupletNotation* after, const std::vector<AddedTuplet>& added,
               std::vector<Edit>& edits) {
  const std::string noteIndent = LineIndent(text, note.begin);
  const size_t reference = note.notations != NoteSpans::kNone        ? note.notations
                           : note.afterNotations != NoteSpans::kNone ? note.afterNotations
                                                                     : note.lastChild;
  const std::string childIndent =
      reference != NoteSpans::kNone ? LineIndent(text, reference) : std::string();
  std::string step;
  if (!childIndent.empty()) {
    step = childIndent.size() > noteIndent.size() && childIndent.compare(0, noteIndent.size(), noteIndent) == 0
               ? childIndent.substr(noteIndent.size())
               : "  ";
  }
  const auto elements = [&](const std::string& indent, bool leading) {
    std::string joined;
    for (const AddedTuplet& tuplet : added) {
      if (leading) joined += indent;
      joined += TupletElement(*tuplet.tuplet, tuplet.start, tuplet.number, tuplet.attributes,
                              indent, step);
      if (!leading) joined += indent;
    }
    return joined;
  };
  if (after != nullptr) {
    const size_t afterEnd = tags.ElementEnd(after->begin);
    edits.push_back({afterEnd, afterEnd, elements(LineIndent(text, after->begin), true)});
    return;
  }
  const std::string deeper = childIndent.empty() ? std::string() : childIndent + step;
  if (note.notations != NoteSpans::kNone) {
    if (note.firstNotation != NoteSpans::kNone) {
      const size_t at = note.firstNotation;
      edits.push_back({at, at, elements(LineIndent(text, at), false)});
      return;
    }
    const std::string inner = elements(deeper, true) + childIndent;
    const StartTagSpan notations = tags.StartTag(note.notations);
    if (notations.selfClosing) {
      edits.push_back({AttributesEnd(notations), notations.end, ">" + inner + "</notations>"});
    } else {
      edits.push_back({notations.end, notations.end, inner});
    }
    return;
  }
  const std::string block = "<notations>" + elements(deeper, true) + childIndent + "</notations>";
  const StartTagSpan tag = tags.StartTag(note.begin);
  if (note.afterNotations != NoteSpans::kNone) {
    edits.push_back({note.afterNotations, note.afterNotations, block + childIndent});
  } else if (note.lastChild != NoteSpans::kNone) {
    edits.push_back({note.lastChildEnd, note.lastChildEnd, childIndent + block});
  } else if (tag.selfClosing) {
    edits.push_back({AttributesEnd(tag), tag.end, ">" + block + "</note>"});
  } else {
    edits.push_back({tag.end, tag.end, block});
  }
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

// What the document changed beyond the tuplets the file names and its Default Tuplet
// Definition, which the file keeps too.
void NoteUnwritten(const Document& document, const Document& imported, const ImportTrace& trace,
                   std::vector<std::string>& notes) {
  if (!(document.score == imported.score)) {
    notes.push_back("the music changed (staves, measures, entries or notes): a MusicXML file is "
                    "written back with only its tuplets changed, so these changes are not in it");
  }
  const RecordKey definitionKey = ItemKey(0);
  const auto isDefinition = [&](uint32_t tag, const RecordKey& key) {
    return tag == tags::kTupletPrefs && key == definitionKey;
  };
  std::map<uint32_t, std::vector<std::pair<RecordKey, const RecordBytes*>>> before;
  std::map<uint32_t, std::vector<std::pair<RecordKey, const RecordBytes*>>> after;
  imported.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag != tags::kTuplet && !isDefinition(tag, key)) before[tag].push_back({key, &bytes});
  });
  document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag != tags::kTuplet && !isDefinition(tag, key)) after[tag].push_back({key, &bytes});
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
    notes.push_back("records of type " + TagName(tag) +
                    " changed: a MusicXML file has no place for them, so the change is not in it");
  }
  const RecordBytes* definition = document.records.Find(tags::kTupletPrefs, definitionKey);
  if (definition == nullptr || definition->size() != sizeof(EDTTuplet2005)) {
    notes.push_back("the document holds no Default Tuplet Definition of a tuplet record's size: "
                    "the file keeps the one it gives");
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

// What the written text must import to: the document the file gave, with the display and the
// position of each restated tuplet as the file now states them, and the document's definition.
struct Restated {
  RecordKey key;
  TupletStyles styles;
  int16_t position1;
  int16_t position2;
};

std::string PlaceOfTuplet(const RecordKey& key) {
  return "the tuplet of entry " + std::to_string(recordkey::EntryNumber(key)) + " (incidence " +
         std::to_string(recordkey::Incidence(key, 2)) + ")";
}

// Records that the written text must read back as otherwise than the document the file gave
// holds them, by tag and key: the restated tuplets and the definition. Held beside that
// document rather than in a copy of it, which for a large score is most of the memory.
using RecordOverrides = std::map<std::pair<uint32_t, RecordKey>, RecordBytes>;

RecordBytes BytesOf(const EDTTuplet2005& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  return RecordBytes(bytes, bytes + sizeof record);
}

RecordOverrides Restatements(const Document& imported, const std::vector<Restated>& restated,
                             const RecordBytes& definition) {
  RecordOverrides overrides;
  for (const Restated& tuplet : restated) {
    EDTTuplet2005 record = TupletFromBytes(*imported.records.Find(tags::kTuplet, tuplet.key));
    EncodeTupletStyles(tuplet.styles, record);
    record.position1 = tuplet.position1;
    record.position2 = tuplet.position2;
    overrides[{tags::kTuplet, tuplet.key}] = BytesOf(record);
  }
  if (!definition.empty()) overrides[{tags::kTupletPrefs, ItemKey(0)}] = definition;
  return overrides;
}

// Whether the offsets of the start tag `tag` are what restating it writes.
bool OffsetsAsStated(const std::string& text, const StartTagSpan& tag,
                     const TupletOffsetAttributes& offsets) {
  const std::pair<const char*, const std::string*> wanted[] = {{"default-x", nullptr},
                                                               {"default-y", nullptr},
                                                               {"relative-x", &offsets.relativeX},
                                                               {"relative-y", &offsets.relativeY}};
  for (const auto& [attribute, value] : wanted) {
    const std::string_view name = attribute;
    const auto found = std::find_if(tag.attributes.begin(), tag.attributes.end(),
                                    [&](const AttributeSpan& a) { return a.name == name; });
    const bool given = found != tag.attributes.end();
    if (given != (value != nullptr && !value->empty())) return false;
    if (given && text.compare(found->valueBegin, found->valueEnd - found->valueBegin, *value) != 0) {
      return false;
    }
  }
  return true;
}

// ---- The Default Tuplet Definition ---------------------------------------------------------

// Text to go into an element's content.
std::string ContentEscaped(std::string_view value) {
  std::string escaped;
  for (const char c : value) {
    if (c == '&') escaped += "&amp;";
    else if (c == '<') escaped += "&lt;";
    else escaped += c;
  }
  return escaped;
}

// The step by which `inner`, the indentation of a line (line break included), lies deeper than
// `outer`: two spaces where it does not show one; none where `inner` starts no line.
std::string IndentStep(const std::string& outer, const std::string& inner) {
  if (inner.empty()) return {};
  const auto spaces = [](const std::string& indent) { return indent.substr(indent.find_last_of('\n') + 1); };
  const std::string a = outer.empty() ? std::string() : spaces(outer);
  const std::string b = spaces(inner);
  if (b.size() > a.size() && b.compare(0, a.size(), a) == 0) return b.substr(a.size());
  return "  ";
}

// `elements` (each on a line of its own, nested by `step`) as the last children of `parent`.
void AddLastChildren(const std::string& text, const ElementSpan& parent,
                     const std::vector<std::string>& elements, std::vector<Edit>& edits) {
  const std::string parentIndent = LineIndent(text, parent.tag.begin);
  std::string indent;
  if (parent.lastChild != NoteSpans::kNone) {
    indent = LineIndent(text, parent.lastChild);
  } else if (!parentIndent.empty()) {
    indent = parentIndent + "  ";
  }
  const std::string step = IndentStep(parentIndent, indent);
  // <a><b>...</b></a>, each opened on a line deeper than the one before.
  std::string nested;
  std::string closing;
  std::string at = indent;
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::string& element = elements[i];
    if (i + 1 == elements.size()) {
      nested += at + element;
      break;
    }
    const std::string name = element.substr(1, element.find_first_of(" >") - 1);
    nested += at + element;
    closing = at + "</" + name + ">" + closing;
    at += step;
  }
  nested += closing;
  if (parent.lastChild != NoteSpans::kNone) {
    edits.push_back({parent.lastChildEnd, parent.lastChildEnd, nested});
  } else if (parent.tag.selfClosing) {
    const std::string name = text.substr(parent.tag.begin + 1, parent.tag.nameEnd - parent.tag.begin - 1);
    edits.push_back({AttributesEnd(parent.tag), parent.tag.end, ">" + nested + parentIndent + "</" + name + ">"});
  } else {
    edits.push_back({parent.tag.end, parent.tag.end, nested + parentIndent});
  }
}

// The edits that put `definition` into the file: the content of its field replaced, or the
// field added in the score's <identification>, the first made where the score has none.
void WriteDefinition(const std::string& text, const DefinitionPlace& place,
                     const EDTTuplet2005& definition, std::vector<Edit>& edits) {
  const std::string value = ContentEscaped(DefinitionFieldText(definition));
  if (place.field) {
    // A field the import read holds a definition: it has content to replace.
    edits.push_back({place.field->tag.end, place.field->contentEnd, value});
    return;
  }
  const std::string field = std::string("<miscellaneous-field name=\"") + kDefinitionFieldName +
                            "\">" + value + "</miscellaneous-field>";
  if (place.miscellaneous) {
    AddLastChildren(text, *place.miscellaneous, {field}, edits);
  } else if (place.identification) {
    AddLastChildren(text, *place.identification, {"<miscellaneous>", field}, edits);
  } else if (place.header) {
    // Before the first element MusicXML orders after <identification>, indented like it.
    const std::string indent = LineIndent(text, place.header->begin);
    const std::string step = IndentStep(LineIndent(text, place.root.tag.begin), indent);
    const std::string inner = indent.empty() ? std::string() : indent + step;
    const std::string innermost = indent.empty() ? std::string() : inner + step;
    edits.push_back({place.header->begin, place.header->begin,
                     "<identification>" + inner + "<miscellaneous>" + innermost + field + inner +
                         "</miscellaneous>" + indent + "</identification>" + indent});
  } else {
    AddLastChildren(text, place.root, {"<identification>", "<miscellaneous>", field}, edits);
  }
}

// ---- Balance -------------------------------------------------------------------------------

// A <tuplet> number and how often a note gives it. The numbers are views into the parsed tree.
struct NumberCount {
  std::string_view number;
  size_t count;
};

// The <tuplet> numbers one entry starts and stops, each with how often: the note at `first`
// and the chord notes after it, each number as often as the note that gives it most often (a
// chord's notes repeat one tuplet), as the import reads them. Buffers passed in rather than
// maps made per entry, one walk of the notations for both: this runs on every entry of a part.
struct EntryNumbers {
  std::vector<NumberCount> starts, stops;  // the entry's
  std::vector<NumberCount> noteStarts, noteStops;  // room for one note's
};

void AddOnce(std::vector<NumberCount>& counts, std::string_view number, size_t count,
             bool most) {
  const auto found = std::find_if(counts.begin(), counts.end(),
                                  [&](const NumberCount& given) { return given.number == number; });
  if (found == counts.end()) {
    counts.push_back({number, count});
  } else {
    found->count = most ? std::max(found->count, count) : found->count + count;
  }
}

void EntryTuplets(const std::vector<NoteElements>& notes, size_t first, EntryNumbers& numbers) {
  numbers.starts.clear();
  numbers.stops.clear();
  for (size_t at = first; at < notes.size(); ++at) {
    numbers.noteStarts.clear();
    numbers.noteStops.clear();
    notes[at].ForEachNotations([&](const pugi::xml_node& notations) {
      for (pugi::xml_node tuplet = notations.first_child(); tuplet; tuplet = tuplet.next_sibling()) {
        if (tuplet.type() != pugi::node_element || !NameIs(tuplet.name(), "tuplet")) continue;
        // The first attribute of each name counts, as the parser's attribute(name) finds it.
        const char* type = nullptr;
        const char* number = nullptr;
        for (pugi::xml_attribute attribute = tuplet.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
          const char* name = attribute.name();
          if (type == nullptr && NameIs(name, "type")) {
            type = attribute.value();
          } else if (number == nullptr && NameIs(name, "number")) {
            number = attribute.value();
          }
        }
        if (type == nullptr) continue;
        const bool start = NameIs(type, "start");
        if (!start && !NameIs(type, "stop")) continue;
        const std::string_view given = number != nullptr ? TrimmedText(number) : "1";
        AddOnce(start ? numbers.noteStarts : numbers.noteStops, given, 1, false);
      }
    });
    for (const NumberCount& given : numbers.noteStarts) {
      AddOnce(numbers.starts, given.number, given.count, true);
    }
    for (const NumberCount& given : numbers.noteStops) {
      AddOnce(numbers.stops, given.number, given.count, true);
    }
    if (!notes[at].chordFollows) break;
  }
}

}  // namespace

size_t UnbalancedTupletNotations(const std::vector<NoteElements>& notes) {
  size_t unbalanced = 0;
  // The numbers open in each voice, in the order they opened. Each count pairs a stop with the
  // latest start of its number, whatever other numbers are open: numbers never meet.
  std::unordered_map<std::string_view, std::vector<std::string_view>> open;
  EntryNumbers numbers;
  // As the import reads them, a <chord/> note that follows no entry of its measure is an entry
  // of its own (unless the note before was a cue note, whose chord is skipped with it).
  pugi::xml_node measure;
  bool entryBefore = false;
  bool lastSkipped = false;
  for (size_t index = 0; index < notes.size(); ++index) {
    const NoteElements& entry = notes[index];
    if (entry.note.parent() != measure) {
      measure = entry.note.parent();
      entryBefore = false;
    }
    const bool grace = entry.Has(NoteElements::kGrace);
    const bool cue = entry.Has(NoteElements::kCue);
    const bool ownEntry =
        !entry.Has(NoteElements::kChord) || (!grace && !cue && !entryBefore && !lastSkipped);
    if (cue) {
      lastSkipped = true;
    } else if (!grace && ownEntry) {
      entryBefore = true;
      lastSkipped = false;
    }
    if (!ownEntry) continue;
    // An entry with no notations gives no tuplet.
    bool notated = false;
    for (size_t at = index; !notated && at < notes.size(); ++at) {
      notated = notes[at].Has(NoteElements::kNotations);
      if (!notes[at].chordFollows) break;
    }
    if (!notated) continue;
    std::vector<std::string_view>& voice = open[entry.voiceName];
    EntryTuplets(notes, index, numbers);
    for (const auto& [number, count] : numbers.starts) {
      for (size_t i = 0; i < count; ++i) {
        if (std::find(voice.begin(), voice.end(), number) != voice.end()) ++unbalanced;
        voice.push_back(number);
      }
    }
    for (const auto& [number, count] : numbers.stops) {
      for (size_t i = 0; i < count; ++i) {
        const auto found = std::find(voice.rbegin(), voice.rend(), number);
        if (found == voice.rend()) {
          ++unbalanced;
        } else {
          voice.erase(std::next(found).base());
        }
      }
    }
  }
  for (const auto& [name, voice] : open) unbalanced += voice.size();
  return unbalanced;
}

std::vector<size_t> UnbalancedTupletNotations(const pugi::xml_document& xml) {
  std::vector<size_t> parts;
  for (pugi::xml_node part : xml.document_element().children("part")) {
    parts.push_back(UnbalancedTupletNotations(NotesOfPart(part)));
  }
  return parts;
}

namespace {

// MusicXmlReadsBackAs against `expected` with the records of `overrides` in place of its own.
// `parsedInPlace` is the text parsed in place, which leaves it changed: then a text that does
// not read back answers false with no error, to be proved again as it is for the reason.
bool ReadsBackAs(const std::string& text, const std::string& source, const Document& expected,
                 const RecordOverrides& overrides, std::string& error,
                 const std::vector<size_t>* unbalancedBefore,
                 const pugi::xml_document* parsedInPlace = nullptr, bool* unreadable = nullptr) {
  const auto refuse = [&](const std::string& what) {
    if (parsedInPlace != nullptr) return false;
    error = source + ": the text written back does not read back as the records say (" + what +
            "); nothing is written";
    return false;
  };
  pugi::xml_document parsed;
  std::string reason;
  if (parsedInPlace == nullptr && !ParseMusicXmlText(text, source, parsed, reason)) {
    if (unreadable != nullptr) *unreadable = true;
    return refuse("it is no XML: " + reason);
  }
  const pugi::xml_document& xml = parsedInPlace != nullptr ? *parsedInPlace : parsed;
  MusicXmlImport reread;
  // The balance of each part is counted by the import, from the notes it reads.
  std::vector<size_t> after;
  if (!ImportMusicXmlTree(xml, text, source, {}, reread, reason, nullptr,
                          unbalancedBefore != nullptr ? &after : nullptr)) {
    if (unreadable != nullptr) *unreadable = true;
    return refuse("its import fails: " + reason);
  }
  if (!(reread.document.score == expected.score)) return refuse("the music reads back otherwise");
  const auto expectedRecord = [&](uint32_t tag, const RecordKey& key) -> const RecordBytes* {
    const auto found = overrides.find({tag, key});
    return found != overrides.end() ? &found->second : expected.records.Find(tag, key);
  };
  std::string differs;
  const auto describe = [](uint32_t tag, const RecordKey& key) {
    return tag == tags::kTuplet        ? PlaceOfTuplet(key)
           : tag == tags::kTupletPrefs ? std::string("the Default Tuplet Definition")
                                       : "a record of type " + TagName(tag);
  };
  expected.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes&) {
    if (!differs.empty()) return;
    const RecordBytes* found = reread.document.records.Find(tag, key);
    if (found != nullptr && *found == *expectedRecord(tag, key)) return;
    differs = describe(tag, key) + (found == nullptr ? " is missing" : " reads back otherwise");
  });
  if (differs.empty()) {
    reread.document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
      if (!differs.empty()) return;
      const RecordBytes* found = expectedRecord(tag, key);
      if (found != nullptr && *found == bytes) return;
      differs = describe(tag, key) + (found == nullptr ? " is one too many" : " reads back otherwise");
    });
  }
  if (!differs.empty()) return refuse(differs);
  if (unbalancedBefore != nullptr) {
    for (size_t part = 0; part < after.size() && part < unbalancedBefore->size(); ++part) {
      if (after[part] > (*unbalancedBefore)[part]) {
        if (parsedInPlace != nullptr) return false;
        error = source + ": the text written back would leave the tuplet notations of part " +
                std::to_string(part + 1) + " less balanced than the file has them (" +
                std::to_string(after[part]) + " starts or stops that pair with none, against " +
                std::to_string((*unbalancedBefore)[part]) + "); nothing is written";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool MusicXmlReadsBackAs(const std::string& text, const std::string& source,
                         const Document& expected, std::string& error,
                         const std::vector<size_t>* unbalancedBefore) {
  return ReadsBackAs(text, source, expected, {}, error, unbalancedBefore);
}

namespace {

// The notations the import read no tuplet from, to find those that lie on some notes fast:
// those on or between two notes by part and order, and the few that reach further.
class UnreadNotations {
 public:
  explicit UnreadNotations(const std::vector<UnreadNotation>& unread) {
    for (const UnreadNotation& notation : unread) {
      (notation.first == notation.last ? points_ : spans_).push_back(&notation);
    }
    std::stable_sort(points_.begin(), points_.end(), [](const UnreadNotation* a, const UnreadNotation* b) {
      return std::tie(a->part, a->first) < std::tie(b->part, b->first);
    });
  }

  // Whether one of `number` lies on the notes from `first` to `last` of `part`.
  bool Meet(int part, size_t first, size_t last, const std::string& number) const {
    const auto from = std::lower_bound(points_.begin(), points_.end(), std::pair{part, first},
                                       [](const UnreadNotation* a, const std::pair<int, size_t>& b) {
                                         return std::tie(a->part, a->first) < std::tie(b.first, b.second);
                                       });
    for (auto at = from; at != points_.end() && (*at)->part == part && (*at)->first <= last; ++at) {
      if ((*at)->number == number) return true;
    }
    return std::any_of(spans_.begin(), spans_.end(), [&](const UnreadNotation* span) {
      return span->part == part && span->first <= last && span->last >= first && span->number == number;
    });
  }

 private:
  std::vector<const UnreadNotation*> points_;
  std::vector<const UnreadNotation*> spans_;
};

}  // namespace

bool WriteBackMusicXml(const std::string& original, const std::string& source,
                       const Document& imported, const ImportTrace& trace,
                       const Document& document, std::string& text, bool& changed,
                       std::vector<std::string>& notes, std::string& error,
                       WriteBackFailure* failure) {
  changed = false;
  const auto fail = [&](WriteBackFailure why) {
    if (failure != nullptr) *failure = why;
    return false;
  };
  if (failure != nullptr) *failure = WriteBackFailure::kNone;
  if (!trace.placeError.empty()) {
    error = trace.placeError;
    return fail(WriteBackFailure::kOriginalUnread);
  }
  notes.clear();
  NoteUnwritten(document, imported, trace, notes);
  const std::set<RecordKey> saved(document.savedTuplets.begin(), document.savedTuplets.end());
  const UnreadNotations unread(trace.unread);

  std::vector<Edit> edits;
  std::vector<Restated> restated;
  // The start notes on which a tuplet that the file gives a start and no stop gets its stop.
  std::set<size_t> stoppedStarts;
  // The edits of the tuplets, in one of three ways. First as the records ask alone. Second, where
  // the first does not read back, also with a stop for every other tuplet that the file starts
  // on such a note and never stops: a reader nests the tuplets that start on one note by where
  // their stops are (one never stopped ending on its voice's last note), so the stop added to
  // one of them can turn their nesting about; stopping each where the import ended it keeps
  // them in the order the file lists them, which is the order they end in. Third, where neither
  // reads back, with no stop added for a tuplet the file starts: the file may stop it later
  // than the import ends it (a stop the import pairs with nothing), and a stop added where the
  // import ended it leaves that one to pair with nothing in any reader. Its start restated, the
  // tuplet then reads as it did.
  const TracedTags tags(original, trace.placed);
  const auto editTuplets = [&](const std::set<size_t>& stopSiblings, bool stopStarted = true) {
    edits.clear();
    restated.clear();
    stoppedStarts.clear();
    // The last <tuplet type="start"> each note (with its chord) gives: the tuplets its entry
    // starts are read in the order of these, and a tuplet only implied there is read after them.
    std::map<size_t, const TupletNotation*> lastStarts;
    for (const ImportedTuplet& tuplet : trace.tuplets) {
      if (!tuplet.start) continue;
      const TupletNotation*& last = lastStarts[tuplet.startNote];
      if (last == nullptr || last->begin < tuplet.start->begin) last = &*tuplet.start;
    }
    // What is added, by note and by the <tuplet> it follows (null: first in the notations).
    std::map<std::pair<size_t, const TupletNotation*>, std::vector<AddedTuplet>> additions;
    // Tuplets open at the notes being looked at, part by part: their numbers (as the import
    // compares them) and last notes.
    std::vector<std::pair<std::string, size_t>> open;
    int part = -1;
    for (const ImportedTuplet& tuplet : trace.tuplets) {
      if (tuplet.part != part) {
        part = tuplet.part;
        open.clear();
      }
      std::erase_if(open, [&](const auto& other) { return other.second < tuplet.startOrder; });
      const RecordBytes* now = document.records.Find(tags::kTuplet, tuplet.key);
      const RecordBytes* was = imported.records.Find(tags::kTuplet, tuplet.key);
      bool changed = false;
      TupletStyles written{};
      StatedTuplet stated;
      EDTTuplet2005 record{};
      if (now != nullptr && was != nullptr && now->size() == sizeof(EDTTuplet2005)) {
        record = TupletFromBytes(*now);
        const EDTTuplet2005 read = TupletFromBytes(*was);
        const TupletStyles styles = DecodeTupletStyles(record);
        stated = {WriteTupletDisplay(styles), WriteTupletOffsets(record.position1, record.position2)};
        written = ReadTupletDisplay(stated.display, tuplet.firstNoteBeamed).styles;
        changed = !SameDisplay(written, DecodeTupletStyles(read)) || record.position1 != read.position1 ||
                  record.position2 != read.position2;
        // A tuplet the command saved states what its record says where its start says more.
        if (!changed && tuplet.start && saved.contains(tuplet.key)) {
          changed = tuplet.startReadNearest ||
                    !OffsetsAsStated(original, tags.StartTag(tuplet.start->begin), stated.offsets);
        }
      }
      std::string number;
      std::string compared;
      if (tuplet.start) {
        number = tuplet.start->number;
        compared = Trimmed(number);
      } else if (changed) {
        // The lowest number that no tuplet open on its notes has, and that no notation the
        // import read no tuplet from ends or starts there. (No tuplet of the file starts inside a
        // tuplet without a start: the import ends an implied tuplet at the next start.)
        const auto taken = [&](const std::string& candidate) {
          return std::any_of(open.begin(), open.end(), [&](const auto& other) { return other.first == candidate; }) ||
                 unread.Meet(part, tuplet.startOrder, tuplet.stopOrder, candidate);
        };
        for (int candidate = 1;; ++candidate) {
          number = compared = std::to_string(candidate);
          if (!taken(number)) break;
        }
      }
      if (!number.empty()) open.push_back({compared, tuplet.stopOrder});
        if (!changed) {
        // Stated in the second way only: the stop of an unchanged tuplet that shares its start
        // note with one whose stop is added.
        if (!tuplet.start || tuplet.stop || !stopSiblings.contains(tuplet.startNote)) continue;
        const std::pair<size_t, const TupletNotation*> stopPlace{
            tuplet.stopNote, tuplet.stopNote == tuplet.startNote ? &*tuplet.start : nullptr};
        additions[stopPlace].push_back({&tuplet, false, number, {}});
        continue;
      }
      restated.push_back({tuplet.key, written, record.position1, record.position2});
      // A start added after the starts its note gives; a stop of a tuplet of one note after
      // its start, so that a reader meets the start first.
      std::pair<size_t, const TupletNotation*> startPlace{tuplet.startNote, nullptr};
      if (tuplet.start) {
        Restate(original, tags.StartTag(tuplet.start->begin), stated, edits);
        for (const TupletNotation& repeat : tuplet.startRepeats) {
          Restate(original, tags.StartTag(repeat.begin), stated, edits);
        }
        startPlace.second = &*tuplet.start;
      } else {
        const auto last = lastStarts.find(tuplet.startNote);
        if (last != lastStarts.end()) startPlace.second = last->second;
        additions[startPlace].push_back({&tuplet, true, number, stated});
      }
      if (tuplet.stop || (tuplet.start && !stopStarted)) continue;
      if (tuplet.start) stoppedStarts.insert(tuplet.startNote);
      const auto stopPlace =
          tuplet.stopNote == tuplet.startNote ? startPlace : std::pair{tuplet.stopNote, nullptr};
      additions[stopPlace].push_back({&tuplet, false, number, {}});
    }
    for (auto& [place, added] : additions) {
      // Starts first, outer ones first; then stops, inner ones first.
      std::stable_partition(added.begin(), added.end(),
                            [](const AddedTuplet& tuplet) { return tuplet.start; });
      std::reverse(std::find_if(added.begin(), added.end(),
                                [](const AddedTuplet& tuplet) { return !tuplet.start; }),
                   added.end());
      AddToNote(tags, original, trace.notes[place.first], place.second, added, edits);
    }
};
  try {
    editTuplets({});
  } catch (const SpanError& failure) {
    // The parser placed every tag that is read here: a text that shows none there is not the
    // one the import read.
    error = source + ": byte " + std::to_string(failure.Offset()) + ": " + failure.what() +
            "; the tuplets cannot be placed in the file's text";
    return fail(WriteBackFailure::kOriginalUnread);
  }
  // The definition, where the document's is not the one the file gives.
  const RecordBytes* definitionNow = document.records.Find(tags::kTupletPrefs, ItemKey(0));
  const bool definitionChanged = definitionNow != nullptr &&
                                 definitionNow->size() == sizeof(EDTTuplet2005) &&
                                 (trace.fileDefinition.empty() || *definitionNow != trace.fileDefinition);
  const auto editDefinition = [&] {
    if (definitionChanged) WriteDefinition(original, trace.definition, TupletFromBytes(*definitionNow), edits);
  };
  editDefinition();
  if (edits.empty()) return true;
  if (!trace.placed) {
    error = source + ": only a file in UTF-8 is written back with changed tuplets; this one is in "
                     "UTF-16 or UTF-32";
    return fail(WriteBackFailure::kNotUtf8);
  }
  size_t clash = 0;
  if (!Applied(original, edits, text, clash)) {
    error = source + ": two changes of the write-back meet at byte " + std::to_string(clash) +
            "; nothing is written";
    return fail(WriteBackFailure::kEditsMeet);
  }
  changed = true;
  // The document the file gave, as the imported one with the definition the file gives: a
  // definition set into `imported` since is the document's, not the file's.
  const RecordBytes& definitionExpected = definitionChanged ? *definitionNow : trace.fileDefinition;
  // The proof parses the text in place, without a copy of it beside the tree; the parser leaves
  // the text changed, so it is made again from the edits afterwards. A text that does not read
  // back is proved again from a copy, as MusicXmlReadsBackAs proves it, for the reason.
  const auto provenInPlace = [&] {
    const RecordOverrides overrides = Restatements(imported, restated, definitionExpected);
    bool proven = false;
    {
      pugi::xml_document xml;
      if (xml.load_buffer_inplace(text.data(), text.size(), pugi::parse_default,
                                  pugi::encoding_utf8)) {
        proven = ReadsBackAs(text, source, imported, overrides, error, &trace.unbalanced, &xml);
      }
    }
    Applied(original, edits, text, clash);
    return proven;
  };
  if (provenInPlace()) return true;
  if (!stoppedStarts.empty()) {
    const std::set<size_t> stopSiblings = stoppedStarts;
    editTuplets(stopSiblings);
    editDefinition();
    if (Applied(original, edits, text, clash) && provenInPlace()) return true;
    editTuplets({}, false);
    editDefinition();
    if (Applied(original, edits, text, clash) && provenInPlace()) return true;
    // The reason is the first way's.
    editTuplets({});
    editDefinition();
    Applied(original, edits, text, clash);
  }
  bool unreadable = false;
  if (ReadsBackAs(text, source, imported, Restatements(imported, restated, definitionExpected),
                  error, &trace.unbalanced, nullptr, &unreadable)) {
    return true;
  }
  return fail(unreadable ? WriteBackFailure::kWrittenUnreadable
                         : WriteBackFailure::kReadsBackOtherwise);
}

bool WriteBackMusicXml(const std::string& original, const std::string& source,
                       const Document& document, std::string& text,
                       std::vector<std::string>& notes, std::string& error,
                       WriteBackFailure* failure) {
  MusicXmlImport imported;
  ImportTrace trace;
  if (!ImportMusicXmlTextTraced(original, source, {}, imported, error, trace)) {
    if (failure != nullptr) *failure = WriteBackFailure::kOriginalUnread;
    return false;
  }
  bool changed = false;
  if (!WriteBackMusicXml(original, source, imported.document, trace, document, text, changed,
                         notes, error, failure)) {
    return false;
  }
  if (!changed) text = original;
  return true;
}

}  // namespace finalehost
