// run's --json report: one object, its fields written as the run takes its steps and printed
// at its end, whatever the outcome.
#include <string_view>
#include <utility>
#include <vector>

#include "host/cli/alerts.h"
#include "host/cli/compactjson.h"
#include "host/cli/jsonreport.h"
#include "host/cli/runreport.h"
#include "host/documentfile.h"
#include "host/host.h"
#include "host/messages.h"
#include "host/pluginlibrary.h"
#include "host/versiontext.h"

namespace finalehost::cli {

namespace {

// The fields of the object, each value as JSON text, in the order they were first set: a step
// may set again what an earlier one set ("written" is null until the document is), and the
// field keeps its place.
class Fields {
 public:
  // Runs `write` on a CompactJson of its own and keeps the text it leaves. The callback must
  // therefore write exactly one complete value, and close each object or array it opens.
  template <typename Write>
  void Set(FieldName key, Write write) {
    CompactJson value;
    write(value);
    Put(key, value.Take());
  }
  void SetString(FieldName key, std::string_view text) {
    Set(key, [&](CompactJson& json) { json.String(text); });
  }
  template <typename Number>
  void SetInteger(FieldName key, Number number) {
    Set(key, [&](CompactJson& json) { json.Integer(number); });
  }
  // The two literals are JSON text already, so they go straight to Put.
  void SetBool(FieldName key, bool value) { Put(key, value ? "true" : "false"); }
  void SetNull(FieldName key) { Put(key, "null"); }

  // Joins the kept texts into one object. The values go in through Written because they are JSON
  // text already; as strings they would be quoted a second time.
  void Print() const {
    CompactJson object;
    object.BeginObject();
    for (const auto& [key, value] : fields_) {
      object.Key(key);
      object.Written(value);
    }
    object.EndObject();
    PrintJson(object);
  }

 private:
  // Keys are matched by their text, one after the other, so the object never holds the same key
  // twice.
  void Put(FieldName key, std::string value) {
    for (auto& field : fields_) {
      if (field.first.Text() == key.Text()) {
        field.second = std::move(value);
        return;
      }
    }
    fields_.emplace_back(key, std::move(value));
  }

  std::vector<std::pair<FieldName, std::string>> fields_;
};

// Measures and staves each become an array of two numbers, start and end, with the staves given as
// slots.
void WriteRegion(CompactJson& json, const EREGION& region) {
  json.BeginObject();
  json.Key("measures");
  json.BeginArray();
  json.Integer(+region.startMeasure);
  json.Integer(+region.endMeasure);
  json.EndArray();
  json.Key("staves");
  json.BeginArray();
  json.Integer(+region.startSlot);
  json.Integer(+region.endSlot);
  json.EndArray();
  json.Key("startPos");
  json.Integer(+region.startPos);
  json.Key("endPos");
  // This value is a marker, not a position, so it is written as a word: a reader of "endPos" has
  // to take either a number or the string "end".
  if (region.endPos == kRegionEndOfMeasure) {
    json.String("end");
  } else {
    json.Integer(+region.endPos);
  }
  json.EndObject();
}

// A definition the outcome does not hold becomes null, so the caller's key always gets a value.
void WriteDefinition(CompactJson& json, const std::optional<EDTTuplet2005>& definition) {
  if (definition) {
    WriteTuplet(json, *definition, false);
  } else {
    json.Null();
  }
}

// Gives one object for each alert, in the order of the span; without alerts the array is empty,
// not missing.
void WriteAlerts(CompactJson& json, std::span<const Alert> alerts) {
  json.BeginArray();
  for (const Alert& alert : alerts) {
    json.BeginObject();
    json.Key("caption");
    json.String(alert.caption);
    json.Key("text");
    json.String(alert.text);
    json.Key("buttons");
    json.String(ButtonsOf(alert.style));
    json.Key("answer");
    json.String(AnswerName(alert.answer));
    json.Key("error");
    json.Bool(IsErrorAlert(alert));
    json.EndObject();
  }
  json.EndArray();
}

void WriteTupletChanges(CompactJson& json, const std::vector<TupletChange>& changes) {
  json.BeginArray();
  for (const TupletChange& change : changes) {
    json.BeginObject();
    json.Key("place");
    WritePlace(json, change.place);
    json.Key("change");
    json.String(ChangeKindName(change.kind));
    json.Key("before");
    // An added tuplet had no state before, so `before` is not read and null stands in its place; a
    // removed one is treated the same way with `after`. A change of another kind has both objects.
    if (change.kind == RecordChange::Kind::Added) {
      json.Null();
    } else {
      WriteTuplet(json, change.before, true);
    }
    json.Key("after");
    if (change.kind == RecordChange::Kind::Removed) {
      json.Null();
    } else {
      WriteTuplet(json, change.after, true);
    }
    json.EndObject();
  }
  json.EndArray();
}

// Collects the steps of a run as fields and prints nothing until Finished, so a run that stops
// early still gives one object with what was set so far. The keys present tell how far it came:
// "format" is set by Read, "alerts" and "tuplets" by Ran, "unwritten" by Written, "dryRun" by
// WroteNothing.
class JsonRunReport : public RunReport {
 public:
  // Set before the first step, so that even a run that fails on reading its document names the
  // command, the plug-in and the document.
  JsonRunReport(const std::string& plugin, const std::string& document) {
    fields_.SetString("command", "run");
    fields_.SetString("plugin", plugin);
    fields_.SetString("document", document);
  }

  void Read(const DocumentFile& file) override {
    fields_.SetString("format", DocumentFormatName(file));
    fields_.Set("warnings", [&](CompactJson& json) { json.StringArray(file.warnings); });
  }

  void Starting(const std::string&, uint32_t hostVersion, const PluginCommand& command,
                const EREGION& selection) override {
    fields_.SetString("hostVersion", VersionText(hostVersion));
    fields_.SetInteger("menuIndex", command.menuIndex);
    fields_.SetString("menuText", command.menuText);
    fields_.Set("selection", [&](CompactJson& json) { WriteRegion(json, selection); });
  }

  // There is no stream to print alerts on as they come: they reach the reader through the "alerts"
  // field.
  std::FILE* AlertStream() const override { return nullptr; }

  // Turns the outcome into text during the call, so the report keeps no reference to it
  // afterwards.
  void Ran(const RunOutcome& outcome) override {
    fields_.Set("alerts", [&](CompactJson& json) { WriteAlerts(json, outcome.alerts); });
    fields_.SetBool("refused", outcome.refused);
    fields_.Set("tuplets", [&](CompactJson& json) { WriteTupletChanges(json, outcome.tuplets); });
    fields_.Set("definition", [&](CompactJson& json) {
      json.BeginObject();
      json.Key("changed");
      json.Bool(outcome.definitionChanged);
      json.Key("before");
      WriteDefinition(json, outcome.definitionBefore);
      json.Key("after");
      WriteDefinition(json, outcome.definitionAfter);
      json.EndObject();
    });
    fields_.Set("otherChanges", [&](CompactJson& json) {
      json.BeginObject();
      json.Key("records");
      json.Integer(outcome.otherRecords);
      json.Key("cells");
      json.Integer(outcome.cells);
      json.EndObject();
    });
    fields_.Set("hostMessages", [&](CompactJson& json) {
      json.BeginArray();
      for (const HostMessage& message : outcome.messages) json.String(message.text);
      json.EndArray();
    });
    fields_.Set("leftovers", [&](CompactJson& json) {
      json.BeginObject();
      json.Key("framesUnfreed");
      json.Integer(outcome.framesUnfreed);
      json.Key("framesFreedTwice");
      json.Integer(outcome.framesFreedTwice);
      json.Key("editsOpen");
      json.Integer(outcome.editsOpen);
      json.EndObject();
    });
    // Stays null unless Written follows, which tells a run that got this far from one that also
    // delivered its document.
    fields_.SetNull("written");
  }

  // The object comes at the end, after the document.
  bool Delivered(std::string&) override { return true; }

  void Written(const std::string& target, const std::vector<std::string>& unwritten) override {
    fields_.Set("unwritten", [&](CompactJson& json) { json.StringArray(unwritten); });
    fields_.SetString("written", target);
    written_ = target;
  }

  void PageWritten(const std::string& page) override { fields_.SetString("report", page); }

  void KeptBackup(const std::string& backup) override { fields_.SetString("backup", backup); }

  void WroteNothing(const std::string& target) override {
    fields_.SetBool("dryRun", true);
    // The key is there in both cases; null means that there is no target to name.
    if (target.empty()) {
      fields_.SetNull("wouldWrite");
    } else {
      fields_.SetString("wouldWrite", target);
    }
  }

 protected:
  // Records the error without printing it, so Finished has to follow for the error to be seen.
  void Failed(const std::string& error) override { fields_.SetString("error", error); }
  // Has to be the last call, and made once: a field set later would not be printed, and a second
  // call would print a second object.
  void Finished(int code) override {
    fields_.SetInteger("exitCode", code);
    fields_.Print();
  }

 private:
  Fields fields_;
};

}  // namespace

// The caller gets the report as a RunReport and works it through that interface alone; the class
// itself stays local to this file.
std::unique_ptr<RunReport> MakeJsonRunReport(const std::string& plugin,
                                             const std::string& document) {
  return std::make_unique<JsonRunReport>(plugin, document);
}

}  // namespace finalehost::cli
