/*
 * Writes a MusicXML score into one string, line by line, from constant tables and running
 * counters, so the same note count gives the same text on each call. GenerateMusicXmlScore turns
 * the count into whole measures, writes the header and part list, then has one ScoreWriter write
 * the parts in order. Within a part, notes go to Note directly or by way of Tuplet, and Line
 * appends the text. The writer's counters persist between calls and choose pitch, stem and tuplet
 * spelling, so reordering calls changes the score.
 */
#include "bench/musicxmlscore.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace bench {

namespace {

constexpr uint32_t kParts = 4;
// Has to match the calls in ScoreWriter::Part: triplet, quintuplet, quarter, triplet, 12 notes in
// all. The measure count and the reserved text size are derived from it.
constexpr uint32_t kNotesInMeasure = 3 + 5 + 1 + 3;
constexpr int kDivisions = 15;  // a triplet eighth lasts 5, a quintuplet sixteenth 3

struct PartLook {
  std::string_view name;
  std::string_view clefSign;
  int clefLine;
  // Octave of scale degrees 0 to 6; degrees 7 to 13 sound one octave higher, so the cello spans
  // octaves 2 and 3.
  int lowestOctave;
};

constexpr std::array<PartLook, kParts> kPartLooks = {{
    {"Flute", "G", 2, 5},
    {"Violin", "G", 2, 4},
    {"Viola", "C", 3, 3},
    {"Violoncello", "F", 4, 2},
}};

// The display attributes of a tuplet start, beyond its type. A tuplet over beamed notes with
// no bracket attribute shows no bracket; over flagged notes it shows one.
constexpr std::array<std::string_view, 3> kAsDefinedBeamed = {
    R"( bracket="yes")", R"( bracket="yes" show-number="actual")",
    R"( number="1" bracket="yes" show-type="none")"};
// Nonempty strings start with a space because Tuplet appends them straight after type="start". The
// size equals that of the beamed table, since one conditional expression picks between the two.
constexpr std::array<std::string_view, 3> kAsDefinedFlagged = {
    "", R"( show-number="actual")", R"( bracket="yes" line-shape="straight")"};
// The empty string belongs here and not in the flagged table below: without a bracket attribute,
// beamed notes show no bracket, which departs from the definition.
constexpr std::array<std::string_view, 7> kNotAsDefinedBeamed = {
    R"( bracket="yes" placement="above")",
    R"( bracket="no")",
    R"( bracket="yes" show-number="both")",
    R"( bracket="yes" line-shape="curved" placement="below")",
    R"( show-number="none")",
    R"( bracket="yes" show-number="both" show-type="actual")",
    ""};
constexpr std::array<std::string_view, 7> kNotAsDefinedFlagged = {
    R"( placement="above")",
    R"( bracket="no")",
    R"( show-number="both")",
    R"( line-shape="curved" placement="below")",
    R"( show-number="none")",
    R"( show-number="both" show-type="actual")",
    R"( bracket="no" placement="below")"};

// Each group fills one quarter: notes times duration must equal kDivisions, as in 3 * 5 and 5 * 3,
// or the 4/4 measure no longer adds up to 60 divisions.
struct TupletGroup {
  std::string_view type;
  int notes;  // in the time of `normal` of them
  int normal;
  int duration;  // of each note, in divisions
  bool beamed;
};

constexpr std::array<TupletGroup, 3> kGroups = {{
    {"eighth", 3, 2, 5, true},
    {"16th", 5, 4, 3, true},
    {"eighth", 3, 2, 5, false},
}};

class ScoreWriter {
 public:
  explicit ScoreWriter(GeneratedScore& score) : score_(score) {}

  void Part(uint32_t part, uint32_t measures) {
    const PartLook& look = kPartLooks[part];
    Line(2, "<part id=\"P" + std::to_string(part + 1) + "\">");
    // Restarts the tuplet pattern for each part, while noteCount_ runs on, so the parts differ in
    // melody.
    tupletsInPart_ = 0;
    for (uint32_t measure = 1; measure <= measures; ++measure) {
      Line(4, "<measure number=\"" + std::to_string(measure) + "\">");
      if (measure == 1) Attributes(look);
      Tuplet(look, kGroups[0]);
      Tuplet(look, kGroups[1]);
      Note(look, "quarter", kDivisions, nullptr, {}, {});
      Tuplet(look, kGroups[2]);
      if (measure == measures) {
        Line(6, "<barline location=\"right\">");
        Line(8, "<bar-style>light-heavy</bar-style>");
        Line(6, "</barline>");
      }
      Line(4, "</measure>");
    }
    Line(2, "</part>");
  }

  // Appends the text as it is, without escaping, so callers pass finished markup.
  void Line(int indent, std::string_view text) {
    score_.text.append(static_cast<size_t>(indent), ' ');
    score_.text.append(text);
    score_.text.push_back('\n');
  }

 private:
  void Attributes(const PartLook& look) {
    Line(6, "<attributes>");
    Line(8, "<divisions>" + std::to_string(kDivisions) + "</divisions>");
    Line(8, "<key>");
    Line(10, "<fifths>0</fifths>");
    Line(8, "</key>");
    Line(8, "<time>");
    Line(10, "<beats>4</beats>");
    Line(10, "<beat-type>4</beat-type>");
    Line(8, "</time>");
    Line(8, "<clef>");
    Line(10, "<sign>" + std::string(look.clefSign) + "</sign>");
    Line(10, "<line>" + std::to_string(look.clefLine) + "</line>");
    Line(8, "</clef>");
    Line(6, "</attributes>");
  }

  void Tuplet(const PartLook& look, const TupletGroup& group) {
    const bool asDefined = tupletsInPart_ % 2 == 0;
    // Both tuplets of a pair share a variant number. Measure 2 holds tuplets 3, 4 and 5: the first
    // triplet takes variant 1 of the differing beamed table, the quintuplet variant 2 of the
    // matching one, the flagged triplet variant 2 of the differing flagged one.
    const uint32_t variant = tupletsInPart_ / 2;
    std::string_view display;
    if (asDefined) {
      const auto& table = group.beamed ? kAsDefinedBeamed : kAsDefinedFlagged;
      display = table[variant % table.size()];
    } else {
      const auto& table = group.beamed ? kNotAsDefinedBeamed : kNotAsDefinedFlagged;
      display = table[variant % table.size()];
      ++score_.tupletsNotAsDefined;
    }
    ++tupletsInPart_;
    ++score_.tuplets;
    for (int i = 0; i < group.notes; ++i) {
      const bool first = i == 0;
      const bool last = i == group.notes - 1;
      std::string_view beam;
      if (group.beamed) beam = first ? "begin" : last ? "end" : "continue";
      // Note receives only a view of this string, so it has to live until that call returns.
      std::string start;
      if (first) start = "<tuplet type=\"start\"" + std::string(display) + "/>";
      Note(look, group.type, group.duration, &group, beam,
           first  ? std::string_view(start)
           : last ? "<tuplet type=\"stop\"/>"
                  : "");
    }
  }

  // A null group leaves out the time modification, and an empty beam or notation leaves out its
  // element. The child elements follow the order the MusicXML schema demands; keep it when adding
  // one.
  void Note(const PartLook& look, std::string_view type, int duration, const TupletGroup* group,
            std::string_view beam, std::string_view notation) {
    // A line that walks up and down the scale, a sharp on every second F.
    const uint32_t degree = (noteCount_ * 3 + noteCount_ / 7) % 14;
    const char step = "CDEFGAB"[degree % 7];
    const bool sharp = step == 'F' && noteCount_ % 2 == 0;
    // The notes of a beam share the first one's stem direction.
    if (beam.empty() || beam == "begin") stemUp_ = degree < 7;
    ++noteCount_;
    ++score_.notes;
    Line(6, "<note>");
    Line(8, "<pitch>");
    Line(10, std::string("<step>") + step + "</step>");
    if (sharp) Line(10, "<alter>1</alter>");
    Line(10, "<octave>" + std::to_string(look.lowestOctave + static_cast<int>(degree / 7)) +
                 "</octave>");
    Line(8, "</pitch>");
    Line(8, "<duration>" + std::to_string(duration) + "</duration>");
    Line(8, "<voice>1</voice>");
    Line(8, "<type>" + std::string(type) + "</type>");
    if (sharp) Line(8, "<accidental>sharp</accidental>");
    if (group != nullptr) {
      Line(8, "<time-modification>");
      Line(10, "<actual-notes>" + std::to_string(group->notes) + "</actual-notes>");
      Line(10, "<normal-notes>" + std::to_string(group->normal) + "</normal-notes>");
      Line(8, "</time-modification>");
    }
    Line(8, stemUp_ ? "<stem>up</stem>" : "<stem>down</stem>");
    if (!beam.empty()) Line(8, "<beam number=\"1\">" + std::string(beam) + "</beam>");
    if (!notation.empty()) {
      Line(8, "<notations>");
      Line(10, notation);
      Line(8, "</notations>");
    }
    Line(6, "</note>");
  }

  GeneratedScore& score_;
  uint32_t tupletsInPart_ = 0;
  uint32_t noteCount_ = 0;
  bool stemUp_ = true;
};

}  // namespace

GeneratedScore GenerateMusicXmlScore(uint32_t notes) {
  const uint32_t notesInScoreMeasure = kParts * kNotesInMeasure;
  // Rounds to the nearest whole measure of 48 notes: 1000 gives 1024 / 48 = 21 measures, hence
  // 1008 notes. Requests below 24 would round to zero and get one measure.
  const uint32_t measures =
      std::max<uint32_t>(1, (notes + notesInScoreMeasure / 2) / notesInScoreMeasure);
  GeneratedScore score;
  constexpr size_t kBytesInNote = 450;  // about, with its share of the measure's lines
  // Widened before multiplying, so that the product is formed in size_t. The figure is only an
  // estimate; a longer text still grows the string.
  score.text.reserve(static_cast<size_t>(measures) * notesInScoreMeasure * kBytesInNote);
  ScoreWriter writer(score);
  writer.Line(0, R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)");
  writer.Line(0, R"(<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN")"
                 R"( "http://www.musicxml.org/dtds/partwise.dtd">)");
  writer.Line(0, R"(<score-partwise version="4.0">)");
  writer.Line(2, "<part-list>");
  for (uint32_t part = 0; part < kParts; ++part) {
    writer.Line(4, "<score-part id=\"P" + std::to_string(part + 1) + "\">");
    writer.Line(6, "<part-name>" + std::string(kPartLooks[part].name) + "</part-name>");
    writer.Line(4, "</score-part>");
  }
  writer.Line(2, "</part-list>");
  // Part numbers its ids from P1 as the list above does; the two must agree, since each part
  // refers to its score-part by id.
  for (uint32_t part = 0; part < kParts; ++part) writer.Part(part, measures);
  writer.Line(0, "</score-partwise>");
  return score;
}

}  // namespace bench
