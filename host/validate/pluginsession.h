// What most checks start with: the library opened, the plug-in started as the host starts it,
// and its menu as the raw records it filled.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/pluginlibrary.h"
#include "host/validate/check.h"
#include "host/validate/testdocuments.h"

namespace finalehost::validate {

// Opens the library. On failure answers null and sets `failure` to the outcome that says the
// library cannot be used as a plug-in.
std::unique_ptr<PluginLibrary> OpenPlugin(const CheckSettings& settings, CheckLog& log,
                                          CheckOutcome& failure);

// What the checks that call the plug-in on one document start with: the example document (or
// the one the user named) read, and the library opened.
struct ExampleSession {
  NamedDocument example;
  std::unique_ptr<PluginLibrary> library;
};

// Reads the document, then opens the library. On failure answers false and sets `failure` to
// why the document cannot be read or the library cannot be used.
bool OpenOnExample(const CheckSettings& settings, CheckLog& log, ExampleSession& session,
                   CheckOutcome& failure);

// The host's start-up on the settings' host: their version told, init, the menu enumerated
// from index 0 until the plug-in answers 0.
std::vector<PluginCommand> StartPlugin(PluginLibrary& library, const CheckSettings& settings,
                                       CheckLog& log);

// A menu item record as the plug-in left it, all its bytes.
using MenuRecordBytes = std::array<uint8_t, sizeof(MenuItemRecord)>;

// A menu item record inside a larger block of the host's, with guard bytes before and after it,
// every byte set to a pattern first, so that a write to any byte the plug-in should not touch
// shows, and a write out of the record's bounds lands in the host's block.
class PatternedMenuRecord {
 public:
  static constexpr size_t kHeadBytes = 64;
  static constexpr size_t kTailBytes = 64;
  explicit PatternedMenuRecord(uint8_t pattern);
  MenuItemRecord* Record() { return reinterpret_cast<MenuItemRecord*>(bytes_.data() + kHeadBytes); }
  MenuRecordBytes RecordBytes() const;
  // Whether every byte of the record / of the host's bytes before or after it still holds the
  // pattern.
  bool RecordUntouched() const;
  bool HeadUntouched() const;
  bool TailUntouched() const;
  // The first and last byte of the record that no longer hold the pattern (-1 when none).
  std::pair<int, int> WrittenRange() const;

 private:
  bool Untouched(size_t from, size_t to) const;

  uint8_t pattern_;
  std::array<uint8_t, kHeadBytes + sizeof(MenuItemRecord) + kTailBytes> bytes_;
};

// Enumerates from index 0 until the plug-in answers 0, as the host does, into zeroed records
// with guard bytes around them, and answers every record it filled (at most a host's limit of
// indexes).
std::vector<MenuRecordBytes> EnumerateMenu(PluginLibrary& library);

// The record's menu text, up to its first zero.
std::string MenuText(const MenuRecordBytes& record);

}  // namespace finalehost::validate
