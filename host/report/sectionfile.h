// A report's section kept in a file: how each file's process of a run over many files hands
// its section (drawn where the file was run) to the one page of the whole run.
#pragma once

#include <string>

#include "host/report/htmlreport.h"

namespace finalehost::report {

// Writes `section` to `path` as one JSON object; false with the reason.
bool WriteSectionFile(const std::string& path, const ReportSection& section, std::string& error);

// The section a process wrote to `path`; false when there is none or it cannot be read.
bool ReadSectionFile(const std::string& path, ReportSection& section);

}  // namespace finalehost::report
