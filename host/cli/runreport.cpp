/*
 * Closes a report on success or failure, letting the derived form print its own ending before the
 * exit code and the summary are settled.
 */
#include "host/cli/runreport.h"

#include "host/cli/console.h"
#include "host/cli/filesummary.h"

namespace finalehost::cli {

int RunReport::Fail(const std::string& message, int code) {
  const std::string said = PrintError(message);
  Failed(said);
  SummaryOfThisRun().outcome = "failed";
  SummaryOfThisRun().reason = said;
  return Finish(code);
}

int RunReport::Finish(int code) {
  Finished(code);
  std::string lost;
  // A failed flush turns success into an input error; a code that is already kExitInputError skips
  // the flush and its second message.
  if (code != kExitInputError && !FlushStandardOutput(lost)) {
    PrintError(lost + (written_.empty() ? std::string()
                                        : " (the document was written: " + written_ + ")"));
    code = kExitInputError;
  }
  SetExitCode(code);
  WriteSummaryOfThisRun(code);
  return code;
}

}  // namespace finalehost::cli
