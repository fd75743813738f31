/*
 * Turns raw fuzz bytes into checks of the score reader, the plug-in's commands and the MusicXML
 * import. A refused input must produce an error that names its source and leave the document
 * empty; an accepted one must survive being written and read again. Commands are also run twice on
 * the same input, and both runs must agree. The checks run inside Guarded and hand their findings
 * up as an Outcome, which AbortOn turns into the end of the process. All command runs share
 * Host::Current() and one loaded plug-in, so the host is reset before each.
 */
#include "fuzz/harness.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "fuzz/musicxmlchecks.h"
#include "host/commandrun.h"
#include "host/document/document.h"
#include "host/file/scorefile.h"
#include "host/host.h"
#include "host/musicxml/importer.h"
#include "host/pluginlibrary.h"
#include "platform/platform.h"

namespace fuzzharness {

namespace {

using finalehost::Alert;
using finalehost::CommandRun;
using finalehost::Document;
using finalehost::Host;
using finalehost::PluginCommand;
using finalehost::PluginLibrary;

// The name the reader's errors must start with.
constexpr const char* kSource = "fuzz-input";

std::string Text(const uint8_t* data, size_t size) {
  // The size is passed along, so zero bytes inside the input are kept and do not end the text.
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Runs a check and turns an exception that escapes it into a problem.
Outcome Guarded(const std::function<Outcome()>& check) {
  try {
    return check();
  } catch (const std::exception& failure) {
    return {std::string("an exception escaped: ") + failure.what(), std::nullopt};
  } catch (...) {
    return {std::string("an exception escaped that is no std::exception"), std::nullopt};
  }
}

// Where two texts part, for the message about them.
std::string FirstDifference(const std::string& first, const std::string& second) {
  size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  // When one text is the start of the other, the shorter length is named: "abc" and "abcd" part at
  // byte 3 of 3 and 4.
  return " (the texts part at byte " + std::to_string(at) + " of " + std::to_string(first.size()) +
         " and " + std::to_string(second.size()) + ")";
}

// A refused input: one error that names the file, and the document as it was.
Outcome Refused(const std::string& error, const Document& untouched, const std::string& source) {
  // Searching backwards from position 0 can match only at the very start, so a source named later
  // in the message does not count.
  if (error.rfind(source + ": ", 0) != 0) {
    return {
        "the input was refused with an error that does not name " + source + ": '" + error + "'",
        error};
  }
  // Formatted once and kept, since refused inputs are frequent and the text of an empty document
  // stays the same.
  static const std::string kEmpty = finalehost::FormatScore(Document{});
  if (finalehost::FormatScore(untouched) != kEmpty) {
    return {"the input was refused but the document changed", error};
  }
  return {std::nullopt, error};
}

// A document writes a text that reads back to the same content and writes the same text again.
Problem CheckRoundTrip(const Document& document, const std::string& what) {
  const std::string first = finalehost::FormatScore(document);
  Document reread;
  std::string error;
  if (!finalehost::ParseScore(first, "written", reread, error)) {
    return what + ": the reader refuses what the writer wrote: " + error;
  }
  // Comparing texts alone is not enough: a value the writer leaves out would be missing from both
  // texts, and they would still agree.
  if (!reread.SameContent(document)) {
    return what + ": what was written reads back to other music or records";
  }
  const std::string second = finalehost::FormatScore(reread);
  if (second != first) {
    return what + ": written, read and written again, the text differs" +
           FirstDifference(first, second);
  }
  return std::nullopt;
}

// The plug-in stays loaded for the life of the process: libFuzzer keeps reading the coverage
// counters of every module it has seen, so a module must never be unloaded under it.
PluginLibrary* LoadedPlugin(const std::string& path, std::string& error) {
  // Allocated and never deleted, so no destructor at process exit closes the libraries, and the
  // raw pointers handed out stay valid.
  static auto* loaded = new std::map<std::string, std::unique_ptr<PluginLibrary>>;
  // A first request creates an empty entry. If opening fails the entry stays null, so the next
  // call tries again and sets the error anew.
  auto& library = (*loaded)[path];
  if (!library) library = PluginLibrary::Open(path, error);
  return library.get();
}

// One command run as `finalehost run` runs it, and what it left.
struct CommandOutcome {
  Document after;       // with the document's own selection, as `run` writes it
  std::string written;  // `after` as a score file
  std::vector<Alert> alerts;
  bool askedYesNo = false;
};

std::string Describe(const PluginCommand& command, int32_t answer) {
  return "'" + command.menuText + "' answered " + (answer == platform::kAnswerYes ? "Yes" : "No");
}

// Runs one command on a freshly reset host and fills `outcome` only when nothing was left behind.
// On a problem the document, text and alerts in it stay unset, so the caller must stop there.
Problem RunCommand(PluginLibrary& plugin, const Document& input, const PluginCommand& command,
                   int32_t answer, CommandOutcome& outcome) {
  Host& host = Host::Current();
  host.Reset();
  Document& current = host.OpenDocument(input);
  // Start measure 0 stands for no selection; the command then gets the whole document to work on.
  current.selection = input.selection.startMeasure == 0 ? input.WholeDocument() : input.selection;
  // A copy, because the plug-in receives its address and may write to it without touching the
  // document's selection.
  EREGION passed = current.selection;
  // The run takes in the plug-in's start-up too. The host holds what the input holds, which
  // stays as it is: the document before.
  CommandRun run(host, input);

  plugin.StartUp(host, Host::kAnnouncedVersion);
  host.SetAlertAnswerer([&outcome, answer](const Alert& alert) {
    // Only the button bits decide, whatever icon the box shows. Any box other than Yes/No is
    // answered OK and does not count as a question.
    if ((alert.style & platform::kMessageBoxButtonMask) != platform::kMessageBoxYesNo) {
      return platform::kAnswerOk;
    }
    outcome.askedYesNo = true;
    return answer;
  });
  run.Invoke(plugin, static_cast<uint32_t>(command.menuIndex), &passed);
  // The three counts are read before Terminate, so clean-up done while shutting down cannot hide
  // what the command itself left.
  const size_t frames = run.FramesUnfreed();
  const size_t freedTwice = run.FramesFreedTwice();
  const size_t edits = run.EditsOpen();
  plugin.Terminate();
  // The answerer holds a reference to the caller's `outcome`, so it must not stay on the shared
  // host after this run.
  host.SetAlertAnswerer(nullptr);

  const std::string what = Describe(command, answer);
  if (frames != 0) return what + " left " + std::to_string(frames) + " frames unfreed";
  if (freedTwice != 0) return what + " freed " + std::to_string(freedTwice) + " frames twice";
  if (edits != 0) return what + " left " + std::to_string(edits) + " edits open";
  outcome.alerts.assign(run.Alerts().begin(), run.Alerts().end());
  outcome.after = run.After();
  // The input's selection goes back in, so a whole-document selection put in above does not show
  // up as a change.
  outcome.after.selection = input.selection;
  outcome.written = finalehost::FormatScore(outcome.after);
  return std::nullopt;
}

// Order counts, and so does the answer given: the same boxes in another sequence are a difference.
bool SameAlerts(const std::vector<Alert>& first, const std::vector<Alert>& second) {
  if (first.size() != second.size()) return false;
  for (size_t i = 0; i < first.size(); ++i) {
    if (first[i].caption != second[i].caption || first[i].text != second[i].text ||
        first[i].style != second[i].style || first[i].answer != second[i].answer) {
      return false;
    }
  }
  return true;
}

// Every command with both answers on one document that the reader took.
Problem CheckEveryCommand(PluginLibrary& plugin, const Document& input) {
  Host& host = Host::Current();
  host.Reset();
  // This start-up serves only to list the commands. It is ended at once because RunCommand starts
  // the plug-in again for every run.
  const std::vector<PluginCommand> commands = plugin.StartUp(host, Host::kAnnouncedVersion);
  plugin.Terminate();
  // Without this test the loop below would have nothing to do and the check would pass without
  // running a command.
  if (commands.empty()) return std::string("the plug-in offers no command");
  for (const PluginCommand& command : commands) {
    // A command that asks no Yes/No question costs two runs, one that asks costs four.
    for (const int32_t answer : {platform::kAnswerYes, platform::kAnswerNo}) {
      const std::string what = Describe(command, answer);
      CommandOutcome first;
      CommandOutcome second;
      if (Problem problem = RunCommand(plugin, input, command, answer, first)) return problem;
      if (Problem problem = RunCommand(plugin, input, command, answer, second)) return problem;
      if (second.written != first.written) {
        return what + " leaves another document the second time" +
               FirstDifference(first.written, second.written);
      }
      if (!SameAlerts(first.alerts, second.alerts)) {
        return what + " shows other alerts the second time";
      }
      // The first document is enough, as the second has just been shown to write the same text.
      if (Problem problem = CheckRoundTrip(first.after, what)) return problem;
      // A command that asked nothing runs the same with either answer.
      if (!first.askedYesNo) break;
    }
  }
  return std::nullopt;
}

// The file the import reads: one per process, in the temporary folder.
const std::string& ImportPath() {
  // The process number in the name keeps fuzzers running side by side from overwriting each
  // other's input.
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("mivo-fuzz-" + std::to_string(getpid()) + ".musicxml"))
                                      .string();
  return path;
}

}  // namespace

Outcome CheckScoreReader(const uint8_t* data, size_t size) {
  return Guarded([&]() -> Outcome {
    Document document;
    std::string error;
    if (!finalehost::ParseScore(Text(data, size), kSource, document, error)) {
      return Refused(error, document, kSource);
    }
    return {CheckRoundTrip(document, "the document read"), std::nullopt};
  });
}

Outcome CheckCommands(const uint8_t* data, size_t size, const std::string& pluginPath) {
  return Guarded([&]() -> Outcome {
    Document input;
    std::string error;
    if (!finalehost::ParseScore(Text(data, size), kSource, input, error)) {
      return Refused(error, input, kSource);
    }
    // The measure count is raised to at least 0 before the cast, as a negative one would become a
    // huge unsigned number. 3 staves by 40 measures give 120 cells; 3 staves by -1 measures give
    // 0.
    const size_t cells = input.score.GlobalStaves().size() *
                         static_cast<size_t>(std::max<int16_t>(input.score.MeasureCount(), 0));
    // Too large to run every command on: the empty outcome reports neither a problem nor a
    // refusal.
    if (cells > kMaxCommandCells) return {};
    PluginLibrary* plugin = LoadedPlugin(pluginPath, error);
    if (plugin == nullptr) return {"the plug-in does not load: " + error, std::nullopt};
    return {CheckEveryCommand(*plugin, input), std::nullopt};
  });
}

// Fills the map ahead of the first input, so a plug-in that cannot load is reported before any
// fuzzing starts.
Problem LoadPlugin(const std::string& pluginPath) {
  std::string error;
  if (LoadedPlugin(pluginPath, error) == nullptr) return "the plug-in does not load: " + error;
  return std::nullopt;
}

Outcome CheckMusicXmlImport(const uint8_t* data, size_t size, bool proofMayRefuse) {
  return Guarded([&]() -> Outcome {
    const std::string& path = ImportPath();
    {
      // The inner block ends the stream's life, which flushes and closes the file before the
      // importer opens it.
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
      if (!file) return {"cannot write the input to " + path, std::nullopt};
    }
    Document document;
    std::string error;
    const bool imported = finalehost::ImportMusicXml(path, document, error);
    // Removed before the result is looked at, so a refusal and the returns below leave no file
    // behind.
    std::remove(path.c_str());
    // The importer was given a path, so its error must start with that path and not with kSource.
    if (!imported) return Refused(error, document, path);
    if (Problem problem = CheckRoundTrip(document, "the document imported"))
      return {problem, std::nullopt};
    // The input is taken from memory again, since the file has already been removed.
    if (Problem problem = CheckMusicXmlWriteBack(Text(data, size), path, document, proofMayRefuse))
      return {problem, std::nullopt};
    return {CheckMusicXmlExport(document), std::nullopt};
  });
}

Outcome CheckTarget(const std::string& target, const std::string& input,
                    const std::string& pluginPath, bool proofMayRefuse) {
  const auto* data = reinterpret_cast<const uint8_t*>(input.data());
  if (target == "score_reader") return CheckScoreReader(data, input.size());
  if (target == "commands") return CheckCommands(data, input.size(), pluginPath);
  if (target == "musicxml_import") return CheckMusicXmlImport(data, input.size(), proofMayRefuse);
  // An unknown name is a problem of its own, so a misspelt target cannot pass as a successful
  // check.
  return {"no fuzz target is named '" + target + "'", std::nullopt};
}

void AbortOn(const Problem& problem) {
  if (!problem) return;
  std::fprintf(stderr, "\n== fuzz check failed: %s\n", problem->c_str());
  std::fflush(stderr);
  // libFuzzer treats the abort signal as a crash and keeps the input that led to it; the message
  // is flushed first because abort need not do so.
  std::abort();
}

}  // namespace fuzzharness
