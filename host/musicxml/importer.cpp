// How a MusicXML score (score-partwise) becomes a score document:
//
// Staves. Every <part> is one staff; a part with <staves>n</staves> gives n staves. Staves are
// numbered 1, 2, ... in file order and fill slots 1, 2, ... of the global instrument list. The
// part's <part-name> (from <part-list>) becomes the full name of each of its staves: a staff
// record (tag 'SOIS') whose text block names a raw text (scorelabels.h).
//
// Measures. In file order; the document has as many as the longest part. A measure is as long
// as the time signature in effect (beats x 4096 / beat-type, 4/4 until the first <time>),
// unless its music ends elsewhere: a pickup, a measure marked implicit, one shorter or longer
// than its time signature is as long as the furthest any part's music reaches in it (notes,
// rests and <forward>, after <backup>), to the nearest unit. Durations: a quarter note is 1024
// units, converted from <divisions> and rounded to the nearest unit; positions are rounded from
// the exact running time, so that rounding never accumulates. The printed measure numbers (the
// `number` attribute of each measure of the first part that has it) are kept in measure number
// regions (scorelabels.h).
//
// Layers. A voice keeps its number where it can: when every voice of a staff is numbered and no
// two of them meet in one layer, voice v is layer (v - 1) mod 4 + 1 (voice 2 alone is layer 2,
// voices 5 and 6 of a second staff are layers 1 and 2). Otherwise the staff's voices take layers
// 1, 2, ... in order, numbered ones first by number, then the others as first seen, up to 4;
// the notes of any further voice go to layer 4 (a warning). Positions from the measure start follow
// <backup> and <forward>. A <chord/> note joins the entry before it as a further note (12 at most;
// more are dropped with a warning). A <rest/> is an entry without notes (note flag clear). Grace
// notes have no entry; cue notes have none either, though they take their time, as MusicXML
// counts it (a warning each: a file written back keeps them as they are).
//
// Entries. entryNumber from the document's counter; duration the written value, as the host
// stores it: a triplet eighth is 512 units (the <duration> times the <time-modification>; for
// a note under a <time-modification>, the value of its <type> and dots, and when its
// <duration> does not make that value play the ratio stated, the smallest ratio it does make
// it play is taken instead, with a warning);
// position where the note sounds in the measure, so that under a tuplet positions advance by
// less than durations (0, 341, 683); the note flag for notes and the tuplet flag on an entry
// where a tuplet starts.
// Keys. Each measure's record (tag 'SOMS') holds the key of the first part that reaches it
// (the key in effect at that part's first note there, or at the measure's end) as the key value
// mode << 8 | fifths: the <fifths> (-49 to 49) with major or minor mode. Another mode is kept as
// the major key of the same signature; a key of its own (<key-step>/<key-alter>) as C major. A
// part whose key differs from its measure's has its notes named under the measure's key. Each
// of these warns; the pitches never change. Measures in C major get no record, as the host
// reads a missing one so.
// Notes: displacement = (octave - 4) x 7 + (letter of the step - letter of the tonic), the tonic
// from the measure's key (octave 4 of the tonic is displacement 0; the tonic of a minor key is
// a sixth above that of its major); raiseLower = <alter> (rounded to whole semitones, with a
// warning for a microtone) minus what the key signature does to that letter; noteID 1, 2, ...
// within the entry; noteFlags = 0x80000000 | (noteID & 0x1F) << 16, plus the tie bit (0x40000000)
// for a note with <tie type="start"/>.
//
// Tuplets. Each tuplet is one record (tags::kTuplet) on the entry of its first note, keyed by
// the entry number and incidence 0, 1, ... for tuplets (nested ones) that start on the same
// entry, outer ones first; the entry gets the tuplet flag. Two kinds:
// - A <notations><tuplet type="start"> of a note (or of a note of its chord) starts a tuplet
//   of that voice, which a <tuplet type="stop"> of the same number (1 when not given) in the
//   same voice ends, in this measure or a later one. A number the notes of one chord repeat is
//   one tuplet. Tuplets that start on one note nest by where they end: the one that ends last
//   is the outermost, whatever order the file lists them in. The tuplets of grace and cue
//   notes make no record: they stay in the file as written (a warning each).
// - Notes whose <time-modification> plays a ratio that the tuplets open in their voice do not
//   account for are a tuplet of that remaining ratio, with the display "nothing shown"
//   (placement manual, number style nothing, shape none). It holds the notes that follow with
//   the same ratio, until their written values add up to `actual` notes of the
//   <normal-type> (of the first note's value when none is given), or the measure ends.
// The key numbers 32768 incidences (0 to 32767), and a frame counts at most 32767 entries and
// 32767 tuplets in one layer of a measure: a file with more fails the import. Record fields:
// - bytes 0-3: the ratio the tuplet shows, actual then normal notes, two little-endian 16-bit
//   words: <tuplet-actual>/<tuplet-normal> where the tuplet gives them, else the ratio it
//   plays. Bytes 4-7: the ratio it plays, in the same form, when it is not the one shown (zero
//   otherwise). The ratio played is the <time-modification> of its first note divided by what
//   the tuplets around it play: for a nested tuplet its own ratio, not the product. Of tuplets
//   that start on one note, all but the last play the ratio they show, the last the rest. The
//   plug-in never interprets these bytes.
// - placement, number style and shape from the <tuplet>'s attributes through the one table of
//   tupletdisplay.h; an unstated bracket is drawn over notes that are not beamed. A value the
//   record cannot hold, or one that is no MusicXML value, gives the nearest and a warning.
// - the position from the start's offsets: position1 default-x plus relative-x, position2
//   default-y plus relative-y, tenths times 2.4 EVPUs, rounded (tupletdisplay.h).
// - appearance, option flags and settings 0.
//
// The Default Tuplet Definition (tags::kTupletPrefs, record 0): the one the file keeps
// (definitionfield.h), else placement 0, number style 1, shape 1, everything else 0. The
// selection is empty (all zero); layers 1-4 are shown.
//
// Warnings name the file, the line and the element, as errors do. Errors: a number that is no
// number or lies outside what its field holds (a duration longer than an entry holds, an
// alteration of more than 16383 semitones, a beat count that is not finite), and the counts
// above.
#include "host/musicxml/importer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "boundary/littleendian.h"
#include "boundary/tags.h"
#include "host/musicxml/definitionfield.h"
#include "host/musicxml/importtrace.h"
#include "host/musicxml/musicxmlreader.h"
#include "host/musicxml/noteelements.h"
#include "host/musicxml/scorelabels.h"
#include "host/musicxml/writeback.h"
#include "host/notation/notetypes.h"
#include "host/notation/pitch.h"
#include "host/notation/scorelimits.h"
#include "host/notation/tuplettext.h"

namespace finalehost::musicxmlimport {

namespace {

constexpr uint16_t kShapeBracket = 0x2000;  // shape style 1
// An alteration, with what the key does to the letter, fits the note's signed 16-bit word.
constexpr long kAlterLimit = 16383;
// Half a unit: closer than that, two times are the same.
constexpr double kSameTime = 0.5;

std::string Trimmed(const char* text) { return std::string(TrimmedText(text)); }

// A text of one to nine digits and nothing else but white space around them, read in one pass
// over it: the most numbers of a file are such, and every decimal reading gives them exactly.
bool ShortWholeNumber(const char* text, uint32_t& value) {
  while (IsWhiteSpace(*text)) ++text;
  uint32_t whole = 0;
  size_t digits = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (++digits > 9) return false;
    whole = whole * 10 + static_cast<uint32_t>(*text - '0');
  }
  if (digits == 0) return false;
  while (IsWhiteSpace(*text)) ++text;
  if (*text != '\0') return false;
  value = whole;
  return true;
}

// A number as strtod reads the whole of `text` (white space trimmed before): false for what it
// does not read to the end, or reads out of range. std::from_chars reads the decimal numbers
// of a file in place; what it leaves (a sign '+', hexadecimal, a number out of range) goes to
// strtod, so that every text reads as strtod reads it.
bool ParsedNumber(std::string_view text, double& value) {
  if (text.empty()) return false;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // strtod says a subnormal result (and one that rounds to zero) is out of range.
  const auto zero = [&] {
    const std::string_view mantissa = text.substr(0, text.find_first_of("eE"));
    return mantissa.find_first_of("123456789") == std::string_view::npos;
  };
  if (failure == std::errc() && end == text.data() + text.size() &&
      (std::isnormal(value) || (value == 0 && zero()) || !std::isfinite(value))) {
    return true;
  }
  const std::string copy(text);
  char* stop = nullptr;
  errno = 0;
  value = std::strtod(copy.c_str(), &stop);
  return *stop == '\0' && errno == 0;
}

bool Fits16(const Ratio& ratio) { return ratio.actual <= UINT16_MAX && ratio.normal <= UINT16_MAX; }

TupletRatio Stored(const Ratio& ratio) {
  if (!Fits16(ratio)) return {};
  return {static_cast<uint16_t>(ratio.actual), static_cast<uint16_t>(ratio.normal)};
}

// The <miscellaneous-field> that holds the file's Default Tuplet Definition, or null.
pugi::xml_node DefinitionFieldOf(const pugi::xml_node& root) {
  for (pugi::xml_node field :
       root.child("identification").child("miscellaneous").children("miscellaneous-field")) {
    if (std::string_view(field.attribute("name").value()) == kDefinitionFieldName) return field;
  }
  return {};
}

// What the first `count` open tuplets play together.
Ratio Product(const std::vector<OpenTuplet>& open, size_t count) {
  return count == 0 ? Ratio{} : open[count - 1].together;
}

void Open(VoiceTuplets& voice, OpenTuplet tuplet) {
  tuplet.together = Product(voice.open, voice.open.size()).Times(tuplet.played);
  voice.open.push_back(std::move(tuplet));
}

// The attributes of a <tuplet> the reading uses, in one pass over them.
TupletElementAttributes AttributesOf(const pugi::xml_node& tuplet) {
  TupletElementAttributes found;
  for (pugi::xml_attribute attribute = tuplet.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    const char* name = attribute.name();
    const char** slot = nullptr;
    switch (name[0]) {
      case 'b':
        if (NameIs(name, "bracket")) slot = &found.bracket;
        break;
      case 'd':
        if (NameIs(name, "default-x")) {
          slot = &found.offsets[0][0];
        } else if (NameIs(name, "default-y")) {
          slot = &found.offsets[1][0];
        }
        break;
      case 'l':
        if (NameIs(name, "line-shape")) slot = &found.lineShape;
        break;
      case 'n':
        if (NameIs(name, "number")) slot = &found.number;
        break;
      case 'p':
        if (NameIs(name, "placement")) slot = &found.placement;
        break;
      case 'r':
        if (NameIs(name, "relative-x")) {
          slot = &found.offsets[0][1];
        } else if (NameIs(name, "relative-y")) {
          slot = &found.offsets[1][1];
        }
        break;
      case 's':
        if (NameIs(name, "show-number")) {
          slot = &found.showNumber;
        } else if (NameIs(name, "show-type")) {
          slot = &found.showType;
        }
        break;
      case 't':
        if (NameIs(name, "type")) slot = &found.type;
        break;
      default:
        break;
    }
    if (slot != nullptr && *slot == nullptr) *slot = attribute.value();
  }
  return found;
}

// An attribute's value as attribute(name).value() gives it: "" where not given.
std::string_view ValueOf(const char* value) { return value != nullptr ? value : ""; }

// The number of a <tuplet>, in the tree's text without white space; "1" when it gives none.
std::string_view TupletNumber(const TupletElementAttributes& attributes) {
  return attributes.number != nullptr ? TrimmedText(attributes.number) : std::string_view("1");
}

// The tuplets of types start and stop a <note> gives, in order; others are not read.
template <typename Visit>
void ForEachTupletOf(const NoteElements& note, const Visit& visit) {
  note.ForEachNotations([&](const pugi::xml_node& notations) {
    for (pugi::xml_node tuplet = notations.first_child(); tuplet; tuplet = tuplet.next_sibling()) {
      if (!NameIs(tuplet.name(), "tuplet")) continue;
      GivenTuplet given{tuplet, AttributesOf(tuplet), {}, {}, SIZE_MAX};
      const char* type = given.attributes.type != nullptr ? given.attributes.type : "";
      const bool start = NameIs(type, "start");
      if (!start && !NameIs(type, "stop")) continue;
      given.number = TupletNumber(given.attributes);
      visit(std::move(given), start);
    }
  });
}

// The tuplets of one type that the notes of a chord give after its first: a number a note
// gives that the chord gave before repeats that tuplet (the n-th of a number on a note
// repeats the n-th of the chord's), any other is one more tuplet of the chord.
class ChordTuplets {
 public:
  // `list` holds from `first` on the tuplets of the chord's first note.
  ChordTuplets(std::vector<GivenTuplet>& list, size_t first) : list_(list) {
    for (size_t i = first; i < list.size(); ++i) byNumber_[list[i].number].push_back(i);
  }

  void NextNote() { onThisNote_.clear(); }

  void Add(GivenTuplet&& tuplet) {
    std::vector<size_t>& given = byNumber_[tuplet.number];
    size_t& seen = onThisNote_[tuplet.number];
    if (seen < given.size()) {
      list_[given[seen]].repeats.push_back(tuplet.element);
    } else {
      given.push_back(list_.size());
      list_.push_back(std::move(tuplet));
    }
    ++seen;
  }

 private:
  std::vector<GivenTuplet>& list_;
  std::map<std::string_view, std::vector<size_t>> byNumber_;  // indices in `list_`
  std::map<std::string_view, size_t> onThisNote_;
};

// The value a note's <type> and dots write, in units; 0 when it has no known type.
double TypedValue(const NoteElements& note) {
  if (!note.Has(NoteElements::kType)) return 0;
  const double typed = NoteTypeUnits(TrimmedText(note.type.child_value()));
  if (typed <= 0) return 0;
  return DottedUnits(typed, note.dots);
}

uint64_t LayerKey(const EntryPlace& place) {
  return (static_cast<uint64_t>(static_cast<uint16_t>(place.staff)) << 32) |
         (static_cast<uint64_t>(static_cast<uint16_t>(place.measure)) << 16) |
         static_cast<uint64_t>(place.layer);
}

}  // namespace

MusicXmlReader::MusicXmlReader(const std::string& source, const std::string& text,
                               const MusicXmlImportOptions& options,
                               std::vector<size_t>* unbalanced)
    : source_(source), text_(text), options_(options), unbalanced_(unbalanced) {}

Document MusicXmlReader::Read(const pugi::xml_node& root) {
  std::vector<pugi::xml_node> parts;
  for (pugi::xml_node part : root.children("part")) parts.push_back(part);
  if (parts.empty()) Fail(root, "holds no <part>");
  std::vector<int> staffCounts;
  int16_t staves = 0;
  size_t measures = 0;
  for (pugi::xml_node part : parts) {
    int count = 1;
    size_t partMeasures = 0;
    for (pugi::xml_node measure : part.children("measure")) {
      ++partMeasures;
      for (pugi::xml_node attributes : measure.children("attributes")) {
        if (pugi::xml_node given = attributes.child("staves")) {
          count = std::max(count, static_cast<int>(Integer(given, 1, 64)));
        }
      }
    }
    if (staves + count > INT16_MAX) Fail(part, "too many staves");
    staffCounts.push_back(count);
    staves = static_cast<int16_t>(staves + count);
    measures = std::max(measures, partMeasures);
  }
  if (measures > static_cast<size_t>(INT16_MAX)) Fail(root, "too many measures");
  auto& global = document_.score.InstrumentList(kGlobalInstrumentList);
  for (int16_t staff = 1; staff <= staves; ++staff) global.push_back(staff);
  measures_.assign(measures, {});

  std::map<std::string, std::string, std::less<>> partNames;
  for (pugi::xml_node scorePart : root.child("part-list").children("score-part")) {
    partNames[scorePart.attribute("id").value()] = Trimmed(scorePart.child_value("part-name"));
  }

  int16_t firstStaff = 1;
  for (size_t i = 0; i < parts.size(); ++i) {
    part_.index = static_cast<int>(i);
    ReadPart(parts[i], firstStaff, staffCounts[i]);
    const auto name = partNames.find(parts[i].attribute("id").value());
    if (name != partNames.end() && !name->second.empty()) {
      for (int s = 0; s < staffCounts[i]; ++s) {
        StoreStaffName(document_, static_cast<int16_t>(firstStaff + s), name->second);
      }
    }
    firstStaff = static_cast<int16_t>(firstStaff + staffCounts[i]);
  }
  for (size_t i = 0; i < measures; ++i) {
    int32_t length = measures_[i].length;
    // Music that ends elsewhere than the time signature says gives the measure its length.
    if (measures_[i].reached > 0 && std::abs(measures_[i].reached - length) >= kSameTime) {
      if (measures_[i].reached > INT32_MAX) Fail(measures_[i].node, "the measure is too long");
      length = static_cast<int32_t>(std::lround(measures_[i].reached));
    }
    document_.score.AddMeasure(length);
    if (measures_[i].key != 0) {
      RecordBytes record(kMeasureRecordSize, 0);
      littleendian::WriteU16(record.data(), kMeasureKeyOffset, measures_[i].key);
      document_.records.Put(tags::kMeasure, ItemKey(static_cast<uint16_t>(i + 1)),
                            std::move(record));
    }
  }
  std::vector<std::string> printed;
  printed.reserve(measures_.size());
  for (const MeasureFacts& measure : measures_) printed.push_back(measure.printed);
  for (int16_t measure : StorePrintedMeasureNumbers(document_, printed)) {
    const size_t index = static_cast<size_t>(measure - 1);
    Warn(measures_[index].node, "its number \"" + measures_[index].printed +
                                    "\" is not kept: a measure "
                                    "number region prints at most " +
                                    std::to_string(kMeasureNumberAffixLength + 1) +
                                    " characters; it shows as " + std::to_string(measure));
  }
  // Voices that share layer 4 are merged in time order.
  for (const auto& [cell, music] : document_.score.Cells()) {
    for (int layer = 0; layer < kHostLayers; ++layer) {
      auto& entries = document_.score.Layer(cell.first, cell.second, layer);
      const auto earlier = [](const EXENTRY& a, const EXENTRY& b) {
        return +a.position < +b.position;
      };
      // Most layers come in time order already, which a stable sort keeps as it is.
      if (!std::is_sorted(entries.begin(), entries.end(), earlier)) {
        std::stable_sort(entries.begin(), entries.end(), earlier);
      }
    }
  }
  PutTuplet(tags::kTupletPrefs, ItemKey(0), ReadDefinition(root));
  return std::move(document_);
}

std::string MusicXmlReader::Place(const pugi::xml_node& node) const {
  std::string where;
  const ptrdiff_t offset = node.offset_debug();
  // Where the lines start is looked for once a message needs it.
  if (offset >= 0 && !linesFound_) {
    for (size_t at = text_.find('\n'); at != std::string::npos; at = text_.find('\n', at + 1)) {
      lineStarts_.push_back(at + 1);
    }
    linesFound_ = true;
  }
  if (offset >= 0) {
    const auto line =
        std::upper_bound(lineStarts_.begin(), lineStarts_.end(), static_cast<size_t>(offset)) -
        lineStarts_.begin();
    where = "line " + std::to_string(line + 1) + ": ";
  }
  return source_ + ": " + where + "<" + node.name() + ">: ";
}

void MusicXmlReader::Fail(const pugi::xml_node& node, const std::string& message) const {
  throw ImportFailure{Place(node) + message};
}

void MusicXmlReader::Warn(const pugi::xml_node& node, const std::string& message) {
  std::string warning = Place(node) + message;
  if (options_.strict) throw ImportFailure{warning + " (--strict: a warning is an error)"};
  warnings_.push_back(std::move(warning));
}

// The file's own definition (definitionfield.h), else placement manual, number, bracket.
EDTTuplet2005 MusicXmlReader::ReadDefinition(const pugi::xml_node& root) {
  EDTTuplet2005 definition{};
  definition.styleFlags = 1 | kShapeBracket;
  const pugi::xml_node field = DefinitionFieldOf(root);
  if (!field) return definition;
  for (pugi::xml_node other = field.next_sibling("miscellaneous-field"); other;
       other = other.next_sibling("miscellaneous-field")) {
    if (std::string_view(other.attribute("name").value()) == kDefinitionFieldName) {
      Warn(other, std::string("a second field named ") + kDefinitionFieldName +
                      ": the first one's Default Tuplet Definition is read");
    }
  }
  std::string reason;
  if (!ReadDefinitionFieldText(field.text().get(), definition, reason)) {
    Fail(field, "holds no Default Tuplet Definition: " + reason);
  }
  return definition;
}

double MusicXmlReader::Number(const pugi::xml_node& node) const {
  const char* raw = node.child_value();
  uint32_t whole = 0;
  if (ShortWholeNumber(raw, whole)) return whole;
  const std::string_view text = TrimmedText(raw);
  double value = 0;
  if (!ParsedNumber(text, value) || !std::isfinite(value)) {
    Fail(node, "expected a number, found \"" + std::string(text) + "\"");
  }
  return value;
}

long MusicXmlReader::Integer(const pugi::xml_node& node, long low, long high) const {
  uint32_t whole = 0;
  if (ShortWholeNumber(node.child_value(), whole)) {
    const auto value = static_cast<long>(whole);  // nine digits fit
    if (value >= low && value <= high) return value;
  }
  const double value = Number(node);
  if (value != std::floor(value) || value < static_cast<double>(low) ||
      value > static_cast<double>(high)) {
    Fail(node,
         "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return static_cast<long>(value);
}

// A <duration> in units: of a note, at most what an entry holds; of a <backup> or
// <forward>, at most what a measure holds.
double MusicXmlReader::Units(const pugi::xml_node& duration, bool ofNote) const {
  const double value = Number(duration);
  if (value < 0) Fail(duration, "a duration is not negative");
  const double units = value * kQuarterUnits / part_.divisions;
  if (ofNote && !(units <= INT16_MAX + kSameTime)) {
    Fail(duration, "longer than an entry holds (" + std::to_string(INT16_MAX) +
                       " units, a quarter being " +
                       std::to_string(static_cast<int>(kQuarterUnits)) + ")");
  }
  if (!(units <= INT32_MAX)) Fail(duration, "longer than a measure holds");
  return units;
}

void MusicXmlReader::Advance(const pugi::xml_node& node, double by) {
  measure_.cursor = std::max(measure_.cursor + by, 0.0);
  if (measure_.cursor > INT32_MAX) Fail(node, "the music reaches past what a measure holds");
  if (by > 0)
    measures_[measure_.index].reached =
        std::max(measures_[measure_.index].reached, measure_.cursor);
}

void MusicXmlReader::ReadPart(const pugi::xml_node& part, int16_t firstStaff, int staffCount) {
  part_.firstStaff = firstStaff;
  part_.staffCount = staffCount;
  part_.divisions = 1;
  part_.key = 0;
  part_.warnedKeyMeasure = SIZE_MAX;
  part_.measureLength = kWholeUnits;
  part_.notes = NotesOfPart(part);
  if (unbalanced_ != nullptr) unbalanced_->push_back(UnbalancedTupletNotations(part_.notes));
  NumberVoices();
  AssignLayers(staffCount);
  part_.given.clear();
  RankTupletEnds();
  part_.noteOrder = 0;
  size_t index = 0;
  size_t noteIndex = 0;
  for (pugi::xml_node measure : part.children("measure")) ReadMeasure(measure, index++, noteIndex);
  // The voices by name, as the warnings come.
  std::vector<uint32_t> byName(part_.voiceNames.size());
  std::iota(byName.begin(), byName.end(), 0);
  std::sort(byName.begin(), byName.end(),
            [this](uint32_t a, uint32_t b) { return part_.voiceNames[a] < part_.voiceNames[b]; });
  for (const uint32_t number : byName) {
    VoiceTuplets& voice = part_.voices[number];
    for (const OpenTuplet& open : voice.open) {
      if (!open.implied) {
        Warn(tuplets_[open.tuplet].startElement,
             "a tuplet that is never stopped: it ends on its voice's last note in the part");
      }
    }
    if (!voice.open.empty()) CloseFrom(voice, 0);
  }
  std::vector<NoteElements>().swap(part_.notes);
  std::vector<NoteReading>().swap(part_.readings);
  std::vector<GivenTuplet>().swap(part_.given);
}

// Numbers the voices the part's notes name, in the order first named, each with what it
// holds open.
void MusicXmlReader::NumberVoices() {
  part_.voiceNames.clear();
  part_.voiceNumbers.clear();
  part_.readings.assign(part_.notes.size(), {});
  std::string_view last;
  uint32_t lastNumber = UINT32_MAX;
  for (size_t i = 0; i < part_.notes.size(); ++i) {
    const std::string_view name = part_.notes[i].voiceName;
    if (lastNumber == UINT32_MAX || name != last) {
      const auto [found, added] =
          part_.voiceNumbers.try_emplace(name, static_cast<uint32_t>(part_.voiceNames.size()));
      if (added) part_.voiceNames.push_back(name);
      last = name;
      lastNumber = found->second;
    }
    part_.readings[i].voice = lastNumber;
  }
  part_.voices.assign(part_.voiceNames.size(), {});
}

// The measure at `index` of the part; `noteIndex` counts the part's notes read.
void MusicXmlReader::ReadMeasure(const pugi::xml_node& measure, size_t index, size_t& noteIndex) {
  measure_.index = index;
  measure_.number = static_cast<int16_t>(index + 1);
  measure_.cursor = 0;
  measure_.hasLast = false;
  MeasureFacts& facts = measures_[index];
  if (!facts.node) {
    facts.node = measure;
    const pugi::xml_attribute number = measure.attribute("number");
    facts.printed = number ? std::string(number.value()) : std::to_string(index + 1);
  }
  for (pugi::xml_node item = measure.first_child(); item; item = item.next_sibling()) {
    const char* name = item.name();
    if (NameIs(name, "note")) {
      ReadNote(noteIndex++);
    } else if (NameIs(name, "attributes")) {
      ReadAttributes(item);
    } else if (NameIs(name, "backup")) {
      ReadBackupOrForward(item, true);
    } else if (NameIs(name, "forward")) {
      ReadBackupOrForward(item, false);
    }
  }
  // Implied tuplets end with the measure.
  for (VoiceTuplets& voice : part_.voices) {
    while (!voice.open.empty() && voice.open.back().implied)
      CloseFrom(voice, voice.open.size() - 1);
  }
  // A measure in which no earlier part named a note takes the key this part ends it in.
  if (!facts.keySet) {
    facts.key = part_.key;
    facts.keySet = true;
  }
  if (!facts.lengthSet) {
    facts.length = part_.measureLength;
    facts.lengthSet = true;
  }
}

void MusicXmlReader::ReadBackupOrForward(const pugi::xml_node& item, bool backup) {
  const pugi::xml_node duration = item.child("duration");
  if (!duration) Fail(item, "has no <duration>");
  Advance(item, (backup ? -1 : 1) * Units(duration, false));
}

void MusicXmlReader::ReadAttributes(const pugi::xml_node& attributes) {
  if (pugi::xml_node divisions = attributes.child("divisions")) {
    part_.divisions = Number(divisions);
    if (part_.divisions <= 0) Fail(divisions, "divisions are positive");
  }
  if (pugi::xml_node key = attributes.child("key")) ReadKey(key);
  if (pugi::xml_node time = attributes.child("time")) ReadTime(time);
}

void MusicXmlReader::ReadKey(const pugi::xml_node& key) {
  pugi::xml_node fifthsNode = key.child("fifths");
  if (!fifthsNode) {
    // Not kept, but still read: a step or alteration out of range is an error all the same.
    for (pugi::xml_node item : key.children()) {
      const std::string_view name = item.name();
      if (name == "key-step" && StepLetter(Trimmed(item.child_value())) < 0) {
        Fail(item, "expected a step from A to G");
      }
      if (name == "key-alter") Alteration(item);
    }
    Warn(key, "a key of its own is kept as C major; its notes keep their pitches");
    part_.key = 0;
    return;
  }
  const int fifths = static_cast<int>(Integer(fifthsNode, -kLargestFifths, kLargestFifths));
  const std::string mode = Trimmed(key.child_value("mode"));
  const bool minor = mode == "minor" || mode == "aeolian";
  if (!minor && !mode.empty() && mode != "major" && mode != "ionian" && mode != "none") {
    Warn(key, "the mode " + mode + " is kept as the major key of the same signature");
  }
  part_.key = KeyValueOf(fifths, minor);
}

// The key the notes of the measure being read are named under: the measure's own, fixed by
// the first part that names a note in it.
const KeySignature& MusicXmlReader::NoteKey(const pugi::xml_node& note) {
  if (!measures_[measure_.index].keySet) {
    measures_[measure_.index].key = part_.key;
    measures_[measure_.index].keySet = true;
  } else if (measures_[measure_.index].key != part_.key &&
             part_.warnedKeyMeasure != measure_.index) {
    part_.warnedKeyMeasure = measure_.index;
    Warn(note, "this part's key differs from the key of measure " +
                   std::to_string(measure_.number) +
                   ", which an earlier part set: its notes are named under that key, their "
                   "pitches unchanged");
  }
  if (noteKeyValue_ != measures_[measure_.index].key) {
    noteKeyValue_ = measures_[measure_.index].key;
    noteKey_ = KeyOfValue(noteKeyValue_);
  }
  return noteKey_;
}

// An <alter> or <key-alter> in whole semitones.
long MusicXmlReader::Alteration(const pugi::xml_node& node) {
  const double value = Number(node);
  if (std::abs(value) > static_cast<double>(kAlterLimit)) {
    Fail(node, "an alteration holds at most " + std::to_string(kAlterLimit) + " semitones");
  }
  const long whole = std::lround(value);
  if (static_cast<double>(whole) != value) {
    Warn(node, "a microtone: kept as " + std::to_string(whole) + " semitones");
  }
  return whole;
}

void MusicXmlReader::ReadTime(const pugi::xml_node& time) {
  double length = 0;
  bool given = false;
  for (pugi::xml_node beats : time.children("beats")) {
    pugi::xml_node beatType = beats.next_sibling("beat-type");
    if (!beatType) Fail(beats, "has no <beat-type>");
    // Beats may be a sum such as 3+2.
    double count = 0;
    std::stringstream parts(Trimmed(beats.child_value()));
    for (std::string part; std::getline(parts, part, '+');) {
      char* end = nullptr;
      const double value = std::strtod(part.c_str(), &end);
      if (part.empty() || *end != '\0' || !std::isfinite(value) || value <= 0) {
        Fail(beats, "expected beats such as 3 or 3+2");
      }
      count += value;
    }
    const double type = Number(beatType);
    if (type <= 0) Fail(beatType, "a beat type is positive");
    length += count * kWholeUnits / type;
    given = true;
  }
  if (!given) return;  // senza misura: the length stays
  if (!std::isfinite(length) || length > INT32_MAX) Fail(time, "the measure is too long");
  if (std::lround(length) < 1) Fail(time, "the measure is shorter than a unit");
  part_.measureLength = static_cast<int32_t>(std::lround(length));
}

// Fills part_.layers with the layer order of each staff's voices, read ahead over the whole part.
// A <staff> that is no staff of the part is skipped here: reading the note reports it.
void MusicXmlReader::AssignLayers(int staffCount) {
  std::vector<std::vector<std::string_view>> seen(static_cast<size_t>(staffCount));
  for (const NoteElements& note : part_.notes) {
    if (note.Has(NoteElements::kChord) || note.Has(NoteElements::kGrace) ||
        note.Has(NoteElements::kCue)) {
      continue;
    }
    long staff = 1;
    if (note.Has(NoteElements::kStaff)) {
      char* end = nullptr;
      const std::string text = Trimmed(note.staff.child_value());
      staff = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || staff < 1 || staff > staffCount) continue;
    }
    auto& voices = seen[static_cast<size_t>(staff - 1)];
    const std::string_view voice = note.voiceName;
    if (std::find(voices.begin(), voices.end(), voice) == voices.end()) voices.push_back(voice);
  }
  part_.layers.assign(static_cast<size_t>(staffCount), {});
  part_.warnedVoices.clear();
  for (size_t staff = 0; staff < seen.size(); ++staff) {
    std::vector<std::string_view>& voices = seen[staff];
    // Numbered voices first, by number; the others keep the order they came in.
    const auto number = [](std::string_view voice) -> long {
      if (voice.empty() || voice.size() > 4 ||
          !std::all_of(voice.begin(), voice.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
      }
      long value = 0;
      std::from_chars(voice.data(), voice.data() + voice.size(), value);
      return value >= 1 ? value : -1;
    };
    std::stable_sort(voices.begin(), voices.end(),
                     [&number](std::string_view a, std::string_view b) {
                       const long x = number(a);
                       const long y = number(b);
                       return x >= 0 && (y < 0 || x < y);
                     });
    std::array<bool, kHostLayers> taken{};
    bool byNumber = true;
    for (const std::string_view voice : voices) {
      const long value = number(voice);
      if (value < 0 || taken[static_cast<size_t>((value - 1) % kHostLayers)]) {
        byNumber = false;
        break;
      }
      taken[static_cast<size_t>((value - 1) % kHostLayers)] = true;
    }
    auto& layers = part_.layers[staff];
    layers.assign(byNumber ? kHostLayers : voices.size(), kNoVoice);
    for (size_t i = 0; i < voices.size(); ++i) {
      layers[byNumber ? static_cast<size_t>((number(voices[i]) - 1) % kHostLayers) : i] =
          part_.voiceNumbers.at(voices[i]);
    }
  }
}

int MusicXmlReader::LayerOf(const pugi::xml_node& note, int staffIndex, uint32_t voiceNumber) {
  const auto& layers = part_.layers[static_cast<size_t>(staffIndex)];
  const auto found = std::find(layers.begin(), layers.end(), voiceNumber);
  const std::string_view voice = part_.voiceNames[voiceNumber];
  // Every kept note's voice was read ahead; nothing else reaches here.
  const auto rank = static_cast<int>(found - layers.begin());
  if (rank >= kHostLayers && part_.warnedVoices.insert({staffIndex, std::string(voice)}).second) {
    Warn(note, "voice " + std::string(voice) + " is the staff's voice number " +
                   std::to_string(rank + 1) + ": a staff has " + std::to_string(kHostLayers) +
                   " layers, so it shares layer " + std::to_string(kHostLayers) + " with voice " +
                   std::string(part_.voiceNames[layers[kHostLayers - 1]]));
  }
  return std::min(rank, kHostLayers - 1);
}

EXENTRY& MusicXmlReader::Entry(const EntryPlace& place) { return LayerAt(place)[place.index]; }

// The notes of a layer mostly follow one another: the last layer asked for is kept. A cell
// stays where the score made it (its map never moves a node), so the pointer stays good.
std::vector<EXENTRY>& MusicXmlReader::LayerAt(const EntryPlace& place) {
  LastLayer& last = lastLayer_;
  if (last.entries == nullptr || last.staff != place.staff || last.measure != place.measure ||
      last.layer != place.layer) {
    last = {place.staff, place.measure, place.layer,
            &document_.score.Layer(place.staff, place.measure, place.layer)};
  }
  return *last.entries;
}

void MusicXmlReader::ReadNote(size_t noteIndex) {
  const NoteElements& elements = part_.notes[noteIndex];
  const pugi::xml_node& note = elements.note;
  const bool chord = elements.Has(NoteElements::kChord);
  if (elements.Has(NoteElements::kGrace)) {
    Warn(note,
         "a grace note: the document holds no entry for it (an entry takes time of its "
         "own); a MusicXML file written back keeps it as it is");
    if (!chord) ReadUnenteredTuplets(noteIndex, "grace");
    return;
  }
  const pugi::xml_node& durationNode = elements.duration;
  const double duration = elements.Has(NoteElements::kDuration) ? Units(durationNode, true) : 0.0;
  if (elements.Has(NoteElements::kCue)) {
    Warn(note,
         "a cue note: the document holds no entry for it, though its time counts; a "
         "MusicXML file written back keeps it as it is");
    if (!chord) {
      Advance(note, duration);
      ReadUnenteredTuplets(noteIndex, "cue");
    }
    measure_.lastSkipped = true;
    return;
  }
  if (chord && measure_.lastSkipped) return;
  if (chord && measure_.hasLast) {
    AddNote(Entry(measure_.last), elements);
    return;
  }
  int staffIndex = 0;
  if (elements.Has(NoteElements::kStaff))
    staffIndex = static_cast<int>(Integer(elements.staff, 1, part_.staffCount)) - 1;
  EntryPlace place;
  place.staff = static_cast<int16_t>(part_.firstStaff + staffIndex);
  place.measure = measure_.number;
  place.layer = LayerOf(note, staffIndex, part_.readings[noteIndex].voice);
  auto& layer = LayerAt(place);
  if (layer.size() >= kFrameCapacity) {
    Fail(note, "a layer of a measure holds at most " + std::to_string(kFrameCapacity) +
                   " entries, what a frame counts");
  }
  place.index = layer.size();
  const uint32_t entryNumber = document_.score.TakeEntryNumber();
  // The host stores a note under a tuplet at its written value: a triplet eighth is 512.
  Ratio modification = Modification(elements);
  const double written = WrittenValue(elements, duration, modification);
  long units = std::lround(written);
  if (units > INT16_MAX) {
    Fail(durationNode, "its written value (" + std::to_string(units) + " units, a quarter being " +
                           std::to_string(static_cast<int>(kQuarterUnits)) +
                           ") is longer than an entry holds");
  }
  if (units == 0 && written > 0) {
    Warn(durationNode, "shorter than a unit (1/1024 of a quarter): kept as one unit");
    units = 1;
  }
  EXENTRY& added = layer.emplace_back();  // all zero
  added.entryNumber = entryNumber;
  added.duration = static_cast<int16_t>(units);
  added.position = static_cast<int32_t>(std::lround(measure_.cursor));
  const bool rest = elements.Has(NoteElements::kRest);
  if (!rest) added.flags = kEntryNote;
  if (!rest) AddNote(added, elements);
  measure_.last = place;
  measure_.hasLast = true;
  measure_.lastSkipped = false;
  ReadTuplets(place, added, noteIndex, modification, written);
  ++part_.noteOrder;
  Advance(note, duration);
}

void MusicXmlReader::AddNote(EXENTRY& entry, const NoteElements& elements) {
  const pugi::xml_node& note = elements.note;
  if (entry.noteCount >= kEntryNoteSlots) {
    Warn(note, "a chord holds at most " + std::to_string(kEntryNoteSlots) +
                   " notes: this one is not kept");
    return;
  }
  const bool unpitched = !elements.Has(NoteElements::kPitch);
  if (unpitched && !elements.Has(NoteElements::kUnpitched)) return;
  const pugi::xml_node& pitch = unpitched ? elements.unpitched : elements.pitch;
  const char* stepName = unpitched ? "display-step" : "step";
  const char* octaveName = unpitched ? "display-octave" : "octave";
  // Each the first child of its name, as child(name) finds it, in one pass.
  pugi::xml_node step;
  pugi::xml_node octave;
  pugi::xml_node alterNode;
  bool stepFound = false;
  bool octaveFound = false;
  bool alterFound = false;
  for (pugi::xml_node child = pitch.first_child(); child; child = child.next_sibling()) {
    const char* name = child.name();
    if (unpitched ? NameIs(name, "display-step") : NameIs(name, "step")) {
      if (!stepFound) step = child;
      stepFound = true;
    } else if (unpitched ? NameIs(name, "display-octave") : NameIs(name, "octave")) {
      if (!octaveFound) octave = child;
      octaveFound = true;
    } else if (NameIs(name, "alter")) {
      if (!alterFound) alterNode = child;
      alterFound = true;
    }
  }
  if (!stepFound || !octaveFound)
    Fail(pitch, std::string("needs <") + stepName + "> and <" + octaveName + ">");
  const int letter = StepLetter(TrimmedText(step.child_value()));
  if (letter < 0) Fail(step, "expected a step from A to G");
  const long octaveNumber = Integer(octave, 0, 9);
  const long alter = alterFound ? Alteration(alterNode) : 0;
  const int index = entry.noteCount;
  EXNOTE made{};
  const NotePitch placed = PlacePitch(letter, alter, octaveNumber, NoteKey(note));
  made.displacement = placed.displacement;
  made.raiseLower = placed.raiseLower;
  made.noteID = static_cast<int16_t>(index + 1);
  made.noteFlags = kNoteCreated | (static_cast<uint32_t>(made.noteID & 0x1F) << 16);
  if (elements.tieStart) made.noteFlags |= kNoteTie;
  entry.notes[index] = made;
  entry.noteCount = static_cast<int16_t>(index + 1);
}

// ---- Tuplets ------------------------------------------------------------------------------
// The <time-modification> of a note; one (1:1) when it has none or one that plays nothing.
Ratio MusicXmlReader::Modification(const NoteElements& note) {
  if (!note.Has(NoteElements::kTimeModification)) return {};
  const pugi::xml_node& modification = note.timeModification;
  // Each the first of its name, as child(name) finds it, in one pass.
  pugi::xml_node actual;
  pugi::xml_node normal;
  bool actualFound = false;
  bool normalFound = false;
  for (pugi::xml_node child = modification.first_child(); child; child = child.next_sibling()) {
    const char* name = child.name();
    if (!actualFound && NameIs(name, "actual-notes")) {
      actual = child;
      actualFound = true;
    } else if (!normalFound && NameIs(name, "normal-notes")) {
      normal = child;
      normalFound = true;
    }
  }
  if (!actualFound || !normalFound) {
    Warn(modification, "needs <actual-notes> and <normal-notes>: not kept");
    return {};
  }
  const Ratio ratio{static_cast<uint64_t>(Integer(actual, 0, UINT16_MAX)),
                    static_cast<uint64_t>(Integer(normal, 0, UINT16_MAX))};
  if (ratio.actual == 0 || ratio.normal == 0) {
    Warn(modification, "a ratio of no notes plays nothing: not kept");
    return {};
  }
  return ratio;
}

// The written value of the unit an implied tuplet counts in.
double MusicXmlReader::ImpliedUnit(const NoteElements& note, double written) {
  const pugi::xml_node& modification = note.timeModification;
  if (pugi::xml_node normalType = modification.child("normal-type")) {
    const double units = NoteTypeUnits(TrimmedText(normalType.child_value()));
    const int dots = static_cast<int>(std::distance(modification.children("normal-dot").begin(),
                                                    modification.children("normal-dot").end()));
    if (units > 0) return DottedUnits(units, dots);
  }
  if (note.type) {
    const double units = NoteTypeUnits(TrimmedText(note.type.child_value()));
    if (units > 0) return DottedUnits(units, note.dots);
  }
  return written;
}

// Ends the open tuplets from `first` on, on the voice's last note.
void MusicXmlReader::CloseFrom(VoiceTuplets& voice, size_t first) {
  for (size_t i = first; i < voice.open.size(); ++i) {
    FoundTuplet& tuplet = tuplets_[voice.open[i].tuplet];
    tuplet.stopNote = voice.lastNote;
    tuplet.stopOrder = voice.lastOrder;
  }
  voice.open.erase(voice.open.begin() + static_cast<ptrdiff_t>(first), voice.open.end());
}

// The <tuplet> elements of the note at `noteIndex` and of the chord notes that follow it, the
// starts and the stops, listed once (ChordTuplets says which of a chord's are one). Several of
// one number on one note stay several.
const NoteReading& MusicXmlReader::TupletElements(size_t noteIndex) {
  NoteReading& reading = part_.readings[noteIndex];
  if (reading.listed) return reading;
  std::vector<GivenTuplet>& given = part_.given;
  const size_t first = given.size();
  stopsListed_.clear();
  ForEachTupletOf(part_.notes[noteIndex], [&](GivenTuplet&& tuplet, bool start) {
    (start ? given : stopsListed_).push_back(std::move(tuplet));
  });
  // Most entries are single notes: the numbers are looked up only for a chord's.
  if (part_.notes[noteIndex].chordFollows) {
    ChordTuplets starts(given, first);
    ChordTuplets stops(stopsListed_, 0);
    for (size_t at = noteIndex + 1; at < part_.notes.size(); ++at) {
      starts.NextNote();
      stops.NextNote();
      ForEachTupletOf(part_.notes[at], [&](GivenTuplet&& tuplet, bool start) {
        (start ? starts : stops).Add(std::move(tuplet));
      });
      if (!part_.notes[at].chordFollows) break;
    }
  }
  reading.listed = true;
  reading.first = static_cast<uint32_t>(first);
  reading.starts = static_cast<uint32_t>(given.size() - first);
  reading.stops = static_cast<uint32_t>(stopsListed_.size());
  given.insert(given.end(), std::make_move_iterator(stopsListed_.begin()),
               std::make_move_iterator(stopsListed_.end()));
  return reading;
}

std::span<GivenTuplet> MusicXmlReader::Starts(const NoteReading& reading) {
  return std::span<GivenTuplet>(part_.given).subspan(reading.first, reading.starts);
}

std::span<GivenTuplet> MusicXmlReader::Stops(const NoteReading& reading) {
  return std::span<GivenTuplet>(part_.given).subspan(reading.first + reading.starts, reading.stops);
}

// Where in the part each <tuplet type="start"> ends, as a rank of the notes that follow: the
// note of the first stop of its number in its voice, or, for one never stopped, its voice's
// last note, where it ends and where a write-back states its stop. Tuplets that start on one
// note nest by it, the one that ends last outermost, whatever order the file lists them in.
void MusicXmlReader::RankTupletEnds() {
  // By voice and number, the starts not yet stopped (in part_.given); by voice, the rank of its
  // last note.
  std::map<std::pair<uint32_t, std::string_view>, std::vector<size_t>> pending;
  std::vector<size_t> lastOfVoice(part_.voiceNames.size(), 0);
  size_t rank = 0;
  for (size_t index = 0; index < part_.notes.size(); ++index) {
    const NoteElements& note = part_.notes[index];
    if (note.Has(NoteElements::kChord) || note.Has(NoteElements::kGrace) ||
        note.Has(NoteElements::kCue)) {
      continue;
    }
    const uint32_t voice = part_.readings[index].voice;
    ++rank;
    lastOfVoice[voice] = rank;
    if (!note.Has(NoteElements::kNotations) && !note.chordFollows) continue;  // none to list
    const NoteReading& reading = TupletElements(index);
    for (size_t i = reading.first; i < reading.first + reading.starts; ++i) {
      pending[{voice, part_.given[i].number}].push_back(i);
    }
    for (const GivenTuplet& stop : Stops(reading)) {
      std::vector<size_t>& open = pending[{voice, stop.number}];
      if (open.empty()) continue;
      part_.given[open.back()].end = rank;
      open.pop_back();
    }
  }
  for (const auto& [numbered, open] : pending) {
    for (const size_t start : open) part_.given[start].end = lastOfVoice[numbered.first];
  }
}

// A number of <tuplet-actual> or <tuplet-normal>; 0 when not given.
uint64_t MusicXmlReader::ShownPart(const pugi::xml_node& tuplet, const char* child) {
  const pugi::xml_node given = tuplet.child(child).child("tuplet-number");
  if (!given) return 0;
  const auto value = static_cast<uint64_t>(Integer(given, 0, UINT16_MAX));
  if (value == 0) Warn(given, "a tuplet of no notes shows no ratio: the ratio played is shown");
  return value;
}

// Whether `ratio` plays a note written `written` units long in `sounding` units, within
// `divisions` of the file's divisions (a <duration> is rounded to half of one).
bool MusicXmlReader::Plays(const Ratio& ratio, double written, double sounding,
                           double divisions) const {
  const double played =
      written * static_cast<double>(ratio.normal) / static_cast<double>(ratio.actual);
  return std::abs(played - sounding) <= divisions * kQuarterUnits / part_.divisions;
}

// The ratio (of up to 64 normal notes) that plays `written` in `sounding`: the first that
// plays it exactly, else the first within the rounding of the <duration>.
Ratio MusicXmlReader::RatioPlaying(double written, double sounding) const {
  for (const double divisions : {0.01, 0.5}) {
    for (uint64_t normal = 1; normal <= 64; ++normal) {
      const double actual = std::round(written / sounding * static_cast<double>(normal));
      if (actual < 1 || actual > UINT16_MAX) continue;
      const Ratio ratio{static_cast<uint64_t>(actual), normal};
      if (Plays(ratio, written, sounding, divisions)) return ratio;
    }
  }
  return {0, 0};
}

// A note under a <time-modification>: its written value is what its <type> says, and the
// ratio it plays what its <duration> makes of that, when the two disagree.
double MusicXmlReader::WrittenValue(const NoteElements& note, double duration,
                                    Ratio& modification) {
  const double scale =
      static_cast<double>(modification.actual) / static_cast<double>(modification.normal);
  if (!note.Has(NoteElements::kTimeModification)) return duration * scale;
  const pugi::xml_node& given = note.timeModification;
  const double typed = TypedValue(note);
  if (typed <= 0 || duration <= 0) return duration * scale;
  // Files round tuplet durations in many ways: a ratio stated is kept unless it is off by
  // more than a division and a twentieth of the note.
  if (Plays(modification, typed, duration,
            std::max(1.0, duration * part_.divisions / kQuarterUnits / 20))) {
    return typed;
  }
  const Ratio played = RatioPlaying(typed, duration);
  const std::string stated =
      std::to_string(modification.actual) + ":" + std::to_string(modification.normal);
  if (played.actual == 0) {
    Warn(given,
         "plays " + stated + ", which its <duration> does not make of its <type>: kept as it is");
    return typed;
  }
  Warn(given, "plays " + stated + ", but its <duration> makes its <type> play " +
                  std::to_string(played.actual) + ":" + std::to_string(played.normal) +
                  ": kept as the duration plays");
  modification = played;
  return typed;
}

// The tuplets of a note: `written` is its written value in units.
void MusicXmlReader::ReadTuplets(const EntryPlace& place, EXENTRY& entry, size_t noteIndex,
                                 const Ratio& modification, double written) {
  const NoteElements& elements = part_.notes[noteIndex];
  const pugi::xml_node& note = elements.note;
  const NoteReading& reading = TupletElements(noteIndex);
  const std::string_view voiceName = part_.voiceNames[reading.voice];
  VoiceTuplets& voice = part_.voices[reading.voice];
  const std::span<GivenTuplet> starts = Starts(reading);
  const std::span<const GivenTuplet> stops = Stops(reading);
  // Outer ones first: the one that ends last, then as the file lists them.
  if (starts.size() > 1) {
    std::stable_sort(starts.begin(), starts.end(),
                     [](const GivenTuplet& a, const GivenTuplet& b) { return a.end > b.end; });
  }
  // An implied tuplet the note does not continue ended on the note before.
  bool continues = false;
  if (!voice.open.empty() && voice.open.back().implied) {
    const Ratio around = Product(voice.open, voice.open.size() - 1);
    if (starts.empty() && modification.Over(around).Same(voice.open.back().played)) {
      continues = true;
    } else {
      CloseFrom(voice, voice.open.size() - 1);
    }
  }
  if (!starts.empty()) CheckTupletCounts(place, entry, note, starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    StartTuplet(place, entry, elements, voice, starts[i], modification, i + 1 == starts.size());
  }
  if (!continues) {
    const Ratio around = Product(voice.open, voice.open.size());
    if (elements.Has(NoteElements::kTimeModification) && !modification.Same(around)) {
      CheckTupletCounts(place, entry, note, 1);
      const Ratio rest = around.IsOne() ? modification : modification.Over(around);
      StartImplied(place, entry, elements, voice, rest, modification,
                   ImpliedUnit(elements, written) * static_cast<double>(rest.actual));
    }
  }
  // From here on the tuplets that end end on this note.
  voice.lastNote = note;
  voice.lastOrder = part_.noteOrder;
  if (!voice.open.empty() && voice.open.back().implied) {
    OpenTuplet& implied = voice.open.back();
    implied.written += written;
    if (implied.written >= implied.span - kSameTime) CloseFrom(voice, voice.open.size() - 1);
  }
  if (!stops.empty()) EndTuplets(voice, voiceName, stops);
}

// The stops of one note may come outer first: all are matched before any tuplet ends. A stop
// of no tuplet of the document may end a tuplet of grace or cue notes.
void MusicXmlReader::EndTuplets(VoiceTuplets& voice, std::string_view voiceName,
                                std::span<const GivenTuplet> stops) {
  std::vector<uint8_t>& matched = matchedStops_;
  matched.assign(voice.open.size(), 0);
  size_t firstEnded = voice.open.size();
  for (const GivenTuplet& given : stops) {
    const pugi::xml_node& stop = given.element;
    const std::string_view number = given.number;
    size_t found = voice.open.size();
    for (size_t i = voice.open.size(); i-- > 0;) {
      if (!matched[i] && !voice.open[i].implied && voice.open[i].number == number) {
        found = i;
        break;
      }
    }
    if (found == voice.open.size()) {
      if (EndUnentered(voice, number)) continue;
      Warn(stop, "stops no tuplet: none of number " + std::string(number) + " is open in voice " +
                     std::string(voiceName));
      unread_.push_back({part_.index, part_.noteOrder, part_.noteOrder, std::string(number)});
      continue;
    }
    matched[found] = 1;
    tuplets_[voice.open[found].tuplet].stopElement = stop;
    firstEnded = std::min(firstEnded, found);
  }
  // Tuplets inside one that ends end with it.
  if (firstEnded < voice.open.size()) CloseFrom(voice, firstEnded);
}

// The tuplets of a grace or cue note (`kind`), which the document holds no entry for: kept in
// the file as written, one warning each. A stop that ends none of them ends a tuplet of the
// document as any stop does.
void MusicXmlReader::ReadUnenteredTuplets(size_t noteIndex, const char* kind) {
  const NoteReading& reading = TupletElements(noteIndex);
  const std::string_view voiceName = part_.voiceNames[reading.voice];
  VoiceTuplets& voice = part_.voices[reading.voice];
  for (const GivenTuplet& start : Starts(reading)) {
    Warn(start.element, std::string("a tuplet on ") + kind +
                            " notes: the document holds no "
                            "tuplet for it; a MusicXML file written back keeps it as written");
    voice.unentered.push_back({start.number, unread_.size()});
    unread_.push_back({part_.index, part_.noteOrder, SIZE_MAX, std::string(start.number)});
  }
  std::vector<GivenTuplet> others;
  for (const GivenTuplet& stop : Stops(reading)) {
    if (!EndUnentered(voice, stop.number)) others.push_back(stop);
  }
  if (!others.empty()) EndTuplets(voice, voiceName, others);
}

// Ends the latest tuplet of grace or cue notes of `number` open in the voice, at the note to
// come; false when none is open.
bool MusicXmlReader::EndUnentered(VoiceTuplets& voice, std::string_view number) {
  for (size_t i = voice.unentered.size(); i-- > 0;) {
    if (voice.unentered[i].number != number) continue;
    unread_[voice.unentered[i].unread].last = part_.noteOrder;
    voice.unentered.erase(voice.unentered.begin() + static_cast<ptrdiff_t>(i));
    return true;
  }
  return false;
}

void MusicXmlReader::CheckTupletCounts(const EntryPlace& place, const EXENTRY& entry,
                                       const pugi::xml_node& note, size_t starts) {
  const uint32_t number = entry.entryNumber;  // a packed field, read as a value
  const size_t entryTuplets = TupletsOn(number);
  if (entryTuplets + starts > kEntryTupletLimit) {
    Fail(note, std::to_string(entryTuplets + starts) +
                   " tuplets start on one entry; its key "
                   "numbers " +
                   std::to_string(kEntryTupletLimit) + " (incidences 0 to " +
                   std::to_string(kEntryTupletLimit - 1) + ")");
  }
  const size_t layerTuplets = layerTupletCounts_[LayerKey(place)];
  if (layerTuplets + starts > kFrameCapacity) {
    Fail(note, std::to_string(layerTuplets + starts) +
                   " tuplets in one layer of a measure, "
                   "more than a frame counts (" +
                   std::to_string(kFrameCapacity) + ")");
  }
}

void MusicXmlReader::StartTuplet(const EntryPlace& place, EXENTRY& entry,
                                 const NoteElements& elements, VoiceTuplets& voice,
                                 const GivenTuplet& given, const Ratio& modification,
                                 bool lastOnNote) {
  const pugi::xml_node& note = elements.note;
  const pugi::xml_node& element = given.element;
  // Most <tuplet> elements have no children: then neither part of the ratio shown is given.
  Ratio shown{0, 0};
  if (element.first_child()) {
    shown = {ShownPart(element, "tuplet-actual"), ShownPart(element, "tuplet-normal")};
  }
  const bool shownGiven = shown.actual != 0 && shown.normal != 0;
  const Ratio around = Product(voice.open, voice.open.size());
  Ratio played;
  if (shownGiven && !lastOnNote) {
    played = shown;
  } else if (modification.IsOne() && !elements.Has(NoteElements::kTimeModification)) {
    Warn(element, "its note has no <time-modification>: it plays the ratio it shows");
    played = shownGiven ? shown : Ratio{0, 0};
  } else {
    played = around.IsOne() ? modification : modification.Over(around);
    if (played.IsOne()) {
      Warn(element,
           "its notes' <time-modification> leaves no ratio for it: it plays the ratio it shows");
      played = shownGiven ? shown : Ratio{0, 0};
    }
  }
  if (shown.actual == 0) shown.actual = played.actual;
  if (shown.normal == 0) shown.normal = played.normal;
  TupletAttributes attributes;
  attributes.placement = ValueOf(given.attributes.placement);
  attributes.bracket = ValueOf(given.attributes.bracket);
  attributes.showNumber = ValueOf(given.attributes.showNumber);
  attributes.showType = ValueOf(given.attributes.showType);
  attributes.lineShape = ValueOf(given.attributes.lineShape);
  const bool beamed = elements.Has(NoteElements::kBeam);
  const TupletDisplayReading reading = ReadTupletDisplay(attributes, beamed);
  for (const std::string& said : reading.notes) Warn(element, said);
  if (!Fits16(shown) || (played.actual != 0 && !Fits16(played))) {
    Warn(element, "a ratio of more than " + std::to_string(UINT16_MAX) + " notes is not kept");
  }
  const std::array<int16_t, 2> position = Offsets(given);
  const size_t index =
      AddTuplet(place, entry, note, reading.styles, shown, played, modification, beamed, position);
  FoundTuplet& found = tuplets_[index];
  found.startElement = element;
  found.startRepeats = given.repeats;
  found.startReadNearest = !reading.notes.empty();
  Open(voice, {index, played.actual == 0 ? Ratio{} : played, false, given.number, 0, 0, {}});
}

void MusicXmlReader::StartImplied(const EntryPlace& place, EXENTRY& entry,
                                  const NoteElements& elements, VoiceTuplets& voice,
                                  const Ratio& ratio, const Ratio& modification, double span) {
  const pugi::xml_node& note = elements.note;
  if (!Fits16(ratio))
    Warn(note, "a ratio of more than " + std::to_string(UINT16_MAX) + " notes is not kept");
  const TupletStyles nothingShown{0, 0, 0, 0};
  const size_t index = AddTuplet(place, entry, note, nothingShown, ratio, ratio, modification,
                                 elements.Has(NoteElements::kBeam), {});
  Open(voice, {index, ratio, true, {}, 0, span, {}});
}

std::array<int16_t, 2> MusicXmlReader::Offsets(const GivenTuplet& given) {
  const pugi::xml_node& element = given.element;
  std::array<int16_t, 2> position{};
  static constexpr std::array<std::array<const char*, 2>, 2> kNames = {
      {{"default-x", "relative-x"}, {"default-y", "relative-y"}}};
  for (size_t axis = 0; axis < 2; ++axis) {
    double tenths = 0;
    for (size_t which = 0; which < 2; ++which) {
      const char* name = kNames[axis][which];
      const char* stated = given.attributes.offsets[axis][which];
      if (stated == nullptr) continue;
      const std::string_view text = TrimmedText(stated);
      double value = 0;
      if (!ParsedNumber(text, value) || !std::isfinite(value)) {
        Fail(element, std::string(name) + "=\"" + std::string(text) + "\" is no number of tenths");
      }
      tenths += value;
    }
    const double evpus = std::round(tenths * kEvpuPerTenth);
    if (evpus < INT16_MIN || evpus > INT16_MAX) {
      Fail(element, std::string("its offsets ") + (axis == 0 ? "across" : "up") +
                        " lie beyond what a tuplet's position holds (" + std::to_string(INT16_MIN) +
                        " to " + std::to_string(INT16_MAX) + " EVPUs, 2.4 to a tenth)");
    }
    position[axis] = static_cast<int16_t>(evpus);
  }
  return position;
}

size_t MusicXmlReader::AddTuplet(const EntryPlace& place, EXENTRY& entry,
                                 const pugi::xml_node& note, const TupletStyles& styles,
                                 const Ratio& shown, const Ratio& played, const Ratio& modification,
                                 bool beamed, const std::array<int16_t, 2>& position) {
  const uint32_t number = entry.entryNumber;  // a packed field, read as a value
  size_t& entryTuplets = TupletsOn(number);
  ++layerTupletCounts_[LayerKey(place)];
  EDTTuplet2005 record{};
  EncodeTupletStyles(styles, record);
  record.position1 = position[0];
  record.position2 = position[1];
  StoreTupletRatio(Stored(shown), record);
  if (played.actual != 0 && !played.Same(shown)) StorePlayedRatio(Stored(played), record);
  const RecordKey key = EntryKey(number, static_cast<int16_t>(entryTuplets));
  PutTuplet(tags::kTuplet, key, record);
  ++entryTuplets;
  entry.flags |= kEntryTuplet;
  FoundTuplet found;
  found.key = key;
  found.part = part_.index;
  found.startNote = found.stopNote = note;
  found.startOrder = found.stopOrder = part_.noteOrder;
  found.firstNoteBeamed = beamed;
  found.shown = Stored(shown);
  found.played = played.actual == 0 ? TupletRatio{} : Stored(played);
  found.firstNoteModification = Stored(modification);
  tuplets_.push_back(found);
  return tuplets_.size() - 1;
}

void MusicXmlReader::PutTuplet(uint32_t tag, const RecordKey& key, const EDTTuplet2005& tuplet) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
  document_.records.Put(tag, key, RecordBytes(bytes, bytes + sizeof tuplet));
}

size_t& MusicXmlReader::TupletsOn(uint32_t entryNumber) {
  if (entryNumber >= tupletCounts_.size()) tupletCounts_.resize(entryNumber + 1, 0);
  return tupletCounts_[entryNumber];
}

}  // namespace finalehost::musicxmlimport

namespace finalehost {

namespace {

using musicxmlimport::FoundTuplet;
using musicxmlimport::ImportFailure;
using musicxmlimport::MusicXmlReader;

std::string LineAndColumn(const std::string& text, ptrdiff_t offset) {
  const auto end =
      text.begin() + std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
  const auto lineStart = std::find(std::make_reverse_iterator(end), text.rend(), '\n').base();
  return "line " + std::to_string(1 + std::count(text.begin(), end, '\n')) + ", column " +
         std::to_string(1 + (end - lineStart));
}

bool OrderedAfterNotations(std::string_view name) {
  return name == "lyric" || name == "play" || name == "listen";
}

// The trace of the tuplets found, each node as its place in the text.
class TracePlacer {
 public:
  // Without `placing`, the trace says what the tuplets are but not where (every place 0).
  TracePlacer(const std::string& text, bool placing, ImportTrace& trace)
      : spans_(text), placing_(placing), trace_(trace) {
    trace_.placed = placing;
    if (!placing_) trace_.notes.emplace_back();
  }

  void Place(const std::vector<FoundTuplet>& found) {
    for (const FoundTuplet& tuplet : found) {
      ImportedTuplet placed;
      placed.key = tuplet.key;
      placed.part = tuplet.part;
      placed.startNote = Note(tuplet.startNote);
      placed.stopNote = Note(tuplet.stopNote);
      placed.startOrder = tuplet.startOrder;
      placed.stopOrder = tuplet.stopOrder;
      if (tuplet.startElement) placed.start = Notation(tuplet.startElement);
      if (tuplet.stopElement) placed.stop = Notation(tuplet.stopElement);
      for (const pugi::xml_node& repeat : tuplet.startRepeats) {
        placed.startRepeats.push_back(Notation(repeat));
      }
      placed.startReadNearest = tuplet.startReadNearest;
      placed.firstNoteBeamed = tuplet.firstNoteBeamed;
      placed.shown = tuplet.shown;
      placed.played = tuplet.played;
      placed.firstNoteModification = tuplet.firstNoteModification;
      trace_.tuplets.push_back(std::move(placed));
    }
  }

  void PlaceDefinition(const pugi::xml_node& root) {
    if (!placing_) return;
    DefinitionPlace& place = trace_.definition;
    place.root = Element(root);
    const pugi::xml_node identification = root.child("identification");
    if (identification) {
      place.identification = Element(identification);
      if (const pugi::xml_node miscellaneous = identification.child("miscellaneous")) {
        place.miscellaneous = Element(miscellaneous);
      }
    }
    if (const pugi::xml_node field = musicxmlimport::DefinitionFieldOf(root))
      place.field = Element(field);
    for (pugi::xml_node child : root.children()) {
      const std::string_view name = child.name();
      if (child.type() == pugi::node_element &&
          (name == "defaults" || name == "credit" || name == "part-list" || name == "part")) {
        place.header = spans_.StartTag(child);
        break;
      }
    }
  }

 private:
  ElementSpan Element(const pugi::xml_node& element) {
    ElementSpan span;
    span.tag = spans_.StartTag(element);
    span.end = spans_.ElementEnd(element);
    span.contentEnd = span.tag.selfClosing ? span.tag.end : spans_.EndTagBegin(element);
    pugi::xml_node last;
    for (pugi::xml_node child : element.children()) {
      if (child.type() == pugi::node_element) last = child;
    }
    if (last) {
      span.lastChild = spans_.ElementBegin(last);
      span.lastChildEnd = spans_.ElementEnd(last);
    }
    return span;
  }

  size_t Note(const pugi::xml_node& note) {
    if (!placing_) return 0;
    const auto [known, added] = notes_.try_emplace(note.internal_object(), trace_.notes.size());
    if (!added) return known->second;
    NoteSpans spans;
    spans.begin = spans_.ElementBegin(note);
    pugi::xml_node notations;
    pugi::xml_node last;
    for (pugi::xml_node child = note.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      const std::string_view name = child.name();
      if (!notations && name == "notations") notations = child;
      if (spans.afterNotations == NoteSpans::kNone && OrderedAfterNotations(name)) {
        spans.afterNotations = spans_.ElementBegin(child);
      }
      last = child;
    }
    if (notations) {
      spans.notations = spans_.ElementBegin(notations);
      pugi::xml_node first = notations.first_child();
      while (first && first.type() != pugi::node_element) first = first.next_sibling();
      if (first) spans.firstNotation = spans_.ElementBegin(first);
    }
    // Only a note with neither gets its notations after its last child.
    if (last && !notations && spans.afterNotations == NoteSpans::kNone) {
      spans.lastChild = spans_.ElementBegin(last);
      spans.lastChildEnd = spans_.ElementEnd(last);
    }
    trace_.notes.push_back(spans);
    return known->second;
  }

  TupletNotation Notation(const pugi::xml_node& element) {
    TupletNotation notation;
    const pugi::xml_attribute number = element.attribute("number");
    notation.number = number ? number.value() : "1";
    if (!placing_) return notation;
    notation.begin = spans_.ElementBegin(element);
    notation.note = Note(element.parent().parent());
    return notation;
  }

  XmlSpans spans_;
  bool placing_;
  ImportTrace& trace_;
  std::unordered_map<const void*, size_t> notes_;  // by the note's node
};

}  // namespace

bool MusicXmlTextIsWide(const std::string& text) {
  static constexpr std::string_view kMarks[] = {
      "\xFE\xFF", "\xFF\xFE", std::string_view("\0\0\xFE\xFF", 4), std::string_view("\0<", 2),
      std::string_view("<\0", 2)};
  return std::any_of(std::begin(kMarks), std::end(kMarks), [&](std::string_view mark) {
    return std::string_view(text).substr(0, mark.size()) == mark;
  });
}

bool ParseMusicXmlText(const std::string& text, const std::string& source, pugi::xml_document& xml,
                       std::string& error) {
  const pugi::xml_encoding encoding =
      MusicXmlTextIsWide(text) ? pugi::encoding_auto : pugi::encoding_utf8;
  const pugi::xml_parse_result parsed =
      xml.load_buffer(text.data(), text.size(), pugi::parse_default, encoding);
  if (!parsed) {
    error = source + ": " + LineAndColumn(text, parsed.offset) +
            ": not a MusicXML file: " + parsed.description();
    return false;
  }
  return true;
}

namespace {

// The import of a parsed file, and with `trace` where its tuplets are, with `unbalanced` the
// balance of each part's tuplet notations. A place the parser's offsets do not show in the
// text fails the import where `placesRequired`, else is kept as the trace's `placeError`.
bool ImportTree(const pugi::xml_document& xml, const std::string& text, const std::string& source,
                const MusicXmlImportOptions& options, MusicXmlImport& result, std::string& error,
                ImportTrace* trace, bool placesRequired, std::vector<size_t>* unbalanced) {
  MusicXmlReader importer(source, text, options, unbalanced);
  MusicXmlImport imported;
  try {
    const pugi::xml_node root = xml.document_element();
    const std::string_view name = root.name();
    if (name == "score-timewise") {
      importer.Fail(root, "a timewise score; only score-partwise files are imported");
    }
    if (name != "score-partwise") importer.Fail(root, "not a MusicXML score (no <score-partwise>)");
    imported.document = importer.Read(root);
    imported.warnings = importer.TakeWarnings();
  } catch (const ImportFailure& failure) {
    error = failure.message;
    return false;
  }
  if (trace != nullptr) {
    *trace = ImportTrace{};
    try {
      // The parser's offsets count in its own copy of the text, which for UTF-16 and UTF-32
      // is converted: such a trace says what the tuplets are but not where.
      TracePlacer placer(text, !MusicXmlTextIsWide(text), *trace);
      placer.Place(importer.TakeTuplets());
      placer.PlaceDefinition(xml.document_element());
      trace->unread = importer.TakeUnread();
    } catch (const SpanError& failure) {
      const std::string message =
          source + ": " + LineAndColumn(text, static_cast<ptrdiff_t>(failure.Offset())) + ": " +
          failure.what() + "; the tuplets cannot be placed in the file's text";
      if (placesRequired) {
        error = message;
        return false;
      }
      *trace = ImportTrace{};
      trace->placeError = message;
    }
  }
  result = std::move(imported);
  return true;
}

}  // namespace

bool ImportMusicXmlTree(const pugi::xml_document& xml, const std::string& text,
                        const std::string& source, const MusicXmlImportOptions& options,
                        MusicXmlImport& result, std::string& error, ImportTrace* trace,
                        std::vector<size_t>* unbalanced) {
  return ImportTree(xml, text, source, options, result, error, trace, true, unbalanced);
}

bool ImportMusicXmlTextTraced(const std::string& text, const std::string& source,
                              const MusicXmlImportOptions& options, MusicXmlImport& result,
                              std::string& error, ImportTrace& trace) {
  pugi::xml_document xml;
  if (!ParseMusicXmlText(text, source, xml, error)) return false;
  std::vector<size_t> unbalanced;
  if (!ImportTree(xml, text, source, options, result, error, &trace, false, &unbalanced)) {
    return false;
  }
  if (trace.placeError.empty()) trace.unbalanced = std::move(unbalanced);
  if (const RecordBytes* definition =
          result.document.records.Find(tags::kTupletPrefs, ItemKey(0))) {
    trace.fileDefinition = *definition;
  }
  return true;
}

bool ImportMusicXmlText(const std::string& text, const std::string& source,
                        const MusicXmlImportOptions& options, MusicXmlImport& result,
                        std::string& error) {
  pugi::xml_document xml;
  if (!ParseMusicXmlText(text, source, xml, error)) return false;
  return ImportMusicXmlTree(xml, text, source, options, result, error, nullptr);
}

bool ImportMusicXml(const std::string& path, Document& document, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  std::ostringstream read;
  read << file.rdbuf();
  const std::string text = read.str();
  if (text.rfind("PK\x03\x04", 0) == 0) {
    error = path + ": a compressed MusicXML file (.mxl); unpack it and import the score inside";
    return false;
  }
  MusicXmlImport imported;
  if (!ImportMusicXmlText(text, path, {}, imported, error)) return false;
  imported.document.number = document.number;
  document = std::move(imported.document);
  return true;
}

}  // namespace finalehost
