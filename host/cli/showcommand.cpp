// "show DOCUMENT": the staves and measures of a score document, every tuplet with its settings
// and whether it carries the Default Tuplet Definition, and the definition itself.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "host/cli/commands.h"
#include "host/document/tags.h"
#include "host/file/scorefile.h"
#include "host/file/tuplettext.h"

namespace finalehost::cli {

namespace {

void Show(const std::string& path) {
  Document document;
  std::string error;
  if (!ReadScoreFile(path, document, error)) {
    std::cerr << "error: " << error << "\n";
    SetExitCode(2);
    return;
  }
  const Score& score = document.score;
  const size_t staves = score.GlobalStaves().size();
  std::printf("%s: %zu %s, %d %s\n", path.c_str(), staves, staves == 1 ? "staff" : "staves",
              score.MeasureCount(), score.MeasureCount() == 1 ? "measure" : "measures");
  std::printf("Staves by slot:");
  for (int16_t staff : score.GlobalStaves()) std::printf(" %d", staff);
  std::printf("\nMeasure lengths:");
  // Runs of equal lengths are shown once: "1-4: 4096".
  const auto& lengths = score.MeasureDurations();
  for (size_t first = 0; first < lengths.size();) {
    size_t last = first;
    while (last + 1 < lengths.size() && lengths[last + 1] == lengths[first]) ++last;
    if (first == last) {
      std::printf(" %zu: %d", first + 1, lengths[first]);
    } else {
      std::printf(" %zu-%zu: %d", first + 1, last + 1, lengths[first]);
    }
    first = last + 1;
  }
  std::printf("\n");

  const RecordBytes* stored = document.records.Find(kTagTupletPrefs, ItemKey(0));
  EDTTuplet2005 definition{};
  const bool hasDefinition = stored != nullptr && stored->size() == sizeof definition;
  if (hasDefinition) std::memcpy(&definition, stored->data(), sizeof definition);
  std::printf("Default Tuplet Definition: %s\n",
              hasDefinition ? DescribeTuplet(definition).c_str() : "none");

  int total = 0;
  int different = 0;
  for (const auto& [cell, music] : score.Cells()) {
    for (int layer = 0; layer < kHostLayers; ++layer) {
      for (const EXENTRY& entry : music.layers[layer]) {
        // Incidences are signed 16-bit key words: an entry has at most 32768 tuplets.
        for (int32_t incidence = 0; incidence <= INT16_MAX; ++incidence) {
          const RecordBytes* record = document.records.Find(
              kTagTuplet, EntryKey(entry.entryNumber, static_cast<int16_t>(incidence)));
          if (entry.entryNumber == 0 || record == nullptr) break;
          EDTTuplet2005 tuplet{};
          std::memcpy(&tuplet, record->data(), std::min(record->size(), sizeof tuplet));
          ++total;
          const char* verdict = "no definition";
          if (hasDefinition) {
            const bool exact = TupletMatches(tuplet, definition, true);
            const bool apartFromPosition = TupletMatches(tuplet, definition, false);
            verdict = exact ? "matches the definition"
                            : apartFromPosition ? "differs from the definition in position only"
                                                : "differs from the definition";
            different += exact ? 0 : 1;
          }
          std::printf("Staff %d, measure %d, layer %d, entry %u at %d, tuplet %d: %s; %s\n",
                      cell.first, cell.second, layer + 1, entry.entryNumber, entry.position,
                      incidence, DescribeTuplet(tuplet).c_str(), verdict);
        }
      }
    }
  }
  std::printf("Tuplets: %d, different from the definition: %d\n", total, different);
}

}  // namespace

void AddShowCommand(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  CLI::App* show = app.add_subcommand("show", "Show a score document's tuplets and definition");
  show->add_option("document", *path, "Score document")->required();
  show->callback([path] { Show(*path); });
}

}  // namespace finalehost::cli
