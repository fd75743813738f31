/*
 * Turns a score and its listed tuplets into a report section, and a set of sections into one HTML
 * page. Both section builders end in MakeSection, which fills the table rows, picks the measures
 * to draw, has them engraved and ties the engraver's ids back to the rows. A drawing that fails
 * becomes a note in the section, so the table still reaches the reader. Later, ReportHtml passes
 * one PageParts through the sections: it gathers the body together with the selectors to
 * highlight, and the head is written after that because its style sheet needs those selectors.
 */
#include "host/report/htmlreport.h"

#include <algorithm>
#include <set>

#include "host/musicxml/exporter.h"
#include "host/report/drawntuplets.h"
#include "host/report/htmltext.h"
#include "host/report/placenames.h"
#include "host/report/tupletspots.h"

namespace finalehost::report {

namespace {

// The words go into the Change column as they are. The return after the switch serves a value
// outside the four enumerators, which C++ allows an enum to hold.
const char* ChangeName(ListedTuplet::Kind kind) {
  switch (kind) {
    case ListedTuplet::Kind::Changed:
      return "changed";
    case ListedTuplet::Kind::Added:
      return "added";
    case ListedTuplet::Kind::Removed:
      return "removed";
    case ListedTuplet::Kind::Differs:
      return "differs";
  }
  return "changed";
}

// Only a count of exactly 1 takes `one`: 0 gives "0 tuplets", 1 gives "1 tuplet".
std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Which state of the document a drawing shows.
enum class State { Before, After };

// The MusicXML text the engraver draws `document` from: a MusicXML score's own text (before)
// or the text written back from it (after); a score document's export.
bool MusicXmlOf(const DocumentFile& file, const Document& document, State state, std::string& text,
                std::string& error) {
  // A score document has no MusicXML text of its own, so `state` plays no part here: the caller
  // chooses the state by the document it passes.
  if (file.format == DocumentFormat::Score) return ExportMusicXml(document, text, error);
  if (state == State::Before) {
    text = file.original;
    return true;
  }
  std::vector<std::string> unwritten;
  bool changed = true;
  if (!MusicXmlWrittenBack(file, document, text, changed, unwritten, error)) return false;
  // When writing back reports no change, the file's own text is drawn, so before and after come
  // from identical input.
  if (!changed) text = file.original;
  return true;
}

// Draws `measures` of `document` and names the drawn tuplet of each record; false with the
// reason in `error`.
bool Draw(const DocumentFile& file, const Document& document, State state,
          const std::vector<int16_t>& measures, const ReportOptions& options,
          EngravedMeasures& engraved, std::map<TupletKey, std::string>& ids, std::string& error) {
  std::string text;
  if (!MusicXmlOf(file, document, state, text, error)) return false;
  if (!EngraveMeasures(options.engraver, text, measures, engraved, error)) return false;
  // The ids are filled only once the engraving has succeeded. After a failure the map stays as the
  // caller passed it, and rows looked up in an empty map get no id.
  ids = DrawnTupletIds(document, engraved.tuplets);
  return true;
}

// The measures that hold a listed tuplet, in order, at most `most` of them.
std::vector<int16_t> MeasuresToDraw(const std::vector<ListedTuplet>& listed, size_t most,
                                    std::vector<std::string>& notes) {
  // A set both sorts and removes repeats: tuplets in measures 7, 3 and 7 give 3, 7.
  std::set<int16_t> holding;
  for (const ListedTuplet& item : listed) {
    // Layer 0 marks an entry that no cell holds, so there is no measure to draw for it.
    if (item.spot.layer != 0) holding.insert(item.spot.measure);
  }
  std::vector<int16_t> measures(holding.begin(), holding.end());
  if (measures.size() > most) {
    // The note is written before the list is cut, since it states the full count: with 55 measures
    // and a limit of 40 it reads "55 measures hold the tuplets listed; the first 40 are drawn".
    notes.push_back(Counted(measures.size(), "measure holds", "measures hold") +
                    " the tuplets listed; the first " + std::to_string(most) + " are drawn");
    measures.resize(most);
  }
  return measures;
}

// The section of `listed` tuplets of `file`: the rows, and the drawings of the measures that
// hold them, before and (with `after`) after.
ReportSection MakeSection(const DocumentFile& file, const Document& before, const Document* after,
                          const std::vector<ListedTuplet>& listed, std::string summary,
                          const ReportOptions& options) {
  // A null `after` means the score is shown as it is. The rows are pushed in the order of `listed`
  // and stay in step with it, because the ids are later filled in by index.
  ReportSection section;
  section.title = DocumentFileName(file.path);
  section.summary = std::move(summary);
  section.compared = after != nullptr;
  // In a comparison the place names come from the document after the command, for removed tuplets
  // as well.
  const PlaceNames names(after != nullptr ? *after : before);
  for (const ListedTuplet& item : listed) {
    // The two empty fields at the end are the drawing ids, filled in once the engraver has run.
    // Measure 0 stands for an entry in no measure, so such a row matches no drawing.
    section.rows.push_back({names.Musical(item.spot),
                            PlaceNames::Plugin(item.spot),
                            ChangeName(item.kind),
                            item.what,
                            item.spot.layer == 0 ? int16_t{0} : item.spot.measure,
                            {},
                            {}});
  }
  const std::vector<int16_t> measures =
      MeasuresToDraw(listed, options.drawnMeasures, section.notes);
  // With nothing to draw the engraver is not started, and the section keeps its rows and summary.
  if (measures.empty()) return section;

  EngravedMeasures drawnBefore;
  EngravedMeasures drawnAfter;
  std::map<TupletKey, std::string> idsBefore;
  std::map<TupletKey, std::string> idsAfter;
  std::string error;
  // A failure here does not end the section: the drawing after the command is still tried, and
  // each failure leaves its own note.
  if (!Draw(file, before, State::Before, measures, options, drawnBefore, idsBefore, error)) {
    section.notes.push_back("The score " +
                            std::string(after != nullptr ? "before the command " : "") +
                            "could not be drawn: " + error);
  }
  if (after != nullptr &&
      !Draw(file, *after, State::After, measures, options, drawnAfter, idsAfter, error)) {
    section.notes.push_back("The score after the command could not be drawn: " + error);
  }
  for (size_t i = 0; i < listed.size(); ++i) {
    // A tuplet is identified by its entry and its incidence on that entry, the same key in both
    // states. Where a map lacks the key, the row's id stays empty and the table marks the row
    // accordingly.
    const TupletKey key{listed[i].spot.entry, listed[i].spot.incidence};
    if (const auto found = idsBefore.find(key); found != idsBefore.end()) {
      section.rows[i].beforeId = found->second;
    }
    if (const auto found = idsAfter.find(key); found != idsAfter.end()) {
      section.rows[i].afterId = found->second;
    }
  }
  for (const int16_t measure : measures) {
    // The measure's place in the score is the key and the link target, while the label carries the
    // number the score prints; the two can differ.
    section.drawings.push_back({measure, "m. " + names.Measure(measure), drawnBefore.svg[measure],
                                drawnAfter.svg[measure]});
  }
  return section;
}

// ---- The page ----

const char* const kPageStyle = R"css(
body { font: 15px/1.45 system-ui, sans-serif; margin: 24px auto; max-width: 1600px;
  padding: 0 16px; color: #1d1d1f; background: #fff; }
h1 { font-size: 24px; margin-bottom: 4px; }
h2 { font-size: 19px; margin: 36px 0 4px; padding-top: 12px; border-top: 2px solid #d0d0d6;
  overflow-wrap: anywhere; }
.summary { margin: 0 0 12px; color: #444; }
.note { color: #8a4b00; }
table.tuplets { border-collapse: collapse; margin: 8px 0 16px; }
table.tuplets th, table.tuplets td { text-align: left; vertical-align: top; padding: 4px 12px;
  border-bottom: 1px solid #e2e2e8; }
table.tuplets th { background: #f4f4f7; font-weight: 600; }
td.plugin { color: #6b6b73; font-size: 13px; white-space: nowrap; }
td.change { font-weight: 600; }
tr.undrawn td.place::after { content: " (not highlighted)"; color: #8a4b00; font-size: 13px; }
figure.measure { margin: 18px 0 26px; }
figure.measure figcaption { font-weight: 600; margin-bottom: 6px; }
.engravings { display: grid; grid-template-columns: repeat(auto-fit, minmax(320px, 1fr));
  max-width: 1120px;
  gap: 14px; }
.engraving { border: 1px solid #e2e2e8; border-radius: 6px; padding: 6px 8px; }
.engraving h3 { font-size: 13px; font-weight: 600; color: #6b6b73; margin: 0 0 4px;
  text-transform: uppercase; letter-spacing: 0.04em; }
.engraving svg { display: block; max-width: 100%; height: auto; }
.legend { color: #444; }
.legend .swatch { color: #d0021b; font-weight: 700; }
)css";

// The highlight of the tuplets listed: their colour, which notes, numbers and brackets take.
const char* const kHighlight = " { color: #d0021b; fill: #d0021b; }\n";

// Shared by the sections of a page: each adds to both members in turn, and ReportHtml puts them in
// different parts of the document.
struct PageParts {
  std::string body;
  std::vector<std::string> highlighted;  // "#id" of each drawn tuplet listed
};

// The id prefix of one drawing: section, state and measure.
std::string DrawingPrefix(size_t section, const char* state, int16_t measure) {
  // Section 1, "before" and measure 12 give "s1-before-m12". The section number keeps two files
  // apart and the state keeps the two drawings of a measure apart. The leading letter matters too,
  // because a CSS id selector may not begin with a digit.
  return "s" + std::to_string(section) + "-" + state + "-m" + std::to_string(measure);
}

// Adds one drawing under `heading`; whether it is on the page.
bool AddDrawing(PageParts& page, const std::string& svg, const std::string& prefix,
                const char* heading, std::vector<std::string>& notes) {
  // The box and its heading are written whatever happens, so a missing drawing still has its place
  // beside the other one. The result tells the caller whether ids inside the drawing can be
  // highlighted.
  page.body += "<div class=\"engraving\"><h3>" + std::string(heading) + "</h3>";
  std::string inlined;
  std::string error;
  bool shown = false;
  if (svg.empty()) {
    page.body += "<p class=\"note\">Not drawn.</p>";
  } else if (!InlineSvg(svg, prefix, inlined, error)) {
    page.body += "<p class=\"note\">Not shown.</p>";
    notes.push_back("A drawing was left out: " + error);
  } else {
    page.body += inlined;
    shown = true;
  }
  page.body += "</div>\n";
  return shown;
}

void AddSection(PageParts& page, size_t index, const ReportSection& section) {
  const std::string anchor = "s" + std::to_string(index);
  page.body += "<section class=\"score\" id=\"" + anchor + "\">\n<h2>" +
               HtmlEscaped(section.title) + "</h2>\n<p class=\"summary\">" +
               HtmlEscaped(section.summary) + "</p>\n";
  std::set<int16_t> drawn;
  // Rows link only to measures that have a figure. A row past the drawing limit, or one in no
  // measure, would otherwise link to an anchor that does not exist.
  for (const MeasureDrawing& drawing : section.drawings) drawn.insert(drawing.measure);
  if (!section.rows.empty()) {
    page.body +=
        "<table class=\"tuplets\"><thead><tr><th>Where</th><th>Change</th>"
        "<th>What</th><th>Entry</th></tr></thead><tbody>\n";
    for (const ReportRow& row : section.rows) {
      // An id in either state is enough. Without one, the "undrawn" class makes the style sheet
      // add "(not highlighted)" after the place.
      const bool shown = !row.beforeId.empty() || !row.afterId.empty();
      page.body +=
          std::string("<tr class=\"tuplet") + (shown ? "" : " undrawn") + "\"><td class=\"place\">";
      if (drawn.count(row.measure) != 0) {
        page.body += "<a href=\"#" + anchor + "-m" + std::to_string(row.measure) + "\">" +
                     HtmlEscaped(row.place) + "</a>";
      } else {
        page.body += HtmlEscaped(row.place);
      }
      page.body += "</td><td class=\"change\">" + HtmlEscaped(row.change) + "</td><td>" +
                   HtmlEscaped(row.what) + "</td><td class=\"plugin\">" +
                   HtmlEscaped(row.pluginPlace) + "</td></tr>\n";
    }
    page.body += "</tbody></table>\n";
  }
  // A copy, since the section is const and AddDrawing may add notes of its own. For the same
  // reason the notes are written after the figures.
  std::vector<std::string> notes = section.notes;
  for (const MeasureDrawing& drawing : section.drawings) {
    page.body += "<figure class=\"measure\" id=\"" + anchor + "-m" +
                 std::to_string(drawing.measure) + "\"><figcaption>" + HtmlEscaped(drawing.label) +
                 "</figcaption><div class=\"engravings\">\n";
    const std::string before = DrawingPrefix(index, "before", drawing.measure);
    const std::string after = DrawingPrefix(index, "after", drawing.measure);
    const bool beforeShown = AddDrawing(page, drawing.before, before,
                                        section.compared ? "Before" : "As the score is", notes);
    // The short circuit keeps an "After" box out of a section that compares nothing.
    const bool afterShown =
        section.compared && AddDrawing(page, drawing.after, after, "After", notes);
    for (const ReportRow& row : section.rows) {
      if (row.measure != drawing.measure) continue;
      if (beforeShown && !row.beforeId.empty()) {
        // The selector must match the id InlineSvg writes, which is the prefix, a dash and the
        // engraver's id. Change the two together, or the rule selects nothing.
        page.highlighted.push_back("#" + before + "-" + row.beforeId);
      }
      if (afterShown && !row.afterId.empty()) {
        page.highlighted.push_back("#" + after + "-" + row.afterId);
      }
    }
    page.body += "</div></figure>\n";
  }
  for (const std::string& note : notes) {
    page.body += "<p class=\"note\">" + HtmlEscaped(note) + "</p>\n";
  }
  page.body += "</section>\n";
}

}  // namespace

ReportSection RunReportSection(const DocumentFile& file, const Document& before,
                               const Document& after, const std::string& command,
                               const ReportOptions& options) {
  // `after` may be the host's current document, which drawing a score document replaces.
  const Document beforeCopy = before;
  const Document afterCopy = after;
  // Both copies must outlive this call and the drawing, as MakeSection reads them again between
  // engravings. The summary counts whatever is listed here, of whichever kind, under "changed".
  const std::vector<ListedTuplet> listed = ChangedTuplets(beforeCopy, afterCopy);
  return MakeSection(file, beforeCopy, &afterCopy, listed,
                     command + ": " + Counted(listed.size(), "tuplet changed", "tuplets changed"),
                     options);
}

ReportSection ShowReportSection(const DocumentFile& file, const ReportOptions& options) {
  // An empty std::function throws when called, so it is tested first, and an unset choice takes
  // every tuplet.
  const auto chosen = [&options](const TupletSpot& spot) {
    return !options.chosen || options.chosen(spot);
  };
  std::vector<ListedTuplet> listed = DifferingTuplets(file.document);
  listed.erase(std::remove_if(listed.begin(), listed.end(),
                              [&](const ListedTuplet& item) { return !chosen(item.spot); }),
               listed.end());
  size_t tuplets = 0;
  // The total uses the same test as the list, so the two numbers of the summary describe the same
  // choice, as in "120 tuplets, 4 different from the Default Tuplet Definition".
  ForEachTupletSpot(file.document, [&](const TupletSpot& spot, const EDTTuplet2005&) {
    if (chosen(spot)) ++tuplets;
  });
  return MakeSection(file, file.document, nullptr, listed,
                     Counted(tuplets, "tuplet", "tuplets") + ", " + std::to_string(listed.size()) +
                         " different from the Default Tuplet Definition",
                     options);
}

std::string ReportHtml(const std::vector<ReportSection>& sections) {
  PageParts page;
  // Sections are numbered from 1 in their anchors. This loop has to finish before the head is put
  // together, because it collects the ids to highlight.
  for (size_t i = 0; i < sections.size(); ++i) AddSection(page, i + 1, sections[i]);
  // The policy has to go on admitting inline styles: the page's own rules and the style elements
  // within the drawings are both inline.
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      // Nothing may run or load: the page stands alone.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src data:\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Tuplets report</title>\n<style>" +
      std::string(kPageStyle);
  // Without this test a page with no highlighted tuplet would get a rule with no selector.
  if (!page.highlighted.empty()) {
    html += "/* the tuplets listed */\n";
    for (size_t i = 0; i < page.highlighted.size(); ++i) {
      // The selectors are joined into one list that shares a single rule: two ids give "#a,", a
      // line break, "#b" and then the braces of kHighlight.
      html += (i == 0 ? "" : ",\n") + page.highlighted[i];
    }
    html += kHighlight;
  }
  html += "</style>\n</head>\n<body>\n<h1>Tuplets report</h1>\n<p class=\"legend\">" +
          Counted(sections.size(), "score", "scores") +
          ". The tuplets listed are drawn in <span class=\"swatch\">red</span>.</p>\n";
  html += page.body + "</body>\n</html>\n";
  return html;
}

bool WriteHtmlReport(const std::string& path, const std::vector<ReportSection>& sections,
                     std::string& error) {
  // Building the page reports no errors, so the result is that of the writing alone.
  return WriteFileOrStandardOutput(path, ReportHtml(sections), error);
}

}  // namespace finalehost::report
