// The checks of the plug-in's menu: what Enumerate writes for every kind of index, whether the
// menu stays the same, and whether the menu status call changes anything.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/versiontext.h"
#include "host/validate/checklist.h"
#include "host/validate/pluginsession.h"
#include "host/validate/scope.h"
#include "host/validate/testdocuments.h"

namespace finalehost::validate {

namespace {

// Every strictness asks for each index of the 16 bits the plug-in reads, the menu's and all
// past its end (the negative ones from 0x8000 on), then for wider ones: one whose low 16 bits
// are a listed index, the largest, and a negative one.
constexpr uint32_t kIndexesOf16Bits = 0x10000;
// The first one has 1 in its low 16 bits, which is a listed index if the menu has at least two
// commands.
constexpr uint32_t kWiderMenuIndexes[] = {0x10001, 0x7FFFFFFF, 0xFFFFFFFF};
// Added from strictness 6: the edges of the 32-bit word.
constexpr uint32_t kStricterMenuIndexes[] = {0x10000, 0x80000000};
// The indexes past the menu's end that get a step of their own in the log; the others are told
// in blocks.
constexpr size_t kIndexesOneByOne = 8;
// The size of the index blocks that share one step in the log; a crash among them is narrowed down
// to at most this many indexes.
constexpr uint32_t kIndexBlock = 1024;
// Two patterns, so that a plug-in writing back the one it found is caught by the other.
constexpr uint8_t kPatterns[] = {0xA5, 0x5A};

// Writes small indexes in decimal, those from -65535 to -1 as negative numbers and the others in
// hexadecimal: 0xFFFFFFFF gives "index -1", 0x80000000 gives "index 0x80000000". Callers cut off
// the first six characters to get the bare number, so the prefix must keep that length.
std::string IndexText(uint32_t index) {
  char text[48];
  if (index <= 0xFFFF) {
    std::snprintf(text, sizeof text, "index %" PRIu32, index);
  } else if (static_cast<int32_t>(index) < 0 && static_cast<int32_t>(index) >= -0xFFFF) {
    std::snprintf(text, sizeof text, "index %" PRId32, static_cast<int32_t>(index));
  } else {
    std::snprintf(text, sizeof text, "index 0x%" PRIX32, index);
  }
  return text;
}

// "0: 1, 1 to 32767: 0, 32768 to 65535: 1, 0x10001: 1": the answers in order, a run of the
// same answer to consecutive indexes as one.
std::string AnswersText(const std::vector<std::pair<uint32_t, uint32_t>>& answers) {
  std::string text;
  // Each round takes the longest run that starts at start. Answers of 1 for index 0 and 0 for
  // indexes 1 and 2 become "0: 1, 1 to 2: 0". The list is in the order of asking, so 0x10000,
  // asked after the wider indexes, does not join a run that ends at 65535.
  for (size_t start = 0; start < answers.size();) {
    size_t end = start;
    while (end + 1 < answers.size() && answers[end + 1].first == answers[end].first + 1 &&
           answers[end + 1].second == answers[start].second) {
      ++end;
    }
    text += (text.empty() ? "" : ", ") + IndexText(answers[start].first).substr(6);
    if (end > start) text += " to " + IndexText(answers[end].first).substr(6);
    text += ": " + std::to_string(answers[start].second);
    start = end + 1;
  }
  return text;
}

// What the host reads from a record: the texts up to their first zero and the two options.
struct MenuContent {
  std::string menuText;
  std::string description;
  std::string shortTitle;
  uint16_t option1 = 0;
  uint16_t option2 = 0;
  // Compares the three texts and both options. Bytes behind a text's terminating zero are not part
  // of the content and cannot make two records differ.
  bool operator==(const MenuContent&) const = default;
};

MenuContent ContentOf(const MenuRecordBytes& bytes) {
  MenuItemRecord record;
  // The bytes are copied into a record instead of being viewed through a cast pointer, which would
  // depend on their alignment.
  std::memcpy(&record, bytes.data(), sizeof record);
  return {FieldText(record.menuText, sizeof record.menuText),
          FieldText(record.description, sizeof record.description),
          FieldText(record.shortTitle, sizeof record.shortTitle), record.option1, record.option2};
}

// The menu text of each record, with a problem for each record the host cannot show.
void CheckRecords(const std::vector<MenuRecordBytes>& menu, Findings& findings) {
  // The texts seen so far; a failed insertion tells that an earlier record has the same text.
  std::set<std::string> texts;
  for (size_t index = 0; index < menu.size(); ++index) {
    MenuItemRecord record;
    std::memcpy(&record, menu[index].data(), sizeof record);
    const std::string at = "index " + std::to_string(index) + ": ";
    // The search stops at the end of the field, so a length equal to the field's size means that
    // no zero was found in it.
    const size_t textLength = strnlen(record.menuText, sizeof record.menuText);
    if (textLength == 0) findings.Add(at + "the menu text is empty");
    if (textLength == sizeof record.menuText) {
      findings.Add(at + "the menu text fills its field without a terminating zero");
    }
    if (strnlen(record.shortTitle, sizeof record.shortTitle) == sizeof record.shortTitle) {
      findings.Add(at + "the short title fills its field without a terminating zero");
    }
    // Empty texts are left out, as they are already reported above and would otherwise be named
    // again as duplicates of each other.
    if (textLength > 0 && !texts.insert(ContentOf(menu[index]).menuText).second) {
      findings.Add(at + "the menu text '" + ContentOf(menu[index]).menuText +
                   "' is that of an earlier command");
    }
  }
}

}  // namespace

// Reads the menu once as the reference, then asks for every 16-bit index and a few wider ones,
// with a record filled with each pattern in turn. An answer of 0 must leave the record untouched;
// another answer is compared with the reference menu.
CheckOutcome MenuEnumerateCheck(const CheckSettings& settings, CheckLog& log) {
  CheckOutcome failure;
  auto library = OpenPlugin(settings, log, failure);
  if (!library) return failure;
  StartPlugin(*library, settings, log);
  const std::vector<MenuRecordBytes> menu = EnumerateMenu(*library);
  Findings findings(log);
  CheckRecords(menu, findings);

  std::vector<uint32_t> indexes;
  // With two patterns this makes 131072 calls for the 16-bit range alone, which is why most of
  // them share a step in the log.
  for (uint32_t index = 0; index < kIndexesOf16Bits; ++index) indexes.push_back(index);
  indexes.insert(indexes.end(), std::begin(kWiderMenuIndexes), std::end(kWiderMenuIndexes));
  if (settings.strictness >= 6) {
    indexes.insert(indexes.end(), std::begin(kStricterMenuIndexes), std::end(kStricterMenuIndexes));
  }
  std::vector<std::pair<uint32_t, uint32_t>> answers;
  for (const uint32_t index : indexes) {
    // The count before the first pattern tells whether this index already has a problem, in which
    // case the second pattern is skipped.
    const size_t problemsBefore = findings.Count();
    for (const uint8_t pattern : kPatterns) {
      if (findings.Count() > problemsBefore) break;  // one index, one set of problems
      const std::string at = IndexText(index);
      // A step for each index would flood the channel: the indexes past the menu's own go in
      // blocks, which still tell where a crash happened.
      if (index < menu.size() + kIndexesOneByOne || index >= kIndexesOf16Bits) {
        log.Step("enumerating " + at + " into a record filled with a pattern");
      } else if (pattern == kPatterns[0] &&
                 (index == menu.size() + kIndexesOneByOne || index % kIndexBlock == 0)) {
        // The last index of the block that holds this one. With a menu of three commands the
        // indexes 0 to 10 get their own steps, the next step covers 11 to 1023 and the one after
        // it 1024 to 2047.
        const uint32_t blockEnd = (index / kIndexBlock + 1) * kIndexBlock - 1;
        log.Step("enumerating indexes " + std::to_string(index) + " to " +
                 std::to_string(blockEnd) + " into records filled with a pattern");
      }
      // A new record for each call, so that bytes written for one index are not taken for those of
      // the next.
      PatternedMenuRecord record(pattern);
      const uint32_t answer = library->Enumerate(index, *record.Record());
      // Noted for the first pattern alone, which is asked for every index, so each index appears
      // once in the list of answers.
      if (pattern == kPatterns[0]) answers.emplace_back(index, answer);
      // The bytes on both sides are looked at whatever the answer was, since a call that fills in
      // a command can write too far just as one that answers 0 can.
      if (!record.HeadUntouched()) {
        findings.Add(at + ": wrote before the start of the menu item record");
      }
      if (!record.TailUntouched()) {
        findings.Add(at + ": wrote past the end of the " + std::to_string(sizeof(MenuItemRecord)) +
                     "-byte menu item record");
      }
      const bool listed = index < menu.size();
      if (answer == 0) {
        if (listed) findings.Add(at + " is in the menu but answered 0 when asked again");
        if (!record.RecordUntouched()) {
          // The range runs from the first to the last byte that differs, so bytes in between may
          // still hold the pattern.
          const auto [first, last] = record.WrittenRange();
          findings.Add(at + " answered 0 but wrote bytes " + std::to_string(first) + " to " +
                       std::to_string(last) + " of the record");
        }
        continue;
      }
      // From here on the content is compared and not the raw bytes: what the plug-in leaves
      // unwritten behind a text still holds the pattern and would differ between two good answers.
      const MenuContent content = ContentOf(record.RecordBytes());
      if (listed) {
        if (!(content == ContentOf(menu[index]))) {
          findings.Add(at + " filled another record than at start-up");
        }
      } else if (index > menu.size() && index <= 0x7FFF) {
        findings.Add(at + " lies past the end of the menu (which ends at index " +
                     std::to_string(menu.size()) + ") but answered a command");
      } else if (std::none_of(menu.begin(), menu.end(), [&](const MenuRecordBytes& known) {
                   return ContentOf(known) == content;
                 })) {
        // Reached when no command of the menu has this content. An index from 0x8000 on that
        // answers with a known command is accepted, as happens for 0x10001 if the plug-in reads
        // just the low 16 bits and finds index 1.
        findings.Add(at + " answered a command that is not in the menu ('" + content.menuText +
                     "')");
      }
    }
  }
  log.Note("answers: " + AnswersText(answers));
  library->Terminate();
  return findings.Outcome(
      "indexes 0 to 65535, 0x10001, 0x7FFFFFFF and -1: past the list 0 and the record and the "
      "bytes around it untouched byte for byte, the others a command of the menu");
}

// Compares menus in three ways: repeated enumeration and switching versions within one load, a
// fresh load for each version, and the place of each command across the versions. The menus noted
// in the first pass are the reference for the later ones.
CheckOutcome MenuStableCheck(const CheckSettings& settings, CheckLog& log) {
  std::vector<uint32_t> versions = {0x10FFFFFF, 0x11000000};
  // Put in front to keep the list ascending, while the newest version goes to the end. The version
  // from the settings is appended if it is not among them, wherever it would belong in the order.
  if (settings.strictness >= 6) versions.insert(versions.begin(), 0x0F000200);
  if (settings.strictness >= 6) versions.push_back(0x1B000000);
  if (std::find(versions.begin(), versions.end(), settings.hostVersion) == versions.end()) {
    versions.push_back(settings.hostVersion);
  }
  Findings findings(log);
  std::map<uint32_t, std::vector<MenuRecordBytes>> menus;
  {
    CheckOutcome failure;
    // This library belongs to the enclosing block and is released at its end, so the reloads
    // further down start without it.
    auto library = OpenPlugin(settings, log, failure);
    if (!library) return failure;
    bool initialised = false;
    for (const uint32_t version : versions) {
      log.Step("enumerating at host version " + VersionText(version));
      library->Version(version);
      // Init follows the first Version call and is not repeated; the later versions are told to a
      // plug-in that is already running.
      if (!initialised) {
        uint32_t flags = 0;
        library->Init(flags);
        initialised = true;
      }
      menus[version] = EnumerateMenu(*library);
      // Together with the call above that makes three enumerations. The loop ends at the first
      // difference, so a version yields at most one such finding.
      for (int again = 0; again < 2; ++again) {
        if (EnumerateMenu(*library) != menus[version]) {
          findings.Add("two enumerations at host version " + VersionText(version) + " differ");
          break;
        }
      }
    }
    // Going backwards tells the plug-in an older state after a newer one, which shows a menu that
    // only ever grows or that depends on the versions told earlier.
    for (auto version = versions.rbegin(); version != versions.rend(); ++version) {
      log.Step("telling host version " + VersionText(*version) + " again");
      library->Version(*version);
      if (EnumerateMenu(*library) != menus[*version]) {
        findings.Add("told host version " + VersionText(*version) +
                     " again after the others, the plug-in offers another menu");
      }
    }
    library->Terminate();
  }
  for (const uint32_t version : versions) {
    log.Step("reloading the library for host version " + VersionText(version));
    CheckOutcome failure;
    // Here each version is the first and sole one the plug-in hears after loading, so a menu that
    // differs from the noted one depends on what was told before it.
    auto library = OpenPlugin(settings, log, failure);
    if (!library) return failure;
    library->Version(version);
    uint32_t flags = 0;
    library->Init(flags);
    if (EnumerateMenu(*library) != menus[version]) {
      findings.Add("after a reload at host version " + VersionText(version) +
                   " the plug-in offers another menu");
    }
    library->Terminate();
  }
  // A command offered on both sides of a version keeps its place in the menu.
  std::map<std::string, std::pair<size_t, uint32_t>> places;
  std::string counts;
  for (const uint32_t version : versions) {
    const auto& menu = menus[version];
    counts +=
        (counts.empty() ? "" : ", ") + VersionText(version) + ": " + std::to_string(menu.size());
    for (size_t index = 0; index < menu.size(); ++index) {
      const std::string text = MenuText(menu[index]);
      // Keeps the index and version where a text was first seen; later places are compared with
      // that first one. A command at index 1 in one version and at index 2 in the next is a
      // finding, and so is a text that appears twice within one menu.
      auto [place, added] = places.try_emplace(text, index, version);
      if (!added && place->second.first != index) {
        findings.Add("'" + text + "' is index " + std::to_string(place->second.first) +
                     " at host version " + VersionText(place->second.second) + " but index " +
                     std::to_string(index) + " at " + VersionText(version));
      }
    }
  }
  log.Note("commands by host version: " + counts);
  return findings.Outcome("the same menu across calls, reloads and host versions (" + counts +
                          " commands)");
}

// Asks the status of each listed index and of three outside the list, then looks at whether the
// document, the frames, edits and alerts of the host, and the menu are as they were. The status
// values themselves are not judged, just noted.
CheckOutcome MenuStatusCheck(const CheckSettings& settings, CheckLog& log) {
  ExampleSession session;
  CheckOutcome failure;
  if (!OpenOnExample(settings, log, session, failure)) return failure;
  StartPlugin(*session.library, settings, log);
  const std::vector<MenuRecordBytes> menu = EnumerateMenu(*session.library);
  Host& host = *settings.host;
  // The host is set up after the start and the enumeration, so the status calls are the only calls
  // into the plug-in between here and the tests of the host below.
  host.Reset();
  host.SetVersion(settings.hostVersion);
  host.OpenDocument(session.example.document);
  std::vector<uint32_t> indexes;
  for (uint32_t index = 0; index < menu.size(); ++index) indexes.push_back(index);
  // The first index past the end, then -1 and the largest positive one.
  indexes.insert(indexes.end(), {static_cast<uint32_t>(menu.size()), 0xFFFFFFFF, 0x7FFFFFFF});
  Findings findings(log);
  std::string answers;
  for (const uint32_t index : indexes) {
    log.Step("asking the menu status of " + IndexText(index));
    const uint32_t answer = session.library->GetMenuStatus(index);
    // Asked twice in a row with nothing in between, so a differing answer means that the call
    // depends on something other than the index and the document.
    const uint32_t again = session.library->GetMenuStatus(index);
    if (again != answer) {
      findings.Add("the status of " + IndexText(index) + " answered " + std::to_string(answer) +
                   " and then " + std::to_string(again));
    }
    answers +=
        (answers.empty() ? "" : ", ") + IndexText(index).substr(6) + ": " + std::to_string(answer);
  }
  // The host's current document is compared with the example it was opened from, once after all
  // the calls, so a finding does not tell which index caused the change.
  for (const std::string& change : AnyChanges(session.example.document, host.CurrentDocument())) {
    findings.Add("a status call changed the document: " + change);
  }
  if (host.FramesOutstanding() > 0 || !host.OpenEdits().empty()) {
    findings.Add("status calls left frames or edits behind");
  }
  if (!host.Alerts().empty()) {
    findings.Add("status calls raised " + std::to_string(host.Alerts().size()) + " alert(s)");
  }
  // Enumerating comes after the host has been examined, so that anything this call did would not
  // be put down to the status calls.
  if (EnumerateMenu(*session.library) != menu) findings.Add("after status calls the menu differs");
  session.library->Terminate();
  log.Note("status answers: " + answers);
  return findings.Outcome(
      "status calls for every index change neither the document nor the "
      "menu");
}

}  // namespace finalehost::validate
