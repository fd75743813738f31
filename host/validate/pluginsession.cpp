/*
 * Gets a plug-in ready for a check: opens its library, starts it on the settings' host, and
 * collects its menu as raw bytes. A failed opening fills the caller's outcome and is told by null
 * or false, so a caller can hand that outcome on as it is. Menu records are lent to the plug-in
 * inside a block filled with one pattern value, and comparing the block with that value afterwards
 * shows where it wrote.
 */
#include "host/validate/pluginsession.h"

#include <cstring>

#include "host/host.h"

namespace finalehost::validate {

namespace {

// The most menu indexes the host asks for, as PluginLibrary::StartUp does.
constexpr uint32_t kMaxMenuIndexes = 256;

}  // namespace

std::unique_ptr<PluginLibrary> OpenPlugin(const CheckSettings& settings, CheckLog& log,
                                          CheckOutcome& failure) {
  log.Step("loading the library");
  std::string error;
  auto library = PluginLibrary::Open(settings.plugin, error);
  if (!library) {
    failure = CheckOutcome::Fail(error);
    // Tells a library that would not open from a document that could not be read, for which
    // OpenOnExample fills in a plain failure.
    failure.unusableLibrary = true;
  }
  return library;
}

bool OpenOnExample(const CheckSettings& settings, CheckLog& log, ExampleSession& session,
                   CheckOutcome& failure) {
  std::string error;
  if (!ExampleDocument(settings, session.example, error)) {
    failure = CheckOutcome::Fail(error);
    return false;
  }
  // The example is read first, so an unreadable document ends the check before any plug-in code is
  // loaded. OpenPlugin has filled `failure` when it answers null.
  session.library = OpenPlugin(settings, log, failure);
  return session.library != nullptr;
}

std::vector<PluginCommand> StartPlugin(PluginLibrary& library, const CheckSettings& settings,
                                       CheckLog& log) {
  log.Step("starting the plug-in: version, init and menu");
  return library.StartUp(*settings.host, settings.hostVersion);
}

PatternedMenuRecord::PatternedMenuRecord(uint8_t pattern) : pattern_(pattern) {
  bytes_.fill(pattern);
}

MenuRecordBytes PatternedMenuRecord::RecordBytes() const {
  MenuRecordBytes record;
  std::memcpy(record.data(), bytes_.data() + kHeadBytes, record.size());
  return record;
}

bool PatternedMenuRecord::RecordUntouched() const { return WrittenRange().first < 0; }

bool PatternedMenuRecord::HeadUntouched() const { return Untouched(0, kHeadBytes); }

bool PatternedMenuRecord::TailUntouched() const {
  return Untouched(kHeadBytes + sizeof(MenuItemRecord), bytes_.size());
}

bool PatternedMenuRecord::Untouched(size_t from, size_t to) const {
  for (size_t i = from; i < to; ++i) {
    if (bytes_[i] != pattern_) return false;
  }
  return true;
}

// Offsets count from the record's start, not the block's. Bytes 3 and 7 changed gives {3, 7}, even
// if those between kept the pattern. A write of the pattern's own value cannot be seen, so telling
// such writes takes a second run with another pattern.
std::pair<int, int> PatternedMenuRecord::WrittenRange() const {
  int first = -1;
  int last = -1;
  for (size_t i = 0; i < sizeof(MenuItemRecord); ++i) {
    if (bytes_[kHeadBytes + i] == pattern_) continue;
    if (first < 0) first = static_cast<int>(i);
    last = static_cast<int>(i);
  }
  return {first, last};
}

std::vector<MenuRecordBytes> EnumerateMenu(PluginLibrary& library) {
  std::vector<MenuRecordBytes> records;
  for (uint32_t index = 0; index < kMaxMenuIndexes; ++index) {
    // A write past the record lands in the guard bytes, not on what lies beside it.
    PatternedMenuRecord item(0);
    // The record of the index answered with 0 is dropped, even if the plug-in wrote into it.
    if (library.Enumerate(index, *item.Record()) == 0) break;
    records.push_back(item.RecordBytes());
  }
  return records;
}

std::string MenuText(const MenuRecordBytes& record) {
  const char* text = reinterpret_cast<const char*>(record.data());
  // Reads from the record's first byte, so it relies on menuText being the first field; the size
  // given is that of the field, not of the record.
  return FieldText(text, sizeof(MenuItemRecord::menuText));
}

}  // namespace finalehost::validate
