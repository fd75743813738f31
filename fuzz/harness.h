// What each fuzz target checks of one input, shared by the libFuzzer targets and the
// regression tests that run the inputs kept in fuzz/regressions/. Each check answers what went
// wrong, or nothing when the outcome is clean: a clear error about bad input is clean; an
// exception escaping, a broken round trip or a command that leaves something behind is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fuzzharness {

// What went wrong with an input, said for people: the check and what it saw.
using Problem = std::optional<std::string>;

struct Outcome {
  Problem problem;
  // The error, when the reader or the import refused the input cleanly.
  std::optional<std::string> refusal;
};

// The score reader: the input read as a score file, written, read and written again. The
// second text must equal the first and both documents must hold the same content; a refused
// input must get an error that names the file and leave the document untouched.
Outcome CheckScoreReader(const uint8_t* data, size_t size);

// The score reader followed by every command of the plug-in library at `pluginPath`, with
// Yes and with No for its yes/no question, on the selection stored in the document (else the
// whole document), as `finalehost run` runs it. After each command: no frame unfreed and no
// edit open; the same command on the same document gives the same document and alerts; the
// result writes, reads back and writes the same text. Documents of more cells than
// kMaxCommandCells are only read, so that every input runs in a moment.
inline constexpr size_t kMaxCommandCells = 4096;
Outcome CheckCommands(const uint8_t* data, size_t size, const std::string& pluginPath);
// Loads the plug-in library for CheckCommands ahead of the first input, so that libFuzzer
// counts its coverage from the start. The library then stays loaded for the whole process.
Problem LoadPlugin(const std::string& pluginPath);

// The MusicXML import followed by a round trip of the document through the score format, the
// file written back with its tuplets restyled and the document exported (musicxmlchecks.h).
// `proofMayRefuse` false: a refusal by the write-back's own proof is a fault too, for an input
// whose restyled tuplets the write-back must write.
Outcome CheckMusicXmlImport(const uint8_t* data, size_t size, bool proofMayRefuse = true);

// The check of a target by its name ("score_reader", "commands", "musicxml_import"), the name
// of its folder in fuzz/regressions/. `pluginPath` serves the commands target only,
// `proofMayRefuse` the MusicXML one only.
Outcome CheckTarget(const std::string& target, const std::string& input,
                    const std::string& pluginPath, bool proofMayRefuse = true);

// For the libFuzzer targets: says what went wrong and aborts, so that libFuzzer keeps the input.
void AbortOn(const Problem& problem);

}  // namespace fuzzharness
