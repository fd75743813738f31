/*
 * Helpers for the commands: reading numbers and ranges from text, printing errors and JSON,
 * holding the exit code, and telling where a document's tuplets stand. The parsers answer false on
 * bad text and leave their results untouched. EntryPlaces and ForEachTuplet go through the same
 * cells, layers and entries and build the same TupletPlace, which DescribePlace turns into text
 * and PlaceJson into JSON. The printed measure numbers in it come from PrintedMeasureLabels, where
 * an empty label means there is nothing to add to the plain number.
 */
#include "host/cli/commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "boundary/tags.h"
#include "host/document/document.h"
#include "host/file/documentfile.h"
#include "host/file/filelock.h"
#include "host/file/messagequotes.h"
#include "host/file/tuplettext.h"
#include "host/host.h"
#include "host/musicxml/tupletdisplay.h"
#include "platform/platform.h"
#ifndef _WIN32
#include "host/musicxml/scorelabels.h"
#endif

namespace finalehost::cli {

namespace {
// One value for the whole process. SetExitCode replaces it without comparing, so the last call
// decides, even over a higher code set before.
int exitCode = 0;
}  // namespace

std::string ExitCodesHelp() {
  // The numbers are written out by hand, so a change to an exit code or its meaning has to be made
  // here as well.
  return "Exit codes:\n"
         "  0  done\n"
         "  1  run: the plug-in refused the command with an error alert (the document is written\n"
         "     as it left it); validate: a check failed\n"
         "  2  an error on the command line or in the input: nothing written\n"
         "  3  run: the plug-in left frames unfreed or freed twice, or edits open: nothing\n"
         "     written unless --write-anyway\n";
}

CLI::Validator FileNameValidator() {
  // A CLI11 validator answers an empty string to accept a value and the error text to refuse it.
  return CLI::Validator(
      [](std::string& name) {
        return name.empty() ? std::string("an empty name names no file") : std::string();
      },
      "FILE");
}

// Answers the text as printed, so a caller can put the same words into its JSON.
std::string PrintError(const std::string& message) {
  const std::string shortened = ShortenQuotes(message);
  std::fprintf(stderr, "error: %s\n", shortened.c_str());
  return shortened;
}

bool FlushStandardOutput(std::string& error) {
  // Cleared so that an old errno is not given as the reason. The error flag may stem from an
  // earlier write while this flush succeeds; errno then stays 0 and the message goes out without a
  // reason.
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
  error = "standard output: cannot be written";
  if (errno != 0) error += std::string(": ") + std::strerror(errno);
  return false;
}

bool LockForWriting(const std::string& target, FileLock& lock, std::string& error) {
  // Standard output is not a file to lock, so this succeeds with `lock` untouched.
  if (target == "-") return true;
  return lock.Lock(
      target,
      [&target] {
        std::fprintf(stderr, "Waiting for another program to finish with %s (it holds its lock)\n",
                     target.c_str());
      },
      error);
}

int ExitCode() { return exitCode; }
void SetExitCode(int code) { exitCode = code; }

bool ParseWholeNumber(const std::string& text, uint32_t largest, uint32_t& number) {
  if (text.empty()) return false;
  uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    // The limit is checked after each digit, so `value` is at most 4294967295 before the next step
    // and ten times that fits in 64 bits, however long the text. With 32767 as the largest,
    // "32768" passes 3276 and fails on its last digit. Signs and spaces are refused as non-digits,
    // and leading zeros do no harm.
    value = value * 10 + static_cast<uint64_t>(digit - '0');
    if (value > largest) return false;
  }
  number = static_cast<uint32_t>(value);
  return true;
}

bool ParseVersion(const std::string& text, uint32_t& version) {
  // strtoull would accept a sign and wrap a negative number around to a large one, so a leading
  // sign is refused before it is called.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 reads "0x11000000" as hexadecimal and a leading 0 as octal, so "010" is 8. errno is
  // cleared above because strtoull sets it on overflow but does not reset it on success.
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || value > UINT32_MAX) return false;
  version = static_cast<uint32_t>(value);
  return true;
}

CLI::Validator VersionValidator() {
  return CLI::Validator(
      [](std::string& text) {
        // The parsed number is dropped. Using ParseVersion here means that a text passing this
        // check also parses later.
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
  // Without a dash `dash` is npos, so substr takes the whole text and "5" becomes 5 to 5. "3-7"
  // gives 3 to 7. "-3" and "3-" fail on an empty part, and "3-5-7" fails because its second part
  // still holds a dash.
  if (!ParseWholeNumber(text.substr(0, dash), INT16_MAX, a)) return false;
  uint32_t b = a;
  if (dash != std::string::npos && !ParseWholeNumber(text.substr(dash + 1), INT16_MAX, b)) {
    return false;
  }
  // Ranges count from 1 and may not run backwards, so "0" and "7-3" are refused. The INT16_MAX
  // limit above makes the casts below exact.
  if (a < 1 || b < a) return false;
  first = static_cast<int16_t>(a);
  last = static_cast<int16_t>(b);
  return true;
}

bool IsErrorAlert(const Alert& alert) {
  // The icon is the second hex digit of the style (MB_ICONMASK).
  constexpr uint32_t kIconMask = 0xF0;
  // Only an alert with a lone OK button can count. One that offers a choice is no error alert,
  // even with the error icon.
  if ((alert.style & platform::kMessageBoxButtonMask) != platform::kMessageBoxOk) return false;
  if ((alert.style & kIconMask) == platform::kMessageBoxIconError) return true;
  // The caption's words, in any case: "Error", "Input Error", "ERROR:".
  std::string word;
  // Runs one step past the end, where a space stands in, so that the last word is compared too. In
  // "Input Error" the word "input" is dropped at the space and "error" matches at the added one.
  // Whole words are compared, so "Terror" does not count.
  for (size_t i = 0; i <= alert.caption.size(); ++i) {
    const char c = i < alert.caption.size() ? alert.caption[i] : ' ';
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (word == "error" || word == "errors") return true;
    word.clear();
  }
  return false;
}

void PrintReadWarnings(const DocumentFile& file) {
  for (const std::string& warning : file.warnings) {
    std::fprintf(stderr, "warning: %s\n", warning.c_str());
  }
}

const char* DocumentFormatName(const DocumentFile& file) {
  switch (file.format) {
    case DocumentFormat::Score: return "score";
    case DocumentFormat::MusicXml: return "musicxml";
    case DocumentFormat::CompressedMusicXml: return "compressed musicxml";
  }
  // Reached only by a value outside the cases above; it keeps the function from ending without a
  // result.
  return "score";
}

std::string DescribePlace(const TupletPlace& place) {
  std::string text = "Staff " + std::to_string(place.staff);
  if (place.slot != place.staff) text += " (slot " + std::to_string(place.slot) + ")";
  // Layer 0 marks an entry that stands in no cell, so measure, layer and position are left out. A
  // full text reads "Staff 3 (slot 2), measure 12 (printed 11), layer 1, entry 40 at 1024, tuplet
  // 0".
  if (place.layer == 0) {
    text += ", entry " + std::to_string(place.entry) + " (in no cell)";
  } else {
    text += ", measure " + std::to_string(place.measure);
    if (!place.printedMeasure.empty()) text += " (printed " + place.printedMeasure + ")";
    text += ", layer " +
            std::to_string(place.layer) + ", entry " + std::to_string(place.entry) + " at " +
            std::to_string(place.position);
  }
  return text + ", tuplet " + std::to_string(place.incidence);
}

std::vector<std::string> PrintedMeasureLabels(const Document& document) {
  std::vector<std::string> labels(static_cast<size_t>(document.score.MeasureCount()));
#ifndef _WIN32
  const std::vector<std::string> printed = PrintedMeasureNumbers(document);
  // labels[m] belongs to measure m + 1. A label is set only where the printed number differs: if
  // the first measure is printed "0" and the second "1", both get one. The double bound guards
  // against lists of different length, and on Windows the labels all stay empty.
  for (size_t m = 0; m < printed.size() && m < labels.size(); ++m) {
    if (printed[m] != std::to_string(m + 1)) labels[m] = printed[m];
  }
#endif
  return labels;
}

bool ParsePrintedRange(const Document& document, const std::string& text, int16_t& first,
                       int16_t& last, std::string& error) {
  std::vector<std::string> printed = PrintedMeasureLabels(document);
  // Empty labels are replaced by the plain number, so the search below can compare each measure by
  // what it prints.
  for (size_t m = 0; m < printed.size(); ++m) {
    if (printed[m].empty()) printed[m] = std::to_string(m + 1);
  }
  // The first measure from `from` (0-based) on that is printed as `label`, or -1.
  const auto find = [&printed](std::string_view label, size_t from) -> int {
    for (size_t m = from; m < printed.size(); ++m) {
      if (printed[m] == label) return static_cast<int>(m);
    }
    return -1;
  };
  // The whole text is tried as one label first, so a printed number that itself holds a dash is
  // found before it could be split as a range.
  if (const int whole = find(text, 0); whole >= 0) {
    first = last = static_cast<int16_t>(whole + 1);
    return true;
  }
  // Each dash is tried as the divider, since labels may hold dashes: "1-A-3" is tried as "1" to
  // "A-3", then as "1-A" to "3". The first split with both ends printed wins.
  for (size_t dash = text.find('-'); dash != std::string::npos; dash = text.find('-', dash + 1)) {
    const int start = find(std::string_view(text).substr(0, dash), 0);
    if (start < 0) continue;
    // The end is looked for from the start onwards, so the range cannot run backwards. Where the
    // numbering begins again, the nearest match after the start is taken.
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

std::vector<std::string> StaffNameLabels(const Document& document) {
  // Indexed by slot from 0, in the order of GlobalStaves. On Windows the names stay empty, but the
  // length is the same.
  std::vector<std::string> names(document.score.GlobalStaves().size());
#ifndef _WIN32
  for (size_t slot = 0; slot < names.size(); ++slot) {
    names[slot] = StaffName(document, document.score.GlobalStaves()[slot]);
  }
#endif
  return names;
}

std::map<uint32_t, TupletPlace> EntryPlaces(const Document& document) {
  const Score& score = document.score;
  const std::vector<std::string> printed = PrintedMeasureLabels(document);
  std::map<uint32_t, TupletPlace> places;
  for (const auto& [cell, music] : score.Cells()) {
    const int16_t slot = score.SlotOfStaff(cell.first, kGlobalInstrumentList);
    for (int layer = 0; layer < kHostLayers; ++layer) {
      for (const EXENTRY& entry : music.layers[layer]) {
        // Fields of packed records are read as values, never bound to references.
        const uint32_t number = entry.entryNumber;
        // Number 0 is not taken as an entry, here and in ForEachTuplet alike.
        if (number == 0) continue;
        const auto measure = static_cast<size_t>(cell.second);
        // emplace keeps the first place found should a number turn up twice. Layers are stored
        // from 1 because 0 means "in no cell", and the incidence is a plain 0 since the place is
        // that of the entry, not of one tuplet. A negative measure becomes a huge value in the
        // cast and fails the upper bound, so it gets no label.
        places.emplace(number, TupletPlace{cell.first, slot, cell.second, layer + 1, number,
                                           entry.position, 0,
                                           measure >= 1 && measure <= printed.size()
                                               ? printed[measure - 1]
                                               : std::string()});
      }
    }
  }
  return places;
}

void ForEachTuplet(const Document& document,
                   const std::function<void(const TupletPlace&, const EDTTuplet2005&)>& visit) {
  const Score& score = document.score;
  const std::vector<std::string> printed = PrintedMeasureLabels(document);
  for (const auto& [cell, music] : score.Cells()) {
    const int16_t slot = score.SlotOfStaff(cell.first, kGlobalInstrumentList);
    const auto measure = static_cast<size_t>(cell.second);
    const std::string printedMeasure =
        measure >= 1 && measure <= printed.size() ? printed[measure - 1] : std::string();
    for (int layer = 0; layer < kHostLayers; ++layer) {
      for (const EXENTRY& entry : music.layers[layer]) {
        if (entry.entryNumber == 0) continue;
        // Incidences are signed 16-bit key words: an entry has at most 32768 tuplets.
        for (int32_t incidence = 0; incidence <= INT16_MAX; ++incidence) {
          // The counter is 32 bits wide because a 16-bit one could not pass INT16_MAX to end the
          // loop; within the bound this cast loses nothing.
          const auto key = static_cast<int16_t>(incidence);
          const RecordBytes* record =
              document.records.Find(tags::kTuplet, EntryKey(entry.entryNumber, key));
          // Incidences are read from 0 without gaps, so the first one missing ends the entry.
          if (record == nullptr) break;
          EDTTuplet2005 tuplet{};
          // A record shorter than the struct leaves its remaining fields zero, and a longer one is
          // cut. `visit` gets a reference to this local copy, which is valid only during the call.
          std::memcpy(&tuplet, record->data(), std::min(record->size(), sizeof tuplet));
          visit(TupletPlace{cell.first, slot, cell.second, layer + 1, entry.entryNumber,
                            entry.position, key, printedMeasure},
                tuplet);
        }
      }
    }
  }
}

bool FindDefinition(const Document& document, EDTTuplet2005& definition) {
  const RecordBytes* stored = document.records.Find(tags::kTupletPrefs, ItemKey(0));
  // Only a record of exactly the struct's size is taken, where ForEachTuplet accepts other sizes.
  // On false `definition` keeps what it held.
  if (stored == nullptr || stored->size() != sizeof definition) return false;
  std::memcpy(&definition, stored->data(), sizeof definition);
  return true;
}

nlohmann::ordered_json PlaceJson(const TupletPlace& place) {
  nlohmann::ordered_json json;
  json["staff"] = place.staff;
  json["slot"] = place.slot;
  // The keys that only make sense inside a cell are left out for layer 0. ordered_json prints keys
  // in the order they are set, so moving these lines changes the output.
  if (place.layer != 0) {
    json["measure"] = place.measure;
    if (!place.printedMeasure.empty()) json["printedMeasure"] = place.printedMeasure;
    json["layer"] = place.layer;
  }
  json["entry"] = place.entry;
  if (place.layer != 0) json["position"] = place.position;
  json["incidence"] = place.incidence;
  return json;
}

nlohmann::ordered_json TupletJson(const EDTTuplet2005& tuplet, bool withRatio) {
  nlohmann::ordered_json json;
  if (withRatio) {
    const TupletRatio played = PlayedTupletRatio(tuplet);
    json["ratio"] = {{"actual", played.actual},
                     {"normal", played.normal},
                     {"stored", StoredTupletRatio(tuplet).Held()}};
  }
  const TupletStyles styles = DecodeTupletStyles(tuplet);
  json["placement"] = TupletValueName(TupletSetting::Placement, styles.placement);
  json["numberStyle"] = TupletValueName(TupletSetting::NumberStyle, styles.numberStyle);
  json["shapeStyle"] = TupletValueName(TupletSetting::Shape, styles.shapeStyle);
  json["appearance"] = TupletValueName(TupletSetting::Appearance, styles.appearance);
  const char* const switches[] = {"alwaysFlat", "bracketFullDuration", "centerUsingDuration",
                                  "avoidStaff"};
  // Bit n of the flags belongs to the n-th name, so the order of the names above must not change.
  // Flags of 5 set alwaysFlat and centerUsingDuration and leave the other two false.
  for (int bit = 0; bit < 4; ++bit) json[switches[bit]] = ((tuplet.optionFlags >> bit) & 1) != 0;
  nlohmann::ordered_json bits = nlohmann::ordered_json::array();
  // These bits are reported by number and only when set: style flags of 0x180 give [7, 8].
  for (int bit : {7, 8, 9, 10, 11, 14}) {
    if ((tuplet.styleFlags >> bit) & 1) bits.push_back(bit);
  }
  json["styleBits"] = bits;
  // Fields of packed records are read as values (unary +), never bound to references.
  json["position"] = {+tuplet.position1, +tuplet.position2};
  json["settings"] = {+tuplet.setting1, +tuplet.setting2, +tuplet.setting3, +tuplet.setting4,
                      +tuplet.setting5, +tuplet.setting6, +tuplet.setting7};
  return json;
}

void PrintJson(const nlohmann::ordered_json& object) {
  // An indent of -1 keeps the object on a single line, so several objects can be read line by
  // line. The replace handler puts a substitute character where text is not valid UTF-8, as a file
  // name may be; the default handler would throw.
  const std::string text =
      object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // A failed write is not reported here. It stays in the stream's error flag, where
  // FlushStandardOutput finds it.
  std::fputs(text.c_str(), stdout);
  std::fputs("\n", stdout);
}

}  // namespace finalehost::cli
