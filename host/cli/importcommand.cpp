// "import FILE [-o OUT.json] [--force] [--strict]": a MusicXML score (.musicxml, .xml, .mxl, or
// "-" for standard input) as a new score document, with a warning for each thing it could not
// keep.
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

namespace finalehost::cli {

namespace {

struct ImportOptions {
  std::string input;
  std::string output;
  bool force = false;
  bool strict = false;
  bool quiet = false;
};

void Import(const ImportOptions& options) {
  namespace fs = std::filesystem;
  const std::string input = StandardStreamPath(options.input, StandardStream::Input);
  // Standard input goes to standard output unless told otherwise.
  const std::string output =
      !options.output.empty() ? StandardStreamPath(options.output, StandardStream::Output)
      : input == "-"          ? std::string("-")
                              : fs::path(input).replace_extension(".json").string();
  auto fail = [](const std::string& message) {
    PrintError(message);
    SetExitCode(kExitInputError);
  };
  std::string error;
  if (!MayWrite(output, options.force, "", error)) return fail(error);
  // Another program's write of the output waits for this one, or this for it.
  FileLock lock;
  if (!LockForWriting(output, lock, error)) return fail(error);
  DocumentFile file;
  if (!ReadDocumentFile(input, file, error, {options.strict})) return fail(error);
  if (file.format == DocumentFormat::Score) {
    return fail(DocumentFileName(input) + ": already a score document, not MusicXML");
  }
  PrintWarnings(file.warnings, options.quiet);
  DocumentFile scoreFile;
  scoreFile.format = DocumentFormat::Score;
  if (!WriteDocumentFile(output, scoreFile, file.document, error)) return fail(error);
  // With the document on standard output, the summary goes with the warnings.
  std::FILE* summary = output == "-" ? stderr : stdout;
  const Document& document = file.document;
  std::fprintf(summary, "%s: %zu staves, %d measures, %zu tuplets, %zu warnings\nWritten: %s\n",
               DocumentFileName(input).c_str(), document.score.GlobalStaves().size(),
               document.score.MeasureCount(), document.records.CountOfTag(tags::kTuplet),
               file.warnings.size(), output == "-" ? "standard output" : output.c_str());
}

}  // namespace

void AddImportCommand(CLI::App& app) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* import = app.add_subcommand("import", "Import a MusicXML score as a score document");
  import->add_option("file", options->input,
                     "MusicXML file (score-partwise; .musicxml, .xml or compressed .mxl; - for "
                     "standard input)")
      ->required()
      ->check(FileNameValidator());
  import->add_option("-o,--output", options->output,
                     "Score document to write (default: the input with the extension .json; "
                     "standard output for standard input; - for standard output)")
      ->check(FileNameValidator());
  import->add_flag("--force", options->force, "Replace an existing output");
  import->add_flag("--strict", options->strict,
                   "Refuse the file when anything in it cannot be kept (any warning is an error)");
  import->add_flag("--quiet", options->quiet, "Print no warnings about the file");
  import->callback([options] { Import(*options); });
}

}  // namespace finalehost::cli
