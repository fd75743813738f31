// Writes varied score documents, for comparing two builds' score file writers byte for byte
// (scripts/compare-score-files.sh builds this program against both): `score_samples FIRST
// COUNT DIR` writes the documents of seeds FIRST to FIRST + COUNT - 1 as DIR/sample-SEED.json,
// and beside each a few damaged copies of another, readable one (DIR/damaged-SEED-N.json) for
// comparing two builds' readers: fields in another order or moved behind the cells, a field the
// format does not have, values of the wrong kind or out of range (one or two, anywhere), a field
// taken out or given twice, text cut short or with a byte changed, and faults of the text and of
// its values together.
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
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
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
    const uint16_t value =
        random.Chance(20) ? 0xFFFF : static_cast<uint16_t>(random.Between(0, 40));
    recordkey::SetWord(key, word, value);
  }
  return key;
}

// Names of every kind: plain, with quotes, backslashes and control characters, and UTF-8.
std::string RandomName(SeededRandom& random) {
  static const char* const kPieces[] = {
      "Flute",
      " ",
      "\"",
      "\\",
      "\n",
      "\t",
      "\x01",
      "\x1f",
      "\x7f",
      "/",  // ASCII
      "\xc3\xa9",
      "\xe2\x99\xaf",
      "\xf0\x9d\x84\x9e",  // two, three, four bytes
  };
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
    {tags::kClefDef, 18},         {tags::kGeneralPrefs, 66},  {tags::kStaffListMode1, 2},
    {tags::kStaffListMode2, 2},   {tags::kStaffListMode3, 2}, {tags::kStaffListMode4, 2},
    {tags::kMidiExpression, 10},  {tags::kArticulation, 10},  {tags::kStaffSpec, 114},
    {tags::kArticulationDef, 48}, {tags::kMeasure, 40},       {tags::kRawText, 7},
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
      const size_t size =
          random.Chance(75) ? kind.size : static_cast<size_t>(random.Between(0, 60));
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
      const uint32_t number =
          random.Chance(20) ? 0 : static_cast<uint32_t>(random.Between(0, entries + 3));
      const int32_t incidence =
          random.Chance(15) ? random.Between(32767, 65535) : random.Between(0, 4);
      const size_t size =
          random.Chance(70) ? sizeof(EDTTuplet2005) : static_cast<size_t>(random.Between(0, 40));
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
      const int damage = random.Between(0, 4);
      if (damage == 0) {
        entries.push_back(entry);
      } else if (damage == 1) {
        entry.noteCount = static_cast<int16_t>(random.Between(-3, 20));
      } else if (damage == 2) {
        entry.notes[11].noteFlags = random.Byte();
      } else if (damage == 3) {
        entry.reserved8C[2] = random.Byte();
        entry.flags2 = random.Byte();
      } else {
        entry.entryNumber = 0;
      }
    }
  }
}

using Json = nlohmann::ordered_json;

constexpr int kDamagedCopies = 3;

// A value somewhere in the tree: the path walked down from the top, at random.
Json* RandomValue(SeededRandom& random, Json& top) {
  Json* at = &top;
  bool first = true;
  while ((at->is_object() || at->is_array()) && !at->empty() && (first || random.Chance(85))) {
    first = false;
    const auto index = static_cast<size_t>(random.Between(0, static_cast<int32_t>(at->size()) - 1));
    if (at->is_array()) {
      at = &(*at)[index];
    } else {
      at = &std::next(at->begin(), static_cast<std::ptrdiff_t>(index)).value();
    }
  }
  return at;
}

void PutWrongValue(SeededRandom& random, Json& top) {
  static const char* const kWrong[] = {"\"x\"",    "-1",      "1.5",   "[]",
                                       "{}",       "null",    "true",  "99999999999",
                                       "\"0x1G\"", "\"007\"", "65536", "-32769"};
  *RandomValue(random, top) = Json::parse(kWrong[random.Between(0, std::size(kWrong) - 1)]);
}

void TakeOutValue(SeededRandom& random, Json& top) {
  Json* parent = RandomValue(random, top);
  if (parent->empty() || !(parent->is_object() || parent->is_array())) return;
  const auto index =
      static_cast<size_t>(random.Between(0, static_cast<int32_t>(parent->size()) - 1));
  if (parent->is_array()) {
    parent->erase(index);
  } else {
    parent->erase(std::next(parent->begin(), static_cast<std::ptrdiff_t>(index)));
  }
}

// Moves the document's field at `from` to `to`.
void MoveField(Json& top, size_t from, size_t to) {
  std::vector<std::pair<std::string, Json>> fields;
  for (auto& [name, value] : top.items()) fields.emplace_back(name, value);
  auto field = fields[from];
  fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(from));
  fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(std::min(to, fields.size())), field);
  top = Json::object();
  for (auto& [name, value] : fields) top[name] = std::move(value);
}

// A copy of one line that holds a field, given twice.
std::string WithFieldTwice(SeededRandom& random, const std::string& text) {
  std::vector<size_t> starts;
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    const std::string_view line(text.data() + at, end - at);
    if (line.find("\": ") != std::string_view::npos && line.back() == ',') starts.push_back(at);
  }
  if (starts.empty()) return text;
  const size_t at = starts[random.Between(0, static_cast<int32_t>(starts.size()) - 1)];
  const size_t end = text.find('\n', at) + 1;
  return text.substr(0, end) + text.substr(at, end - at) + text.substr(end);
}

std::string WithTextFault(SeededRandom& random, std::string text) {
  const auto at = static_cast<size_t>(random.Between(0, static_cast<int32_t>(text.size()) - 1));
  if (random.Chance(50)) return text.substr(0, at);
  static const char kBytes[] = "{}[],:\"0x-e9 \\\x01";
  text[at] = kBytes[random.Between(0, static_cast<int32_t>(sizeof kBytes) - 2)];
  return text;
}

std::string Damaged(SeededRandom& random, const std::string& text) {
  Json top = Json::parse(text);
  const auto fields = static_cast<int32_t>(top.size());
  switch (random.Between(0, 8)) {
    case 0: {  // every field in another order
      for (int32_t i = 0; i < fields; ++i)
        MoveField(top, static_cast<size_t>(random.Between(0, fields - 1)),
                  static_cast<size_t>(random.Between(0, fields - 1)));
      break;
    }
    case 1:  // a field of the head behind the cells and records
      MoveField(top, static_cast<size_t>(random.Between(0, fields - 3)),
                static_cast<size_t>(fields));
      break;
    case 2:
      top["extra"] = 1;
      MoveField(top, static_cast<size_t>(fields), static_cast<size_t>(random.Between(0, fields)));
      break;
    case 3:
      PutWrongValue(random, top);
      break;
    case 4:
      PutWrongValue(random, top);
      PutWrongValue(random, top);
      break;
    case 5:
      TakeOutValue(random, top);
      break;
    case 6:
      return WithFieldTwice(random, text);
    case 7:
      return WithTextFault(random, text);
    default:
      PutWrongValue(random, top);
      return WithTextFault(random, top.dump(1) + "\n");
  }
  return top.dump(1) + "\n";
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
  return static_cast<bool>(file);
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
    const std::string text = finalehost::FormatScore(document);
    const std::string name = std::to_string(seed);
    if (!WriteText((directory / ("sample-" + name + ".json")).string(), text)) return 1;
    // Damaged copies of a document the reader takes, so that the damage is what it meets first.
    const std::string clean =
        finalehost::FormatScore(finalehost::validate::RandomDocument(random, false));
    for (int damage = 0; damage < kDamagedCopies; ++damage) {
      const std::string path =
          (directory / ("damaged-" + name + "-" + std::to_string(damage) + ".json")).string();
      if (!WriteText(path, Damaged(random, clean))) return 1;
    }
  }
  return 0;
}
