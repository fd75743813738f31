// "export DOCUMENT.json -o OUT.musicxml [--force]": a score document as a MusicXML score.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "boundary/tags.h"
#include "host/cli/commands.h"
#include "host/file/documentfile.h"
#include "host/host.h"
#include "host/musicxml/exporter.h"

namespace finalehost::cli {

namespace {

struct ExportOptions {
  std::string input;
  std::string output;
  bool force = false;
};

void Export(const ExportOptions& options) {
  namespace fs = std::filesystem;
  auto fail = [](const std::string& message) {
    std::cerr << "error: " << message << "\n";
    SetExitCode(kExitInputError);
  };
  const bool toStandardOutput = options.output == "-";
  // This writer makes plain MusicXML text; a compressed score would need an archive around it.
  if (fs::path(options.output).extension() == ".mxl") {
    return fail(options.output + ": export writes uncompressed MusicXML (.musicxml or .xml)");
  }
  std::error_code ignored;
  // A link counts as there even when it points nowhere: writing would create its target.
  if (!toStandardOutput && !options.force && fs::exists(fs::symlink_status(options.output, ignored))) {
    return fail(options.output + ": already exists; give --force to replace it");
  }
  DocumentFile file;
  std::string error;
  if (!ReadDocumentFile(options.input, file, error)) return fail(error);
  PrintReadWarnings(file);
  // The pitches are named by the framework, which asks this host: the document is its own.
  Host& host = Host::Current();
  host.Reset();
  const Document& current = host.OpenDocument(std::move(file.document));
  const std::string source = DocumentFileName(options.input);
  std::string text;
  if (!ExportMusicXml(current, text, error)) return fail(source + ": " + error);
  if (!WriteFileOrStandardOutput(options.output, text, error)) return fail(error);
  // With the score on standard output, the summary goes to standard error.
  std::fprintf(toStandardOutput ? stderr : stdout,
               "%s: %zu staves, %d measures, %zu tuplets\nWritten: %s\n", source.c_str(),
               current.score.GlobalStaves().size(), current.score.MeasureCount(),
               current.records.CountOfTag(tags::kTuplet),
               toStandardOutput ? "standard output" : options.output.c_str());
}

}  // namespace

void AddExportCommand(CLI::App& app) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command =
      app.add_subcommand("export", "Write a score document as a MusicXML score (score-partwise)");
  command->add_option("document", options->input,
                      "Score document (.json; a MusicXML file too; - for standard input)")
      ->required();
  command->add_option("-o,--output", options->output,
                      "MusicXML file to write (.musicxml or .xml; - for standard output)")
      ->required();
  command->add_flag("--force", options->force, "Replace an existing output");
  command->callback([options] { Export(*options); });
}

}  // namespace finalehost::cli
