/*
 * Turns argument text into numbers and ranges, refusing whatever is not wholly understood. The
 * parsers answer true or false and set their results only on success; those that look into the
 * document also explain a failure in `error`. Plain digits go through one bounded reader, on which
 * slots, measures and positions build, while printed measures and staff names are looked up in the
 * document and come out as the same 1-based, inclusive ranges.
 */
#include "host/cli/arguments.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/cli/printedlabels.h"
#include "host/report/placenames.h"

namespace finalehost::cli {

CLI::Validator FileNameValidator() {
  // CLI11 takes an empty string from a check as acceptance and other text as the error to show.
  return CLI::Validator(
      [](std::string& name) {
        return name.empty() ? std::string("an empty name names no file") : std::string();
      },
      "FILE");
}

bool ParseWholeNumber(const std::string& text, uint32_t largest, uint32_t& number) {
  if (text.empty()) return false;
  uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + static_cast<uint64_t>(digit - '0');
    // Checked after each digit, so `value` is at most 32 bits wide before it is next multiplied
    // and no length of input can overflow it.
    if (value > largest) return false;
  }
  number = static_cast<uint32_t>(value);
  return true;
}

bool ParseVersion(const std::string& text, uint32_t& version) {
  // `strtoull` accepts a sign and negates in unsigned arithmetic, which could turn a negative text
  // into a small valid number.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  // `strtoull` sets `errno` on overflow but does not clear it on success, so an older error would
  // be taken for one of its own.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || value > UINT32_MAX) return false;
  version = static_cast<uint32_t>(value);
  return true;
}

CLI::Validator VersionValidator() {
  return CLI::Validator(
      [](std::string& text) {
        // Only checks: the option keeps its text, and the number has to be read with
        // `ParseVersion` again.
        uint32_t version = 0;
        return ParseVersion(text, version)
                   ? std::string()
                   : "'" + text + "' is not a version (a 32-bit number, for example 0x11000000)";
      },
      "VERSION");
}

bool ParseRange(const std::string& text, int16_t& first, int16_t& last) {
  const auto dash = text.find('-');
  uint32_t a = 0;
  // Without a dash, `substr` takes the whole text and the last number equals the first. "-3" and
  // "3-" fail on an empty half, "1-2-3" on the dash left in "2-3".
  if (!ParseWholeNumber(text.substr(0, dash), INT16_MAX, a)) return false;
  uint32_t b = a;
  if (dash != std::string::npos && !ParseWholeNumber(text.substr(dash + 1), INT16_MAX, b)) {
    return false;
  }
  if (a < 1 || b < a) return false;
  first = static_cast<int16_t>(a);
  last = static_cast<int16_t>(b);
  return true;
}

bool ParsePosition(const std::string& text, int32_t& position) {
  uint32_t number = 0;
  if (!ParseWholeNumber(text, INT32_MAX, number)) return false;
  position = static_cast<int32_t>(number);
  return true;
}

bool ParsePrintedRange(const Document& document, const std::string& text, int16_t& first,
                       int16_t& last, std::string& error) {
  std::vector<std::string> printed = PrintedMeasureLabels(document);
  for (size_t m = 0; m < printed.size(); ++m) {
    // A measure printed without a number can still be named, by its place counted from 1.
    if (printed[m].empty()) printed[m] = std::to_string(m + 1);
  }
  // The first measure from `from` (0-based) on that is printed as `label`, or -1.
  const auto find = [&printed](std::string_view label, size_t from) -> int {
    for (size_t m = from; m < printed.size(); ++m) {
      if (printed[m] == label) return static_cast<int>(m);
    }
    return -1;
  };
  if (const int whole = find(text, 0); whole >= 0) {
    first = last = static_cast<int16_t>(whole + 1);
    return true;
  }
  // Each dash in turn is tried as the separator, since labels may hold dashes: where "12" is not
  // printed but "12-13" and "15" are, "12-13-15" splits at its second dash.
  for (size_t dash = text.find('-'); dash != std::string::npos; dash = text.find('-', dash + 1)) {
    const int start = find(std::string_view(text).substr(0, dash), 0);
    if (start < 0) continue;
    // Searching from the start on keeps the range in order when numbering restarts: with labels 1,
    // 2, 3, 1, 2, the text "3-2" gives measures 3 to 5.
    const int end = find(std::string_view(text).substr(dash + 1), static_cast<size_t>(start));
    if (end < 0) continue;
    first = static_cast<int16_t>(start + 1);
    last = static_cast<int16_t>(end + 1);
    return true;
  }
  error = "--printed-measures: the score prints no measure " +
          (text.find('-') == std::string::npos ? "'" + text + "'"
                                               : "range '" + text + "' (first, then last)");
  return false;
}

bool ParseStaves(const Document& document, const std::string& text, int16_t& first,
                 int16_t& last, std::string& error) {
  // The characters alone decide, so "1-" is reported as a bad range and not looked up as a name.
  // Slots are not compared with the document's staves here, so a number beyond them passes.
  if (text.find_first_not_of("0123456789-") == std::string::npos) {
    if (ParseRange(text, first, last)) return true;
    error = "--staves: '" + text + "' is not a slot or range like 1-3";
    return false;
  }
  report::SlotRange slots;
  if (!report::SlotsNamed(document, text, slots, error)) {
    error = "--staves: " + error;
    return false;
  }
  first = slots.first;
  last = slots.last;
  return true;
}

}  // namespace finalehost::cli
