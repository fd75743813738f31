// Small MusicXML scores that the import and write-back tests build, element by element.
#pragma once

#include <string>

namespace musicxmlscores {

// A score of one quarter note in one part named "One", for import.
inline constexpr const char* kOneNote = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>One</part-name></score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>1</divisions><time><beats>1</beats><beat-type>4</beat-type></time></attributes>
    <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>
  </measure></part>
</score-partwise>
)";

// A score of one part named "Flute": the opening on line 1, `body` from line 2 on.
inline std::string OnePart(const std::string& body) {
  return "<score-partwise version=\"4.0\"><part-list><score-part id=\"P1\"><part-name>Flute"
         "</part-name></score-part></part-list><part id=\"P1\">\n" +
         body + "\n</part></score-partwise>\n";
}

inline std::string Opening(int divisions, int beats, int beatType, const std::string& number = "1") {
  return "<measure number=\"" + number + "\"><attributes><divisions>" + std::to_string(divisions) +
         "</divisions><time><beats>" + std::to_string(beats) + "</beats><beat-type>" +
         std::to_string(beatType) + "</beat-type></time></attributes>";
}

// A C4 of `duration` divisions, with `inside` after its <duration>.
inline std::string Note(int duration, const std::string& inside = "") {
  return "<note><pitch><step>C</step><octave>4</octave></pitch><duration>" +
         std::to_string(duration) + "</duration>" + inside + "</note>";
}

inline std::string Modified(int duration, const char* type, int actual, int normal,
                     const std::string& after = "") {
  return Note(duration, std::string("<voice>1</voice><type>") + type +
                            "</type><time-modification><actual-notes>" + std::to_string(actual) +
                            "</actual-notes><normal-notes>" + std::to_string(normal) +
                            "</normal-notes></time-modification>" + after);
}

inline std::string Times(int count, const std::string& text) {
  std::string joined;
  for (int i = 0; i < count; ++i) joined += text;
  return joined;
}

// Divisions 15 to the quarter. Measure 1: a triplet of eighths (the first with a lyric), a quintuplet of sixteenths, a
// triplet of quarters. Measure 2: two triplets of eighths one after the other, a half rest.
// Measure 3: a triplet of quarters whose middle quarter is a quintuplet of sixteenths that
// no <tuplet> names.
inline std::string ImpliedTuplets() {
  const std::string outerStart = "<notations><tuplet type=\"start\" bracket=\"yes\"/></notations>";
  const std::string outerStop = "<notations><tuplet type=\"stop\"/></notations>";
  return OnePart(Opening(15, 4, 4) + "\n" + Modified(5, "eighth", 3, 2, "<lyric><text>la</text></lyric>") +
                 Times(2, Modified(5, "eighth", 3, 2)) + "\n" +
                 Times(5, Modified(3, "16th", 5, 4)) + "\n" + Times(3, Modified(10, "quarter", 3, 2)) +
                 "\n</measure>\n<measure number=\"2\">" + Times(6, Modified(5, "eighth", 3, 2)) +
                 "<note><rest/><duration>30</duration></note></measure>\n<measure number=\"3\">" +
                 Modified(10, "quarter", 3, 2, outerStart) + Times(5, Modified(2, "16th", 15, 8)) +
                 Modified(10, "quarter", 3, 2, outerStop) +
                 "<note><rest/><duration>30</duration></note></measure>");
}

}  // namespace musicxmlscores
