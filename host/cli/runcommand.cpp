// "run PLUGIN DOCUMENT": runs one command of a plug-in on a score document, the way the host
// runs it from its plug-in menu, shows the plug-in's alerts and writes the changed document.
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "host/cli/commands.h"
#include "host/document/changes.h"
#include "host/document/tags.h"
#include "host/file/scorefile.h"
#include "host/host.h"
#include "host/messages.h"
#include "host/pluginlibrary.h"
#include "platform/platform.h"

namespace finalehost::cli {

namespace {

struct RunOptions {
  std::string plugin;
  std::string document;
  std::string command;
  std::string measures;
  std::string staves;
  std::string startPos;
  std::string endPos;
  std::string hostVersion = "0x11000000";
  std::string answer;
  std::string output;
  bool writeAnyway = false;
};

// "3" or "2-5", each number within 1 to 32767, the first not after the last.
bool ParseRange(const std::string& text, int16_t& first, int16_t& last) {
  const auto dash = text.find('-');
  uint32_t a = 0;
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

// A position within a measure: a whole number that the region's 32-bit field holds.
bool ParsePosition(const std::string& text, int32_t& position) {
  uint32_t number = 0;
  if (!ParseWholeNumber(text, INT32_MAX, number)) return false;
  position = static_cast<int32_t>(number);
  return true;
}

// Why no cell of the document can fall in `selection`, or nothing when one can.
std::string WhyNothingIsSelected(const EREGION& selection, const Document& document) {
  const EREGION whole = document.WholeDocument();
  if (whole.endMeasure == 0 || whole.endSlot == 0) {
    return "the document has " + std::to_string(whole.endMeasure) + " measures and " +
           std::to_string(whole.endSlot) + " staves: there is nothing to select";
  }
  if (selection.startMeasure < 1 || selection.startMeasure > selection.endMeasure ||
      selection.startSlot < 1 || selection.startSlot > selection.endSlot) {
    return "the selection's measures " + std::to_string(selection.startMeasure) + "-" +
           std::to_string(selection.endMeasure) + " or slots " +
           std::to_string(selection.startSlot) + "-" + std::to_string(selection.endSlot) +
           " are no range";
  }
  if (selection.endMeasure > whole.endMeasure || selection.endSlot > whole.endSlot) {
    return "the selection reaches past the document's " + std::to_string(whole.endMeasure) +
           " measures and " + std::to_string(whole.endSlot) + " staves";
  }
  if (selection.startMeasure != selection.endMeasure) return {};
  const std::string measure = std::to_string(selection.startMeasure);
  if (selection.startPos > selection.endPos) {
    return "the start position " + std::to_string(selection.startPos) +
           " is after the end position " + std::to_string(selection.endPos) + " in measure " +
           measure;
  }
  // Positions in a measure run from 0 to one short of its length.
  const int32_t length = document.score.MeasureDuration(selection.startMeasure);
  if (selection.startPos > 0 && selection.startPos >= length) {
    return "the start position " + std::to_string(selection.startPos) +
           " is past the end of measure " + measure + " (its length is " +
           std::to_string(length) + ")";
  }
  return {};
}

const char* ButtonsOf(uint32_t style) {
  switch (style & platform::kMessageBoxButtonMask) {
    case platform::kMessageBoxOk: return "OK";
    case platform::kMessageBoxOkCancel: return "OK, Cancel";
    case platform::kMessageBoxYesNoCancel: return "Yes, No, Cancel";
    case platform::kMessageBoxYesNo: return "Yes, No";
    default: return "?";
  }
}

const char* AnswerName(int32_t answer) {
  switch (answer) {
    case platform::kAnswerOk: return "OK";
    case platform::kAnswerCancel: return "Cancel";
    case platform::kAnswerYes: return "Yes";
    case platform::kAnswerNo: return "No";
    default: return "closed";
  }
}

// Shows an alert and answers it: a yes/no question from --answer, else at the prompt when the
// input is a terminal, else as a closed box.
int32_t AnswerAlert(const Alert& alert, const std::string& answer) {
  std::printf("\n[%s] (%s)\n%s\n", alert.caption.c_str(), ButtonsOf(alert.style),
              alert.text.c_str());
  int32_t result = platform::ClosedMessageBoxAnswer(alert.style);
  if ((alert.style & platform::kMessageBoxButtonMask) == platform::kMessageBoxYesNo) {
    if (answer == "yes") {
      result = platform::kAnswerYes;
    } else if (answer == "no") {
      result = platform::kAnswerNo;
    } else if (isatty(fileno(stdin))) {
      for (;;) {
        std::printf("Yes or No? ");
        std::fflush(stdout);
        std::string line;
        if (!std::getline(std::cin, line)) break;
        if (line == "y" || line == "yes" || line == "Y" || line == "Yes") {
          result = platform::kAnswerYes;
          break;
        }
        if (line == "n" || line == "no" || line == "N" || line == "No") {
          result = platform::kAnswerNo;
          break;
        }
      }
    }
  } else {
    result = platform::kAnswerOk;
  }
  std::printf("-> %s\n", AnswerName(result));
  return result;
}

const PluginCommand* FindCommand(const std::vector<PluginCommand>& commands,
                                 const std::string& wanted) {
  for (const PluginCommand& command : commands) {
    if (command.menuText == wanted || std::to_string(command.menuIndex) == wanted) return &command;
  }
  return nullptr;
}

int Fail(const std::string& message, int code = 2) {
  std::cerr << "error: " << message << "\n";
  SetExitCode(code);
  return code;
}

int RunCommand(const RunOptions& options) {
  Host& host = Host::Current();
  host.Reset();
  HostMessages::Current().Clear();
  Document document;
  std::string error;
  if (!ReadScoreFile(options.document, document, error)) return Fail(error);

  // The selection: from the options, else the one stored in the document, else everything.
  // The file keeps its own selection whatever the command ran on.
  const EREGION storedSelection = document.selection;
  EREGION selection = document.selection;
  const bool selectionGiven = !options.measures.empty() || !options.staves.empty() ||
                              !options.startPos.empty() || !options.endPos.empty();
  const bool wholeDocument = !selectionGiven && selection.startMeasure == 0;
  if (selectionGiven || wholeDocument) selection = document.WholeDocument();
  // The region is packed: its fields are read into aligned numbers first.
  int16_t first = 0;
  int16_t last = 0;
  if (!options.measures.empty()) {
    if (!ParseRange(options.measures, first, last)) {
      return Fail("--measures: '" + options.measures + "' is not a measure or range like 2-5");
    }
    selection.startMeasure = first;
    selection.endMeasure = last;
  }
  if (!options.staves.empty()) {
    if (!ParseRange(options.staves, first, last)) {
      return Fail("--staves: '" + options.staves + "' is not a slot or range like 1-3");
    }
    selection.startSlot = first;
    selection.endSlot = last;
  }
  int32_t position = 0;
  if (!options.startPos.empty()) {
    if (!ParsePosition(options.startPos, position)) {
      return Fail("--start-pos: '" + options.startPos +
                  "' is not a position (a whole number up to " + std::to_string(INT32_MAX) + ")");
    }
    selection.startPos = position;
  }
  if (!options.endPos.empty() && options.endPos != "end") {
    if (!ParsePosition(options.endPos, position)) {
      return Fail("--end-pos: '" + options.endPos + "' is not a position (a whole number up to " +
                  std::to_string(INT32_MAX) + ") or 'end'");
    }
    selection.endPos = position;
  }
  // Everything of an empty document is nothing, and the command may run on it; a selection
  // asked for, or stored, must hold a cell.
  if (!wholeDocument) {
    const std::string nothing = WhyNothingIsSelected(selection, document);
    if (!nothing.empty()) {
      return Fail(selectionGiven ? nothing : options.document + ": stored selection: " + nothing);
    }
  }
  document.selection = selection;
  const int16_t number = host.CurrentDocument().number;
  host.CurrentDocument() = document;
  host.CurrentDocument().number = number;

  uint32_t hostVersion = 0;
  ParseVersion(options.hostVersion, hostVersion);
  auto library = PluginLibrary::Open(options.plugin, error);
  if (!library) return Fail(error);
  const auto commands = library->StartUp(hostVersion);
  const PluginCommand* command = FindCommand(commands, options.command);
  if (command == nullptr) {
    std::string offered;
    for (const PluginCommand& c : commands) {
      offered += "\n  " + std::to_string(c.menuIndex) + "  " + c.menuText;
    }
    return Fail("the plug-in offers no command '" + options.command + "'; it offers:" + offered);
  }

  std::printf("%s: %s on measures %d-%d, staves %d-%d\n", options.document.c_str(),
              command->menuText.c_str(), selection.startMeasure, selection.endMeasure,
              selection.startSlot, selection.endSlot);
  host.SetAlertAnswerer([&](const Alert& alert) { return AnswerAlert(alert, options.answer); });
  const Document before = host.CurrentDocument();
  EREGION passed = selection;
  library->Invoke(static_cast<uint32_t>(command->menuIndex), &passed);
  library->Terminate();

  const Document& after = host.CurrentDocument();
  const DocumentChanges changes = ChangesBetween(before, after);
  const size_t tuplets = changes.CountOfTag(kTagTuplet);
  const size_t definition = changes.CountOfTag(kTagTupletPrefs);
  std::printf("\nTuplets changed: %zu\nDefault Tuplet Definition: %s\n", tuplets,
              definition > 0 ? "changed" : "unchanged");
  const size_t others = changes.records.size() - tuplets - definition;
  if (others > 0 || !changes.cells.empty()) {
    std::printf("Other changes: %zu records, %zu cells\n", others, changes.cells.size());
  }
  for (const HostMessage& message : HostMessages::Current().All()) {
    std::printf("Host message: %s\n", message.text.c_str());
  }
  // What the plug-in left behind makes the document suspect: an edit left open may be half
  // done. It is written only when the user asks for it.
  std::string leftovers;
  if (host.FramesOutstanding() > 0) {
    std::fprintf(stderr, "warning: the plug-in left %zu frames unfreed\n", host.FramesOutstanding());
    leftovers = std::to_string(host.FramesOutstanding()) + " frames unfreed";
  }
  if (!host.OpenEdits().empty()) {
    std::fprintf(stderr, "warning: the plug-in left %zu edits open\n", host.OpenEdits().size());
    leftovers += (leftovers.empty() ? "" : " and ") + std::to_string(host.OpenEdits().size()) +
                 " edits open";
  }
  const int code = leftovers.empty() ? 0 : 3;
  SetExitCode(code);
  if (code != 0 && !options.writeAnyway) {
    std::fprintf(stderr,
                 "Nothing written: the plug-in left %s, so the document may be half changed; "
                 "give --write-anyway to write it all the same\n",
                 leftovers.c_str());
    return code;
  }

  const std::string target = options.output.empty() ? options.document : options.output;
  if (!changes.Empty() || target != options.document) {
    Document saved = after;
    saved.selection = storedSelection;
    if (!WriteScoreFile(target, saved, error)) return Fail(error);
    std::printf("Written: %s\n", target.c_str());
  }
  return code;
}

}  // namespace

void AddRunCommand(CLI::App& app) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand("run", "Run one command of a plug-in on a score document");
  run->add_option("plugin", options->plugin, "Plug-in library")->required();
  run->add_option("document", options->document, "Score document")->required();
  run->add_option("-c,--command", options->command, "Menu text or menu index of the command")
      ->required();
  run->add_option("--measures", options->measures, "Selected measures, e.g. 3 or 2-5");
  run->add_option("--staves", options->staves, "Selected staves by slot, e.g. 1 or 1-3");
  run->add_option("--start-pos", options->startPos, "First position in the first measure");
  run->add_option("--end-pos", options->endPos, "Last position in the last measure, or 'end'");
  run->add_option("--host-version", options->hostVersion, "Host version to announce")
      ->check(VersionValidator());
  run->add_option("--answer", options->answer, "Answer to a yes/no question")
      ->check(CLI::IsMember({"yes", "no"}));
  run->add_option("-o,--output", options->output, "Where to write the result (default: in place)");
  run->add_flag("--write-anyway", options->writeAnyway,
                "Write the document even when the plug-in left frames unfreed or edits open "
                "(still exits with 3)");
  run->callback([options] { RunCommand(*options); });
}

}  // namespace finalehost::cli
