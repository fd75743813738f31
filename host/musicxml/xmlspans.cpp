// The parser keeps, for each element, where its name starts and where each attribute's name
// and value start in its own copy of the text (it parses in place): those are the offsets
// used here. What the parser does not keep (the closing quote of a value, the '>' of a tag,
// an end tag) is found from them by what XML allows to stand there and nothing else: a value
// ends at the next quote of its kind, text at the next '<', and between an element's last
// child and its end tag there is only white space, comments and processing instructions
// (neither of which the import's parse keeps as nodes). The tags the write-back edits are read
// from the text alone, once the tree is gone (StartTagAt, ElementEndAt): from the '<' the
// parser placed, by XML's own rules for a tag and an element's content.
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

size_t XmlSpans::ElementBegin(const pugi::xml_node& element) const {
  const size_t nameBegin = NodeBegin(element);
  const std::string_view name = element.name();
  if (element.type() != pugi::node_element || nameBegin == 0 || text_[nameBegin - 1] != '<' ||
      text_.compare(nameBegin, name.size(), name) != 0 || NameEnd(nameBegin) != nameBegin + name.size()) {
    throw SpanError(nameBegin, "the parser's place for an element is not its tag");
  }
  return nameBegin - 1;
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

size_t XmlSpans::NameEnd(size_t at) const {
  while (at < text_.size() && !IsSpace(text_[at]) && text_[at] != '/' && text_[at] != '>' &&
         text_[at] != '=') {
    ++at;
  }
  return at;
}

template <typename TakeAttribute>
size_t XmlSpans::ScanStartTagAt(size_t begin, size_t& nameEnd, bool& selfClosing,
                                const TakeAttribute& take) const {
  const auto fail = [&](size_t at) {
    throw SpanError(at, "the text shows no start tag where the parser placed one");
  };
  if (begin >= text_.size() || text_[begin] != '<') fail(begin);
  nameEnd = NameEnd(begin + 1);
  if (nameEnd == begin + 1) fail(begin);
  for (size_t at = nameEnd;;) {
    const size_t spaceBegin = at;
    at = SkipSpace(at);
    if (at >= text_.size()) fail(at);
    if (text_.compare(at, 2, "/>") == 0) {
      selfClosing = true;
      return at + 2;
    }
    if (text_[at] == '>') {
      selfClosing = false;
      return at + 1;
    }
    // An attribute: white space before it, its name, '=' and a value in quotes of one kind.
    const size_t nameBegin = at;
    at = NameEnd(at);
    if (nameBegin == spaceBegin || at == nameBegin) fail(at);
    const size_t equals = SkipSpace(at);
    if (equals >= text_.size() || text_[equals] != '=') fail(equals);
    const size_t quote = SkipSpace(equals + 1);
    if (quote >= text_.size() || (text_[quote] != '"' && text_[quote] != '\'')) fail(quote);
    const size_t valueEnd = text_.find(text_[quote], quote + 1);
    if (valueEnd == std::string::npos) fail(quote);
    take(std::string_view(text_).substr(nameBegin, at - nameBegin),
         AttributeSpan{{}, spaceBegin, quote + 1, valueEnd});
    at = valueEnd + 1;
  }
}

StartTagSpan XmlSpans::StartTagAt(size_t begin) const {
  StartTagSpan tag;
  tag.begin = begin;
  tag.end = ScanStartTagAt(begin, tag.nameEnd, tag.selfClosing,
                           [&](std::string_view name, AttributeSpan&& attribute) {
                             attribute.name = name;
                             tag.attributes.push_back(std::move(attribute));
                           });
  return tag;
}

size_t XmlSpans::ElementEndAt(size_t begin) const {
  const auto unclosed = [&](size_t at) {
    throw SpanError(at, "an element, comment or section in the text is not closed");
  };
  const auto past = [&](size_t at, std::string_view close) {
    const size_t found = text_.find(close, at);
    if (found == std::string::npos) unclosed(at);
    return found + close.size();
  };
  // Elements open from the one at `begin` down; what their content holds is stepped over.
  size_t depth = 0;
  for (size_t at = begin;;) {
    // Text holds no '<' of its own: the next one starts a tag, a comment, a section or an
    // instruction. (Neither does an attribute's value, which the tags are read past.)
    if (at != begin) at = text_.find('<', at);
    if (at == std::string::npos) unclosed(begin);
    if (text_.compare(at, 4, "<!--") == 0) {
      at = past(at + 4, "-->");
    } else if (text_.compare(at, 9, "<![CDATA[") == 0) {
      at = past(at + 9, "]]>");
    } else if (text_.compare(at, 2, "<?") == 0) {
      at = past(at + 2, "?>");
    } else if (text_.compare(at, 2, "</") == 0) {
      if (depth == 0) throw SpanError(at, "an end tag in the text closes no element");
      at = past(at + 2, ">");
      if (--depth == 0) return at;
    } else {
      size_t nameEnd = 0;
      bool selfClosing = false;
      at = ScanStartTagAt(at, nameEnd, selfClosing, [](std::string_view, AttributeSpan&&) {});
      if (!selfClosing) {
        ++depth;
      } else if (depth == 0) {
        return at;
      }
    }
  }
}

}  // namespace finalehost
