#include "host/file/scorereader.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "boundary/tags.h"
#include "host/file/jsonfields.h"
#include "host/file/namedrecords.h"
#include "host/file/scorefile.h"
#include "host/file/scorerecords.h"
#include "host/notation/scorelimits.h"

namespace finalehost {

namespace {

using Json = ScoreJson;
using FormatError = ScoreFormatError;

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
  if (value.IsString() && value.String().size() == 4 && value.String().rfind("0x", 0) != 0) {
    return tags::FourCharTag(value.String());
  }
  return UInt32(value, path);
}

// A tuplet record, or the Default Tuplet Definition, by its fields.
RecordBytes ParseTuplet(const Json& json, const std::string& path) {
  RecordBytes bytes(kTupletRecordSize, 0);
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
                                                       " among the list's " +
                                                       std::to_string(slots));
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
      throw FormatError(
          JsonAt(path, "startMeasure"),
          "no measure " + std::to_string(region.startMeasure) + " in " + std::to_string(measures));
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
         recordkey::Word(key, 0) == recordkey::Word(kDefaultTupletKey, 0);
}

// The records of a type whose layout the host knows have its size: a shorter one would be
// taken for a whole record, zeros for the rest.
void CheckRecordSize(uint32_t tag, const RecordKey& key, size_t size, const std::string& path) {
  size_t layout = NamedLayoutSize(tag);
  const char* kind = "a record of this type";
  if (tag == tags::kTuplet) {
    layout = kTupletRecordSize;
    kind = "a tuplet record";
  } else if (IsDefaultTupletRecord(tag, key)) {
    layout = kTupletRecordSize;
    kind = "the Default Tuplet Definition";
  }
  if (layout != 0 && size != layout) {
    throw FormatError(path, std::string(kind) + " has " + std::to_string(layout) + " bytes, not " +
                                std::to_string(size));
  }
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

// The fields of the document before its cells, in the order they are checked.
constexpr std::string_view kHeadFields[] = {
    "format",          "version",   "staves", "instrumentLists", "measures",    "shownLayers",
    "nextEntryNumber", "selection", "window", "parts",           "currentPart", "defaultTuplet"};
constexpr const char* kDocumentKind = "a score document";

bool IsHeadField(std::string_view name) {
  return std::find(std::begin(kHeadFields), std::end(kHeadFields), name) != std::end(kHeadFields);
}
bool IsDocumentField(std::string_view name) {
  return IsHeadField(name) || name == "cells" || name == "records";
}

// The reading of a document in the order of the format's checks: the format and version, the
// fields before the cells (the head), each cell, the entry numbers, each record, then the
// layers' tuplets, which need every record. Each stage throws FormatError for the first fault
// it finds; the stages after a fault are not run.
class DocumentReading {
 public:
  DocumentReading() : isStaff_(static_cast<size_t>(INT16_MAX) + 1, false) {}

  static void CheckFormat(const Json& head);
  void ReadHead(const Json& head);
  void ReadCell(const Json& cell, size_t index);
  void CheckEntryNumbers() const;
  void ReadRecord(const Json& record, size_t index);
  void CheckLayers() const;
  Document Take() { return std::move(document_); }

 private:
  bool HasStaff(int16_t staff) const { return staff > 0 && isStaff_[static_cast<size_t>(staff)]; }

  Document document_;
  // Staff numbers run from 1 to 32767: a flag per number finds one given twice at once.
  std::vector<bool> isStaff_;
  std::map<uint32_t, EntryPlace> numbered_;  // entry number 0 is "no number" and may repeat
  std::vector<LayerRead> layersRead_;
};

void DocumentReading::CheckFormat(const Json& head) {
  const Json& format = JsonField(head, "/", "format");
  if (!format.IsText(kScoreFormatName)) throw FormatError("/format", "not a mivo-score document");
  const auto version = JsonInteger(JsonField(head, "/", "version"), "/version", 1, INT32_MAX);
  if (version != kScoreFormatVersion) {
    throw FormatError("/version", "version " + std::to_string(version) +
                                      " is newer than this host reads (" +
                                      std::to_string(kScoreFormatVersion) + ")");
  }
}

void DocumentReading::ReadHead(const Json& json) {
  Document& document = document_;
  Score& score = document.score;
  const Json& staves = JsonList(JsonField(json, "/", "staves"), "/staves");
  auto& global = score.InstrumentList(kGlobalInstrumentList);
  for (size_t i = 0; i < staves.Size(); ++i) {
    const int16_t staff = Int16(staves[i], JsonAt("/staves", i));
    if (staff <= 0) throw FormatError(JsonAt("/staves", i), "staff numbers start at 1");
    if (isStaff_[static_cast<size_t>(staff)]) {
      throw FormatError(JsonAt("/staves", i), "staff " + std::to_string(staff) + " is given twice");
    }
    isStaff_[static_cast<size_t>(staff)] = true;
    global.push_back(staff);
  }
  if (const Json* lists = JsonOptionalField(json, "instrumentLists")) {
    JsonList(*lists, "/instrumentLists");
    for (size_t i = 0; i < lists->Size(); ++i) {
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
      for (size_t j = 0; j < members.Size(); ++j) {
        const int16_t staff = Int16(members[j], JsonAt(JsonAt(path, "staves"), j));
        if (!HasStaff(staff)) throw FormatError(JsonAt(JsonAt(path, "staves"), j), "no such staff");
        target.push_back(staff);
      }
    }
  }
  const Json& measures = JsonList(JsonField(json, "/", "measures"), "/measures");
  if (measures.Size() > static_cast<size_t>(INT16_MAX)) {
    throw FormatError("/measures", "too many measures");
  }
  for (size_t i = 0; i < measures.Size(); ++i) {
    score.AddMeasure(Int32(measures[i], JsonAt("/measures", i)));
  }
  const Json& shown = JsonList(JsonField(json, "/", "shownLayers"), "/shownLayers");
  uint8_t mask = 0;
  for (size_t i = 0; i < shown.Size(); ++i) {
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
    for (size_t i = 0; i < parts->Size(); ++i) {
      const std::string path = JsonAt("/parts", i);
      JsonObject((*parts)[i], path, "a part", {"id", "name"});
      const Json& name = JsonField((*parts)[i], path, "name");
      if (!name.IsString()) throw FormatError(JsonAt(path, "name"), "expected text");
      const int16_t id = Int16(JsonField((*parts)[i], path, "id"), JsonAt(path, "id"));
      document.parts.push_back({id, name.String()});
    }
    document.currentPart = Int16(JsonField(json, "/", "currentPart"), "/currentPart");
  } else if (JsonOptionalField(json, "currentPart") != nullptr) {
    throw FormatError("/currentPart", "given only with \"parts\"");
  }
  if (const Json* definition = JsonOptionalField(json, "defaultTuplet")) {
    document.records.Put(tags::kTupletPrefs, kDefaultTupletKey,
                         ParseTuplet(*definition, "/defaultTuplet"));
  }
}

void DocumentReading::ReadCell(const Json& cell, size_t index) {
  const std::string path = JsonAt("/cells", index);
  JsonObject(cell, path, "a cell", {"staff", "measure", "layer", "entries"});
  const int16_t staff = Int16(JsonField(cell, path, "staff"), JsonAt(path, "staff"));
  const int16_t measure = Int16(JsonField(cell, path, "measure"), JsonAt(path, "measure"));
  const auto layer =
      JsonInteger(JsonField(cell, path, "layer"), JsonAt(path, "layer"), 1, kHostLayers);
  if (!HasStaff(staff)) throw FormatError(JsonAt(path, "staff"), "no such staff");
  if (measure < 1 || measure > document_.score.MeasureCount()) {
    throw FormatError(JsonAt(path, "measure"), "no such measure");
  }
  auto& target = document_.score.Layer(staff, measure, static_cast<int>(layer - 1));
  if (!target.empty()) throw FormatError(path, "the layer of this cell is given twice");
  const std::string entriesPath = JsonAt(path, "entries");
  const Json& entries = JsonList(JsonField(cell, path, "entries"), entriesPath);
  if (entries.Size() > kFrameCapacity) {
    throw FormatError(entriesPath, std::to_string(entries.Size()) +
                                       " entries in one layer, more than a frame counts (" +
                                       std::to_string(kFrameCapacity) + ")");
  }
  for (size_t j = 0; j < entries.Size(); ++j) {
    const std::string entryPath = JsonAt(entriesPath, j);
    target.push_back(kEntryFields.Read(entries[j], entryPath));
    const uint32_t number = target.back().entryNumber;
    if (number != 0) {
      const auto [first, isNew] = numbered_.emplace(number, EntryPlace{index, j});
      if (!isNew) {
        throw FormatError(JsonAt(entryPath, "number"), "entry " + std::to_string(number) +
                                                           " is given twice, first at " +
                                                           EntryPath(first->second));
      }
    }
    if (const Json* tuplets = JsonOptionalField(entries[j], "tuplets")) {
      const std::string tupletsPath = JsonAt(entryPath, "tuplets");
      JsonList(*tuplets, tupletsPath);
      if (number == 0 && tuplets->Size() != 0) {
        throw FormatError(tupletsPath, "an entry without a number has no tuplets");
      }
      if (tuplets->Size() > static_cast<size_t>(kLastIncidence) + 1) {
        throw FormatError(JsonAt(tupletsPath, static_cast<size_t>(kLastIncidence) + 1),
                          "an entry's key numbers its tuplets 0 to " +
                              std::to_string(kLastIncidence) + "; this is one more");
      }
      for (size_t k = 0; k < tuplets->Size(); ++k) {
        PutNew(document_.records, tags::kTuplet, EntryKey(number, static_cast<int16_t>(k)),
               ParseTuplet((*tuplets)[k], JsonAt(tupletsPath, k)), JsonAt(tupletsPath, k));
      }
    }
  }
  layersRead_.push_back({index, &target});
}

void DocumentReading::CheckEntryNumbers() const {
  if (!numbered_.empty() && numbered_.rbegin()->first >= document_.score.NextEntryNumber()) {
    throw FormatError("/nextEntryNumber",
                      "the host would number a new entry " +
                          std::to_string(document_.score.NextEntryNumber()) + ", and entry " +
                          std::to_string(numbered_.rbegin()->first) + " exists");
  }
}

void DocumentReading::ReadRecord(const Json& record, size_t index) {
  const std::string path = JsonAt("/records", index);
  JsonObject(record, path, "a record", {"tag", "key", "bytes", "fields"});
  const uint32_t tag = Tag(JsonField(record, path, "tag"), JsonAt(path, "tag"));
  const std::string keyPath = JsonAt(path, "key");
  const Json& words = JsonList(JsonField(record, path, "key"), keyPath);
  if (words.Size() != 4) throw FormatError(keyPath, "expected four 16-bit words");
  RecordKey key{};
  for (size_t w = 0; w < 4; ++w) {
    recordkey::SetWord(key, static_cast<int>(w), UInt16(words[w], JsonAt(keyPath, w)));
  }
  RecordBytes bytes = RecordEntryBytes(tag, record, path);
  if (IsDefaultTupletRecord(tag, key) && bytes.size() == kTupletRecordSize) {
    throw FormatError(path, "use \"defaultTuplet\"");
  }
  CheckRecordSize(tag, key, bytes.size(), JsonAt(path, "bytes"));
  if (tag == tags::kTuplet && recordkey::Word(key, 2) > kLastIncidence) {
    throw FormatError(JsonAt(keyPath, 2), "incidence " + std::to_string(recordkey::Word(key, 2)) +
                                              " is past what an entry's key numbers (0 to " +
                                              std::to_string(kLastIncidence) + ")");
  }
  PutNew(document_.records, tag, key, std::move(bytes), path);
}

// What needs every record: the tuplet flag of an entry with tuplets, and the tuplets that a
// frame of the layer counts.
void DocumentReading::CheckLayers() const {
  for (const LayerRead& layer : layersRead_) {
    size_t tuplets = 0;
    for (size_t j = 0; j < layer.entries->size(); ++j) {
      const EXENTRY& entry = (*layer.entries)[j];
      const uint32_t number = entry.entryNumber;
      if (number == 0 || !HasTupletRecords(document_.records, number)) continue;
      if ((entry.flags & kEntryTuplet) == 0) {
        throw FormatError(JsonAt(EntryPath({layer.cell, j}), "flags"),
                          "entry " + std::to_string(number) +
                              " has tuplets but not the tuplet flag (" +
                              HexWordText(kEntryTuplet, 8) + ")");
      }
      tuplets += FrameTupletCount(document_.records, number);
    }
    if (tuplets > kFrameCapacity) {
      throw FormatError(JsonAt(JsonAt("/cells", layer.cell), "entries"),
                        std::to_string(tuplets) +
                            " tuplets in one layer, more than a frame counts (" +
                            std::to_string(kFrameCapacity) + ")");
    }
  }
}

// ---- Reading the text ----------------------------------------------------------------------

// The deepest the format nests: document, cells, cell, entries, entry, tuplets, tuplet, position.
constexpr int kScoreNesting = 8;

// Appends a field that the JSON reader has found new.
void AppendField(Json& object, const std::string& name, Json value) {
  object.FieldsInOrder().push_back({name, std::move(value)});
}

// The document read as it comes: the fields before the cells are gathered, then read when the
// cells begin; each cell and each record is read as soon as it is complete and then dropped.
// That order is the one the host writes. A field before the cells that comes after them, or
// records before cells, stops the reading: the document is then read whole (WholeDocument).
//
// The first fault decides the error, in the order of the format's checks whatever the order of
// the file: a fault of the JSON text anywhere (the JSON reader's), then the format and version,
// then a field the document does not have, then the first fault of the stages. So a fault of a
// stage is kept, the stages after it are left, and the rest of the text is still read for the
// faults that come before it.
class StreamedDocument final : public JsonFieldReader {
 public:
  void NotAnObject() override { notAnObject_ = true; }
  Take Field(const std::string& name) override {
    if (IsHeadField(name)) return headRead_ ? Take::Stop : Take::Whole;
    if (name == "cells") {
      ReadHeadOnce();
      cellsGiven_ = true;
      return Failed() ? Take::Skip : Take::ByItem;
    }
    if (name == "records") {
      if (!cellsGiven_) return Take::Stop;
      recordsGiven_ = true;
      return Failed() ? Take::Skip : Take::ByItem;
    }
    if (!firstUnknown_) firstUnknown_ = name;
    return Take::Skip;
  }
  void Value(const std::string& name, Json value) override {
    if (IsHeadField(name)) {
      AppendField(head_, name, std::move(value));
    } else {
      // "cells" or "records" that holds no list.
      Run([&] { JsonList(value, "/" + name); });
    }
  }
  Take Item(const std::string&, size_t) override { return Failed() ? Take::Skip : Take::Whole; }
  void ItemValue(const std::string& list, size_t index, Json item) override {
    if (list == "cells") {
      Run([&] { reading_.ReadCell(item, index); });
    } else {
      Run([&] { reading_.ReadRecord(item, index); });
    }
  }
  void ListEnd(const std::string& list) override {
    if (list == "cells") {
      Run([&] { reading_.CheckEntryNumbers(); });
    } else {
      Run([&] { reading_.CheckLayers(); });
    }
  }
  void DocumentEnd() override {
    ReadHeadOnce();
    if (!cellsGiven_) {
      Run([] { JsonField(Json::EmptyObject(), "/", "cells"); });
    } else if (!recordsGiven_) {
      Run([] { JsonField(Json::EmptyObject(), "/", "records"); });
    }
  }

  // Once the whole text is read.
  Document Result() {
    if (notAnObject_) throw FormatError("/", "expected a score document object");
    if (formatError_) throw *formatError_;
    if (firstUnknown_) {
      throw FormatError(JsonFieldPath("", *firstUnknown_),
                        std::string("not a field of ") + kDocumentKind);
    }
    if (stageError_) throw *stageError_;
    return reading_.Take();
  }

 private:
  bool Failed() const { return formatError_ || firstUnknown_ || stageError_; }
  // Runs a stage unless one has failed, keeping its fault.
  template <typename Stage>
  void Run(Stage&& stage) {
    if (Failed()) return;
    try {
      stage();
    } catch (const FormatError& failure) {
      stageError_ = failure;
    }
  }
  void ReadHeadOnce() {
    if (headRead_) return;
    headRead_ = true;
    try {
      DocumentReading::CheckFormat(head_);
    } catch (const FormatError& failure) {
      formatError_ = failure;
      return;
    }
    Run([&] { reading_.ReadHead(head_); });
    head_ = Json::EmptyObject();
  }

  DocumentReading reading_;
  Json head_ = Json::EmptyObject();  // the fields before the cells
  bool headRead_ = false;
  bool cellsGiven_ = false;
  bool recordsGiven_ = false;
  bool notAnObject_ = false;
  std::optional<FormatError> formatError_;
  std::optional<std::string> firstUnknown_;
  std::optional<FormatError> stageError_;
};

// The document read as a whole, for a file whose fields are in another order than the host
// writes them: every field is gathered, then the stages run in order.
class WholeDocument final : public JsonFieldReader {
 public:
  void NotAnObject() override { notAnObject_ = true; }
  Take Field(const std::string&) override { return Take::Whole; }
  void Value(const std::string& name, Json value) override {
    AppendField(fields_, name, std::move(value));
  }
  Take Item(const std::string&, size_t) override { return Take::Whole; }
  void ItemValue(const std::string&, size_t, Json) override {}
  void ListEnd(const std::string&) override {}
  void DocumentEnd() override {}

  Document Result() const {
    if (notAnObject_) throw FormatError("/", "expected a score document object");
    DocumentReading reading;
    DocumentReading::CheckFormat(fields_);
    JsonObject(fields_, "/", kDocumentKind, IsDocumentField);
    reading.ReadHead(fields_);
    const Json& cells = JsonList(JsonField(fields_, "/", "cells"), "/cells");
    for (size_t i = 0; i < cells.Size(); ++i) reading.ReadCell(cells[i], i);
    reading.CheckEntryNumbers();
    const Json& records = JsonList(JsonField(fields_, "/", "records"), "/records");
    for (size_t i = 0; i < records.Size(); ++i) reading.ReadRecord(records[i], i);
    reading.CheckLayers();
    return reading.Take();
  }

 private:
  Json fields_ = Json::EmptyObject();
  bool notAnObject_ = false;
};

}  // namespace

Document ReadScoreDocument(const std::string& text) {
  {
    StreamedDocument streamed;
    if (ReadJsonFields(text, kScoreNesting, streamed)) return streamed.Result();
  }
  WholeDocument whole;
  ReadJsonFields(text, kScoreNesting, whole);
  return whole.Result();
}

}  // namespace finalehost
