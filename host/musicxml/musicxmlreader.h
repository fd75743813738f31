// The reader behind the MusicXML import (importer.h): one pass over a score-partwise tree that
// builds the document and finds each tuplet's elements for the trace (importtrace.h). How the
// elements map to records is described once, at the top of importer.cpp. The reader has one
// function per element it reads (attributes, backup and forward, note, the tuplet notations)
// and keeps what is open while it reads in named structures: the score's measures, the part,
// the measure, and each voice's open tuplets. For the MusicXML modules only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <pugixml.hpp>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/document/document.h"
#include "host/musicxml/importer.h"
#include "host/musicxml/importtrace.h"
#include "host/musicxml/noteelements.h"
#include "host/notation/pitch.h"
#include "host/notation/tupletdisplay.h"

namespace finalehost::musicxmlimport {

// What the reading fails with: the message, which names the file, the line and the element.
struct ImportFailure {
  std::string message;
};

// A ratio of actual to normal notes, kept exact.
struct Ratio {
  uint64_t actual = 1;
  uint64_t normal = 1;
  bool IsOne() const { return actual == normal; }
  bool Same(const Ratio& other) const { return actual * other.normal == normal * other.actual; }
  Ratio Reduced() const {
    const uint64_t common = std::gcd(actual, normal);
    return common == 0 ? *this : Ratio{actual / common, normal / common};
  }
  Ratio Times(const Ratio& other) const {
    return Ratio{actual * other.actual, normal * other.normal}.Reduced();
  }
  Ratio Over(const Ratio& other) const {
    return Ratio{actual * other.normal, normal * other.actual}.Reduced();
  }
};

// Where an entry is: its staff, measure and layer, and its index in that layer.
struct EntryPlace {
  int16_t staff = 0;
  int16_t measure = 0;
  int layer = 0;
  size_t index = 0;
};

// A tuplet of a voice that has started and not yet ended.
struct OpenTuplet {
  size_t tuplet = 0;  // index in the tuplets found
  Ratio played;
  bool implied = false;
  std::string_view number;  // of a <tuplet>, in the tree's text; matches its stop
  // An implied tuplet ends when its notes' written values reach `span`.
  double written = 0;
  double span = 0;
  // What it and the tuplets around it play together.
  Ratio together;
};

// A tuplet as the reading found it in the tree: what the trace says of it, in nodes.
struct FoundTuplet {
  RecordKey key;
  int part = 0;
  pugi::xml_node startNote;
  pugi::xml_node stopNote;
  size_t startOrder = 0;
  size_t stopOrder = 0;
  pugi::xml_node startElement;
  pugi::xml_node stopElement;
  std::vector<pugi::xml_node> startRepeats;
  bool startReadNearest = false;
  bool firstNoteBeamed = false;
  TupletRatio shown;
  TupletRatio played;
  TupletRatio firstNoteModification;
};

// A tuplet of grace or cue notes that has started and not yet ended: a number, and its
// notation in the unread ones.
struct OpenUnentered {
  std::string_view number;
  size_t unread = 0;
};

// One voice of the part, across its measures: the tuplets open in it.
struct VoiceTuplets {
  std::vector<OpenTuplet> open;  // outermost first
  std::vector<OpenUnentered> unentered;
  // Its last note so far, and that note's place in the part's order.
  pugi::xml_node lastNote;
  size_t lastOrder = 0;
};

// The values of the attributes of a <tuplet> that the reading uses, each of the first of its
// name (as attribute(name) finds it), found in one pass over them; null where not given.
struct TupletElementAttributes {
  const char* type = nullptr;
  const char* number = nullptr;
  const char* placement = nullptr;
  const char* bracket = nullptr;
  const char* showNumber = nullptr;
  const char* showType = nullptr;
  const char* lineShape = nullptr;
  std::array<std::array<const char*, 2>, 2> offsets{};  // default-x, relative-x; the same of y
};

// A <tuplet> of one entry, with the same one repeated on the entry's other notes.
struct GivenTuplet {
  pugi::xml_node element;
  TupletElementAttributes attributes;
  std::vector<pugi::xml_node> repeats;
  std::string_view number;  // TupletNumber, in the tree's text
  // Of a start: where it ends, as a rank of the notes (RankTupletEnds); past every note for
  // one the ranking did not see.
  size_t end = SIZE_MAX;
};

// The number of no voice, for a layer no voice takes.
inline constexpr uint32_t kNoVoice = UINT32_MAX;

// What the part's read-ahead keeps of one note: its voice, and where its entry's <tuplet>
// elements are in PartState::given (listed once, when first asked for).
struct NoteReading {
  uint32_t voice = 0;  // in PartState::voiceNames
  bool listed = false;
  uint32_t first = 0;   // the starts, then the stops
  uint32_t starts = 0;  // how many
  uint32_t stops = 0;
};

// One measure of the score, as the parts read so far give it.
struct MeasureFacts {
  // The length its time signature gives, from the first part that reaches it.
  int32_t length = 0;
  bool lengthSet = false;
  double reached = 0;  // how far its music reaches in any part, in units
  // The key value its notes are named under, and whether a part has set it.
  uint16_t key = 0;
  bool keySet = false;
  // Its printed number and its element, of the first part that has it.
  std::string printed;
  pugi::xml_node node;
};

// The part being read.
struct PartState {
  int index = 0;
  int16_t firstStaff = 1;
  int staffCount = 1;
  double divisions = 1;
  uint16_t key = 0;  // the key value in effect
  size_t warnedKeyMeasure = SIZE_MAX;
  int32_t measureLength = 0;          // what its time signature gives
  std::vector<NoteElements> notes;    // every <note>, in file order
  std::vector<NoteReading> readings;  // of each note
  std::vector<GivenTuplet> given;     // the <tuplet> elements of the entries, as listed
  // The voices the notes name, numbered in the order first named, and what each holds open.
  std::vector<std::string_view> voiceNames;
  std::unordered_map<std::string_view, uint32_t> voiceNumbers;
  std::vector<VoiceTuplets> voices;
  // Per staff, its voices by layer (kNoVoice for a layer no voice takes), then those that
  // share layer 4; and the staff and voice of each warning of such a sharing.
  std::vector<std::vector<uint32_t>> layers;
  std::set<std::pair<int, std::string>> warnedVoices;
  size_t noteOrder = 0;  // of the note being read, among the entries of the part
};

// The measure being read, in the part being read.
struct MeasureState {
  size_t index = 0;
  int16_t number = 1;  // the document's, from 1
  double cursor = 0;   // where the next note sounds, in units
  EntryPlace last;     // the last entry, which a <chord/> note joins
  bool hasLast = false;
  bool lastSkipped = false;  // the last note was a cue note: its chord is skipped too
};

class MusicXmlReader {
 public:
  // With `unbalanced`, the reading says there by part how unbalanced its tuplet notations
  // are (UnbalancedTupletNotations, writeback.h).
  MusicXmlReader(const std::string& source, const std::string& text,
                 const MusicXmlImportOptions& options, std::vector<size_t>* unbalanced = nullptr);

  // The document the score's root element gives.
  Document Read(const pugi::xml_node& root);

  // The file, the line and the element, as messages name a place.
  std::string Place(const pugi::xml_node& node) const;
  [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& message) const;
  void Warn(const pugi::xml_node& node, const std::string& message);

  std::vector<std::string> TakeWarnings() { return std::move(warnings_); }
  std::vector<FoundTuplet> TakeTuplets() { return std::move(tuplets_); }
  std::vector<UnreadNotation> TakeUnread() { return std::move(unread_); }

 private:
  // The readers of the elements, in the order the tree nests them.
  void ReadPart(const pugi::xml_node& part, int16_t firstStaff, int staffCount);
  void ReadMeasure(const pugi::xml_node& measure, size_t index, size_t& noteIndex);
  void ReadAttributes(const pugi::xml_node& attributes);
  void ReadKey(const pugi::xml_node& key);
  void ReadTime(const pugi::xml_node& time);
  void ReadBackupOrForward(const pugi::xml_node& item, bool backup);
  void ReadNote(size_t noteIndex);
  void AddNote(EXENTRY& entry, const NoteElements& elements);
  void ReadTuplets(const EntryPlace& place, EXENTRY& entry, size_t noteIndex,
                   const Ratio& modification, double written);
  void ReadUnenteredTuplets(size_t noteIndex, const char* kind);
  EDTTuplet2005 ReadDefinition(const pugi::xml_node& root);

  // Numbers, as the file writes them.
  double Number(const pugi::xml_node& node) const;
  long Integer(const pugi::xml_node& node, long low, long high) const;
  double Units(const pugi::xml_node& duration, bool ofNote) const;
  long Alteration(const pugi::xml_node& node);
  uint64_t ShownPart(const pugi::xml_node& tuplet, const char* child);

  // The part read ahead: its voices' layers and where its tuplets end.
  void NumberVoices();
  void AssignLayers(int staffCount);
  int LayerOf(const pugi::xml_node& note, int staffIndex, uint32_t voiceNumber);
  void RankTupletEnds();

  // Time, entries and pitches.
  void Advance(const pugi::xml_node& node, double by);
  const KeySignature& NoteKey(const pugi::xml_node& note);
  EXENTRY& Entry(const EntryPlace& place);
  std::vector<EXENTRY>& LayerAt(const EntryPlace& place);  // of the staff, measure and layer
  Ratio Modification(const NoteElements& note);
  double ImpliedUnit(const NoteElements& note, double written);
  bool Plays(const Ratio& ratio, double written, double sounding, double divisions = 0.5) const;
  Ratio RatioPlaying(double written, double sounding) const;
  double WrittenValue(const NoteElements& note, double duration, Ratio& modification);

  // The tuplets each voice holds open.
  const NoteReading& TupletElements(size_t noteIndex);
  std::span<GivenTuplet> Starts(const NoteReading& reading);
  std::span<GivenTuplet> Stops(const NoteReading& reading);
  void CloseFrom(VoiceTuplets& voice, size_t first);
  void EndTuplets(VoiceTuplets& voice, std::string_view voiceName,
                  std::span<const GivenTuplet> stops);
  bool EndUnentered(VoiceTuplets& voice, std::string_view number);
  // `entry` is the one at `place`.
  void CheckTupletCounts(const EntryPlace& place, const EXENTRY& entry, const pugi::xml_node& note,
                         size_t starts);
  void StartTuplet(const EntryPlace& place, EXENTRY& entry, const NoteElements& elements,
                   VoiceTuplets& voice, const GivenTuplet& given, const Ratio& modification,
                   bool lastOnNote);
  void StartImplied(const EntryPlace& place, EXENTRY& entry, const NoteElements& elements,
                    VoiceTuplets& voice, const Ratio& ratio, const Ratio& modification,
                    double span);
  std::array<int16_t, 2> Offsets(const GivenTuplet& given);
  size_t AddTuplet(const EntryPlace& place, EXENTRY& entry, const pugi::xml_node& note,
                   const TupletStyles& styles, const Ratio& shown, const Ratio& played,
                   const Ratio& modification, bool beamed, const std::array<int16_t, 2>& position);
  void PutTuplet(uint32_t tag, const RecordKey& key, const EDTTuplet2005& tuplet);
  // Counted in tables that take constant time, so that the import takes time in proportion to
  // the file: by entry number (numbered from 1 on), and by staff, measure and layer.
  size_t& TupletsOn(uint32_t entryNumber);

  const std::string& source_;
  const std::string& text_;
  const MusicXmlImportOptions options_;
  std::vector<size_t>* unbalanced_;
  // Where each line of the text starts, found for the first message.
  mutable std::vector<size_t> lineStarts_;
  mutable bool linesFound_ = false;
  Document document_;
  std::vector<std::string> warnings_;
  std::vector<FoundTuplet> tuplets_;
  std::vector<UnreadNotation> unread_;
  std::vector<GivenTuplet> stopsListed_;  // a note's stops while its starts are listed
  std::vector<uint8_t> matchedStops_;     // by open tuplet, while a note's stops are matched
  // The layer LayerAt found last.
  struct LastLayer {
    int16_t staff = 0;
    int16_t measure = 0;
    int layer = 0;
    std::vector<EXENTRY>* entries = nullptr;
  } lastLayer_;
  std::vector<size_t> tupletCounts_;                        // by entry number
  std::unordered_map<uint64_t, size_t> layerTupletCounts_;  // by staff, measure and layer
  std::vector<MeasureFacts> measures_;
  PartState part_;
  MeasureState measure_;
  // The key notes are named under, kept from one note to the next with its value.
  uint16_t noteKeyValue_ = 0;
  KeySignature noteKey_;
};

}  // namespace finalehost::musicxmlimport
