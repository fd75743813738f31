// Where tags and elements lie in a file's text: read from the text alone (as the write-back
// reads the tags it edits) they are where the parser's tree places them, for every element of
// tricky texts and of the write-back's fixtures; a place that shows no tag is an error.
#include "host/musicxml/xmlspans.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "host/file/mxlcontainer.h"
#include "host/musicxml/importtrace.h"
#include "tests/support/files.h"

namespace {

using namespace finalehost;
namespace fs = std::filesystem;

// Every element of a tree, in document order.
std::vector<pugi::xml_node> Elements(const pugi::xml_document& xml) {
  std::vector<pugi::xml_node> elements;
  // A stack of elements still to visit stands in for recursion, so deep nesting costs no call
  // depth. An element is recorded when it is popped, before its children go on.
  std::vector<pugi::xml_node> open = {xml.document_element()};
  while (!open.empty()) {
    const pugi::xml_node node = open.back();
    open.pop_back();
    elements.push_back(node);
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : node.children()) {
      // Text, comments, CDATA sections and processing instructions are nodes of the tree too, but
      // have no start tag to compare.
      if (child.type() == pugi::node_element) children.push_back(child);
    }
    // Pushed last to first, so that the first child is on top and its whole subtree comes out
    // before its next sibling. For <a><b/><c/></a> the stack holds c, then b, and the result is a,
    // b, c; pushed in forward order it would be a, c, b.
    open.insert(open.end(), children.rbegin(), children.rend());
  }
  return elements;
}

// Reads every element of `text` both ways and expects the same places.
void ExpectTheTextAloneGivesTheTreesPlaces(const std::string& text) {
  pugi::xml_document xml;
  std::string error;
  // A failed ASSERT returns from this helper only, so the calling test goes on with its next text.
  ASSERT_TRUE(ParseMusicXmlText(text, "the text", xml, error)) << error;
  const XmlSpans spans(text);
  const std::vector<pugi::xml_node> elements = Elements(xml);
  ASSERT_FALSE(elements.empty());
  for (const pugi::xml_node& element : elements) {
    SCOPED_TRACE(std::string("<") + element.name() + "> at " +
                 std::to_string(element.offset_debug()));
    const StartTagSpan byTree = spans.StartTag(element);
    // The tree supplies just this offset; StartTagAt and ElementEndAt get no node and must find
    // the rest in the characters.
    const size_t begin = spans.ElementBegin(element);
    ASSERT_EQ(begin, byTree.begin);
    const StartTagSpan byText = spans.StartTagAt(begin);
    EXPECT_EQ(byText.nameEnd, byTree.nameEnd);
    EXPECT_EQ(byText.end, byTree.end);
    EXPECT_EQ(byText.selfClosing, byTree.selfClosing);
    // Fatal, because the loop below indexes both lists by the size of the tree's one.
    ASSERT_EQ(byText.attributes.size(), byTree.attributes.size());
    for (size_t i = 0; i < byTree.attributes.size(); ++i) {
      SCOPED_TRACE(byTree.attributes[i].name);
      EXPECT_EQ(byText.attributes[i].name, byTree.attributes[i].name);
      EXPECT_EQ(byText.attributes[i].spaceBegin, byTree.attributes[i].spaceBegin);
      EXPECT_EQ(byText.attributes[i].valueBegin, byTree.attributes[i].valueBegin);
      EXPECT_EQ(byText.attributes[i].valueEnd, byTree.attributes[i].valueEnd);
    }
    // Both ends are asked of every element, self-closing ones included, where no end tag exists to
    // search for.
    EXPECT_EQ(spans.ElementEndAt(begin), spans.ElementEnd(element));
  }
}

TEST(XmlSpans, TheTextAloneGivesEachTagAndElementWhereTheTreePlacesIt) {
  // Texts in which a plain search for '>' or an end tag stops too early. In the second case the
  // first '>' is at offset 7, inside the value of x, while the start tag closes with the one at
  // offset 17.
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"attributes in both quotes, spaced around '='",
       "<a x = \"1\"\ty='2'\n  z=\"a'b\"><b/></a>"},
      {"'>' and '/>' in values", "<a x=\"1>2\" y='/>'><b z=\"&gt;\"/></a>"},
      {"a self-closing tag spaced before '/>'", "<a><b x=\"1\"   /><c\n/></a>"},
      {"the same name nested", "<a><a><a/></a><a>t</a></a>"},
      {"text, references and an end tag spaced", "<a>x &lt; y &amp;<b>1</b >z</a  >"},
      {"a comment with tags in it", "<a><!-- <b> </a> --><c/><!----></a>"},
      {"a CDATA section with tags in it", "<a><![CDATA[<b></a>]]><c/></a>"},
      {"a CDATA section with an end tag first", "<a><![CDATA[ </a> <b> ]]><c/></a>"},
      {"a processing instruction with tags in it", "<a><?pi <b> ?><c/></a>"},
      {"a prolog and a DOCTYPE",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a ANY>]>\n<a><b/></a>"},
      {"names with dots, dashes and a colon", "<a-b.c><x:y q.r-s='1'/></a-b.c>"},
      {"an empty element written open and closed", "<a><b></b><c x='1'></c></a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTheTextAloneGivesTheTreesPlaces(c.text);
  }
}

TEST(XmlSpans, TheTextAloneGivesTheWriteBacksFixturesPlaces) {
  size_t files = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(MUSICXML_FIXTURES_DIR)) {
    if (file.path().extension() != ".musicxml") continue;
    SCOPED_TRACE(file.path().filename().string());
    ExpectTheTextAloneGivesTheTreesPlaces(testsupport::ReadText(file.path().string()));
    ++files;
  }
  // Without this count, a folder holding no .musicxml file would let the test pass with nothing
  // compared.
  EXPECT_GT(files, 0u);
}

// Real scores, as editors wrote them: the shared score folder and its corpus (archives opened).
TEST(XmlSpans, TheTextAloneGivesTheDataScoresPlaces) {
  if (!fs::is_directory(MUSICXML_DIR)) GTEST_SKIP() << "no " << MUSICXML_DIR;
  size_t files = 0;
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(MUSICXML_DIR)) {
    const std::string extension = file.path().extension().string();
    if (extension != ".xml" && extension != ".mxl") continue;
    SCOPED_TRACE(file.path().filename().string());
    std::string text = testsupport::ReadText(file.path().string());
    if (extension == ".mxl") {
      // The archive's bytes move to their own string because ReadMxlScore puts the score it
      // extracts into `text`.
      const std::string archive = std::move(text);
      std::string name;
      std::string error;
      // Unlike a failure inside the helper, an archive that cannot be read ends the whole test
      // here, and the remaining files are not visited.
      ASSERT_TRUE(ReadMxlScore(archive, file.path().string(), name, text, error)) << error;
    }
    ExpectTheTextAloneGivesTheTreesPlaces(text);
    ++files;
  }
  EXPECT_GT(files, 0u);
}

TEST(XmlSpans, APlaceThatShowsNoTagOrAnElementNeverClosedIsAnError) {
  const std::string text = "<a x='1'><b><!-- never closed </b></a>";
  // The spans are built from the text with no parse before them, which lets this test use texts
  // that are not well-formed XML.
  const XmlSpans spans(text);
  EXPECT_THROW(spans.StartTagAt(1), SpanError);               // inside the name
  EXPECT_THROW(spans.StartTagAt(text.size()), SpanError);     // past the end
  EXPECT_THROW(spans.ElementEndAt(0), SpanError);             // the comment runs to the end
  const std::string unquoted = "<a x=1>";
  // An attribute value must stand in quotes.
  EXPECT_THROW(XmlSpans(unquoted).StartTagAt(0), SpanError);
  const std::string unspaced = "<a x='1'y='2'/>";
  // Two attributes need white space between them, even where the closing quote already separates
  // them.
  EXPECT_THROW(XmlSpans(unspaced).StartTagAt(0), SpanError);
  const std::string stray = "<a/></b>";
  // Ends are exclusive: <a/> fills offsets 0 to 3, so its end is 4. The stray </b> after it does
  // not matter to that element, but offset 4 itself shows an end tag, where no element begins.
  EXPECT_EQ(XmlSpans(stray).ElementEndAt(0), 4u);  // a tag that closes itself ends there
  EXPECT_THROW(XmlSpans(stray).ElementEndAt(4), SpanError);
}

}  // namespace
