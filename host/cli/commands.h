// The sub-commands of the substitute host's command line.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "boundary/records.h"

namespace finalehost {
class Document;
struct Alert;
struct DocumentFile;
class FileLock;
}  // namespace finalehost

namespace finalehost::cli {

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
// "export DOCUMENT.json -o OUT.musicxml": a score document as a MusicXML score.
void AddExportCommand(CLI::App& app);
#endif

// Exit codes of the command line, listed under --help by ExitCodesHelp().
inline constexpr int kExitDone = 0;
// run: the plug-in refused the command with an error alert; validate: a check failed.
inline constexpr int kExitRefused = 1;
// An error on the command line or in the input: nothing was written.
inline constexpr int kExitInputError = 2;
// run: the plug-in left frames unfreed or edits open.
inline constexpr int kExitLeftovers = 3;
std::string ExitCodesHelp();

// A CLI11 check of a file name: an empty one names no file (it is not "the default").
CLI::Validator FileNameValidator();

// Prints "error: MESSAGE" on standard error, what it quotes of a file or an argument cut short
// (host/file/messagequotes.h); answers the shortened message, for --json.
std::string PrintError(const std::string& message);

// Flushes standard output. False, with the error, when anything printed there was lost (a full
// disk, /dev/full): a report that did not arrive is an error.
bool FlushStandardOutput(std::string& error);

// Locks the file a command is about to write (host/file/filelock.h) for as long as `lock`
// lives, saying on standard error when it waits for another program that holds it. Nothing is
// locked for standard output ("-") or a file that is not there yet.
bool LockForWriting(const std::string& target, FileLock& lock, std::string& error);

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

// "3" or "2-5": measures or slots, each number within 1 to 32767, the first not after the last.
bool ParseRange(const std::string& text, int16_t& first, int16_t& last);

// Whether the plug-in refused its command with this alert: a box with the OK button alone
// whose icon is the error icon or whose caption names an error ("Error", "Input Error"). A
// report (no icon, an information icon) and a question are no refusal.
bool IsErrorAlert(const Alert& alert);

// What reading a document file warned of, one "warning: " line each on standard error.
void PrintReadWarnings(const DocumentFile& file);
// The format of a document file as --json names it: "score", "musicxml", "compressed musicxml".
const char* DocumentFormatName(const DocumentFile& file);

// Where a tuplet is: its entry's staff, measure, layer and position, and the tuplet's
// incidence on the entry. `layer` is 0 for an entry that no cell holds.
struct TupletPlace {
  int16_t staff = 0;
  int16_t slot = 0;  // in the global instrument list; 0 for a staff that is in none
  int16_t measure = 0;
  int layer = 0;  // 1 to 4
  uint32_t entry = 0;
  int32_t position = 0;
  int16_t incidence = 0;
  // The number the score prints for the measure, where it prints another (a pickup's "0").
  std::string printedMeasure;
};
// "Staff 1, measure 2, layer 1, entry 9 at 1024, tuplet 0" ("Staff 4 (slot 1)" where the two
// differ, "measure 2 (printed 1)" where the score prints another number).
std::string DescribePlace(const TupletPlace& place);

// The number the score prints for each measure, by measure, empty where it prints the
// measure's own number; and the name of each staff, by slot, empty where it has none. MusicXML
// scores keep them (host/musicxml/scorelabels.h), which this host reads outside Windows only.
std::vector<std::string> PrintedMeasureLabels(const Document& document);
std::vector<std::string> StaffNameLabels(const Document& document);

// --printed-measures: "0", "12a" or "0-4", measures named by the numbers the score prints. The
// range runs from the first measure printed as the first number to the first measure at or
// after it printed as the last; a label that itself holds a dash ("12-13") is taken whole when
// the score prints it. False with `error` set when the score prints no such number.
bool ParsePrintedRange(const Document& document, const std::string& text, int16_t& first,
                       int16_t& last, std::string& error);

// The places of the document's numbered entries, by entry number (incidence 0), with the
// measures' printed numbers.
std::map<uint32_t, TupletPlace> EntryPlaces(const Document& document);

// Every tuplet of the document as a frame gives it to the plug-in: on each numbered entry, cell
// by cell (staff, then measure), layer by layer, the incidences from 0 up to the first missing.
void ForEachTuplet(const Document& document,
                   const std::function<void(const TupletPlace&, const EDTTuplet2005&)>& visit);

// The document's Default Tuplet Definition; false when it holds none of the record's size.
bool FindDefinition(const Document& document, EDTTuplet2005& definition);

// --json: a place, and a tuplet's settings as this host interprets them, under the score
// file's field names with the style settings named; `withRatio` adds the tuplet's ratio (the
// Default Tuplet Definition has none).
nlohmann::ordered_json PlaceJson(const TupletPlace& place);
nlohmann::ordered_json TupletJson(const EDTTuplet2005& tuplet, bool withRatio);
// Writes one --json object on one line of standard output; text that is not UTF-8 is replaced,
// not refused.
void PrintJson(const nlohmann::ordered_json& object);

}  // namespace finalehost::cli
