// "import FILE.xml [-o OUT.json] [--force]": a MusicXML score as a new score document.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "host/cli/commands.h"
#include "host/document/tags.h"
#include "host/file/scorefile.h"
#include "host/musicxml/importer.h"

namespace finalehost::cli {

namespace {

struct ImportOptions {
  std::string input;
  std::string output;
  bool force = false;
};

void Import(const ImportOptions& options) {
  namespace fs = std::filesystem;
  const std::string output =
      options.output.empty() ? fs::path(options.input).replace_extension(".json").string()
                             : options.output;
  auto fail = [](const std::string& message) {
    std::cerr << "error: " << message << "\n";
    SetExitCode(2);
  };
  std::error_code ignored;
  // A link counts as there even when it points nowhere: writing would create its target.
  if (!options.force && fs::exists(fs::symlink_status(output, ignored))) {
    fail(output + ": already exists; give --force to replace it");
    return;
  }
  Document document;
  std::string error;
  if (!ImportMusicXml(options.input, document, error)) return fail(error);
  if (!WriteScoreFile(output, document, error)) return fail(error);
  std::printf("%s: %zu staves, %d measures, %zu tuplets\nWritten: %s\n", options.input.c_str(),
              document.score.GlobalStaves().size(), document.score.MeasureCount(),
              document.records.CountOfTag(kTagTuplet), output.c_str());
}

}  // namespace

void AddImportCommand(CLI::App& app) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* import = app.add_subcommand("import", "Import a MusicXML score as a score document");
  import->add_option("file", options->input, "MusicXML file (score-partwise, uncompressed)")
      ->required();
  import->add_option("-o,--output", options->output,
                     "Score document to write (default: the input with the extension .json)");
  import->add_flag("--force", options->force, "Replace an existing output");
  import->callback([options] { Import(*options); });
}

}  // namespace finalehost::cli
