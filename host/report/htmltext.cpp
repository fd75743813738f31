/*
 * Makes text and SVG drawings fit to be placed in an HTML page. Escaping works through the text
 * one character at a time and checks its UTF-8 on the way. InlineSvg reads a drawing twice: the
 * first pass collects the ids it defines, the second copies it piece by piece, renames those ids
 * and refuses whatever is not on the list of drawing elements or points outside. A refusal can
 * come midway, so the output counts only when the result is true.
 */
#include "host/report/htmltext.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <set>
#include <vector>

namespace finalehost::report {

namespace {

// The length of the valid UTF-8 sequence at `text[at]`, or 0.
size_t Utf8Length(std::string_view text, size_t at) {
  // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
  // fail the comparisons below.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  // The smallest code that needs this many bytes. The bytes C0 80 decode to 0, below 0x80, and are
  // refused as an overlong form.
  uint32_t lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid, and the test keeps the loop below within
  // bounds.
  if (at + length > text.size()) return 0;
  // The shift leaves the payload bits of the lead byte: five for length 2, four for 3, three for
  // 4. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9, the letter é.
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are no characters.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Used for comparisons, while the page gets names in their original case. The cast is needed
// because tolower is undefined for negative values other than EOF.
std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// The colon lets a prefixed name such as xlink:href be read as one name.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':' ||
         c == '.';
}

// The elements a drawing of music may hold: shapes, text, groups and their definitions.
bool IsDrawingElement(std::string_view name) {
  // The entries must be in lower case because the name is lowered before the lookup: clipPath is
  // found as "clippath". An element missing here makes InlineSvg refuse the whole drawing, so an
  // engraver that starts to use another one needs it added.
  static const std::set<std::string, std::less<>> kDrawing = {
      "svg",  "g",     "defs",  "desc",     "title", "path",     "polyline",
      "line", "rect",  "circle", "ellipse", "text",  "tspan",    "use",
      "style", "symbol", "clippath", "polygon", "marker", "metadata"};
  return kDrawing.count(Lowered(name)) != 0;
}

// The value is kept undecoded along with its quote character, so the tag can be written out again
// without escaping it anew.
struct Attribute {
  std::string name;
  std::string value;  // as written, entities and all
  char quote = '"';
};

struct StartTag {
  std::string name;
  std::vector<Attribute> attributes;
  bool selfClosing = false;
  size_t end = 0;  // just past '>'
};

// Reads the start tag at `text[at]` ('<' then a letter). False when it does not end.
bool ReadStartTag(std::string_view text, size_t at, StartTag& tag) {
  size_t i = at + 1;
  while (i < text.size() && IsNameChar(text[i])) tag.name += text[i++];
  // Each round reads either the end of the tag or one whole attribute. Anything else returns
  // false, including an attribute without a value, which HTML allows but XML does not.
  for (;;) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) return false;
    if (text[i] == '>') {
      tag.end = i + 1;
      return true;
    }
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '>') {
      tag.selfClosing = true;
      tag.end = i + 2;
      return true;
    }
    Attribute attribute;
    while (i < text.size() && IsNameChar(text[i])) attribute.name += text[i++];
    // An empty name means the next character cannot start an attribute, such as a lone '/'. Going
    // on would make no progress.
    if (attribute.name.empty()) return false;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || text[i] != '=') return false;
    ++i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
    attribute.quote = text[i++];
    // Searching for the matching quote lets a value hold '>' or the other kind of quote without
    // ending the tag.
    const size_t close = text.find(attribute.quote, i);
    if (close == std::string_view::npos) return false;
    attribute.value = std::string(text.substr(i, close - i));
    i = close + 1;
    tag.attributes.push_back(std::move(attribute));
  }
}

// `text` with "#id" for each id of `ids` (in url(#id), href="#id", a style sheet's selectors)
// written "#PREFIX-id". Other '#' (a colour) stay.
std::string PrefixReferences(std::string_view text, const std::set<std::string, std::less<>>& ids,
                             std::string_view prefix) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] != '#') continue;
    size_t end = i + 1;
    while (end < text.size() && IsNameChar(text[end]) && text[end] != ':') ++end;
    // The '#' has already been copied, so the prefix lands between it and the id, which the next
    // rounds copy. With the id "a1" and the prefix "s1-before-m12", "url(#a1)" becomes
    // "url(#s1-before-m12-a1)". A selector such as "#a1:hover" works too, since the scan stops at
    // the colon.
    if (ids.count(text.substr(i + 1, end - i - 1)) != 0) out += std::string(prefix) + "-";
  }
  return out;
}

// Whether an attribute value points outside the drawing: a url() or a reference that is not
// to an id of its own.
bool ReachesOut(std::string_view name, std::string_view value) {
  const std::string lowered = Lowered(name);
  // An empty reference counts as outside, because it would mean the page itself.
  if ((lowered == "href" || lowered == "xlink:href") && (value.empty() || value[0] != '#')) {
    return true;
  }
  const std::string lowerValue = Lowered(value);
  for (size_t at = lowerValue.find("url("); at != std::string::npos;
       at = lowerValue.find("url(", at + 4)) {
    size_t i = at + 4;
    // Quotes and spaces may stand before the target, as in url( '#a' ). Whatever follows them must
    // be '#', and a url( with nothing after it counts as outside.
    while (i < lowerValue.size() && (lowerValue[i] == ' ' || lowerValue[i] == '\'' ||
                                     lowerValue[i] == '"')) {
      ++i;
    }
    if (i >= lowerValue.size() || lowerValue[i] != '#') return true;
  }
  return lowerValue.find("javascript:") != std::string::npos ||
         lowerValue.find("@import") != std::string::npos;
}

// The number in "2100px" or "2100".
std::string PixelsOf(const std::string& value) {
  // Stops at the first character that is neither a digit nor a dot. A value that starts with
  // something else, such as "auto", gives an empty string, and the caller then adds no viewBox.
  std::string number;
  for (const char c : value) {
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      number += c;
    } else {
      break;
    }
  }
  return number;
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: {
        // Valid sequences are copied whole. A bad byte is replaced alone and reading resumes at
        // the next one, so C3 followed by "A" gives one replacement character and then "A".
        const size_t length = Utf8Length(text, i);
        if (length == 0) {
          escaped += "\xEF\xBF\xBD";
          ++i;
        } else {
          escaped.append(text.substr(i, length));
          i += length;
        }
        // This continues the for loop, past the ++i below, because `i` has already moved on by the
        // right length.
        continue;
      }
    }
    ++i;
  }
  return escaped;
}

bool InlineSvg(std::string_view svg, std::string_view prefix, std::string& inlined,
               std::string& error) {
  inlined.clear();
  // The root element: the first "<svg" that opens a tag.
  size_t root = svg.find("<svg");
  // Skips longer names that merely begin with "svg".
  while (root != std::string_view::npos && root + 4 < svg.size() && IsNameChar(svg[root + 4])) {
    root = svg.find("<svg", root + 4);
  }
  if (root == std::string_view::npos) {
    error = "the drawing has no <svg> element";
    return false;
  }
  const std::string_view body = svg.substr(root);

  // Every id the drawing gives, so that references to them (and only to them) are renamed.
  std::set<std::string, std::less<>> ids;
  // The ids need a pass of their own because a reference may come before the element it names, as
  // when a style sheet precedes the shapes.
  for (size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at + 1)) {
    if (at + 1 >= body.size() || !std::isalpha(static_cast<unsigned char>(body[at + 1]))) {
      continue;
    }
    StartTag tag;
    if (!ReadStartTag(body, at, tag)) break;
    for (const Attribute& attribute : tag.attributes) {
      if (attribute.name == "id") ids.insert(attribute.value);
    }
  }

  bool inStyle = false;
  bool atRoot = true;
  for (size_t i = 0; i < body.size();) {
    if (body.compare(i, 4, "<!--") == 0) {
      const size_t end = body.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;  // comments are dropped: nothing in them is drawn
      continue;
    }
    if (body[i] != '<') {
      // find gives npos when no further tag follows, and min turns that into the end of the
      // drawing.
      const size_t next = std::min(body.find('<', i), body.size());
      const std::string_view text = body.substr(i, next - i);
      // Only style sheet text can hold references. Elsewhere a '#' is something the reader sees,
      // so the text is copied unchanged.
      if (inStyle) {
        if (ReachesOut("style", text)) {
          error = "the drawing's style sheet loads something from outside it";
          return false;
        }
        inlined += PrefixReferences(text, ids, prefix);
      } else {
        inlined += text;
      }
      i = next;
      continue;
    }
    if (body.compare(i, 2, "</") == 0) {
      const size_t end = body.find('>', i);
      if (end == std::string_view::npos) break;
      const std::string name = Lowered(body.substr(i + 2, end - i - 2));
      // A prefix test, since the name read here keeps any space before '>', as in "</style >".
      if (name.rfind("style", 0) == 0) inStyle = false;
      inlined += body.substr(i, end + 1 - i);
      i = end + 1;
      continue;
    }
    if (i + 1 >= body.size() || !std::isalpha(static_cast<unsigned char>(body[i + 1]))) {
      // A processing instruction, CDATA or a doctype inside the drawing: nothing it needs.
      error = "the drawing holds markup that is no element";
      return false;
    }
    StartTag tag;
    if (!ReadStartTag(body, i, tag)) {
      error = "the drawing ends inside a tag";
      return false;
    }
    if (!IsDrawingElement(tag.name)) {
      error = "the drawing holds a <" + tag.name + "> element";
      return false;
    }
    std::string width;
    std::string height;
    bool hasViewBox = false;
    std::string rebuilt = "<" + tag.name;
    for (Attribute& attribute : tag.attributes) {
      const std::string name = Lowered(attribute.name);
      // Matches by prefix, so onload, onclick and the like need no list.
      if (name.rfind("on", 0) == 0) {
        error = "the drawing holds an event handler (" + attribute.name + ")";
        return false;
      }
      if (ReachesOut(name, attribute.value)) {
        error = "the drawing refers to something outside it (" + attribute.name + ")";
        return false;
      }
      // An id is renamed by itself because it has no '#' in front. Other values are searched for
      // references to the ids collected above.
      if (name == "id") {
        attribute.value = std::string(prefix) + "-" + attribute.value;
      } else {
        attribute.value = PrefixReferences(attribute.value, ids, prefix);
      }
      if (name == "width") width = PixelsOf(attribute.value);
      if (name == "height") height = PixelsOf(attribute.value);
      if (name == "viewbox") hasViewBox = true;
      rebuilt += " " + attribute.name + "=" + attribute.quote + attribute.value + attribute.quote;
    }
    // For the root alone: width="2100px" and height="400px" give viewBox="0 0 2100 400". The
    // viewBox lets the page's max-width shrink the drawing as a whole.
    if (atRoot && !hasViewBox && !width.empty() && !height.empty()) {
      rebuilt += " viewBox=\"0 0 " + width + " " + height + "\"";
    }
    rebuilt += tag.selfClosing ? "/>" : ">";
    inlined += rebuilt;
    // A self-closing style element has no end tag to reset the flag, so the text after it would be
    // taken for a style sheet.
    if (Lowered(tag.name) == "style" && !tag.selfClosing) inStyle = true;
    atRoot = false;
    i = tag.end;
  }
  return true;
}

}  // namespace finalehost::report
