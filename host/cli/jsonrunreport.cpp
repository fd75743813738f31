// run's --json report: one object, built as the run takes its steps and printed at its end,
// whatever the outcome.
#include <nlohmann/json.hpp>

#include "host/cli/alerts.h"
#include "host/cli/jsonreport.h"
#include "host/cli/runreport.h"
#include "host/documentfile.h"
#include "host/host.h"
#include "host/messages.h"
#include "host/pluginlibrary.h"
#include "host/versiontext.h"

namespace finalehost::cli {

namespace {

using Json = nlohmann::ordered_json;

Json RegionJson(const EREGION& region) {
  Json json;
  json["measures"] = {+region.startMeasure, +region.endMeasure};
  json["staves"] = {+region.startSlot, +region.endSlot};
  json["startPos"] = +region.startPos;
  if (region.endPos == kRegionEndOfMeasure) {
    json["endPos"] = "end";
  } else {
    json["endPos"] = +region.endPos;
  }
  return json;
}

Json DefinitionJson(const std::optional<EDTTuplet2005>& definition) {
  return definition ? TupletJson(*definition, false) : Json(nullptr);
}

class JsonRunReport : public RunReport {
 public:
  JsonRunReport(const std::string& plugin, const std::string& document) {
    object_["command"] = "run";
    object_["plugin"] = plugin;
    object_["document"] = document;
  }

  void Read(const DocumentFile& file) override {
    object_["format"] = DocumentFormatName(file);
    object_["warnings"] = file.warnings;
  }

  void Starting(const std::string&, uint32_t hostVersion, const PluginCommand& command,
                const EREGION& selection) override {
    object_["hostVersion"] = VersionText(hostVersion);
    object_["menuIndex"] = command.menuIndex;
    object_["menuText"] = command.menuText;
    object_["selection"] = RegionJson(selection);
  }

  std::FILE* AlertStream() const override { return nullptr; }

  void Ran(const RunOutcome& outcome) override {
    Json alerts = Json::array();
    for (const Alert& alert : outcome.alerts) {
      alerts.push_back({{"caption", alert.caption},
                        {"text", alert.text},
                        {"buttons", ButtonsOf(alert.style)},
                        {"answer", AnswerName(alert.answer)},
                        {"error", IsErrorAlert(alert)}});
    }
    object_["alerts"] = std::move(alerts);
    object_["refused"] = outcome.refused;
    Json tuplets = Json::array();
    for (const TupletChange& change : outcome.tuplets) {
      const bool added = change.kind == RecordChange::Kind::Added;
      const bool removed = change.kind == RecordChange::Kind::Removed;
      tuplets.push_back({{"place", PlaceJson(change.place)},
                         {"change", ChangeKindName(change.kind)},
                         {"before", added ? Json(nullptr) : TupletJson(change.before, true)},
                         {"after", removed ? Json(nullptr) : TupletJson(change.after, true)}});
    }
    object_["tuplets"] = std::move(tuplets);
    object_["definition"] = {{"changed", outcome.definitionChanged},
                             {"before", DefinitionJson(outcome.definitionBefore)},
                             {"after", DefinitionJson(outcome.definitionAfter)}};
    object_["otherChanges"] = {{"records", outcome.otherRecords}, {"cells", outcome.cells}};
    Json messages = Json::array();
    for (const HostMessage& message : outcome.messages) messages.push_back(message.text);
    object_["hostMessages"] = std::move(messages);
    object_["leftovers"] = {{"framesUnfreed", outcome.framesUnfreed},
                            {"framesFreedTwice", outcome.framesFreedTwice},
                            {"editsOpen", outcome.editsOpen}};
    object_["written"] = nullptr;
  }

  // The object comes at the end, after the document.
  bool Delivered(std::string&) override { return true; }

  void Written(const std::string& target, const std::vector<std::string>& unwritten) override {
    object_["unwritten"] = unwritten;
    object_["written"] = target;
    written_ = target;
  }

  void PageWritten(const std::string& page) override { object_["report"] = page; }

  void KeptBackup(const std::string& backup) override { object_["backup"] = backup; }

  void WroteNothing(const std::string& target) override {
    object_["dryRun"] = true;
    object_["wouldWrite"] = target.empty() ? Json(nullptr) : Json(target);
  }

 protected:
  void Failed(const std::string& error) override { object_["error"] = error; }
  void Finished(int code) override {
    object_["exitCode"] = code;
    PrintJson(object_);
  }

 private:
  Json object_;
};

}  // namespace

std::unique_ptr<RunReport> MakeJsonRunReport(const std::string& plugin,
                                             const std::string& document) {
  return std::make_unique<JsonRunReport>(plugin, document);
}

}  // namespace finalehost::cli
