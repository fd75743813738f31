// "export DOCUMENT.json -o OUT.musicxml [--force]": a score document as a MusicXML score.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "host/cli/commands.h"
#include "host/document/tags.h"
#include "host/file/scorefile.h"
#include "host/file/textfile.h"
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
  std::error_code ignored;
  // A link counts as there even when it points nowhere: writing would create its target.
  if (!options.force && fs::exists(fs::symlink_status(options.output, ignored))) {
    return fail(options.output + ": already exists; give --force to replace it");
  }
  Document document;
  std::string error;
  if (!ReadScoreFile(options.input, document, error)) return fail(error);
  // The pitches are named by the framework, which asks this host: the document is its own.
  Host& host = Host::Current();
  host.Reset();
  const int16_t number = host.CurrentDocument().number;
  host.CurrentDocument() = std::move(document);
  host.CurrentDocument().number = number;
  const Document& current = host.CurrentDocument();
  std::string text;
  if (!ExportMusicXml(current, text, error)) return fail(options.input + ": " + error);
  if (!WriteTextFileAtomically(options.output, text, error)) return fail(error);
  std::printf("%s: %zu staves, %d measures, %zu tuplets\nWritten: %s\n", options.input.c_str(),
              current.score.GlobalStaves().size(), current.score.MeasureCount(),
              current.records.CountOfTag(kTagTuplet), options.output.c_str());
}

}  // namespace

void AddExportCommand(CLI::App& app) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command =
      app.add_subcommand("export", "Write a score document as a MusicXML score (score-partwise)");
  command->add_option("document", options->input, "Score document (.json)")->required();
  command->add_option("-o,--output", options->output, "MusicXML file to write")->required();
  command->add_flag("--force", options->force, "Replace an existing output");
  command->callback([options] { Export(*options); });
}

}  // namespace finalehost::cli
