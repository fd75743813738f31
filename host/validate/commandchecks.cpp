// The checks of the plug-in's commands: each command with both answers on the selections of a
// user and the odd ones a host may pass, on an empty, an example and a large document, for
// what they leave behind, what they change, the selection record, the host's thread,
// determinism and the score file round trip; and the same on random selections and documents.
#include <algorithm>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/document/changes.h"
#include "host/file/scorefile.h"
#include "host/validate/checklist.h"
#include "host/validate/invocation.h"
#include "host/validate/pluginsession.h"
#include "host/validate/scope.h"
#include "host/validate/seededrandom.h"
#include "host/validate/testdocuments.h"

namespace finalehost::validate {

namespace {

// The library started, its menu, and the documents to run the commands on.
struct CommandSession {
  std::unique_ptr<PluginLibrary> library;
  std::vector<PluginCommand> commands;
  std::vector<NamedDocument> documents;
};

bool StartSession(const CheckSettings& settings, CheckLog& log, CommandSession& session,
                  CheckOutcome& failure, int largeMeasures = 0) {
  std::string error;
  if (!CheckDocuments(settings, session.documents, error, largeMeasures)) {
    failure = CheckOutcome::Fail(error);
    return false;
  }
  session.library = OpenPlugin(settings, log, failure);
  if (!session.library) return false;
  session.commands = StartPlugin(*session.library, settings, log);
  if (session.commands.empty()) {
    failure = CheckOutcome::Skip("the plug-in offers no command to run");
    return false;
  }
  return true;
}

// The frame of a check that runs the commands on the session's documents: starts the session,
// lets `runs(session, findings, matrix)` run what it checks and answer the text of a pass, then
// ends the plug-in and notes the counts of the runs.
template <typename Runs>
CheckOutcome RunMatrixCheck(const CheckSettings& settings, CheckLog& log, Runs runs,
                            int largeMeasures = 0) {
  CommandSession session;
  CheckOutcome failure;
  if (!StartSession(settings, log, session, failure, largeMeasures)) return failure;
  Findings findings(log);
  RunMatrix matrix(*settings.host, *session.library, session.commands, settings.hostVersion, log,
                   findings);
  const std::string passed = runs(session, findings, matrix);
  session.library->Terminate();
  matrix.NoteCounts();
  return findings.Outcome(passed);
}

// Every command with both answers on every document and on the selections `selectionsOf`
// gives for it, checking `properties`.
template <typename Selections>
CheckOutcome RunOnDocuments(const CheckSettings& settings, CheckLog& log, uint32_t properties,
                            Selections selectionsOf, const std::string& passed) {
  return RunMatrixCheck(settings, log, [&](CommandSession& session, Findings&, RunMatrix& matrix) {
    std::string names;
    for (const NamedDocument& document : session.documents) {
      names += (names.empty() ? "" : ", ") + document.name;
    }
    log.Note("on " + names);
    for (const NamedDocument& document : session.documents) {
      matrix.RunAll(document, selectionsOf(document.document), properties);
    }
    return std::to_string(matrix.Runs()) + " runs of " + std::to_string(session.commands.size()) +
           " commands on " + std::to_string(session.documents.size()) + " documents: " + passed;
  });
}

std::vector<NamedSelection> NullSelection(const Document&) {
  return {{"a null selection", std::nullopt}};
}

bool SameAlerts(const std::vector<Alert>& a, const std::vector<Alert>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Alert& x, const Alert& y) {
    return x.caption == y.caption && x.text == y.text && x.style == y.style;
  });
}

// The first random cases are noted, so that a report shows what its seed made.
constexpr int kCasesNoted = 3;

// "3 staves, 4 measures, 17 entries, 6 tuplets".
std::string DescribeDocument(const Document& document) {
  size_t entries = 0;
  for (const auto& [cell, music] : document.score.Cells()) {
    for (const auto& layer : music.layers) entries += layer.size();
  }
  auto count = [](size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return count(document.score.GlobalStaves().size(), "staff", "staves") + ", " +
         count(static_cast<size_t>(document.score.MeasureCount()), "measure", "measures") + ", " +
         count(entries, "entry", "entries") + ", " +
         count(document.records.CountOfTag(tags::kTuplet), "tuplet", "tuplets");
}

size_t FirstDifference(const std::string& a, const std::string& b) {
  return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                             a.begin());
}

}  // namespace

CheckOutcome BalanceCheck(const CheckSettings& settings, CheckLog& log) {
  return RunOnDocuments(settings, log, kBalance, UsualSelections,
                        "every frame given back once, every edit ended");
}

CheckOutcome MemoryCheck(const CheckSettings& settings, CheckLog& log) {
  auto runs = [&](CommandSession& session, Findings&, RunMatrix& matrix) {
    int64_t mostResident = 0;
    int64_t mostAddressSpace = 0;
    auto largest = [&](const Run&, const RunResult& result) {
      mostResident = std::max(mostResident, result.residentTaken);
      mostAddressSpace = std::max(mostAddressSpace, result.addressSpaceTaken);
    };
    for (const NamedDocument& document : session.documents) {
      matrix.RunAll(document, UsualSelections(document.document), kMemory, largest);
    }
    log.Note("the most a call took: " + std::to_string(mostResident >> 10) + " kB resident, " +
             std::to_string(mostAddressSpace >> 10) + " kB of address space");
    return std::to_string(matrix.Runs()) + " runs: no call took more than " +
           std::to_string(kCallMemoryBudgetBytes >> 20) +
           " MB beyond what the process held, resident or of address space";
  };
  return RunMatrixCheck(settings, log, runs);
}

CheckOutcome ScopeCheck(const CheckSettings& settings, CheckLog& log) {
  return RunOnDocuments(settings, log, kScope, UsualSelections,
                        "every record, cell and setting outside the tuplets of the selection and "
                        "the definition as it was");
}

CheckOutcome SelectionUnwrittenCheck(const CheckSettings& settings, CheckLog& log) {
  return RunOnDocuments(settings, log, kSelectionUnwritten, UsualSelections,
                        "the selection record passed in unwritten, byte for byte");
}

CheckOutcome HostThreadCheck(const CheckSettings& settings, CheckLog& log) {
  return RunOnDocuments(settings, log, kHostThread, UsualSelections,
                        "every host call on the thread that called the plug-in");
}

CheckOutcome NullSelectionCheck(const CheckSettings& settings, CheckLog& log) {
  return RunOnDocuments(settings, log, kAllRunProperties, NullSelection,
                        "no crash, nothing changed, nothing left behind");
}

CheckOutcome OddSelectionsCheck(const CheckSettings& settings, CheckLog& log) {
  const int strictness = settings.strictness;
  return RunOnDocuments(
      settings, log, kAllRunProperties,
      [strictness](const Document& document) { return OddSelections(document, strictness); },
      "empty, reversed and out-of-range selections: nothing changed beyond the selection, "
      "nothing left behind");
}

CheckOutcome DeterminismCheck(const CheckSettings& settings, CheckLog& log) {
  auto runs = [&](CommandSession& session, Findings& findings, RunMatrix& matrix) {
    auto runAgain = [&](const Run& run, const RunResult& first) {
      log.Step("running again " + DescribeRun(run, first));
      const RunResult second = RunCommand(*settings.host, *session.library, run);
      std::vector<std::string> differences = AnyChanges(first.after, second.after);
      if (!differences.empty()) {
        findings.Add(DescribeRun(run, first) + " twice: the documents differ (" +
                     std::to_string(differences.size()) +
                     " differences, first: " + differences.front() + ")");
      }
      if (!SameAlerts(first.alerts, second.alerts)) {
        findings.Add(DescribeRun(run, first) + " twice: the alerts differ");
      }
    };
    for (const NamedDocument& document : session.documents) {
      matrix.RunAll(document, UsualSelections(document.document), 0, runAgain);
    }
    return std::to_string(matrix.Runs()) +
           " runs, each twice: the same document and the same alerts";
  };
  return RunMatrixCheck(settings, log, runs);
}

CheckOutcome RoundTripCheck(const CheckSettings& settings, CheckLog& log) {
  // Writing and reading a score file takes far longer than a command: up to the default
  // strictness the large document is a fifth of its size here.
  const int largeMeasures = settings.strictness <= kDefaultStrictness
                                ? LargeDocumentMeasures(1)
                                : LargeDocumentMeasures(settings.strictness);
  auto runs = [&](CommandSession& session, Findings& findings, RunMatrix& matrix) {
    // Written, read and written again, a document gives the same file and the same document.
    auto roundTrip = [&](const Document& document, const std::string& whose) {
      const std::string text = FormatScore(document);
      Document back;
      std::string error;
      // The reader names its source before the place: "its score file: /records/0/bytes: ...".
      if (!ParseScore(text, "its score file", back, error)) {
        findings.Add(whose + ": " + error + " (it does not read back)");
        return;
      }
      const std::string again = FormatScore(back);
      if (again != text) {
        findings.Add(whose +
                     ": written, read and written again, the score file differs from byte " +
                     std::to_string(FirstDifference(text, again)) + " on");
      }
      const std::vector<std::string> differences = AnyChanges(document, back);
      if (!differences.empty()) {
        findings.Add(whose + ": its score file reads back as another document (" +
                     differences.front() + ")");
      }
    };
    for (const NamedDocument& document : session.documents) {
      log.Step("writing and reading " + document.name + " before any command");
      roundTrip(document.document, document.name + " before any command");
    }
    auto afterRun = [&](const Run& run, const RunResult& result) {
      // A document the command left as it was has been written and read above.
      if (AnyChanges(run.document->document, result.after, result.storedSelection).empty()) return;
      log.Step("writing and reading the document after " + DescribeRun(run, result));
      roundTrip(result.after, "the document after " + DescribeRun(run, result));
    };
    for (const NamedDocument& document : session.documents) {
      std::vector<NamedSelection> selections = UsualSelections(document.document);
      // What the commands leave of the large document on parts of it, they leave on the whole.
      if (&document == &session.documents.back()) selections.resize(1);
      matrix.RunAll(document, selections, 0, afterRun);
    }
    return std::to_string(matrix.Runs()) +
           " runs: every document left behind saves, loads and saves again byte for byte";
  };
  return RunMatrixCheck(settings, log, runs, largeMeasures);
}

CheckOutcome FuzzSelectionsCheck(const CheckSettings& settings, CheckLog& log) {
  const int cases = 10 * settings.strictness;
  auto runs = [&](CommandSession& session, Findings&, RunMatrix& matrix) {
    for (int index = 0; index < cases; ++index) {
      SeededRandom random = SeededRandom::ForCase(settings.seed, static_cast<uint64_t>(index));
      // The empty document has no selection but the whole one: only the example and the large.
      const NamedDocument& document = session.documents[1 + random.Between(0, 1)];
      const NamedSelection selection{"random selection " + std::to_string(index),
                                     RandomSelection(document.document, random)};
      const PluginCommand& command = session.commands[static_cast<size_t>(
          random.Between(0, static_cast<int32_t>(session.commands.size()) - 1))];
      if (index < kCasesNoted) {
        log.Note(selection.name + ": " + command.menuText + " on " +
                 DescribeRegion(selection.region) + " of " + document.name);
      }
      matrix.RunBothAnswers(document, selection, command, kAllRunProperties);
    }
    return std::to_string(cases) + " random selections of seed " + std::to_string(settings.seed) +
           ": nothing changed beyond them, nothing left behind, nothing written to them";
  };
  return RunMatrixCheck(settings, log, runs);
}

CheckOutcome FuzzDocumentsCheck(const CheckSettings& settings, CheckLog& log) {
  CheckOutcome failure;
  auto library = OpenPlugin(settings, log, failure);
  if (!library) return failure;
  const std::vector<PluginCommand> commands = StartPlugin(*library, settings, log);
  if (commands.empty()) return CheckOutcome::Skip("the plug-in offers no command to run");
  const int cases = 6 * settings.strictness;
  Findings findings(log);
  RunMatrix matrix(*settings.host, *library, commands, settings.hostVersion, log, findings);
  for (int index = 0; index < cases; ++index) {
    SeededRandom random = SeededRandom::ForCase(settings.seed, static_cast<uint64_t>(index));
    const NamedDocument document{
        "random document " + std::to_string(index) + " of seed " + std::to_string(settings.seed),
        RandomDocument(random, settings.strictness >= kReorderedStavesStrictness)};
    std::vector<NamedSelection> selections = {
        {"the whole document", document.document.WholeDocument()}};
    selections.push_back({"a random selection", RandomSelection(document.document, random)});
    if (index < kCasesNoted) {
      log.Note("random document " + std::to_string(index) + ": " +
               DescribeDocument(document.document) + "; " +
               DescribeRegion(selections.back().region));
    }
    matrix.RunAll(document, selections, kAllRunProperties);
  }
  library->Terminate();
  matrix.NoteCounts();
  return findings.Outcome(std::to_string(cases) + " random documents of seed " +
                          std::to_string(settings.seed) +
                          ": nothing changed beyond the selection, nothing left behind");
}

}  // namespace finalehost::validate
