// Where the parts of an element lie in the text its tree was parsed from, as offsets told by
// the parser: a start tag with its attributes, and the end of an element. The write-back edits
// a MusicXML file at these offsets and nowhere else. For the MusicXML modules only.
#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace finalehost {

// One attribute of a start tag.
struct AttributeSpan {
  std::string name;
  size_t spaceBegin = 0;  // the white space before its name
  size_t valueBegin = 0;  // the first character inside the quotes
  size_t valueEnd = 0;    // the closing quote
};

struct StartTagSpan {
  size_t begin = 0;    // its '<'
  size_t nameEnd = 0;  // past the element's name
  size_t end = 0;      // past its '>'
  bool selfClosing = false;
  std::vector<AttributeSpan> attributes;  // in the order the tag gives them
};

// A place that the tree and the text do not agree on.
class SpanError : public std::runtime_error {
 public:
  SpanError(size_t offset, const std::string& what) : std::runtime_error(what), offset_(offset) {}
  size_t Offset() const { return offset_; }

 private:
  size_t offset_;
};

// The spans of elements of `xml`, parsed from `text` itself (ParseMusicXmlText: no encoding
// conversion, so that the parser's offsets are offsets into `text`). Each offset the parser
// gives is checked against the text; where they disagree, SpanError.
class XmlSpans {
 public:
  explicit XmlSpans(const std::string& text) : text_(text) {}

  StartTagSpan StartTag(const pugi::xml_node& element) const;
  // The '<' of the element's start tag, where the text shows the element's name after it.
  size_t ElementBegin(const pugi::xml_node& element) const;
  // Past the element's start tag, checked as StartTag checks it; whether it closes itself.
  size_t TagEnd(const pugi::xml_node& element, bool& selfClosing) const;
  // Past the element's end tag, or past its start tag when that closes it.
  size_t ElementEnd(const pugi::xml_node& element) const;
  // The '<' of the element's end tag, or past its start tag when that closes it.
  size_t EndTagBegin(const pugi::xml_node& element) const;

  // The same from the text alone, for an element whose start tag the parser placed at `begin`
  // (its '<'): what XML allows to stand in a tag and in an element's content is all there is
  // to find, so no tree is needed. The write-back reads the few tags it edits so, long after
  // the tree is gone.
  StartTagSpan StartTagAt(size_t begin) const;
  // Past the element whose start tag is at `begin`: its content stepped over (elements, text,
  // comments, CDATA sections, processing instructions) to its end tag.
  size_t ElementEndAt(size_t begin) const;

 private:
  size_t NodeBegin(const pugi::xml_node& node) const;
  // Checks the start tag of `element` against the text, handing each attribute to `take`
  // (its name, and its span without the name); answers past the tag's end.
  template <typename TakeAttribute>
  size_t ScanStartTag(const pugi::xml_node& element, bool& selfClosing,
                      const TakeAttribute& take) const;
  // The same from the text alone, for the tag at `begin`.
  template <typename TakeAttribute>
  size_t ScanStartTagAt(size_t begin, size_t& nameEnd, bool& selfClosing,
                        const TakeAttribute& take) const;
  // Past the name that starts at `at`.
  size_t NameEnd(size_t at) const;
  // Past the end of a node that is no element: text or a CDATA section.
  size_t DataEnd(const pugi::xml_node& node) const;
  // From `at`, past white space, comments and processing instructions: what may stand between
  // an element's last child and its end tag without being a node of the tree.
  size_t SkipUnparsed(size_t at) const;
  size_t SkipSpace(size_t at) const;
  // Past the end tag of `element` that starts at `at`.
  size_t EndTagEnd(const pugi::xml_node& element, size_t at) const;

  const std::string& text_;
  mutable std::vector<pugi::xml_node> path_;  // ElementEnd's way down
};

}  // namespace finalehost
