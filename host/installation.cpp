/*
 * Finds the running program's own file and derives from its folder where the plug-in and the
 * support files lie. FindInstalledPlugin chains the steps for the plug-in and checks the result.
 * InstalledPluginPath and DataDirectory do not look at the disk, so what they answer may not
 * exist.
 */
#include "host/installation.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

namespace finalehost {

namespace fs = std::filesystem;

fs::path ExecutablePath() {
#ifdef _WIN32
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    // A truncated name returns the full buffer size, so only a shorter length means a whole path;
    // otherwise the buffer doubles, from 260 to 520 at first.
    if (length < name.size()) return fs::path(std::wstring(name.data(), length));
    name.resize(name.size() * 2);
  }
#else
  std::error_code failed;
  fs::path path = fs::read_symlink("/proc/self/exe", failed);
  if (failed) return {};
  // The system resolves every link on the way: a program started through a link of
  // /usr/local/bin still names its own file under its prefix.
  return path;
#endif
}

fs::path InstalledPluginPath(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
#ifdef _WIN32
  return folder / "TestExtension.dll";
#else
  // Normalised as text only: /usr/bin/host gives /usr/lib/mivo/TestExtension.so.
  return (folder / ".." / "lib" / "mivo" / "TestExtension.so").lexically_normal();
#endif
}

bool FindInstalledPlugin(fs::path& plugin, std::string& error) {
  const fs::path executable = ExecutablePath();
  if (executable.empty()) {
    error =
        "the program cannot tell where it is installed, so it cannot find its plug-in; "
        "name the plug-in";
    return false;
  }
  const fs::path candidate = InstalledPluginPath(executable);
  std::error_code failed;
  // With an error code, a path that cannot be examined answers false instead of throwing; a link
  // to a regular file passes.
  if (!fs::is_regular_file(candidate, failed)) {
    error = "no plug-in is installed beside the program (looked for " + candidate.string() +
            "); name the plug-in";
    return false;
  }
  plugin = candidate;
  return true;
}

fs::path DataDirectory(const fs::path& executable) {
  const char* configured = std::getenv("MIVO_DATA_DIR");
  // Taken as it stands, so a relative value depends on the working directory.
  if (configured != nullptr && *configured != '\0') return fs::path(configured);
  return (executable.parent_path() / ".." / "share" / "mivo").lexically_normal();
}

}  // namespace finalehost
