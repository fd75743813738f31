// run's text report: printed step by step as the run takes it, alerts as the plug-in raises
// them; each tuplet at its place as musicians name it, with what changed.
#include <optional>
#include <string>

#include "host/cli/console.h"
#include "host/cli/runreport.h"
#include "host/document/document.h"
#include "host/documentfile.h"
#include "host/messages.h"
#include "host/notation/tuplettext.h"
#include "host/pluginlibrary.h"
#include "host/report/placenames.h"

namespace finalehost::cli {

namespace {

const EDTTuplet2005* Pointer(const std::optional<EDTTuplet2005>& definition) {
  return definition ? &*definition : nullptr;
}

class TextRunReport : public RunReport {
 public:
  TextRunReport(std::FILE* out, bool verbose) : out_(out), verbose_(verbose) {}

  // The commands change tuplets and the definition, never the staves' names or the measures'
  // numbers: the document read names the places of both states.
  void Read(const DocumentFile& file) override { names_.emplace(file.document); }

  void Starting(const std::string& document, uint32_t, const PluginCommand& command,
                const EREGION& selection) override {
    Say(document + ": " + command.menuText + " on measures " +
        std::to_string(selection.startMeasure) + "-" + std::to_string(selection.endMeasure) +
        ", staves " + std::to_string(selection.startSlot) + "-" +
        std::to_string(selection.endSlot) + "\n");
  }

  std::FILE* AlertStream() const override { return out_; }

  void Ran(const RunOutcome& outcome) override {
    Say("\nTuplets changed: " + std::to_string(outcome.tuplets.size()) + "\n");
    for (const TupletChange& change : outcome.tuplets) {
      const bool removed = change.kind == RecordChange::Kind::Removed;
      const EDTTuplet2005* definition =
          Pointer(removed ? outcome.definitionBefore : outcome.definitionAfter);
      Say("  " + DescribePlace(*names_, change.place) + ": " +
          DescribeChange(change, definition, verbose_) + "\n");
    }
    if (outcome.definitionChanged) {
      SayDefinitionChange(outcome.definitionBefore, outcome.definitionAfter);
    } else {
      Say("Default Tuplet Definition: unchanged\n");
    }
    if (outcome.otherRecords > 0 || outcome.cells > 0) {
      Say("Other changes: " + std::to_string(outcome.otherRecords) + " records, " +
          std::to_string(outcome.cells) + " cells\n");
    }
    for (const HostMessage& message : outcome.messages) {
      Say("Host message: " + message.text + "\n");
    }
  }

  bool Delivered(std::string& error) override {
    return out_ != stdout || FlushStandardOutput(error);
  }

  void Written(const std::string& target, const std::vector<std::string>&) override {
    Say("Written: " + NameOf(target) + "\n");
    written_ = target;
  }

  void PageWritten(const std::string& page) override {
    Say("Report: " + NameOf(page) + "\n");
  }

  void KeptBackup(const std::string& backup) override { Say("Backup: " + backup + "\n"); }

  void WroteNothing(const std::string& target) override {
    Say("Dry run: nothing written" +
        (target.empty() ? std::string(" (the document is unchanged)")
                        : " (it would write " + NameOf(target) + ")") +
        "\n");
  }

 private:
  static std::string NameOf(const std::string& target) {
    return target == "-" ? std::string("standard output") : target;
  }
  static std::string DefinitionText(const std::optional<EDTTuplet2005>& definition) {
    return definition ? DescribeTuplet(*definition) : "none";
  }
  void Say(const std::string& text) { std::fputs(text.c_str(), out_); }

  // What changed in the definition, item by item; the whole of it before and after with
  // --verbose, or where there is nothing to compare (none before or after).
  void SayDefinitionChange(const std::optional<EDTTuplet2005>& before,
                           const std::optional<EDTTuplet2005>& after) {
    const std::string what = before && after ? DescribeTupletChange(*before, *after) : "";
    Say("Default Tuplet Definition: changed" + (what.empty() ? "" : ": " + what) + "\n");
    if (verbose_ || what.empty()) {
      Say("  before: " + DefinitionText(before) + "\n  after:  " + DefinitionText(after) + "\n");
    }
  }

  std::FILE* out_;
  bool verbose_;
  std::optional<report::PlaceNames> names_;
};

}  // namespace

std::unique_ptr<RunReport> MakeTextRunReport(std::FILE* out, bool verbose) {
  return std::make_unique<TextRunReport>(out, verbose);
}

}  // namespace finalehost::cli
