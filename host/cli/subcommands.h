// The sub-commands of the substitute host's command line, each added to the program's parser.
// Those that run a plug-in (list, run, validate) are given the host they run it on: the
// program's one, from main.
#pragma once

#include <CLI/CLI.hpp>

namespace finalehost {
class Host;
}

namespace finalehost::cli {

// "list [PLUGIN]": the plug-in's menu as the host receives it. A plug-in left out is the one
// installed beside the program (pluginargument.h), for run and validate too.
void AddListCommand(CLI::App& app, Host& host);
// "run [PLUGIN] DOCUMENT... --command C": one command on a document, its alerts and its changes;
// on several documents or folders, on each (batchrun.h).
void AddRunCommand(CLI::App& app, Host& host);
// "show DOCUMENT...": tuplets and the Default Tuplet Definition, of each document named or found.
void AddShowCommand(CLI::App& app);
// "validate [PLUGIN] [DOCUMENT]": exports, menu, and what the commands leave behind.
void AddValidateCommand(CLI::App& app, Host& host);
#ifndef _WIN32
// "import FILE.xml [-o OUT.json]": a MusicXML score as a new score document.
void AddImportCommand(CLI::App& app);
// "export DOCUMENT.json -o OUT.musicxml": a score document as a MusicXML score.
void AddExportCommand(CLI::App& app);
#endif

}  // namespace finalehost::cli
