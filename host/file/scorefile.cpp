#include "host/file/scorefile.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "boundary/tags.h"
#include "host/file/jsonfields.h"
#include "host/file/jsonwriter.h"
#include "host/file/namedrecords.h"
#include "host/file/scorelimits.h"
#include "host/file/scorerecords.h"
#include "host/file/textfile.h"

namespace finalehost {

namespace {

using Json = ScoreJson;
using FormatError = ScoreFormatError;

constexpr int16_t kDefaultTupletRecord = 0;
constexpr size_t kTupletSize = sizeof(EDTTuplet2005);
// The deepest the format nests: document, cells, cell, entries, entry, tuplets, tuplet, position.
constexpr int kScoreNesting = 8;

std::string TagText(uint32_t tag) {
  std::string code;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((tag >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) return HexWordText(tag, 8);
    code += c;
  }
  // A code that starts like a hexadecimal number would read back as one.
  if (code.rfind("0x", 0) == 0) return HexWordText(tag, 8);
  return code;
}

int16_t Int16(const Json& value, const std::string& path) {
  return static_cast<int16_t>(JsonInteger(value, path, INT16_MIN, INT16_MAX));
}
uint16_t UInt16(const Json& value, const std::string& path) {
  return static_cast<uint16_t>(JsonInteger(value, path, 0, UINT16_MAX));
}
int32_t Int32(const Json& value, const std::string& path) {
  return static_cast<int32_t>(JsonInteger(value, path, INT32_MIN, INT32_MAX));
}
uint32_t UInt32(const Json& value, const std::string& path) {
  return static_cast<uint32_t>(JsonInteger(value, path, 0, UINT32_MAX));
}

uint32_t Tag(const Json& value, const std::string& path) {
  if (value.is_string() && value.get_ref<const std::string&>().size() == 4 &&
      value.get_ref<const std::string&>().rfind("0x", 0) != 0) {
    return tags::FourCharTag(value.get_ref<const std::string&>());
  }
  return UInt32(value, path);
}

// A tuplet record, or the Default Tuplet Definition, by its fields.
RecordBytes ParseTuplet(const Json& json, const std::string& path) {
  RecordBytes bytes(kTupletSize, 0);
  ReadRecord(json, path, kTupletFields, bytes.data());
  return bytes;
}

// ---- Document ------------------------------------------------------------------------------

// A stored selection lies in the document: `run` hands it to the plug-in as it is. Measure 0
// to 0 is no selection (as the import leaves it, and `run` then takes the whole document);
// slot 0 to 0 selects no staff, where there is none to select or nothing is selected.
void CheckSelection(const EREGION& region, const Score& score, const std::string& path) {
  const auto& lists = score.InstrumentLists();
  const auto list = lists.find(region.startInstList);
  if (list == lists.end()) {
    throw FormatError(JsonAt(path, "startInstList"), "no such instrument list");
  }
  if (region.endInstList != region.startInstList) {
    throw FormatError(JsonAt(path, "endInstList"), "a selection lies in one instrument list");
  }
  const bool none = region.startMeasure == 0;
  const auto slots = static_cast<int32_t>(list->second.size());
  if (region.startSlot != 0 || region.endSlot != 0 || (!none && slots > 0)) {
    if (region.startSlot < 1 || region.startSlot > slots) {
      throw FormatError(JsonAt(path, "startSlot"), "no slot " + std::to_string(region.startSlot) +
                                                   " among the list's " + std::to_string(slots));
    }
    if (region.endSlot < region.startSlot || region.endSlot > slots) {
      throw FormatError(JsonAt(path, "endSlot"), "slot " + std::to_string(region.endSlot) +
                                                 " is not from the start slot to " +
                                                 std::to_string(slots));
    }
  }
  const int32_t measures = score.MeasureCount();
  if (none) {
    if (region.endMeasure != 0) {
      throw FormatError(JsonAt(path, "endMeasure"),
                        "with no start measure there is no end measure");
    }
  } else {
    if (region.startMeasure < 1 || region.startMeasure > measures) {
      throw FormatError(JsonAt(path, "startMeasure"), "no measure " +
                                                      std::to_string(region.startMeasure) +
                                                      " in " + std::to_string(measures));
    }
    if (region.endMeasure < region.startMeasure || region.endMeasure > measures) {
      throw FormatError(JsonAt(path, "endMeasure"), "measure " + std::to_string(region.endMeasure) +
                                                    " is not from the start measure to " +
                                                    std::to_string(measures));
    }
  }
  if (region.startPos < 0) {
    throw FormatError(JsonAt(path, "startPos"), "positions are not negative");
  }
  if (region.endPos < 0) throw FormatError(JsonAt(path, "endPos"), "positions are not negative");
  if (!none && region.startMeasure == region.endMeasure && region.endPos < region.startPos) {
    throw FormatError(JsonAt(path, "endPos"), "the selection ends before it starts");
  }
}

bool IsDefaultTupletRecord(uint32_t tag, const RecordKey& key) {
  return tag == tags::kTupletPrefs &&
         recordkey::Word(key, 0) == static_cast<uint16_t>(kDefaultTupletRecord);
}

// The records of a type whose layout the host knows have its size: a shorter one would be
// taken for a whole record, zeros for the rest.
void CheckRecordSize(uint32_t tag, const RecordKey& key, size_t size, const std::string& path) {
  size_t layout = NamedLayoutSize(tag);
  const char* kind = "a record of this type";
  if (tag == tags::kTuplet) {
    layout = kTupletSize;
    kind = "a tuplet record";
  } else if (IsDefaultTupletRecord(tag, key)) {
    layout = kTupletSize;
    kind = "the Default Tuplet Definition";
  }
  if (layout != 0 && size != layout) {
    throw FormatError(path, std::string(kind) + " has " + std::to_string(layout) + " bytes, not " +
                                std::to_string(size));
  }
}

// The entry numbers of the cells, for the writer: an entry's tuplets are written with the
// first entry of its number in the cells' order, and the list of records leaves out the tuplet
// records written so. Numbers are kept in a sorted list rather than a set of nodes, which in a
// large document would take more memory than the entries.
class WrittenEntries {
 public:
  explicit WrittenEntries(const Score& score) {
    for (const auto& [cell, music] : score.Cells()) {
      for (const auto& entries : music.layers) {
        for (const EXENTRY& entry : entries) {
          if (entry.entryNumber != 0) numbers_.push_back(entry.entryNumber);
        }
      }
    }
    std::sort(numbers_.begin(), numbers_.end());
    // A number the cells give twice (which no file read gives, but a command may leave).
    for (size_t i = 1; i < numbers_.size(); ++i) {
      if (numbers_[i] == numbers_[i - 1] &&
          (repeated_.empty() || repeated_.back() != numbers_[i])) {
        repeated_.push_back(numbers_[i]);
      }
    }
    numbers_.erase(std::unique(numbers_.begin(), numbers_.end()), numbers_.end());
  }

  bool Contains(uint32_t number) const {
    return std::binary_search(numbers_.begin(), numbers_.end(), number);
  }
  // Whether the cells' walk meets the number for the first time.
  bool FirstMet(uint32_t number) {
    if (!std::binary_search(repeated_.begin(), repeated_.end(), number)) return true;
    return repeatedMet_.insert(number).second;
  }

 private:
  std::vector<uint32_t> numbers_;
  std::vector<uint32_t> repeated_;
  std::set<uint32_t> repeatedMet_;
};

// The tuplet record of an entry's incidence when it is written with the entry.
const RecordBytes* EntryTuplet(const RecordStore& records, uint32_t number, int32_t incidence) {
  const RecordBytes* record =
      records.Find(tags::kTuplet, EntryKey(number, static_cast<int16_t>(incidence)));
  return record != nullptr && record->size() == kTupletSize ? record : nullptr;
}

void WriteCells(JsonWriter& out, const Document& document, WrittenEntries& written) {
  out.Key("cells");
  out.BeginArray();
  for (const auto& [cell, music] : document.score.Cells()) {
    for (int layer = 0; layer < kHostLayers; ++layer) {
      const auto& entries = music.layers[layer];
      if (entries.empty()) continue;
      out.BeginObject();
      out.Key("staff");
      out.Integer(cell.first);
      out.Key("measure");
      out.Integer(cell.second);
      out.Key("layer");
      out.Integer(layer + 1);
      out.Key("entries");
      out.BeginArray();
      for (const EXENTRY& entry : entries) {
        out.BeginObject();
        kEntryFields.WriteFields(out, entry);
        const uint32_t number = entry.entryNumber;
        if (number != 0 && written.FirstMet(number) &&
            EntryTuplet(document.records, number, 0) != nullptr) {
          out.Key("tuplets");
          out.BeginArray();
          for (int32_t incidence = 0; incidence <= kLastIncidence; ++incidence) {
            const RecordBytes* record = EntryTuplet(document.records, number, incidence);
            if (record == nullptr) break;
            WriteRecord(out, kTupletFields, record->data());
          }
          out.EndArray();
        }
        out.EndObject();
      }
      out.EndArray();
      out.EndObject();
    }
  }
  out.EndArray();
}

// Whether the list of records leaves the record out, written with its entry or by name. Called
// for every record in the store's order, where an entry's tuplets follow each other by
// incidence: those written with the entry are the run from incidence 0 of tuplet-sized ones.
class NamedElsewhere {
 public:
  explicit NamedElsewhere(const WrittenEntries& written) : written_(written) {}

  bool operator()(uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag == tags::kTupletPrefs) {
      return key == ItemKey(static_cast<uint16_t>(kDefaultTupletRecord)) &&
             bytes.size() == kTupletSize;
    }
    if (tag != tags::kTuplet) return false;
    const uint32_t number = recordkey::EntryNumber(key);
    const int32_t incidence = recordkey::Word(key, 2);
    const bool continuesRun =
        incidence == 0 || (runNumber_ == number && runNextIncidence_ == incidence);
    const bool named = continuesRun && incidence <= kLastIncidence &&
                       bytes.size() == kTupletSize && written_.Contains(number);
    runNumber_ = number;
    runNextIncidence_ = named ? incidence + 1 : -1;
    return named;
  }

 private:
  const WrittenEntries& written_;
  uint32_t runNumber_ = 0;
  int32_t runNextIncidence_ = -1;
};

void WriteRecords(JsonWriter& out, const Document& document, const WrittenEntries& written) {
  out.Key("records");
  out.BeginArray();
  NamedElsewhere namedElsewhere(written);
  document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (namedElsewhere(tag, key, bytes)) return;
    out.BeginObject();
    out.Key("tag");
    out.String(TagText(tag));
    out.Key("key");
    out.BeginArray();
    for (int word = 0; word < 4; ++word) out.Unsigned(recordkey::Word(key, word));
    out.EndArray();
    if (HasNamedEncoding(tag, bytes.size())) {
      out.Key("fields");
      WriteNamedRecordFields(out, tag, bytes);
    } else {
      out.Key("bytes");
      out.String(HexText(bytes.data(), bytes.size()));
    }
    out.EndObject();
  });
  out.EndArray();
}

template <typename Numbers>
void WriteNumbers(JsonWriter& out, const char* name, const Numbers& numbers) {
  out.Key(name);
  out.BeginArray();
  for (const auto number : numbers) out.Integer(number);
  out.EndArray();
}

void WriteDocument(JsonWriter& out, const Document& document) {
  const Score& score = document.score;
  out.BeginObject();
  out.Key("format");
  out.String(kScoreFormatName);
  out.Key("version");
  out.Integer(kScoreFormatVersion);
  WriteNumbers(out, "staves", score.GlobalStaves());
  bool listsWritten = false;
  for (const auto& [list, staves] : score.InstrumentLists()) {
    if (list == kGlobalInstrumentList) continue;
    if (!listsWritten) {
      out.Key("instrumentLists");
      out.BeginArray();
      listsWritten = true;
    }
    out.BeginObject();
    out.Key("list");
    out.Integer(list);
    WriteNumbers(out, "staves", staves);
    out.EndObject();
  }
  if (listsWritten) out.EndArray();
  WriteNumbers(out, "measures", score.MeasureDurations());
  std::vector<int> shown;
  for (int layer = 0; layer < kHostLayers; ++layer) {
    if ((score.ShownLayers() >> layer) & 1) shown.push_back(layer + 1);
  }
  WriteNumbers(out, "shownLayers", shown);
  out.Key("nextEntryNumber");
  out.Unsigned(score.NextEntryNumber());
  out.Key("selection");
  kSelectionFields.Write(out, document.selection);
  if (document.window != WindowState{}) {
    out.Key("window");
    kWindowFields.Write(out, document.window);
  }
  if (document.parts != Document{}.parts || document.currentPart != 0) {
    out.Key("parts");
    out.BeginArray();
    for (const PartInfo& part : document.parts) {
      out.BeginObject();
      out.Key("id");
      out.Integer(part.id);
      out.Key("name");
      out.String(part.name);
      out.EndObject();
    }
    out.EndArray();
    out.Key("currentPart");
    out.Integer(document.currentPart);
  }
  const RecordKey definitionKey = ItemKey(static_cast<uint16_t>(kDefaultTupletRecord));
  if (const RecordBytes* definition = document.records.Find(tags::kTupletPrefs, definitionKey);
      definition != nullptr && definition->size() == kTupletSize) {
    out.Key("defaultTuplet");
    WriteRecord(out, kTupletFields, definition->data());
  }
  WrittenEntries written(score);
  WriteCells(out, document, written);
  WriteRecords(out, document, written);
  out.EndObject();
}

// A record's bytes: by name when the file gives its fields, otherwise in hexadecimal.
RecordBytes RecordEntryBytes(uint32_t tag, const Json& entry, const std::string& path) {
  const Json* fields = JsonOptionalField(entry, "fields");
  if (fields == nullptr) {
    return JsonHexBytes(JsonField(entry, path, "bytes"), JsonAt(path, "bytes"));
  }
  if (JsonOptionalField(entry, "bytes") != nullptr) {
    throw FormatError(JsonAt(path, "bytes"), "a record gives \"bytes\" or \"fields\", not both");
  }
  return RecordFromFields(tag, *fields, JsonAt(path, "fields"));
}

void PutNew(RecordStore& records, uint32_t tag, const RecordKey& key, RecordBytes bytes,
            const std::string& path) {
  if (records.Find(tag, key) != nullptr) throw FormatError(path, "the record is given twice");
  records.Put(tag, key, std::move(bytes));
}

// Where an entry was read in the file.
struct EntryPlace {
  size_t cell;
  size_t entry;
};
std::string EntryPath(const EntryPlace& place) {
  return JsonAt(JsonAt(JsonAt("/cells", place.cell), "entries"), place.entry);
}

// A cell's layer as read, for the checks that need every record of the file.
struct LayerRead {
  size_t cell;
  const std::vector<EXENTRY>* entries;
};

// Whether any tuplet record is keyed to the entry (its keys come in one run, by incidence).
bool HasTupletRecords(const RecordStore& records, uint32_t number) {
  RecordKey key = EntryKey(number, 0);
  if (records.Find(tags::kTuplet, key) != nullptr) return true;
  return records.Next(tags::kTuplet, key) && recordkey::EntryNumber(key) == number;
}

// The tuplets a frame gives the entry: its incidences from 0 up to the first missing one.
size_t FrameTupletCount(const RecordStore& records, uint32_t number) {
  size_t count = 0;
  while (count <= static_cast<size_t>(kLastIncidence) &&
         records.Find(tags::kTuplet, EntryKey(number, static_cast<int16_t>(count))) != nullptr) {
    ++count;
  }
  return count;
}

Document ParseDocument(const Json& json) {
  if (!json.is_object()) throw FormatError("/", "expected a score document object");
  const Json& format = JsonField(json, "/", "format");
  if (format != kScoreFormatName) throw FormatError("/format", "not a mivo-score document");
  const auto version = JsonInteger(JsonField(json, "/", "version"), "/version", 1, INT32_MAX);
  if (version != kScoreFormatVersion) {
    throw FormatError("/version", "version " + std::to_string(version) +
                                      " is newer than this host reads (" +
                                      std::to_string(kScoreFormatVersion) + ")");
  }
  JsonObject(json, "/", "a score document",
             {"format", "version", "staves", "instrumentLists", "measures", "shownLayers",
              "nextEntryNumber", "selection", "window", "parts", "currentPart", "defaultTuplet",
              "cells", "records"});
  Document document;
  Score& score = document.score;
  const Json& staves = JsonList(JsonField(json, "/", "staves"), "/staves");
  auto& global = score.InstrumentList(kGlobalInstrumentList);
  // Staff numbers run from 1 to 32767: a flag per number finds one given twice at once.
  std::vector<bool> isStaff(static_cast<size_t>(INT16_MAX) + 1, false);
  for (size_t i = 0; i < staves.size(); ++i) {
    const int16_t staff = Int16(staves[i], JsonAt("/staves", i));
    if (staff <= 0) throw FormatError(JsonAt("/staves", i), "staff numbers start at 1");
    if (isStaff[static_cast<size_t>(staff)]) {
      throw FormatError(JsonAt("/staves", i), "staff " + std::to_string(staff) + " is given twice");
    }
    isStaff[static_cast<size_t>(staff)] = true;
    global.push_back(staff);
  }
  auto hasStaff = [&](int16_t staff) { return staff > 0 && isStaff[static_cast<size_t>(staff)]; };
  if (const Json* lists = JsonOptionalField(json, "instrumentLists")) {
    JsonList(*lists, "/instrumentLists");
    for (size_t i = 0; i < lists->size(); ++i) {
      const std::string path = JsonAt("/instrumentLists", i);
      JsonObject((*lists)[i], path, "an instrument list", {"list", "staves"});
      const uint16_t list = UInt16(JsonField((*lists)[i], path, "list"), JsonAt(path, "list"));
      if (list == kGlobalInstrumentList) {
        throw FormatError(JsonAt(path, "list"), "list 0 is \"staves\"");
      }
      if (score.InstrumentLists().contains(list)) {
        throw FormatError(JsonAt(path, "list"), "list " + std::to_string(list) + " is given twice");
      }
      const Json& members =
          JsonList(JsonField((*lists)[i], path, "staves"), JsonAt(path, "staves"));
      auto& target = score.InstrumentList(list);
      for (size_t j = 0; j < members.size(); ++j) {
        const int16_t staff = Int16(members[j], JsonAt(JsonAt(path, "staves"), j));
        if (!hasStaff(staff)) throw FormatError(JsonAt(JsonAt(path, "staves"), j), "no such staff");
        target.push_back(staff);
      }
    }
  }
  const Json& measures = JsonList(JsonField(json, "/", "measures"), "/measures");
  if (measures.size() > static_cast<size_t>(INT16_MAX)) throw FormatError("/measures", "too many measures");
  for (size_t i = 0; i < measures.size(); ++i) {
    score.AddMeasure(Int32(measures[i], JsonAt("/measures", i)));
  }
  const Json& shown = JsonList(JsonField(json, "/", "shownLayers"), "/shownLayers");
  uint8_t mask = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto layer = JsonInteger(shown[i], JsonAt("/shownLayers", i), 1, kHostLayers);
    mask |= static_cast<uint8_t>(1 << (layer - 1));
  }
  score.SetShownLayers(mask);
  score.SetNextEntryNumber(UInt32(JsonField(json, "/", "nextEntryNumber"), "/nextEntryNumber"));
  document.selection = kSelectionFields.Read(JsonField(json, "/", "selection"), "/selection");
  CheckSelection(document.selection, score, "/selection");
  if (const Json* window = JsonOptionalField(json, "window")) {
    document.window = kWindowFields.Read(*window, "/window");
  }
  if (const Json* parts = JsonOptionalField(json, "parts")) {
    JsonList(*parts, "/parts");
    document.parts.clear();
    for (size_t i = 0; i < parts->size(); ++i) {
      const std::string path = JsonAt("/parts", i);
      JsonObject((*parts)[i], path, "a part", {"id", "name"});
      const Json& name = JsonField((*parts)[i], path, "name");
      if (!name.is_string()) throw FormatError(JsonAt(path, "name"), "expected text");
      const int16_t id = Int16(JsonField((*parts)[i], path, "id"), JsonAt(path, "id"));
      document.parts.push_back({id, name});
    }
    document.currentPart = Int16(JsonField(json, "/", "currentPart"), "/currentPart");
  } else if (JsonOptionalField(json, "currentPart") != nullptr) {
    throw FormatError("/currentPart", "given only with \"parts\"");
  }
  if (const Json* definition = JsonOptionalField(json, "defaultTuplet")) {
    document.records.Put(tags::kTupletPrefs, ItemKey(static_cast<uint16_t>(kDefaultTupletRecord)),
                         ParseTuplet(*definition, "/defaultTuplet"));
  }
  const Json& cells = JsonList(JsonField(json, "/", "cells"), "/cells");
  std::map<uint32_t, EntryPlace> numbered;  // entry number 0 is "no number" and may repeat
  std::vector<LayerRead> layersRead;
  for (size_t i = 0; i < cells.size(); ++i) {
    const std::string path = JsonAt("/cells", i);
    const Json& cell = JsonObject(cells[i], path, "a cell", {"staff", "measure", "layer", "entries"});
    const int16_t staff = Int16(JsonField(cell, path, "staff"), JsonAt(path, "staff"));
    const int16_t measure = Int16(JsonField(cell, path, "measure"), JsonAt(path, "measure"));
    const auto layer =
        JsonInteger(JsonField(cell, path, "layer"), JsonAt(path, "layer"), 1, kHostLayers);
    if (!hasStaff(staff)) throw FormatError(JsonAt(path, "staff"), "no such staff");
    if (measure < 1 || measure > score.MeasureCount()) {
      throw FormatError(JsonAt(path, "measure"), "no such measure");
    }
    auto& target = score.Layer(staff, measure, static_cast<int>(layer - 1));
    if (!target.empty()) throw FormatError(path, "the layer of this cell is given twice");
    const std::string entriesPath = JsonAt(path, "entries");
    const Json& entries = JsonList(JsonField(cell, path, "entries"), entriesPath);
    if (entries.size() > kFrameCapacity) {
      throw FormatError(entriesPath, std::to_string(entries.size()) +
                                         " entries in one layer, more than a frame counts (" +
                                         std::to_string(kFrameCapacity) + ")");
    }
    for (size_t j = 0; j < entries.size(); ++j) {
      const std::string entryPath = JsonAt(entriesPath, j);
      target.push_back(kEntryFields.Read(entries[j], entryPath));
      const uint32_t number = target.back().entryNumber;
      if (number != 0) {
        const auto [first, isNew] = numbered.emplace(number, EntryPlace{i, j});
        if (!isNew) {
          throw FormatError(JsonAt(entryPath, "number"), "entry " + std::to_string(number) +
                                                         " is given twice, first at " +
                                                         EntryPath(first->second));
        }
      }
      if (const Json* tuplets = JsonOptionalField(entries[j], "tuplets")) {
        const std::string tupletsPath = JsonAt(entryPath, "tuplets");
        JsonList(*tuplets, tupletsPath);
        if (number == 0 && !tuplets->empty()) {
          throw FormatError(tupletsPath, "an entry without a number has no tuplets");
        }
        if (tuplets->size() > static_cast<size_t>(kLastIncidence) + 1) {
          throw FormatError(JsonAt(tupletsPath, static_cast<size_t>(kLastIncidence) + 1),
                            "an entry's key numbers its tuplets 0 to " +
                                std::to_string(kLastIncidence) + "; this is one more");
        }
        for (size_t k = 0; k < tuplets->size(); ++k) {
          PutNew(document.records, tags::kTuplet, EntryKey(number, static_cast<int16_t>(k)),
                 ParseTuplet((*tuplets)[k], JsonAt(tupletsPath, k)), JsonAt(tupletsPath, k));
        }
      }
    }
    layersRead.push_back({i, &target});
  }
  if (!numbered.empty() && numbered.rbegin()->first >= score.NextEntryNumber()) {
    throw FormatError("/nextEntryNumber",
                      "the host would number a new entry " +
                          std::to_string(score.NextEntryNumber()) + ", and entry " +
                          std::to_string(numbered.rbegin()->first) + " exists");
  }
  const Json& records = JsonList(JsonField(json, "/", "records"), "/records");
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string path = JsonAt("/records", i);
    const Json& record = JsonObject(records[i], path, "a record", {"tag", "key", "bytes", "fields"});
    const uint32_t tag = Tag(JsonField(record, path, "tag"), JsonAt(path, "tag"));
    const std::string keyPath = JsonAt(path, "key");
    const Json& words = JsonList(JsonField(record, path, "key"), keyPath);
    if (words.size() != 4) throw FormatError(keyPath, "expected four 16-bit words");
    RecordKey key{};
    for (size_t w = 0; w < 4; ++w) {
      recordkey::SetWord(key, static_cast<int>(w), UInt16(words[w], JsonAt(keyPath, w)));
    }
    RecordBytes bytes = RecordEntryBytes(tag, record, path);
    if (IsDefaultTupletRecord(tag, key) && bytes.size() == kTupletSize) {
      throw FormatError(path, "use \"defaultTuplet\"");
    }
    CheckRecordSize(tag, key, bytes.size(), JsonAt(path, "bytes"));
    if (tag == tags::kTuplet && recordkey::Word(key, 2) > kLastIncidence) {
      throw FormatError(JsonAt(keyPath, 2), "incidence " + std::to_string(recordkey::Word(key, 2)) +
                                                " is past what an entry's key numbers (0 to " +
                                                std::to_string(kLastIncidence) + ")");
    }
    PutNew(document.records, tag, key, std::move(bytes), path);
  }
  // What needs every record: the tuplet flag of an entry with tuplets, and the tuplets that a
  // frame of the layer counts.
  for (const LayerRead& layer : layersRead) {
    size_t tuplets = 0;
    for (size_t j = 0; j < layer.entries->size(); ++j) {
      const EXENTRY& entry = (*layer.entries)[j];
      const uint32_t number = entry.entryNumber;
      if (number == 0 || !HasTupletRecords(document.records, number)) continue;
      if ((entry.flags & kEntryTuplet) == 0) {
        throw FormatError(JsonAt(EntryPath({layer.cell, j}), "flags"),
                          "entry " + std::to_string(number) + " has tuplets but not the tuplet flag (" +
                              HexWordText(kEntryTuplet, 8) + ")");
      }
      tuplets += FrameTupletCount(document.records, number);
    }
    if (tuplets > kFrameCapacity) {
      throw FormatError(JsonAt(JsonAt("/cells", layer.cell), "entries"),
                        std::to_string(tuplets) + " tuplets in one layer, more than a frame counts (" +
                            std::to_string(kFrameCapacity) + ")");
    }
  }
  return document;
}

}  // namespace

void WriteScore(const Document& document, const JsonWriter::Sink& sink) {
  JsonWriter out(sink);
  WriteDocument(out, document);
  out.Flush();
  sink("\n");
}

std::string FormatScore(const Document& document) {
  // The text is made twice, first only to count it: a string that grows as it is written would
  // for a moment hold its old and its new buffer, up to three times the text.
  size_t size = 0;
  WriteScore(document, [&size](std::string_view piece) { size += piece.size(); });
  std::string text;
  text.reserve(size);
  WriteScore(document, [&text](std::string_view piece) { text += piece; });
  return text;
}

bool ParseScore(const std::string& text, const std::string& source, Document& document,
                std::string& error) {
  try {
    Document parsed = ParseDocument(ParseJsonText(text, kScoreNesting));
    parsed.number = document.number;
    parsed.path = document.path;
    document = std::move(parsed);
    return true;
  } catch (const FormatError& failure) {
    error = source + ": " + failure.where + ": " + failure.what();
    return false;
  } catch (const Json::exception& failure) {
    // Every value is checked before it is used; should one slip through, the user still gets
    // an error rather than an abort.
    error = source + ": /: " + failure.what();
    return false;
  }
}

bool ReadScoreFile(const std::string& path, Document& document, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) return false;
  if (!ParseScore(text, path, document, error)) return false;
  document.path = path;
  return true;
}

bool WriteScoreFile(const std::string& path, const Document& document, std::string& error) {
  return WriteTextFileAtomically(path, FormatScore(document), error);
}

}  // namespace finalehost
