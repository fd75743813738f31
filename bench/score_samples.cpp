// Writes varied score documents, for comparing two builds' score file writers byte for byte
// (scripts/compare-score-files.sh builds this program against both): `score_samples FIRST
// COUNT DIR` writes the documents of seeds FIRST to FIRST + COUNT - 1 as DIR/sample-SEED.json.
//
// Each is a random document of the validator's (staves, measures, layers, entries, tuplets, a
// definition, articulations) with, by chance, what the reader never gives but a command may
// leave and the writer must write all the same: parts with names of every kind of character,
// a window, instrument lists, any selection, records of every named kind at their size and at
// another, records of odd tags, tuplet records with gaps in their incidences, of another size
// or keyed to no entry, a definition of another size, entry numbers given twice, and entries
// with damaged note counts and bytes. Only the interfaces both builds share are used.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/document/document.h"
#include "host/file/scorefile.h"
#include "host/validate/seededrandom.h"
#include "host/validate/testdocuments.h"

namespace {

using finalehost::Document;
using finalehost::RecordBytes;
using finalehost::validate::SeededRandom;

RecordBytes RandomBytes(SeededRandom& random, size_t size) {
  RecordBytes bytes(size);
  for (uint8_t& byte : bytes) byte = random.Chance(30) ? 0 : random.Byte();
  return bytes;
}

finalehost::RecordKey RandomKey(SeededRandom& random) {
  finalehost::RecordKey key{};
  for (int word = 0; word < 4; ++word) {
    const uint16_t value = random.Chance(20) ? 0xFFFF : static_cast<uint16_t>(random.Between(0, 40));
    recordkey::SetWord(key, word, value);
  }
  return key;
}

// Names of every kind: plain, with quotes, backslashes and control characters, and UTF-8.
std::string RandomName(SeededRandom& random) {
  static const char* const kPieces[] = {"Flute", " ", "\"", "\\", "\n", "\t", "\x01", "\x1f",
                                        "\x7f", "/", "\xc3\xa9", "\xe2\x99\xaf", "\xf0\x9d\x84\x9e"};
  std::string name;
  const int pieces = random.Between(0, 6);
  for (int i = 0; i < pieces; ++i) {
    name += kPieces[random.Between(0, static_cast<int32_t>(std::size(kPieces)) - 1)];
  }
  return name;
}

struct NamedKind {
  uint32_t tag;
  size_t size;
};
constexpr NamedKind kNamedKinds[] = {
    {tags::kClefDef, 18},        {tags::kGeneralPrefs, 66},    {tags::kStaffListMode1, 2},
    {tags::kStaffListMode2, 2},  {tags::kStaffListMode3, 2},   {tags::kStaffListMode4, 2},
    {tags::kMidiExpression, 10}, {tags::kArticulation, 10},    {tags::kStaffSpec, 114},
    {tags::kArticulationDef, 48}, {tags::kMeasure, 40},        {tags::kRawText, 7},
};
// Tags that write as four characters, as a number, or as characters JSON escapes.
constexpr uint32_t kOddTags[] = {0x22414243, 0x5C5C5C5C, 0x30786162, 0x01020304,
                                 0x41424320, 0x7E7E7E7E, 0xFFFFFFFF, 0};

void AddOddities(SeededRandom& random, Document& document) {
  auto& score = document.score;
  if (random.Chance(30)) {
    document.parts.clear();
    const int parts = random.Between(0, 3);
    for (int i = 0; i < parts; ++i) {
      document.parts.push_back({static_cast<int16_t>(random.Between(-3, 40)), RandomName(random)});
    }
    document.currentPart = static_cast<int16_t>(random.Between(-1, 3));
  }
  if (random.Chance(30)) {
    document.window = {random.Chance(50), static_cast<int16_t>(random.Between(-5, 400)),
                       static_cast<int16_t>(random.Between(-2, 9))};
  }
  if (random.Chance(30)) {
    const int lists = random.Between(1, 3);
    for (int i = 0; i < lists; ++i) {
      auto& list = score.InstrumentList(static_cast<uint16_t>(random.Between(1, 65535)));
      const int staves = random.Between(0, 3);
      for (int j = 0; j < staves; ++j) list.push_back(static_cast<int16_t>(random.Between(-2, 12)));
    }
  }
  if (random.Chance(40)) {
    std::vector<uint8_t> bytes(sizeof document.selection);
    for (uint8_t& byte : bytes) byte = random.Chance(50) ? 0 : random.Byte();
    std::memcpy(&document.selection, bytes.data(), bytes.size());
  }
  if (random.Chance(40)) {
    const int records = random.Between(1, 6);
    for (int i = 0; i < records; ++i) {
      const NamedKind& kind = kNamedKinds[random.Between(0, std::size(kNamedKinds) - 1)];
      const size_t size = random.Chance(75) ? kind.size : static_cast<size_t>(random.Between(0, 60));
      document.records.Put(kind.tag, RandomKey(random), RandomBytes(random, size));
    }
  }
  if (random.Chance(25)) {
    const uint32_t tag = kOddTags[random.Between(0, std::size(kOddTags) - 1)];
    document.records.Put(tag, RandomKey(random), RandomBytes(random, random.Between(0, 12)));
  }
  if (random.Chance(25)) {
    // Tuplets the writer cannot give their entry: after a gap, of another size, past the
    // incidences a key numbers, keyed to no entry or to entry 0.
    const uint32_t entries = score.NextEntryNumber();
    const int tuplets = random.Between(1, 5);
    for (int i = 0; i < tuplets; ++i) {
      const uint32_t number = random.Chance(20) ? 0 : static_cast<uint32_t>(random.Between(0, entries + 3));
      const int32_t incidence = random.Chance(15) ? random.Between(32767, 65535) : random.Between(0, 4);
      const size_t size = random.Chance(70) ? sizeof(EDTTuplet2005) : static_cast<size_t>(random.Between(0, 40));
      finalehost::RecordKey key = finalehost::EntryKey(number);
      recordkey::SetWord(key, 2, static_cast<uint16_t>(incidence));
      document.records.Put(tags::kTuplet, key, RandomBytes(random, size));
    }
  }
  if (random.Chance(10)) {
    document.records.Put(tags::kTupletPrefs, finalehost::ItemKey(0),
                         RandomBytes(random, random.Between(0, 40)));
  }
  // Entries: one given twice, damaged note counts and bytes.
  for (const auto& [cell, music] : std::map(score.Cells())) {
    for (int layer = 0; layer < finalehost::kHostLayers; ++layer) {
      if (music.layers[layer].empty() || !random.Chance(20)) continue;
      auto& entries = score.Layer(cell.first, cell.second, layer);
      EXENTRY& entry = entries[random.Between(0, static_cast<int32_t>(entries.size()) - 1)];
      switch (random.Between(0, 4)) {
        case 0: entries.push_back(entry); break;
        case 1: entry.noteCount = static_cast<int16_t>(random.Between(-3, 20)); break;
        case 2: entry.notes[11].noteFlags = random.Byte(); break;
        case 3: entry.reserved8C[2] = random.Byte(); entry.flags2 = random.Byte(); break;
        default: entry.entryNumber = 0; break;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: score_samples FIRST COUNT DIR\n");
    return 2;
  }
  const uint64_t first = std::strtoull(argv[1], nullptr, 10);
  const uint64_t count = std::strtoull(argv[2], nullptr, 10);
  const std::filesystem::path directory = argv[3];
  std::filesystem::create_directories(directory);
  for (uint64_t seed = first; seed < first + count; ++seed) {
    SeededRandom random = SeededRandom::ForCase(0x5C0E5A3D1E5ull, seed);
    Document document = finalehost::validate::RandomDocument(random, random.Chance(30));
    if (random.Chance(70)) AddOddities(random, document);
    const std::string path = (directory / ("sample-" + std::to_string(seed) + ".json")).string();
    std::ofstream file(path, std::ios::binary);
    file << finalehost::FormatScore(document);
    if (!file) {
      std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
