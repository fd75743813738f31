// The --report option of show and run, one HTML page (host/report/htmlreport.h): the option,
// where the page may go, and the page (or, in a file's process of a run over many, its
// section) written.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace finalehost::report {
struct ReportSection;
}  // namespace finalehost::report

namespace finalehost::cli {

// Adds --report to `command`; `drawn` says what the page shows ("the tuplets changed, drawn
// before and after"). Not in the Windows host, which has no engraver.
void AddReportOption(CLI::App& command, std::string& page, const std::string& drawn);

// Whether the page may go to `page`: standard output ("-") only while nothing else goes there
// (`alsoOnStandardOutput` names what does, "--json" or "the document"; empty for nothing), never
// over one of `documents` (those read and written), another file by the rule of every file
// written (outputfile.h). False with the error.
bool ClaimPage(const std::string& page, bool force, const std::string& alsoOnStandardOutput,
               const std::vector<std::string>& documents, std::string& error);

#ifndef _WIN32
// Writes the page of `section` to `page`, or, where `sectionFile` is given, the section alone
// there for the page of the run over many files that this process is one file of.
bool DeliverSection(const std::string& page, const std::string& sectionFile,
                    const report::ReportSection& section, std::string& error);
#endif

}  // namespace finalehost::cli
