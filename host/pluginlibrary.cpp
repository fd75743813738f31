/*
 * Loads a plug-in's shared library, binds its exports to typed pointers and makes the start-up
 * calls that yield its menu commands. Open hands out an object only when all the exports were
 * found, so the calls StartUp makes through the pointers need no null checks. The platforms differ
 * only in three small module functions; the rest handles an opaque pointer. The destructor unloads
 * the module without calling Terminate, so a caller who wants that call makes it while the object
 * still lives.
 */
#include "host/pluginlibrary.h"

#include "host/host.h"
#include "host/importpatch.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace finalehost {

namespace {

// A plug-in that never answers 0 still ends the list here.
constexpr int16_t kMaxMenuIndexes = 256;

#if defined(_WIN32)
void* OpenModule(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) error = "cannot load library (error " + std::to_string(GetLastError()) + ")";
  return module;
}
void* ModuleSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
void CloseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
#else
void* OpenModule(const std::string& path, std::string& error) {
  // A path without a slash would make dlopen search the library path; a plug-in is a file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves every function at load, so an unresolved one fails here with a reason and
  // not in the middle of a later call. RTLD_LOCAL keeps one plug-in's symbols out of the lookups
  // of libraries loaded after it.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // dlerror clears its message when read, so it is called once and kept.
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "cannot load library";
  }
  return module;
}
void* ModuleSymbol(void* module, const char* name) { return dlsym(module, name); }
void CloseModule(void* module) { dlclose(module); }
#endif

// A missing name is appended and the search goes on, so one failed Open lists them all, as in
// "FinaleExtensionInit, FinaleExtensionVersion".
template <typename Fn>
bool FindExport(void* module, const char* name, Fn*& target, std::string& missing) {
  target = reinterpret_cast<Fn*>(ModuleSymbol(module, name));
  if (target == nullptr) missing += missing.empty() ? name : std::string(", ") + name;
  return target != nullptr;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path, std::string& error) {
  std::string reason;
  void* module = OpenModule(path, reason);
  if (module == nullptr) {
    error = path + ": not a plug-in library: " + reason;
    return nullptr;
  }
  std::unique_ptr<PluginLibrary> library(new PluginLibrary);
  library->path_ = path;
  // From here the object owns the module, and the early return below unloads it.
  library->module_ = module;
  std::string missing;
  FindExport(module, "FinaleExtensionEnumerate", library->enumerate_, missing);
  FindExport(module, "FinaleExtensionGetMenuStatus", library->getMenuStatus_, missing);
  FindExport(module, "FinaleExtensionInit", library->init_, missing);
  FindExport(module, "FinaleExtensionInvoke", library->invoke_, missing);
  FindExport(module, "FinaleExtensionTerminate", library->terminate_, missing);
  FindExport(module, "FinaleExtensionVersion", library->version_, missing);
  if (!missing.empty()) {
    error = path + ": not a Finale plug-in: it lacks the export(s) " + missing;
    return nullptr;
  }
  RedirectAlertImports(module);
  return library;
}

PluginLibrary::~PluginLibrary() {
  if (module_ != nullptr) CloseModule(module_);
}

std::vector<PluginCommand> PluginLibrary::StartUp(Host& host, uint32_t hostVersion) {
  // Set before the first call into the plug-in, which may call the host from any of its exports.
  host.SetVersion(hostVersion);
  Version(hostVersion);
  uint32_t flags = 0;
  Init(flags);
  std::vector<PluginCommand> commands;
  for (int16_t index = 0; index < kMaxMenuIndexes; ++index) {
    MenuItemRecord item;
    // Cleared on each pass, so a field the plug-in leaves alone reads as empty, not as the
    // previous item's text.
    std::memset(&item, 0, sizeof item);
    if (Enumerate(static_cast<uint32_t>(index), item) == 0) break;
    commands.push_back({index, FieldText(item.menuText, sizeof item.menuText),
                        FieldText(item.description, sizeof item.description),
                        FieldText(item.shortTitle, sizeof item.shortTitle), item.option1,
                        item.option2});
  }
  return commands;
}

// A field filled to its width has no closing zero; the bound keeps the read inside it, so 64 full
// bytes give 64 characters.
std::string FieldText(const char* field, size_t width) {
  return std::string(field, strnlen(field, width));
}

}  // namespace finalehost
