// The sub-commands of the substitute host's command line.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace finalehost::cli {

// The host version the host announces unless told otherwise.
inline constexpr uint32_t kDefaultHostVersion = 0x11000000;

// "list PLUGIN": the plug-in's menu as the host receives it.
void AddListCommand(CLI::App& app);
// "run PLUGIN DOCUMENT --command C": one command on a document, its alerts and its changes.
void AddRunCommand(CLI::App& app);
// "show DOCUMENT": tuplets and the Default Tuplet Definition.
void AddShowCommand(CLI::App& app);
// "validate PLUGIN [DOCUMENT]": exports, menu, and what the commands leave behind.
void AddValidateCommand(CLI::App& app);
#ifndef _WIN32
// "import FILE.xml [-o OUT.json]": a MusicXML score as a new score document.
void AddImportCommand(CLI::App& app);
#endif

// Exit code of the sub-command that ran.
int ExitCode();
void SetExitCode(int code);

// Reads a whole number written in plain decimal digits (no sign, space or suffix) that is at
// most `largest`.
bool ParseWholeNumber(const std::string& text, uint32_t largest, uint32_t& number);

// Reads a host version written in decimal or as 0x-prefixed hexadecimal.
bool ParseVersion(const std::string& text, uint32_t& version);
// A CLI11 option check for ParseVersion.
CLI::Validator VersionValidator();

}  // namespace finalehost::cli
