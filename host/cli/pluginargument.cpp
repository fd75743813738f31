/*
 * Picks the plug-in to load, taking a given name unchecked and searching for an installed one only
 * when that name is empty.
 */
#include "host/cli/pluginargument.h"

#include <cctype>
#include <filesystem>

#include "host/installation.h"

namespace finalehost::cli {

bool NamesPluginLibrary(const std::string& name) {
  std::string suffix = std::filesystem::path(name).extension().string();
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".so" || suffix == ".dll";
}

bool PluginToLoad(const std::string& named, std::string& plugin, std::string& error) {
  if (!named.empty()) {
    plugin = named;
    return true;
  }
  std::filesystem::path installed;
  if (!FindInstalledPlugin(installed, error)) return false;
  // run passes one string as both `named` and `plugin`, so `named` changes here too.
  plugin = installed.string();
  return true;
}

}  // namespace finalehost::cli
