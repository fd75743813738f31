// "validate PLUGIN [DOCUMENT]": loads a plug-in as the host does, checks its exports and its
// menu, runs every command on a selection of a document with each answer to its questions,
// and reports what it left behind: frames not given back, edits left open, and changes outside
// the selection.
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "host/cli/commands.h"
#include "host/document/changes.h"
#include "host/document/selectionscope.h"
#include "host/document/tags.h"
#include "host/file/scorefile.h"
#include "host/host.h"
#include "host/pluginlibrary.h"
#include "platform/platform.h"

namespace finalehost::cli {

namespace {

struct ValidateOptions {
  std::string plugin;
  std::string document;
  std::string hostVersion = "0x11000000";
};

// Two staves, four measures of four quarters, a tuplet on every other entry, no two alike.
Document SampleDocument() {
  Document document;
  document.score.InstrumentList(kGlobalInstrumentList) = {1, 2};
  EDTTuplet2005 tuplet{};
  tuplet.styleFlags = 0x2111;
  tuplet.optionFlags = 0x000A;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
  document.records.Put(kTagTupletPrefs, ItemKey(0), RecordBytes(bytes, bytes + sizeof tuplet));
  for (int16_t measure = 1; measure <= 4; ++measure) {
    document.score.AddMeasure(4096);
    for (int16_t staff = 1; staff <= 2; ++staff) {
      auto& entries = document.score.Layer(staff, measure, 0);
      for (int i = 0; i < 4; ++i) {
        const EXENTRY entry = SingleNoteEntry(document.score.TakeEntryNumber(), 1024 * i, 1024,
                                              i % 2 == 0 ? kEntryTuplet : 0);
        entries.push_back(entry);
        if (i % 2 == 0) {
          tuplet.position1 = static_cast<int16_t>(entry.entryNumber);
          tuplet.setting2 = static_cast<int16_t>(measure + staff);
          document.records.Put(kTagTuplet, EntryKey(entry.entryNumber),
                               RecordBytes(bytes, bytes + sizeof tuplet));
        }
      }
    }
  }
  return document;
}

int Validate(const ValidateOptions& options) {
  int problems = 0;
  auto problem = [&](const std::string& what) {
    std::printf("  problem: %s\n", what.c_str());
    ++problems;
  };
  std::string error;
  auto library = PluginLibrary::Open(options.plugin, error);
  if (!library) {
    std::cerr << "error: " << error << "\n";
    SetExitCode(2);
    return 2;
  }
  std::printf("%s: the six exports are there\n", options.plugin.c_str());

  Document document = SampleDocument();
  if (!options.document.empty() && !ReadScoreFile(options.document, document, error)) {
    std::cerr << "error: " << error << "\n";
    SetExitCode(2);
    return 2;
  }
  uint32_t hostVersion = 0;
  ParseVersion(options.hostVersion, hostVersion);
  const auto commands = library->StartUp(hostVersion);
  std::printf("Menu for host version 0x%08" PRIX32 ": %zu commands\n", hostVersion,
              commands.size());
  for (const PluginCommand& command : commands) {
    if (command.menuText.empty() || command.menuText.size() >= 64) {
      problem("menu text of index " + std::to_string(command.menuIndex) +
              " is empty or fills its field without a terminating zero");
    }
  }

  // A selection that leaves music outside it on every side there is, and the first beat of
  // one cell inside it (where a command may find a single item to work on).
  EREGION wide = document.WholeDocument();
  if (wide.endMeasure >= 3) {
    wide.startMeasure = 2;
    wide.endMeasure = static_cast<int16_t>(wide.endMeasure - 1);
  }
  if (wide.endSlot >= 2) wide.endSlot = static_cast<int16_t>(wide.endSlot - 1);
  EREGION narrow = wide;
  narrow.endMeasure = narrow.startMeasure;
  narrow.endSlot = narrow.startSlot;
  narrow.endPos = 1023;

  Host& host = Host::Current();
  for (const EREGION& selection : {wide, narrow}) {
    std::printf("\nSelection: measures %d-%d, staves %d-%d, positions %d to %s\n",
                selection.startMeasure, selection.endMeasure, selection.startSlot,
                selection.endSlot, selection.startPos,
                selection.endPos == kRegionEndOfMeasure ? "the end"
                                                        : std::to_string(selection.endPos).c_str());
    for (const PluginCommand& command : commands) {
      for (int32_t answer : {platform::kAnswerYes, platform::kAnswerNo}) {
        host.Reset();
        host.CurrentDocument() = document;
        host.CurrentDocument().number = 1;
        host.CurrentDocument().selection = selection;
        bool asked = false;
        host.SetAlertAnswerer([&](const Alert& alert) {
          const bool question =
              (alert.style & platform::kMessageBoxButtonMask) == platform::kMessageBoxYesNo;
          asked = asked || question;
          return question ? answer : platform::kAnswerOk;
        });
        const Document before = host.CurrentDocument();
        EREGION passed = selection;
        library->Invoke(static_cast<uint32_t>(command.menuIndex), &passed);
        const DocumentChanges changes = ChangesBetween(before, host.CurrentDocument());
        const ChangesOutsideSelection outside = ChangesOutside(before, changes, selection);
        std::printf("%s%s: %zu alerts, %zu records changed\n", command.menuText.c_str(),
                    asked ? (answer == platform::kAnswerYes ? " (Yes)" : " (No)") : "",
                    host.Alerts().size(), changes.records.size());
        if (host.FramesOutstanding() > 0) {
          problem(std::to_string(host.FramesOutstanding()) + " frames not given back");
        }
        if (!host.OpenEdits().empty()) {
          problem(std::to_string(host.OpenEdits().size()) + " edits left open");
        }
        if (!outside.cells.empty()) {
          problem(std::to_string(outside.cells.size()) + " cells changed outside the selection");
        }
        if (!outside.entryRecords.empty()) {
          problem(std::to_string(outside.entryRecords.size()) +
                  " entry records changed outside the selection");
        }
        if (!asked) break;  // a command that asks nothing runs once
      }
    }
  }
  std::printf("%s\n", problems == 0 ? "Valid: nothing left behind, nothing changed outside the "
                                      "selection."
                                    : (std::to_string(problems) + " problems").c_str());
  library->Terminate();
  SetExitCode(problems == 0 ? 0 : 1);
  return ExitCode();
}

}  // namespace

void AddValidateCommand(CLI::App& app) {
  auto options = std::make_shared<ValidateOptions>();
  CLI::App* validate = app.add_subcommand(
      "validate", "Check a plug-in library: exports, menu, and what its commands leave behind");
  validate->add_option("plugin", options->plugin, "Plug-in library")->required();
  validate->add_option("document", options->document,
                       "Score document to run the commands on (default: a built-in one)");
  validate->add_option("--host-version", options->hostVersion, "Host version to announce")
      ->check(VersionValidator());
  validate->callback([options] { Validate(*options); });
}

}  // namespace finalehost::cli
