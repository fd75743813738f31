// "export DOCUMENT.json -o OUT.musicxml [--force]": a score document as a MusicXML score.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "boundary/tags.h"
#include "host/cli/arguments.h"
#include "host/cli/console.h"
#include "host/cli/exitcodes.h"
#include "host/cli/outputfile.h"
#include "host/cli/subcommands.h"
#include "host/cli/warnings.h"
#include "host/documentfile.h"
#include "host/file/filelock.h"
#include "host/musicxml/exporter.h"

namespace finalehost::cli {

namespace {

// Filled by CLI11 while it parses the command line, then read by Export from the sub-command's
// callback.
struct ExportOptions {
  std::string input;
  std::string output;
  bool force = false;
  bool quiet = false;
};

// Checks the output name and takes the lock before it reads the input, so a refused output costs
// no reading. Each failure prints its error, sets exit code 2 and returns; success leaves the exit
// code as it was.
void Export(const ExportOptions& options) {
  namespace fs = std::filesystem;
  auto fail = [](const std::string& message) {
    PrintError(message);
    SetExitCode(kExitInputError);
  };
  const std::string input = StandardStreamPath(options.input, StandardStream::Input);
  const std::string output = StandardStreamPath(options.output, StandardStream::Output);
  // Tested on the name StandardStreamPath answers, not on the raw argument, so it agrees with the
  // name written to below.
  const bool toStandardOutput = output == "-";
  // This writer makes plain MusicXML text; a compressed score would need an archive around it.
  if (fs::path(output).extension() == ".mxl") {
    return fail(output + ": export writes uncompressed MusicXML (.musicxml or .xml)");
  }
  std::string error;
  if (!MayWrite(output, options.force, "", error)) return fail(error);
  // Another program's write of the output waits for this one, or this for it.
  FileLock lock;
  // The lock lives until Export returns, so it spans the reading, the conversion and the write.
  if (!LockForWriting(output, lock, error)) return fail(error);
  DocumentFile file;
  if (!ReadDocumentFile(input, file, error)) return fail(error);
  PrintWarnings(file.warnings, options.quiet);
  const Document& current = file.document;
  const std::string source = DocumentFileName(input);
  // The whole score is built in memory first: when the conversion fails, the function returns
  // before the write and an existing output keeps its content.
  std::string text;
  if (!ExportMusicXml(current, text, error)) return fail(source + ": " + error);
  if (!WriteFileOrStandardOutput(output, text, error)) return fail(error);
  // With the score on standard output, the summary goes to standard error.
  std::fprintf(toStandardOutput ? stderr : stdout,
               "%s: %zu staves, %d measures, %zu tuplets\nWritten: %s\n", source.c_str(),
               current.score.GlobalStaves().size(), current.score.MeasureCount(),
               current.records.CountOfTag(tags::kTuplet),
               toStandardOutput ? "standard output" : output.c_str());
}

}  // namespace

void AddExportCommand(CLI::App& app) {
  // Shared because CLI11 keeps references to these fields and fills them after this function has
  // returned. The callback's copy of the pointer keeps them alive; a local struct would leave
  // those references dangling.
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command =
      app.add_subcommand("export", "Write a score document as a MusicXML score (score-partwise)");
  command->add_option("document", options->input,
                      "Score document (.json; a MusicXML file too; - for standard input)")
      ->required()
      ->check(FileNameValidator());
  command->add_option("-o,--output", options->output,
                      "MusicXML file to write (.musicxml or .xml; - for standard output)")
      ->required()
      ->check(FileNameValidator());
  command->add_flag("--force", options->force, "Replace an existing output");
  command->add_flag("--quiet", options->quiet, "Print no warnings about the file");
  command->callback([options] { Export(*options); });
}

}  // namespace finalehost::cli
