// The parser keeps, for each element, where its name starts and where each attribute's name
// and value start in its own copy of the text (it parses in place): those are the offsets
// used here. What the parser does not keep (the closing quote of a value, the '>' of a tag,
// an end tag) is found from them by what XML allows to stand there and nothing else: a value
// ends at the next quote of its kind, text at the next '<', and between an element's last
// child and its end tag there is only white space, comments and processing instructions
// (neither of which the import's parse keeps as nodes).
#include "host/musicxml/xmlspans.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace finalehost {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The distance from `base` to `pointer`, both into the parser's copy of the text.
size_t Distance(const char* base, const char* pointer) {
  return static_cast<size_t>(reinterpret_cast<uintptr_t>(pointer) -
                             reinterpret_cast<uintptr_t>(base));
}

}  // namespace

size_t XmlSpans::SkipSpace(size_t at) const {
  while (at < text_.size() && IsSpace(text_[at])) ++at;
  return at;
}

size_t XmlSpans::NodeBegin(const pugi::xml_node& node) const {
  const ptrdiff_t offset = node.offset_debug();
  if (offset < 0 || static_cast<size_t>(offset) >= text_.size()) {
    throw SpanError(0, "the parser gives no place for a node");
  }
  return static_cast<size_t>(offset);
}

template <typename TakeAttribute>
size_t XmlSpans::ScanStartTag(const pugi::xml_node& element, bool& selfClosing,
                              const TakeAttribute& take) const {
  const size_t nameBegin = NodeBegin(element);
  const char* const elementName = element.name();
  const std::string_view name = elementName;
  if (element.type() != pugi::node_element || nameBegin == 0 || text_[nameBegin - 1] != '<' ||
      text_.compare(nameBegin, name.size(), name) != 0) {
    throw SpanError(nameBegin, "the parser's place for an element is not its tag");
  }
  size_t at = nameBegin + name.size();
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    const char* const attributeText = attribute.name();
    const char* const valueText = attribute.value();
    const std::string_view attributeName = attributeText;
    const size_t attributeBegin = nameBegin + Distance(elementName, attributeText);
    const size_t valueBegin = nameBegin + Distance(elementName, valueText);
    const bool spaced =
        attributeBegin > at && attributeBegin < text_.size() && SkipSpace(at) == attributeBegin;
    if (!spaced || text_.compare(attributeBegin, attributeName.size(), attributeName) != 0) {
      throw SpanError(at, "the parser's place for the attribute " + std::string(attributeName) +
                              " is not its name");
    }
    const size_t equals = SkipSpace(attributeBegin + attributeName.size());
    const bool quoted = equals < text_.size() && text_[equals] == '=' &&
                        valueBegin < text_.size() && SkipSpace(equals + 1) == valueBegin - 1 &&
                        (text_[valueBegin - 1] == '"' || text_[valueBegin - 1] == '\'');
    const size_t valueEnd =
        quoted ? text_.find(text_[valueBegin - 1], valueBegin) : std::string::npos;
    if (valueEnd == std::string::npos) {
      throw SpanError(attributeBegin, "the parser's place for the value of the attribute " +
                                          std::string(attributeName) + " is not in quotes");
    }
    take(attributeName, AttributeSpan{{}, at, valueBegin, valueEnd});
    at = valueEnd + 1;
  }
  at = SkipSpace(at);
  if (text_.compare(at, 2, "/>") == 0) {
    selfClosing = true;
    return at + 2;
  }
  if (at < text_.size() && text_[at] == '>') {
    selfClosing = false;
    return at + 1;
  }
  throw SpanError(at, "the tag <" + std::string(name) + "> does not end where the parser says");
}

StartTagSpan XmlSpans::StartTag(const pugi::xml_node& element) const {
  StartTagSpan tag;
  size_t count = 0;
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    ++count;
  }
  tag.attributes.reserve(count);
  tag.end = ScanStartTag(element, tag.selfClosing,
                         [&](std::string_view name, AttributeSpan&& attribute) {
                           attribute.name = name;
                           tag.attributes.push_back(std::move(attribute));
                         });
  tag.begin = NodeBegin(element) - 1;
  tag.nameEnd = tag.begin + 1 + std::strlen(element.name());
  return tag;
}

size_t XmlSpans::TagBegin(const pugi::xml_node& element) const {
  bool selfClosing = false;
  ScanStartTag(element, selfClosing, [](std::string_view, AttributeSpan&&) {});
  return NodeBegin(element) - 1;
}

size_t XmlSpans::TagEnd(const pugi::xml_node& element, bool& selfClosing) const {
  return ScanStartTag(element, selfClosing, [](std::string_view, AttributeSpan&&) {});
}

size_t XmlSpans::DataEnd(const pugi::xml_node& node) const {
  const size_t begin = NodeBegin(node);
  size_t end = std::string::npos;
  if (node.type() == pugi::node_pcdata) {
    end = text_.find('<', begin);
  } else if (node.type() == pugi::node_cdata && begin >= 9 &&
             text_.compare(begin - 9, 9, "<![CDATA[") == 0) {
    end = text_.find("]]>", begin);
    if (end != std::string::npos) end += 3;
  }
  if (end == std::string::npos)
    throw SpanError(begin, "the end of a text is not where the parser says");
  return end;
}

size_t XmlSpans::SkipUnparsed(size_t at) const {
  for (;;) {
    at = SkipSpace(at);
    size_t close = std::string::npos;
    if (text_.compare(at, 4, "<!--") == 0) {
      close = text_.find("-->", at + 4);
      if (close != std::string::npos) close += 3;
    } else if (text_.compare(at, 2, "<?") == 0) {
      close = text_.find("?>", at + 2);
      if (close != std::string::npos) close += 2;
    } else {
      return at;
    }
    if (close == std::string::npos) throw SpanError(at, "a comment or instruction is not closed");
    at = close;
  }
}

size_t XmlSpans::EndTagEnd(const pugi::xml_node& element, size_t at) const {
  const std::string_view name = element.name();
  if (text_.compare(at, 2, "</") == 0 && text_.compare(at + 2, name.size(), name) == 0) {
    const size_t close = SkipSpace(at + 2 + name.size());
    if (close < text_.size() && text_[close] == '>') return close + 1;
  }
  throw SpanError(at, "the end tag of <" + std::string(name) + "> is not where the parser says");
}

size_t XmlSpans::ElementEnd(const pugi::xml_node& element) const {
  // Down the last children to the last thing that ends, then up through the end tags: no
  // recursion, however deep the file nests. The way down is kept in a buffer of the spans',
  // reused call after call.
  std::vector<pugi::xml_node>& open = path_;
  open.clear();
  size_t end = 0;
  for (pugi::xml_node at = element;;) {
    bool selfClosing = false;
    const size_t tagEnd = TagEnd(at, selfClosing);
    if (selfClosing) {
      end = tagEnd;
      break;
    }
    open.push_back(at);
    const pugi::xml_node last = at.last_child();
    if (!last) {
      end = tagEnd;
      break;
    }
    if (last.type() != pugi::node_element) {
      end = DataEnd(last);
      break;
    }
    at = last;
  }
  for (auto inner = open.rbegin(); inner != open.rend(); ++inner) {
    end = EndTagEnd(*inner, SkipUnparsed(end));
  }
  return end;
}

size_t XmlSpans::EndTagBegin(const pugi::xml_node& element) const {
  bool selfClosing = false;
  const size_t tagEnd = TagEnd(element, selfClosing);
  if (selfClosing) return tagEnd;
  size_t at = tagEnd;
  if (const pugi::xml_node last = element.last_child()) {
    at = last.type() == pugi::node_element ? ElementEnd(last) : DataEnd(last);
  }
  at = SkipUnparsed(at);
  EndTagEnd(element, at);  // the end tag is there
  return at;
}

}  // namespace finalehost
