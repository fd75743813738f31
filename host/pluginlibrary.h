// A plug-in library loaded by the substitute host: its six exports, called as the host calls
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boundary/extension.h"

namespace finalehost {

class Host;

// One command as the plug-in enumerated it, with the fields exactly as the host received them.
struct PluginCommand {
  int16_t menuIndex = 0;
  std::string menuText;
  std::string description;  // all 64 bytes of the field, up to the first zero if any
  std::string shortTitle;
  uint16_t option1 = 0;
  uint16_t option2 = 0;
};

class PluginLibrary {
 public:
  // Loads the library at `path` and finds its six exports. On failure answers null and says
  // why in `error`.
  static std::unique_ptr<PluginLibrary> Open(const std::string& path, std::string& error);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // The host's start-up order: version, init, then enumerate from index 0 until it answers 0.
  // `host`, the host the plug-in calls, keeps its records in the layout of `hostVersion`.
  std::vector<PluginCommand> StartUp(Host& host, uint32_t hostVersion);

  uint32_t Version(uint32_t hostVersion) { return version_(hostVersion); }
  uint32_t Init(uint32_t& flags) { return init_(0, &flags); }
  uint32_t Enumerate(uint32_t menuIndex, MenuItemRecord& item) {
    return enumerate_(0, menuIndex, &item);
  }
  uint32_t GetMenuStatus(uint32_t menuIndex) { return getMenuStatus_(menuIndex); }
  uint32_t Invoke(uint32_t menuIndex, EREGION* selection) {
    return invoke_(0, menuIndex, selection, 0);
  }
  void Terminate() { terminate_(0); }

  const std::string& Path() const { return path_; }
  // The loaded module: a dlopen handle, or an HMODULE under Windows.
  void* Module() const { return module_; }

 private:
  PluginLibrary() = default;

  std::string path_;
  void* module_ = nullptr;
  FinaleExtensionEnumerateFn* enumerate_ = nullptr;
  FinaleExtensionGetMenuStatusFn* getMenuStatus_ = nullptr;
  FinaleExtensionInitFn* init_ = nullptr;
  FinaleExtensionInvokeFn* invoke_ = nullptr;
  FinaleExtensionTerminateFn* terminate_ = nullptr;
  FinaleExtensionVersionFn* version_ = nullptr;
};

// A record's text field as the host reads it: up to the first zero or the end of the field.
std::string FieldText(const char* field, size_t width);

}  // namespace finalehost
