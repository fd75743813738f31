/*
 * Takes the HTML page from option to file: a command registers --report, claims the page's place
 * before it writes, and delivers the finished section. A Windows build adds no option and has no
 * delivery.
 */
#include "host/cli/reportoption.h"

#include "host/cli/arguments.h"
#include "host/cli/outputfile.h"
#ifndef _WIN32
#include "host/report/htmlreport.h"
#include "host/report/sectionfile.h"
#endif

namespace finalehost::cli {

void AddReportOption([[maybe_unused]] CLI::App& command, [[maybe_unused]] std::string& page,
                     [[maybe_unused]] const std::string& drawn) {
#ifndef _WIN32
  // The parser fills `page` later, when it reads the command line, so the string must live until
  // then.
  command
      .add_option("--report", page, "Write an HTML page of " + drawn + " ('-': standard output)")
      ->check(FileNameValidator());
#endif
}

bool ClaimPage(const std::string& page, bool force, const std::string& alsoOnStandardOutput,
               const std::vector<std::string>& documents, std::string& error) {
  if (page.empty()) return true;
  if (page == "-") {
    if (alsoOnStandardOutput.empty()) return true;
    error = alsoOnStandardOutput +
            " and the report would both go to standard output; give "
            "--report FILE";
    return false;
  }
  return MayWritePage(page, force, documents, error);
}

#ifndef _WIN32
bool DeliverSection(const std::string& page, const std::string& sectionFile,
                    const report::ReportSection& section, std::string& error) {
  // A section file takes precedence: `page` is not written here then, even when it is named.
  if (!sectionFile.empty()) return report::WriteSectionFile(sectionFile, section, error);
  return report::WriteHtmlReport(page, {section}, error);
}
#endif

}  // namespace finalehost::cli
