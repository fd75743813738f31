// Text and drawings put into a report's HTML page: every text that comes from a score escaped,
// and the engraver's SVG made fit to sit inline beside other drawings of the same page.
#pragma once

#include <string>
#include <string_view>

namespace finalehost::report {

// `text` as HTML text or attribute value: & < > " ' escaped. Bytes that are not valid UTF-8
// become U+FFFD, so that a score's odd name cannot break the page's encoding.
std::string HtmlEscaped(std::string_view text);

// The SVG document `svg` made ready to sit inline in an HTML page among other drawings:
// - what stands before its root element (the XML declaration, a doctype, comments) dropped;
// - every id given `prefix` and a dash, and every reference to an id (href="#x", url(#x), #x
//   in its style sheet) with it, so that the ids of two drawings of one page never meet;
// - the root given a viewBox from its width and height where it has none, so that CSS can
//   scale it.
// False, with the reason in `error`, for a drawing that holds anything active or external: a
// script, foreign content, an event handler, a link to anything but its own ids. The engraver
// writes none of these; a drawing that does is not put into the page.
bool InlineSvg(std::string_view svg, std::string_view prefix, std::string& inlined,
               std::string& error);

}  // namespace finalehost::report
