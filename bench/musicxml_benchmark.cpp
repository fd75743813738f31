// The MusicXML import and write-back on scores of growing size, built from a file of the data
// folder (the Clementi sonatina unless another is named) by repeating its measures, up to a few
// hundred thousand notes. Per size it prints the time per note of the import, of writing the
// file back unchanged and of writing it back with every tuplet's display changed (so that every
// tuplet is restated), best of several runs, and the time per note of the largest score against
// the smallest: a flat figure is time linear in the size.
//
// `musicxml_benchmark [FILE.xml]`
#include <chrono>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/musicxml/importer.h"
#include "host/musicxml/writeback.h"
#include "host/notation/tupletdisplay.h"
#include "host/notation/tuplettext.h"

namespace {

using namespace finalehost;
using Clock = std::chrono::steady_clock;

constexpr int kRepeats[] = {25, 100, 400, 1200};  // copies of the file's measures
constexpr int kMinimumRuns = 3;
constexpr double kMinimumSeconds = 0.5;

// The file with each part's measures repeated `copies` times and numbered on.
std::string Repeated(const std::string& text, int copies) {
  pugi::xml_document xml;
  if (!xml.load_buffer(text.data(), text.size())) return {};
  for (pugi::xml_node part : xml.document_element().children("part")) {
    std::vector<pugi::xml_node> measures;
    for (pugi::xml_node measure : part.children("measure")) measures.push_back(measure);
    for (int copy = 1; copy < copies; ++copy) {
      for (pugi::xml_node measure : measures) part.append_copy(measure);
    }
    int number = 1;
    for (pugi::xml_node measure : part.children("measure")) {
      measure.attribute("number").set_value(std::to_string(number++).c_str());
    }
  }
  std::ostringstream out;
  xml.save(out, "  ");
  return out.str();
}

template <typename Work>
double BestSeconds(Work&& work) {
  double best = 1e300;
  double total = 0;
  for (int run = 0; run < kMinimumRuns || total < kMinimumSeconds; ++run) {
    const auto start = Clock::now();
    work();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::min(best, seconds);
    total += seconds;
  }
  return best;
}

size_t CountNotes(const Document& document) {
  size_t notes = 0;
  for (const auto& [cell, music] : document.score.Cells()) {
    for (const auto& layer : music.layers) notes += layer.size();
  }
  return notes;
}

// Every tuplet's display changed to what no file states (above, the ratio, a slur).
Document Restyled(Document document) {
  std::vector<std::pair<RecordKey, RecordBytes>> tuplets;
  document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag == tags::kTuplet) tuplets.push_back({key, bytes});
  });
  for (auto& [key, bytes] : tuplets) {
    EDTTuplet2005 tuplet{};
    std::memcpy(&tuplet, bytes.data(), sizeof tuplet);
    EncodeTupletStyles({3, 2, 2, 0}, tuplet);
    std::memcpy(bytes.data(), &tuplet, sizeof tuplet);
    document.records.Put(tags::kTuplet, key, bytes);
  }
  return document;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string source =
      argc > 1 ? argv[1] : std::string(MUSICXML_DIR) + "/MuzioClementi_SonatinaOpus36No1_Part2.xml";
  std::string text;
  {
    std::FILE* file = std::fopen(source.c_str(), "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "%s: cannot open\n", source.c_str());
      return 1;
    }
    char buffer[65536];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, read);
    std::fclose(file);
  }
  std::printf("MusicXML import and write-back of %s, its measures repeated;\n"
              "best of at least %d runs and %.1f s per size.\n\n",
              source.c_str(), kMinimumRuns, kMinimumSeconds);
  std::printf("  copies    notes  tuplets      MB   import s  us/note   unchanged us/note   "
              "restyled us/note\n");
  std::vector<double> perNote[3];
  for (int copies : kRepeats) {
    const std::string score = Repeated(text, copies);
    MusicXmlImport imported;
    std::string error;
    if (!ImportMusicXmlText(score, "score", {}, imported, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const Document restyled = Restyled(imported.document);
    const size_t notes = CountNotes(imported.document);
    const double import = BestSeconds([&] {
      MusicXmlImport again;
      ImportMusicXmlText(score, "score", {}, again, error);
    });
    std::string written;
    std::vector<std::string> unwritten;
    const double unchanged = BestSeconds([&] {
      WriteBackMusicXml(score, "score", imported.document, written, unwritten, error);
    });
    if (written != score) {
      std::fprintf(stderr, "the unchanged score was not written back as it was\n");
      return 1;
    }
    const double changed = BestSeconds([&] {
      WriteBackMusicXml(score, "score", restyled, written, unwritten, error);
    });
    if (written == score) {
      std::fprintf(stderr, "the restyled score was written back unchanged\n");
      return 1;
    }
    const double micro = 1e6 / static_cast<double>(notes);
    perNote[0].push_back(import * micro);
    perNote[1].push_back(unchanged * micro);
    perNote[2].push_back(changed * micro);
    std::printf("%8d %8zu %8zu %7.1f %10.3f %8.3f %11.3f %7.3f %10.3f %7.3f\n", copies, notes,
                imported.document.records.CountOfTag(tags::kTuplet),
                static_cast<double>(score.size()) / 1e6, import, import * micro, unchanged,
                unchanged * micro, changed, changed * micro);
  }
  std::printf("\nTime per note, largest score against smallest: import %.2f, unchanged %.2f, "
              "restyled %.2f: flat is linear.\n",
              perNote[0].back() / perNote[0].front(), perNote[1].back() / perNote[1].front(),
              perNote[2].back() / perNote[2].front());
  return 0;
}
