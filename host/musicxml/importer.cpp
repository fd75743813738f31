// How a MusicXML score (score-partwise) becomes a score document:
//
// Staves. Every <part> is one staff; a part with <staves>n</staves> gives n staves. Staves are
// numbered 1, 2, ... in file order and fill slots 1, 2, ... of the global instrument list.
//
// Measures. In file order; the document has as many as the longest part. A measure's length is
// that of the time signature in effect (beats x 4096 / beat-type, 4/4 until the first <time>),
// taken from the first part that has the measure. Durations: a quarter note is 1024 units,
// converted from <divisions> and rounded to the nearest unit; positions are rounded from the
// exact running time, so that rounding never accumulates.
//
// Layers. Per staff the first voice seen is layer 1, the next layer 2, ... up to 4; the notes of
// any further voice go to layer 4. Positions from the measure start follow <backup> and
// <forward>. A <chord/> note joins the entry before it as a further note (12 at most; more are
// dropped). A <rest/> is an entry without notes (note flag clear). Grace notes are skipped;
// cue notes are skipped too, though they take their time, as MusicXML counts it.
//
// Entries. entryNumber from the document's counter, duration as the note sounds in the measure,
// position, the note flag for notes and the tuplet flag on an entry where a tuplet starts.
// Notes: displacement = (octave - 4) x 7 + (letter of the step - letter of the tonic), the tonic
// from <fifths> and <mode> of the key in effect (octave 4 of the tonic is displacement 0);
// raiseLower = <alter> minus what the key signature does to that letter; noteID 1, 2, ... within
// the entry; noteFlags = 0x80000000 | (noteID & 0x1F) << 16, plus the tie bit (0x40000000) for a
// note with <tie type="start"/>.
//
// Tuplets. Every <notations><tuplet type="start"/> of a note is one tuplet record (tag
// 0x45035450) on that note's entry, keyed by the entry number and incidence 0, 1, ... for
// tuplets (nested ones) that start on the same entry, and sets its tuplet flag. The key numbers
// 32768 incidences (0 to 32767), and a frame counts at most 32767 entries and 32767 tuplets in
// one layer of a measure: a file with more fails the import. Record fields:
// - bytes 0-3: the ratio, actual then normal notes (from <tuplet-actual>/<tuplet-normal> when
//   the tuplet gives them, else from <time-modification>), two little-endian 16-bit words. The
//   plug-in never interprets these bytes; they only keep the ratio visible in the document.
// - placement (styleFlags bits 4-6): placement="above" 3, "below" 4, absent 0.
// - number style (bits 0-3): show-number="none" 0, "both" 2, otherwise 1.
// - shape (bits 12-13, shape 1 is bit 13): bracket="yes" 1, "no" 0; absent: 1 when the start
//   note is not beamed and 0 when it is, which is how MusicXML readers draw an unstated bracket.
// - appearance, option flags, position and settings 0.
//
// The Default Tuplet Definition (tag 0x70665450, record 0): placement 0, number style 1,
// shape 1, everything else 0. The selection is empty (all zero); layers 1-4 are shown.
#include "host/musicxml/importer.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/document/tags.h"

namespace finalehost {

namespace {

constexpr double kQuarterUnits = 1024.0;
constexpr int32_t kWholeUnits = 4096;
constexpr int kLetters = 7;
constexpr uint16_t kNumberStyleBits = 0x000F;
constexpr uint16_t kShapeBracket = 0x2000;  // shape style 1
// Incidences are signed 16-bit key words: an entry's tuplets are numbered 0 to 32767.
constexpr size_t kEntryTupletLimit = static_cast<size_t>(INT16_MAX) + 1;
// A frame counts its entries and its tuplets in signed 16-bit words.
constexpr size_t kFrameCapacity = INT16_MAX;

struct ImportFailure {
  std::string message;
};

int Mod7(int value) { return ((value % kLetters) + kLetters) % kLetters; }

int LetterIndex(std::string_view step) {
  static constexpr std::string_view kSteps = "CDEFGAB";
  if (step.size() != 1) return -1;
  const size_t at = kSteps.find(step[0]);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string Trimmed(const char* text) {
  std::string value(text);
  const auto first = value.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

// The key in effect: the letter of its tonic and what it does to each letter.
struct Key {
  int tonic = 0;
  int alterations[kLetters] = {};
};

struct EntryPlace {
  int16_t staff = 0;
  int16_t measure = 0;
  int layer = 0;
  size_t index = 0;
};

class Importer {
 public:
  Importer(const std::string& path, const std::string& text) : path_(path), text_(text) {}

  Document Run(const pugi::xml_node& root) {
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
    lengths_.assign(measures, 0);
    lengthSet_.assign(measures, false);

    int16_t firstStaff = 1;
    for (size_t i = 0; i < parts.size(); ++i) {
      ReadPart(parts[i], firstStaff, staffCounts[i]);
      firstStaff = static_cast<int16_t>(firstStaff + staffCounts[i]);
    }
    for (int32_t length : lengths_) document_.score.AddMeasure(length);
    // Voices that share layer 4 are merged in time order.
    for (const auto& [cell, music] : document_.score.Cells()) {
      for (int layer = 0; layer < kHostLayers; ++layer) {
        auto& entries = document_.score.Layer(cell.first, cell.second, layer);
        std::stable_sort(entries.begin(), entries.end(), [](const EXENTRY& a, const EXENTRY& b) {
          return +a.position < +b.position;
        });
      }
    }
    EDTTuplet2005 definition{};
    definition.styleFlags = 1 | kShapeBracket;
    PutTuplet(kTagTupletPrefs, ItemKey(0), definition);
    return std::move(document_);
  }

  [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& message) const {
    std::string where;
    const ptrdiff_t offset = node.offset_debug();
    if (offset >= 0) {
      const auto end = text_.begin() + std::min<ptrdiff_t>(offset, static_cast<ptrdiff_t>(text_.size()));
      where = "line " + std::to_string(1 + std::count(text_.begin(), end, '\n')) + ": ";
    }
    throw ImportFailure{path_ + ": " + where + "<" + node.name() + ">: " + message};
  }

 private:
  double Number(const pugi::xml_node& node) const {
    const std::string text = Trimmed(node.child_value());
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) {
      Fail(node, "expected a number, found \"" + text + "\"");
    }
    return value;
  }

  long Integer(const pugi::xml_node& node, long low, long high) const {
    const double value = Number(node);
    if (value != std::floor(value) || value < static_cast<double>(low) ||
        value > static_cast<double>(high)) {
      Fail(node, "expected a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high));
    }
    return static_cast<long>(value);
  }

  // A <duration> (or the duration child of `node`) in units.
  double Units(const pugi::xml_node& duration) const {
    const double value = Number(duration);
    if (value < 0) Fail(duration, "a duration is not negative");
    return value * kQuarterUnits / divisions_;
  }

  void ReadPart(const pugi::xml_node& part, int16_t firstStaff, int staffCount) {
    firstStaff_ = firstStaff;
    staffCount_ = staffCount;
    divisions_ = 1;
    key_ = Key{};
    measureLength_ = kWholeUnits;
    voices_.assign(static_cast<size_t>(staffCount), {});
    size_t index = 0;
    for (pugi::xml_node measure : part.children("measure")) {
      measure_ = static_cast<int16_t>(index + 1);
      cursor_ = 0;
      hasLast_ = false;
      for (pugi::xml_node item : measure.children()) {
        const std::string_view name = item.name();
        if (name == "attributes") {
          ReadAttributes(item);
        } else if (name == "note") {
          ReadNote(item);
        } else if (name == "backup" || name == "forward") {
          pugi::xml_node duration = item.child("duration");
          if (!duration) Fail(item, "has no <duration>");
          cursor_ += (name == "backup" ? -1 : 1) * Units(duration);
          cursor_ = std::max(cursor_, 0.0);
        }
      }
      if (!lengthSet_[index]) {
        lengths_[index] = measureLength_;
        lengthSet_[index] = true;
      }
      ++index;
    }
  }

  void ReadAttributes(const pugi::xml_node& attributes) {
    if (pugi::xml_node divisions = attributes.child("divisions")) {
      divisions_ = Number(divisions);
      if (divisions_ <= 0) Fail(divisions, "divisions are positive");
    }
    if (pugi::xml_node key = attributes.child("key")) ReadKey(key);
    if (pugi::xml_node time = attributes.child("time")) ReadTime(time);
  }

  void ReadKey(const pugi::xml_node& key) {
    Key read;
    if (pugi::xml_node fifthsNode = key.child("fifths")) {
      const int fifths = static_cast<int>(Integer(fifthsNode, -49, 49));
      static const std::map<std::string, int, std::less<>> kModeSteps = {
          {"major", 0}, {"ionian", 0}, {"dorian", 1}, {"phrygian", 2}, {"lydian", 3},
          {"mixolydian", 4}, {"minor", 5}, {"aeolian", 5}, {"locrian", 6}};
      const auto mode = kModeSteps.find(Trimmed(key.child_value("mode")));
      read.tonic = Mod7(fifths * 4 + (mode == kModeSteps.end() ? 0 : mode->second));
      // Sharps come F C G D A E B, flats the other way; past seven they double.
      static constexpr int kSharpOrder[kLetters] = {3, 0, 4, 1, 5, 2, 6};
      for (int i = 0; i < std::abs(fifths); ++i) {
        if (fifths > 0) {
          ++read.alterations[kSharpOrder[i % kLetters]];
        } else {
          --read.alterations[kSharpOrder[kLetters - 1 - i % kLetters]];
        }
      }
    } else {
      // A key of its own: <key-step>/<key-alter> pairs on a C tonic.
      int letter = -1;
      for (pugi::xml_node item : key.children()) {
        const std::string_view name = item.name();
        if (name == "key-step") {
          letter = LetterIndex(Trimmed(item.child_value()));
          if (letter < 0) Fail(item, "expected a step from A to G");
        } else if (name == "key-alter" && letter >= 0) {
          read.alterations[letter] = static_cast<int>(std::lround(Number(item)));
        }
      }
    }
    key_ = read;
  }

  void ReadTime(const pugi::xml_node& time) {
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
        if (part.empty() || *end != '\0' || value <= 0) Fail(beats, "expected beats such as 3 or 3+2");
        count += value;
      }
      const double type = Number(beatType);
      if (type <= 0) Fail(beatType, "a beat type is positive");
      length += count * kWholeUnits / type;
      given = true;
    }
    if (!given) return;  // senza misura: the length stays
    if (length > INT32_MAX) Fail(time, "the measure is too long");
    measureLength_ = static_cast<int32_t>(std::lround(length));
  }

  int LayerOf(int staffIndex, const std::string& voice) {
    auto& seen = voices_[static_cast<size_t>(staffIndex)];
    const auto found = std::find(seen.begin(), seen.end(), voice);
    if (found != seen.end()) return std::min(static_cast<int>(found - seen.begin()), kHostLayers - 1);
    seen.push_back(voice);
    return std::min(static_cast<int>(seen.size()) - 1, kHostLayers - 1);
  }

  EXENTRY& Entry(const EntryPlace& place) {
    return document_.score.Layer(place.staff, place.measure, place.layer)[place.index];
  }

  void ReadNote(const pugi::xml_node& note) {
    if (note.child("grace")) return;  // no time of its own
    const bool chord = static_cast<bool>(note.child("chord"));
    pugi::xml_node durationNode = note.child("duration");
    const double duration = durationNode ? Units(durationNode) : 0.0;
    if (note.child("cue")) {
      if (!chord) cursor_ += duration;
      lastSkipped_ = true;
      return;
    }
    if (chord && lastSkipped_) return;
    if (chord && hasLast_) {
      AddNote(Entry(last_), note);
      AddTuplets(last_, note);
      return;
    }
    int staffIndex = 0;
    if (pugi::xml_node staff = note.child("staff")) {
      staffIndex = static_cast<int>(Integer(staff, 1, staffCount_)) - 1;
    }
    const std::string voice = note.child("voice") ? Trimmed(note.child_value("voice")) : "1";
    EntryPlace place;
    place.staff = static_cast<int16_t>(firstStaff_ + staffIndex);
    place.measure = measure_;
    place.layer = LayerOf(staffIndex, voice);
    auto& layer = document_.score.Layer(place.staff, place.measure, place.layer);
    if (layer.size() >= kFrameCapacity) {
      Fail(note, "a layer of a measure holds at most " + std::to_string(kFrameCapacity) +
                     " entries, what a frame counts");
    }
    place.index = layer.size();
    EXENTRY entry{};
    entry.entryNumber = document_.score.TakeEntryNumber();
    entry.duration = static_cast<int16_t>(std::clamp<long>(std::lround(duration), 0, INT16_MAX));
    entry.position = static_cast<int32_t>(std::lround(cursor_));
    if (!note.child("rest")) entry.flags = kEntryNote;
    layer.push_back(entry);
    if (!note.child("rest")) AddNote(Entry(place), note);
    AddTuplets(place, note);
    last_ = place;
    hasLast_ = true;
    lastSkipped_ = false;
    cursor_ += duration;
  }

  void AddNote(EXENTRY& entry, const pugi::xml_node& note) {
    if (entry.noteCount >= kEntryNoteSlots) return;
    pugi::xml_node pitch = note.child("pitch");
    const char* stepName = "step";
    const char* octaveName = "octave";
    if (!pitch) {
      pitch = note.child("unpitched");
      stepName = "display-step";
      octaveName = "display-octave";
    }
    if (!pitch) return;
    pugi::xml_node step = pitch.child(stepName);
    pugi::xml_node octave = pitch.child(octaveName);
    if (!step || !octave) Fail(pitch, std::string("needs <") + stepName + "> and <" + octaveName + ">");
    const int letter = LetterIndex(Trimmed(step.child_value()));
    if (letter < 0) Fail(step, "expected a step from A to G");
    const long octaveNumber = Integer(octave, 0, 9);
    const long alter = pitch.child("alter") ? std::lround(Number(pitch.child("alter"))) : 0;
    const int index = entry.noteCount;
    EXNOTE made{};
    made.displacement = static_cast<int16_t>((octaveNumber - 4) * kLetters + letter - key_.tonic);
    made.raiseLower = static_cast<int16_t>(alter - key_.alterations[letter]);
    made.noteID = static_cast<int16_t>(index + 1);
    made.noteFlags = kNoteCreated | (static_cast<uint32_t>(made.noteID & 0x1F) << 16);
    for (pugi::xml_node tie : note.children("tie")) {
      if (std::string_view(tie.attribute("type").value()) == "start") made.noteFlags |= kNoteTie;
    }
    entry.notes[index] = made;
    entry.noteCount = static_cast<int16_t>(index + 1);
  }

  uint16_t RatioPart(const pugi::xml_node& tuplet, const char* tupletChild,
                     const pugi::xml_node& note, const char* modificationChild) const {
    pugi::xml_node given = tuplet.child(tupletChild).child("tuplet-number");
    if (!given) given = note.child("time-modification").child(modificationChild);
    return given ? static_cast<uint16_t>(Integer(given, 0, UINT16_MAX)) : 0;
  }

  static bool StartsTuplet(const pugi::xml_node& tuplet) {
    return std::string_view(tuplet.attribute("type").value()) == "start";
  }

  void AddTuplets(const EntryPlace& place, const pugi::xml_node& note) {
    // Counted before any is made, so that a note with too many fails at once.
    size_t starts = 0;
    for (pugi::xml_node notations : note.children("notations")) {
      for (pugi::xml_node tuplet : notations.children("tuplet")) starts += StartsTuplet(tuplet);
    }
    if (starts == 0) return;
    const uint32_t number = Entry(place).entryNumber;  // a packed field, read as a value
    size_t& entryTuplets = tupletCounts_[number];
    if (entryTuplets + starts > kEntryTupletLimit) {
      Fail(note, std::to_string(entryTuplets + starts) + " tuplets start on one entry; its key "
                 "numbers " + std::to_string(kEntryTupletLimit) + " (incidences 0 to " +
                 std::to_string(kEntryTupletLimit - 1) + ")");
    }
    size_t& layerTuplets = layerTupletCounts_[{place.staff, place.measure, place.layer}];
    if (layerTuplets + starts > kFrameCapacity) {
      Fail(note, std::to_string(layerTuplets + starts) + " tuplets in one layer of a measure, "
                 "more than a frame counts (" + std::to_string(kFrameCapacity) + ")");
    }
    layerTuplets += starts;
    for (pugi::xml_node notations : note.children("notations")) {
      for (pugi::xml_node tuplet : notations.children("tuplet")) {
        if (!StartsTuplet(tuplet)) continue;
        EDTTuplet2005 record{};
        const uint16_t ratio[2] = {RatioPart(tuplet, "tuplet-actual", note, "actual-notes"),
                                   RatioPart(tuplet, "tuplet-normal", note, "normal-notes")};
        for (int i = 0; i < 2; ++i) {
          record.reserved[2 * i] = static_cast<uint8_t>(ratio[i] & 0xFF);
          record.reserved[2 * i + 1] = static_cast<uint8_t>(ratio[i] >> 8);
        }
        const std::string_view placement = tuplet.attribute("placement").value();
        const uint16_t placementMode = placement == "above" ? 3 : placement == "below" ? 4 : 0;
        const std::string_view showNumber = tuplet.attribute("show-number").value();
        const uint16_t numberStyle = showNumber == "none" ? 0 : showNumber == "both" ? 2 : 1;
        const std::string_view bracket = tuplet.attribute("bracket").value();
        const bool shaped = bracket == "yes" || (bracket != "no" && !note.child("beam"));
        record.styleFlags = static_cast<uint16_t>((numberStyle & kNumberStyleBits) |
                                                  (placementMode << 4) | (shaped ? kShapeBracket : 0));
        PutTuplet(kTagTuplet, EntryKey(number, static_cast<int16_t>(entryTuplets)), record);
        ++entryTuplets;
        Entry(place).flags |= kEntryTuplet;
      }
    }
  }

  void PutTuplet(uint32_t tag, const RecordKey& key, const EDTTuplet2005& tuplet) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
    document_.records.Put(tag, key, RecordBytes(bytes, bytes + sizeof tuplet));
  }

  const std::string& path_;
  const std::string& text_;
  Document document_;
  std::vector<int32_t> lengths_;
  std::vector<bool> lengthSet_;
  std::map<uint32_t, size_t> tupletCounts_;  // by entry number
  std::map<std::tuple<int16_t, int16_t, int>, size_t> layerTupletCounts_;  // by staff, measure, layer
  // The part being read.
  int16_t firstStaff_ = 1;
  int staffCount_ = 1;
  double divisions_ = 1;
  Key key_;
  int32_t measureLength_ = kWholeUnits;
  std::vector<std::vector<std::string>> voices_;  // per staff of the part, in layer order
  // The measure being read.
  int16_t measure_ = 1;
  double cursor_ = 0;
  EntryPlace last_;
  bool hasLast_ = false;
  bool lastSkipped_ = false;
};

std::string LineAndColumn(const std::string& text, ptrdiff_t offset) {
  const auto end = text.begin() + std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
  const auto lineStart = std::find(std::make_reverse_iterator(end), text.rend(), '\n').base();
  return "line " + std::to_string(1 + std::count(text.begin(), end, '\n')) + ", column " +
         std::to_string(1 + (end - lineStart));
}

}  // namespace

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
  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_buffer(text.data(), text.size());
  if (!parsed) {
    error = path + ": " + LineAndColumn(text, parsed.offset) + ": not a MusicXML file: " +
            parsed.description();
    return false;
  }
  Importer importer(path, text);
  try {
    const pugi::xml_node root = xml.document_element();
    const std::string_view name = root.name();
    if (name == "score-timewise") {
      importer.Fail(root, "a timewise score; only score-partwise files are imported");
    }
    if (name != "score-partwise") importer.Fail(root, "not a MusicXML score (no <score-partwise>)");
    Document imported = importer.Run(root);
    imported.number = document.number;
    document = std::move(imported);
    return true;
  } catch (const ImportFailure& failure) {
    error = failure.message;
    return false;
  }
}

}  // namespace finalehost
