// What run tells its user, in one of two forms: the text (on standard output, or on standard
// error while the document goes to standard output) or one --json object on standard output.
// The run hands each step's facts to the report as it takes the step; only the form printed is
// built.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "boundary/records.h"
#include "host/cli/exitcodes.h"
#include "host/cli/tupletchanges.h"

namespace finalehost {
struct Alert;
struct DocumentFile;
struct HostMessage;
struct PluginCommand;
}  // namespace finalehost

namespace finalehost::cli {

// What a command did, once it ran.
struct RunOutcome {
  std::span<const Alert> alerts;
  bool refused = false;  // by an error alert (IsErrorAlert)
  std::vector<TupletChange> tuplets;
  std::optional<EDTTuplet2005> definitionBefore;
  std::optional<EDTTuplet2005> definitionAfter;
  bool definitionChanged = false;
  // Changed records other than tuplets and the definition, and cells whose music changed.
  size_t otherRecords = 0;
  size_t cells = 0;
  std::span<const HostMessage> messages;
  size_t framesUnfreed = 0;
  size_t framesFreedTwice = 0;
  size_t editsOpen = 0;
  // Whether the command changed the document at all.
  bool Changed() const {
    return !tuplets.empty() || definitionChanged || otherRecords > 0 || cells > 0;
  }
};

class RunReport {
 public:
  virtual ~RunReport() = default;

  // The document as read.
  virtual void Read(const DocumentFile& file) = 0;
  // The command about to run on `selection` of the document named `document`.
  virtual void Starting(const std::string& document, uint32_t hostVersion,
                        const PluginCommand& command, const EREGION& selection) = 0;
  // Where the plug-in's alerts are shown as it raises them; null for nowhere.
  virtual std::FILE* AlertStream() const = 0;
  virtual void Ran(const RunOutcome& outcome) = 0;
  // Whether what the report printed so far reached standard output; false with the error. The
  // document is written only after that.
  virtual bool Delivered(std::string& error) = 0;
  // The document was written to `target` ("-": standard output), without `unwritten`, what
  // its format cannot take.
  virtual void Written(const std::string& target, const std::vector<std::string>& unwritten) = 0;
  // The HTML page of --report was written to `page` ("-": standard output).
  virtual void PageWritten(const std::string& page) = 0;
  // The file at the target was kept as `backup` before it was replaced.
  virtual void KeptBackup(const std::string& backup) = 0;
  // A dry run wrote nothing; it would have written `target` ("-": standard output; empty:
  // nothing, the document being unchanged in place).
  virtual void WroteNothing(const std::string& target) = 0;

  // Prints "error: MESSAGE" and ends the report with `code`.
  int Fail(const std::string& message, int code = kExitInputError);
  // Ends the report: the --json object goes last, and when anything printed on standard
  // output is lost after the document was written, the error says so. Answers the exit code,
  // which the command line exits with.
  int Finish(int code);

 protected:
  // The end of the report in its own form: the error (as printed) when it failed.
  virtual void Failed(const std::string& /*error*/) {}
  virtual void Finished(int /*code*/) {}
  // The path written ("-" for standard output), empty while nothing is.
  std::string written_;
};

// The text report, printed on `out`; with `verbose` the settings of a tuplet added or removed
// that match the definition, and the whole definition before and after when it changed.
std::unique_ptr<RunReport> MakeTextRunReport(std::FILE* out, bool verbose);
// The --json report of running `plugin` on `document` (the paths as given).
std::unique_ptr<RunReport> MakeJsonRunReport(const std::string& plugin,
                                             const std::string& document);

}  // namespace finalehost::cli
