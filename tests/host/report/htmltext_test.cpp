// What a report's page takes from outside: text from a score escaped, and the engraver's SVG
// with its ids made its own, scalable, and refused when it holds anything active or external.
#include "host/report/htmltext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using finalehost::report::HtmlEscaped;
using finalehost::report::InlineSvg;

TEST(HtmlEscaped, EscapesMarkupAndReplacesWhatIsNoUtf8) {
  // Bytes that form no valid UTF-8 are replaced one by one, not as a group: the three bytes ED A0
  // 80 give three replacement characters (EF BF BD each), and so do the three bytes left of a
  // four-byte symbol. Valid sequences pass through unchanged, whatever their length.
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"Violin I", "Violin I"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a \"b\" & 'c'", "a &quot;b&quot; &amp; &#39;c&#39;"},
      {"Dichterliebe \xE2\x80\x93 Nr. 2", "Dichterliebe \xE2\x80\x93 Nr. 2"},  // an en dash
      {"caf\xE9", "caf\xEF\xBF\xBD"},                                          // Latin-1: no UTF-8
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                // an overlong '/'
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                // a surrogate
      {"\xF0\x9D\x85\x9E", "\xF0\x9D\x85\x9E"},                  // a half note symbol, four bytes
      {"\xF0\x9D\x85", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEscaped(c.text), c.escaped) << c.text;
}

// A drawing as the engraver writes one: a declaration, the root with its size, a style sheet
// on the root's id, glyphs used by reference, a tuplet.
const char* const kDrawing =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg width=\"2100px\" height=\"505px\" xmlns=\"http://www.w3.org/2000/svg\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" id=\"root1\">"
    "<style type=\"text/css\">#root1 path {stroke:currentColor} g.x {fill:#fff}</style>"
    "<defs><g id=\"E0A4-root1\"><path d=\"M0 0\"/></g></defs>"
    "<!-- a comment -->"
    "<g id='tuplet-m2-s1-l1-1' class=\"tuplet\"><use xlink:href=\"#E0A4-root1\"/>"
    "<rect fill=\"url(#E0A4-root1)\" x=\"1\"/><text>3 &amp; 2</text></g></svg>\n";

// The prefix and a hyphen go before each id, so root1 becomes s1-before-m2-root1, and the same
// change must reach whatever points to an id: the style sheet's selector, xlink:href and
// url(#...). If one were missed, that glyph or style would lose its target. The colour #fff stays,
// though it too begins with a hash sign.
TEST(InlineSvg, GivesEveryIdAndEveryReferenceThePrefix) {
  std::string inlined;
  std::string error;
  ASSERT_TRUE(InlineSvg(kDrawing, "s1-before-m2", inlined, error)) << error;
  // The whole text is compared, so it also fixes what is dropped and added: the XML declaration
  // and the comment go, and the root gains a viewBox built from its size, 2100px by 505px giving 0
  // 0 2100 505. The quote style of each attribute, the &amp; already escaped and the final newline
  // stay as they were.
  EXPECT_EQ(inlined,
            "<svg width=\"2100px\" height=\"505px\" xmlns=\"http://www.w3.org/2000/svg\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" id=\"s1-before-m2-root1\" "
            "viewBox=\"0 0 2100 505\">"
            "<style type=\"text/css\">#s1-before-m2-root1 path {stroke:currentColor} "
            "g.x {fill:#fff}</style>"
            "<defs><g id=\"s1-before-m2-E0A4-root1\"><path d=\"M0 0\"/></g></defs>"
            "<g id='s1-before-m2-tuplet-m2-s1-l1-1' class=\"tuplet\">"
            "<use xlink:href=\"#s1-before-m2-E0A4-root1\"/>"
            "<rect fill=\"url(#s1-before-m2-E0A4-root1)\" x=\"1\"/><text>3 &amp; 2</text></g>"
            "</svg>\n");
}

TEST(InlineSvg, KeepsAViewBoxTheRootHas) {
  std::string inlined;
  std::string error;
  // The viewBox differs from what width and height would give (0 0 10 5), so a recomputed one
  // would show. The root has no id here, and none is added.
  ASSERT_TRUE(
      InlineSvg("<svg width=\"10\" height=\"5\" viewBox=\"1 1 2 2\"></svg>", "p", inlined, error));
  EXPECT_EQ(inlined, "<svg width=\"10\" height=\"5\" viewBox=\"1 1 2 2\"></svg>");
}

// Each row is refused for one reason, and the message quotes the element or attribute as the
// drawing spells it, so ONLOAD is matched in capitals and reported in capitals. The url( row has a
// space and a quote before the address, which must not hide it. The svgx row shows that the root's
// name has to match whole, not just by its first letters.
TEST(InlineSvg, RefusesADrawingThatHoldsAnythingActiveOrExternal) {
  const struct {
    const char* svg;
    const char* error;
  } cases[] = {
      {"<svg><script>alert(1)</script></svg>", "the drawing holds a <script> element"},
      {"<svg><foreignObject><div/></foreignObject></svg>",
       "the drawing holds a <foreignObject> element"},
      {"<svg><g onclick=\"alert(1)\"/></svg>", "the drawing holds an event handler (onclick)"},
      {"<svg><g ONLOAD='x'/></svg>", "the drawing holds an event handler (ONLOAD)"},
      {"<svg><use xlink:href=\"http://example.org/a.svg#x\"/></svg>",
       "the drawing refers to something outside it (xlink:href)"},
      {"<svg><use href=\"javascript:alert(1)\"/></svg>",
       "the drawing refers to something outside it (href)"},
      {"<svg><rect fill=\"url( 'http://example.org/p')\"/></svg>",
       "the drawing refers to something outside it (fill)"},
      {"<svg><style>@import 'http://example.org/a.css';</style></svg>",
       "the drawing's style sheet loads something from outside it"},
      {"<svg><style>g { background: url(http://example.org/a.png) }</style></svg>",
       "the drawing's style sheet loads something from outside it"},
      {"<svg><![CDATA[ x ]]></svg>", "the drawing holds markup that is no element"},
      {"<svg><g id=\"a\"", "the drawing ends inside a tag"},
      {"<html></html>", "the drawing has no <svg> element"},
      {"<svgx></svgx>", "the drawing has no <svg> element"},
  };
  for (const auto& c : cases) {
    // Fresh strings for each row, so a message left by an earlier one cannot satisfy the
    // comparison.
    std::string inlined;
    std::string error;
    EXPECT_FALSE(InlineSvg(c.svg, "p", inlined, error)) << c.svg;
    EXPECT_EQ(error, c.error) << c.svg;
  }
}

}  // namespace
