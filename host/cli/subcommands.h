// The sub-commands of the substitute host's command line, each added to the program's parser.
#pragma once

#include <CLI/CLI.hpp>

namespace finalehost::cli {

// "list [PLUGIN]": the plug-in's menu as the host receives it. A plug-in left out is the one
// installed beside the program (pluginargument.h), for run and validate too.
void AddListCommand(CLI::App& app);
// "run [PLUGIN] DOCUMENT... --command C": one command on a document, its alerts and its changes;
// on several documents or folders, on each (batchrun.h).
void AddRunCommand(CLI::App& app);
// "show DOCUMENT...": tuplets and the Default Tuplet Definition, of each document named or found.
void AddShowCommand(CLI::App& app);
// "validate [PLUGIN] [DOCUMENT]": exports, menu, and what the commands leave behind.
void AddValidateCommand(CLI::App& app);
#ifndef _WIN32
// "import FILE.xml [-o OUT.json]": a MusicXML score as a new score document.
void AddImportCommand(CLI::App& app);
// "export DOCUMENT.json -o OUT.musicxml": a score document as a MusicXML score.
void AddExportCommand(CLI::App& app);
#endif

}  // namespace finalehost::cli
