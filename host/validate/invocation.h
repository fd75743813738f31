// One command of the plug-in run on a document and a selection in the host it is given, and
// everything the checks look at afterwards: the document, the alerts, frames and edits left
// over, calls from other threads, whether the selection record it was given was written, and
// how much memory the call took.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/document/changes.h"
#include "host/document/document.h"
#include "host/host.h"
#include "host/pluginlibrary.h"
#include "host/validate/check.h"
#include "host/validate/testdocuments.h"

namespace finalehost::validate {

struct Run {
  const NamedDocument* document = nullptr;
  const NamedSelection* selection = nullptr;
  const PluginCommand* command = nullptr;
  int32_t answer = 0;  // to yes/no questions: platform::kAnswerYes or kAnswerNo
  uint32_t hostVersion = 0;
};

struct RunResult {
  // The selection the document held when the command started: the one passed, or for a null
  // selection the one the document had.
  EREGION storedSelection{};
  Document after;
  DocumentChanges changes;  // from the run's document to `after`
  bool asked = false;  // the command asked a yes/no question
  std::vector<Alert> alerts;
  size_t framesLeft = 0;
  size_t framesFreedTwice = 0;  // frees the host refused
  size_t editsLeft = 0;
  size_t callsOffThread = 0;
  bool selectionWritten = false;        // the bytes of the region record differ after the call
  bool besideSelectionWritten = false;  // bytes just before or after the record differ
  // The most memory the process held during the call beyond what it held when the call began
  // (resident, and address space); 0 when the call reached no new peak of the process.
  int64_t residentTaken = 0;
  int64_t addressSpaceTaken = 0;
};

// The most memory a call may take beyond what the process held before it.
inline constexpr int64_t kCallMemoryBudgetBytes = int64_t{256} << 20;

// Runs the command in `host`, reset to the run's document, with the selection as both the
// document's current selection and the record passed to the command.
RunResult RunCommand(Host& host, PluginLibrary& library, const Run& run);

// "Mivo Tuplets - Change Defaults (No) on the whole document (measures 1-4, staves 1-2) of the
// example document".
std::string DescribeRun(const Run& run, const RunResult& result);

// What a run may leave wrong; each check looks at some of them.
enum RunProperty : uint32_t {
  kBalance = 1,             // every frame given back, every edit ended
  kScope = 2,               // nothing changed beyond what the command may change
  kSelectionUnwritten = 4,  // the region record passed in is not written
  kHostThread = 8,          // the host called only on the thread that called the plug-in
  kMemory = 16,             // the call took no more memory than kCallMemoryBudgetBytes
  kAllRunProperties = 31,
};

// The problems of a run, one sentence each, for the properties asked.
std::vector<std::string> RunProblems(const Run& run, const RunResult& result, uint32_t properties);

// Runs every command on every document and selection with each answer to its question (a
// command that asks none runs once), tells each run to the log before it starts, checks the
// properties and keeps count of the runs by command and answer.
class RunMatrix {
 public:
  RunMatrix(Host& host, PluginLibrary& library, const std::vector<PluginCommand>& commands,
            uint32_t hostVersion, CheckLog& log, Findings& findings)
      : host_(host),
        library_(library),
        commands_(commands),
        hostVersion_(hostVersion),
        log_(log),
        findings_(findings) {}

  // Called after each run with its result, for checks of their own.
  using Inspector = std::function<void(const Run&, const RunResult&)>;
  void RunAll(const NamedDocument& document, const std::vector<NamedSelection>& selections,
              uint32_t properties, const Inspector& inspect = nullptr);
  // One command with both answers.
  void RunBothAnswers(const NamedDocument& document, const NamedSelection& selection,
                      const PluginCommand& command, uint32_t properties,
                      const Inspector& inspect = nullptr);

  size_t Runs() const { return runs_; }
  // A note per command and answer: "Mivo Tuplets - Reset to Defaults: 12 runs, 40 records
  // changed".
  void NoteCounts() const;

 private:
  struct Count {
    size_t runs = 0;
    size_t changedRecords = 0;
  };

  Host& host_;
  PluginLibrary& library_;
  const std::vector<PluginCommand>& commands_;
  uint32_t hostVersion_;
  CheckLog& log_;
  Findings& findings_;
  size_t runs_ = 0;
  std::map<std::string, Count> counts_;
  std::vector<std::string> order_;
};

}  // namespace finalehost::validate
