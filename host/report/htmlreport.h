// The HTML report of show and run: one self-contained page (inline CSS and SVG, no script, no
// font or file from outside: it opens offline from the file alone) with a section for each
// score file: the table of the tuplets changed (run) or differing from the Default Tuplet
// Definition (show), each at its place as musicians name it, and for each measure that holds
// one, the engraving before and after the command (show: as the score is), drawn by the
// engraver (engraver.h), with those tuplets highlighted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/document/document.h"
#include "host/documentfile.h"
#include "host/report/engraver.h"
#include "host/report/tupletspots.h"

namespace finalehost::report {

struct ReportOptions {
  EngraverSetup engraver = InstalledEngraver();
  // The most measures drawn for one file; the table lists every tuplet all the same.
  size_t drawnMeasures = 40;
  // Of show: the tuplets counted and listed (the measures and staves chosen); empty for all.
  std::function<bool(const TupletSpot&)> chosen;
};

// One line of a section's table.
struct ReportRow {
  std::string place;        // "m. 12, beat 2.5, Violin I, layer 1"
  std::string pluginPlace;  // "entry 18 at 2048, tuplet 0"
  std::string change;       // "changed", "added", "removed", "differs"
  std::string what;         // what changed, or what differs
  int16_t measure = 0;      // 0 for an entry that no cell holds
  // The engraver's ids of the tuplet in the drawings before and after (for show, `before`
  // alone); empty where it is not drawn.
  std::string beforeId;
  std::string afterId;
};

// The engravings of one measure, each the SVG the engraver wrote; empty where not drawn.
struct MeasureDrawing {
  int16_t measure = 0;  // the measure's place in the score, from 1
  std::string label;    // "m. 12": the number the score prints
  std::string before;
  std::string after;
};

// What the page shows of one score file.
struct ReportSection {
  std::string title;      // the file as the user named it
  std::string summary;    // "Mivo Tuplets - Reset to Defaults: 3 tuplets changed"
  bool compared = false;  // run: before and after; show: the score as it is
  std::vector<ReportRow> rows;
  std::vector<MeasureDrawing> drawings;
  // What could not be drawn, and why; what else a reader should know.
  std::vector<std::string> notes;
};

// The section of `run` on one file: `file` as read (its name, format and text), the document
// before the command and after it, and the command's menu text. A MusicXML score is drawn from
// its own text and from the text written back from `after`; a score document through the
// MusicXML exporter, which names pitches through the host of this process: the host's current
// document is replaced (last by a copy of `after`), so call it once the command's run is over.
// The engraver runs here, so that the section holds only what the page shows. Sections of
// score documents are made one at a time in a process (its host is one); those of MusicXML
// scores use no host and may be made side by side.
ReportSection RunReportSection(const DocumentFile& file, const Document& before,
                               const Document& after, const std::string& command,
                               const ReportOptions& options);

// The section of `show` on one file: the tuplets that differ from the definition (of those
// `options.chosen` takes), drawn as the score is (a score document through the exporter: the host's current document is replaced
// by a copy of it).
ReportSection ShowReportSection(const DocumentFile& file, const ReportOptions& options);

// The whole page. A drawing that holds anything but a drawing (htmltext.h) is left out with a
// note.
std::string ReportHtml(const std::vector<ReportSection>& sections);

// Writes the page to `path` atomically ("-": standard output); false with the reason in `error`.
bool WriteHtmlReport(const std::string& path, const std::vector<ReportSection>& sections,
                     std::string& error);

}  // namespace finalehost::report
