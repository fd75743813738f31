// Where the host finds the files installed with it. A tool installed under a prefix keeps them
// at fixed places relative to the program:
//   PREFIX/bin/finalehost
//   PREFIX/lib/mivo/TestExtension.so
//   PREFIX/share/mivo/engraver/engraver.mjs   (the report's engraver, with its node_modules)
// The build tree lays the same places out beside its program (links to the plug-in of the same
// build and to tools/engraver), so that one rule serves both. Under Windows the plug-in lies
// beside FINALE.EXE.
#pragma once

#include <filesystem>
#include <string>

namespace finalehost {

// The running program's own file (/proc/self/exe, its links resolved; GetModuleFileName under
// Windows); empty when the system does not say.
std::filesystem::path ExecutablePath();

// Where the plug-in installed beside `executable` is: EXE_DIR/../lib/mivo/TestExtension.so
// (EXE_DIR/TestExtension.dll under Windows), whether or not it is there.
std::filesystem::path InstalledPluginPath(const std::filesystem::path& executable);

// The plug-in installed beside the running program. False, with the place looked at in
// `error`, when no regular file is there.
bool FindInstalledPlugin(std::filesystem::path& plugin, std::string& error);

// The folder of the support files: $MIVO_DATA_DIR when it is set and not empty, else
// EXE_DIR/../share/mivo.
std::filesystem::path DataDirectory(const std::filesystem::path& executable);

}  // namespace finalehost
