// The engraver that draws a report's measures: verovio, run by node from engraver.mjs
// (tools/engraver, installed as share/mivo/engraver). It draws the measures asked for and says
// where every tuplet of the score is, by the id its <g class="tuplet"> carries in the drawing
// (tuplet-m<measure>-s<staff>-l<voice>-<order>).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace finalehost::report {

struct EngraverSetup {
  std::filesystem::path script;  // engraver.mjs, with its node_modules beside it
  std::string node = "node";     // the program that runs it, looked for in PATH
};

// The engraver installed with the running program: DATA_DIR/engraver/engraver.mjs
// (host/installation.h).
EngraverSetup InstalledEngraver();

// Why `setup` cannot draw (no script, or its packages not installed beside it), or empty.
std::string EngraverUnavailable(const EngraverSetup& setup);

// One tuplet as the engraver read it.
struct EngravedTuplet {
  std::string id;
  int32_t measure = 0;  // the measure's position in the score, from 1
  int32_t staff = 0;    // counted through the parts, from 1
  int32_t voice = 0;    // the MusicXML voice
  int32_t num = 0;      // the ratio it shows; 0 where the engraver holds none
  int32_t numbase = 0;
};

struct EngravedMeasures {
  std::vector<EngravedTuplet> tuplets;  // every tuplet of the score, in the engraver's order
  std::map<int16_t, std::string> svg;   // by measure asked for: one SVG document each
};

// Draws `measures` (positions in the score, from 1) of the MusicXML score `musicXml`, each
// measure on its own. The text goes through a temporary file; node runs with its arguments as
// they are. False with the reason in `error` when node cannot run, the score does not load or
// the engraver says anything else went wrong.
bool EngraveMeasures(const EngraverSetup& setup, const std::string& musicXml,
                     const std::vector<int16_t>& measures, EngravedMeasures& engraved,
                     std::string& error);

}  // namespace finalehost::report
