// run's text report: printed step by step as the run takes it, alerts as the plug-in raises
// them.
#include <string>

#include "host/cli/console.h"
#include "host/cli/runreport.h"
#include "host/file/tuplettext.h"
#include "host/messages.h"
#include "host/pluginlibrary.h"

namespace finalehost::cli {

namespace {

class TextRunReport : public RunReport {
 public:
  explicit TextRunReport(std::FILE* out) : out_(out) {}

  void Read(const DocumentFile&) override {}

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
      Say("  " + DescribePlace(change.place) + ": " + DescribeChange(change) + "\n");
    }
    if (outcome.definitionChanged) {
      Say("Default Tuplet Definition: changed\n  before: " +
          DefinitionText(outcome.definitionBefore) +
          "\n  after:  " + DefinitionText(outcome.definitionAfter) + "\n");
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

  std::FILE* out_;
};

}  // namespace

std::unique_ptr<RunReport> MakeTextRunReport(std::FILE* out) {
  return std::make_unique<TextRunReport>(out);
}

}  // namespace finalehost::cli
