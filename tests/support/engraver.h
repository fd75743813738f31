// The tests' independent reader of MusicXML files: the verovio engraver, run by node through
// tools/engraver/engraver.mjs. It says whether a file loads, what verovio logged, and every
// tuplet verovio read from it, where it is and how it is drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One tuplet as verovio read and drew it.
struct EngravedTuplet {
  std::string id;             // where it is: tuplet-m<measure>-s<staff>-l<layer>-<order>
  std::string element;        // "tuplet", or "tupletSpan" for one verovio could not nest
  int32_t measure = 0;        // the measure's position in the score, from 1
  std::string measureNumber;  // the number the score gives the measure
  int32_t staff = 0;          // counted through the parts in order, from 1
  int32_t layer = 0;          // the MusicXML voice
  int32_t depth = 0;          // how many tuplets it lies inside
  int32_t num = 0;            // the ratio it shows; 0 where verovio holds none
  int32_t numbase = 0;
  std::optional<bool> numberVisible;   // as the file states it; unset: verovio decides
  std::optional<bool> bracketVisible;  // as the file states it; unset: verovio decides
  std::string numberFormat;            // "count", "ratio" or empty
  std::string numberPlace;             // "above", "below" or empty
  std::string bracketPlace;
  bool drawn = false;  // its <g class="tuplet"> is in the drawing
  bool numberDrawn = false;
  bool bracketDrawn = false;
};

// What the engraver made of one file.
struct EngravedScore {
  std::string file;
  bool loaded = false;  // false too for a file that is no well-formed MusicXML score
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  int32_t measures = 0;
  std::vector<EngravedTuplet> tuplets;
};

// One run of the engraver over one or more files.
struct EngraverRun {
  std::string failure;   // why the run itself failed (node's output); empty when it did not
  std::string engraver;  // "verovio 6.3.0-..."
  std::vector<EngravedScore> scores;  // one per file, in the order given
};

// The drawing of some measures of a file.
struct EngraverDrawing {
  int exitCode = -1;  // 0 drawn, 1 the file did not load, 2 a usage error
  std::string svg;    // one SVG document; each tuplet's <g class="tuplet"> has its id
  std::string said;   // what the engraver said on standard error
};

class Engraver {
 public:
  // Why the engraver cannot run on this machine (no node, or tools/engraver's packages not
  // installed: scripts/install-deps.sh installs both), or empty when it can.
  static std::string Unavailable();

  // Reads the files in one node process.
  static EngraverRun Inspect(const std::vector<std::filesystem::path>& files);

  // Draws the measures of `ranges` ("3-5", "1,4-6"; measures counted from 1 in score order).
  static EngraverDrawing Render(const std::filesystem::path& file, const std::string& ranges);
};

// Whether the tests run on a CI machine (CI=true).
bool RunsInCi();

// Skips the running test when the engraver cannot run here; on a CI machine (CI=true), where
// scripts/install-deps.sh has installed it, its absence fails the test instead.
#define SKIP_WITHOUT_ENGRAVER()                                                    \
  do {                                                                             \
    const std::string unavailable = ::testsupport::Engraver::Unavailable();        \
    if (!unavailable.empty()) {                                                    \
      if (::testsupport::RunsInCi()) FAIL() << unavailable << " (required in CI)"; \
      GTEST_SKIP() << unavailable;                                                 \
    }                                                                              \
  } while (false)

// `text` as one shell word.
std::string ShellWord(const std::string& text);

}  // namespace testsupport
