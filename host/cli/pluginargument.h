// The plug-in that run, list and validate load: the one the command line names, else the one
// installed beside the program (host/installation.h). The rule that tells a plug-in from a
// document where the plug-in may be left out: a plug-in library is named by its suffix, .so or
// .dll (in any case); run takes "[PLUGIN] DOCUMENT" by count, and validate's one argument is
// the plug-in when so named, else the document.
#pragma once

#include <string>

namespace finalehost::cli {

// Whether `name` names a plug-in library by its suffix: .so or .dll, in any case.
bool NamesPluginLibrary(const std::string& name);

// The plug-in to load: `named` when given, else the one installed beside the program. False
// with the error (where the program looked) when none is.
bool PluginToLoad(const std::string& named, std::string& plugin, std::string& error);

}  // namespace finalehost::cli
