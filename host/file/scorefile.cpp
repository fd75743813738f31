#include "host/file/scorefile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

#include "host/document/tags.h"
#include "host/file/jsonfields.h"
#include "host/file/namedrecords.h"
#include "host/file/textfile.h"

namespace finalehost {

namespace {

using Json = ScoreJson;
using FormatError = ScoreFormatError;

int64_t Integer(const Json& value, const std::string& path, int64_t low, int64_t high) {
  return JsonInteger(value, path, low, high);
}
std::vector<uint8_t> Bytes(const Json& value, const std::string& path, size_t exactSize = 0) {
  return JsonHexBytes(value, path, exactSize);
}
std::string Hex(const uint8_t* bytes, size_t size) { return HexText(bytes, size); }

constexpr int16_t kDefaultTupletRecord = 0;
constexpr size_t kTupletSize = sizeof(EDTTuplet2005);
constexpr int kStyleBits[] = {7, 8, 9, 10, 11, 14};
// The deepest the format nests: document, cells, cell, entries, entry, tuplets, tuplet, position.
constexpr int kScoreNesting = 8;
// Incidences are signed 16-bit key words: an entry's tuplets are numbered 0 to 32767.
constexpr int32_t kLastIncidence = INT16_MAX;
// A frame counts its entries and its tuplets in signed 16-bit words.
constexpr size_t kFrameCapacity = INT16_MAX;

// ---- Small codecs --------------------------------------------------------------------------

bool AllZero(const uint8_t* bytes, size_t size) {
  return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

std::string HexWord(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string TagText(uint32_t tag) {
  std::string code;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((tag >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) return HexWord(tag, 8);
    code += c;
  }
  // A code that starts like a hexadecimal number would read back as one.
  if (code.rfind("0x", 0) == 0) return HexWord(tag, 8);
  return code;
}

std::string At(const std::string& path, const std::string& key) { return path + "/" + key; }
std::string At(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

const Json& Field(const Json& object, const std::string& path, const char* key) {
  if (!object.is_object()) throw FormatError(path, "expected an object");
  auto found = object.find(key);
  if (found == object.end()) throw FormatError(path, std::string("missing \"") + key + "\"");
  return *found;
}

const Json* OptionalField(const Json& object, const char* key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

int16_t Int16(const Json& value, const std::string& path) {
  return static_cast<int16_t>(Integer(value, path, INT16_MIN, INT16_MAX));
}
uint16_t UInt16(const Json& value, const std::string& path) {
  return static_cast<uint16_t>(Integer(value, path, 0, UINT16_MAX));
}
int32_t Int32(const Json& value, const std::string& path) {
  return static_cast<int32_t>(Integer(value, path, INT32_MIN, INT32_MAX));
}
uint32_t UInt32(const Json& value, const std::string& path) {
  return static_cast<uint32_t>(Integer(value, path, 0, UINT32_MAX));
}

const Json& Array(const Json& value, const std::string& path) {
  if (!value.is_array()) throw FormatError(path, "expected a list");
  return value;
}

bool Boolean(const Json& value, const std::string& path) {
  if (!value.is_boolean()) throw FormatError(path, "expected true or false");
  return value.get<bool>();
}

uint32_t Tag(const Json& value, const std::string& path) {
  if (value.is_string() && value.get_ref<const std::string&>().size() == 4 &&
      value.get_ref<const std::string&>().rfind("0x", 0) != 0) {
    const std::string& code = value.get_ref<const std::string&>();
    uint32_t tag = 0;
    for (char c : code) tag = (tag << 8) | static_cast<uint8_t>(c);
    return tag;
  }
  return UInt32(value, path);
}

// ---- Tuplets -------------------------------------------------------------------------------

// Bit patterns written as small numbers: shape style 3 is both bits (read as none), appearance
// 3 is the option bit alone (read as standard), so that every record reads back exactly.
int ShapeField(uint16_t style) {
  switch (style & 0x3000) {
    case 0x2000: return 1;
    case 0x1000: return 2;
    case 0x3000: return 3;
    default: return 0;
  }
}
uint16_t ShapeBits(int field) {
  const uint16_t bits[] = {0x0000, 0x2000, 0x1000, 0x3000};
  return bits[field];
}
int AppearanceField(const EDTTuplet2005& tuplet) {
  const bool high = tuplet.styleFlags & 0x8000;
  const bool option = tuplet.optionFlags & 0x0010;
  return high ? (option ? 2 : 1) : (option ? 3 : 0);
}

Json TupletJson(const EDTTuplet2005& tuplet) {
  Json json;
  json["placement"] = (tuplet.styleFlags >> 4) & 0x7;
  json["numberStyle"] = tuplet.styleFlags & 0xF;
  json["shapeStyle"] = ShapeField(tuplet.styleFlags);
  json["appearance"] = AppearanceField(tuplet);
  json["alwaysFlat"] = (tuplet.optionFlags & 0x1) != 0;
  json["bracketFullDuration"] = (tuplet.optionFlags & 0x2) != 0;
  json["centerUsingDuration"] = (tuplet.optionFlags & 0x4) != 0;
  json["avoidStaff"] = (tuplet.optionFlags & 0x8) != 0;
  Json bits = Json::array();
  for (int bit : kStyleBits) {
    if ((tuplet.styleFlags >> bit) & 1) bits.push_back(bit);
  }
  json["styleBits"] = bits;
  // Fields of packed records are read as values (unary +), never bound to references.
  json["position"] = {+tuplet.position1, +tuplet.position2};
  json["settings"] = {+tuplet.setting1, +tuplet.setting2, +tuplet.setting3, +tuplet.setting4,
                      +tuplet.setting5, +tuplet.setting6, +tuplet.setting7};
  if (const uint16_t other = tuplet.optionFlags & 0xFFE0) json["otherOptionFlags"] = HexWord(other, 4);
  if (!AllZero(tuplet.reserved, sizeof tuplet.reserved)) {
    json["reserved"] = Hex(tuplet.reserved, sizeof tuplet.reserved);
  }
  return json;
}

EDTTuplet2005 ParseTuplet(const Json& json, const std::string& path) {
  JsonObject(json, path, "a tuplet",
             {"placement", "numberStyle", "shapeStyle", "appearance", "alwaysFlat",
              "bracketFullDuration", "centerUsingDuration", "avoidStaff", "styleBits", "position",
              "settings", "otherOptionFlags", "reserved"});
  EDTTuplet2005 tuplet{};
  uint16_t style = 0;
  style |= static_cast<uint16_t>(Integer(Field(json, path, "placement"), At(path, "placement"), 0, 7) << 4);
  style |= static_cast<uint16_t>(Integer(Field(json, path, "numberStyle"), At(path, "numberStyle"), 0, 15));
  style |= ShapeBits(static_cast<int>(Integer(Field(json, path, "shapeStyle"), At(path, "shapeStyle"), 0, 3)));
  const auto appearance = Integer(Field(json, path, "appearance"), At(path, "appearance"), 0, 3);
  uint16_t option = 0;
  if (appearance == 1 || appearance == 2) style |= 0x8000;
  if (appearance == 2 || appearance == 3) option |= 0x0010;
  const char* const optionNames[] = {"alwaysFlat", "bracketFullDuration", "centerUsingDuration",
                                     "avoidStaff"};
  for (int bit = 0; bit < 4; ++bit) {
    if (Boolean(Field(json, path, optionNames[bit]), At(path, optionNames[bit]))) {
      option |= static_cast<uint16_t>(1 << bit);
    }
  }
  const std::string bitsPath = At(path, "styleBits");
  const Json& bits = Array(Field(json, path, "styleBits"), bitsPath);
  for (size_t i = 0; i < bits.size(); ++i) {
    const auto bit = Integer(bits[i], At(bitsPath, i), 0, 15);
    if (std::find(std::begin(kStyleBits), std::end(kStyleBits), bit) == std::end(kStyleBits)) {
      throw FormatError(At(bitsPath, i), "bit " + std::to_string(bit) + " is not a single flag");
    }
    style |= static_cast<uint16_t>(1 << bit);
  }
  const std::string positionPath = At(path, "position");
  const Json& position = Array(Field(json, path, "position"), positionPath);
  if (position.size() != 2) throw FormatError(positionPath, "expected two words");
  tuplet.position1 = Int16(position[0], At(positionPath, 0));
  tuplet.position2 = Int16(position[1], At(positionPath, 1));
  const std::string settingsPath = At(path, "settings");
  const Json& settings = Array(Field(json, path, "settings"), settingsPath);
  if (settings.size() != 7) throw FormatError(settingsPath, "expected seven settings");
  tuplet.setting1 = Int16(settings[0], At(settingsPath, 0));
  tuplet.setting2 = Int16(settings[1], At(settingsPath, 1));
  tuplet.setting3 = UInt16(settings[2], At(settingsPath, 2));
  tuplet.setting4 = Int16(settings[3], At(settingsPath, 3));
  tuplet.setting5 = UInt16(settings[4], At(settingsPath, 4));
  tuplet.setting6 = Int16(settings[5], At(settingsPath, 5));
  tuplet.setting7 = Int16(settings[6], At(settingsPath, 6));
  if (const Json* other = OptionalField(json, "otherOptionFlags")) {
    const uint16_t value = UInt16(*other, At(path, "otherOptionFlags"));
    if (value & 0x001F) throw FormatError(At(path, "otherOptionFlags"), "bits 0 to 4 are named fields");
    option |= value;
  }
  if (const Json* reserved = OptionalField(json, "reserved")) {
    const auto bytes = Bytes(*reserved, At(path, "reserved"), sizeof tuplet.reserved);
    std::memcpy(tuplet.reserved, bytes.data(), bytes.size());
  }
  tuplet.styleFlags = style;
  tuplet.optionFlags = option;
  return tuplet;
}

EDTTuplet2005 TupletFromBytes(const RecordBytes& bytes) {
  EDTTuplet2005 tuplet{};
  std::memcpy(&tuplet, bytes.data(), std::min(bytes.size(), kTupletSize));
  return tuplet;
}

RecordBytes TupletBytes(const EDTTuplet2005& tuplet) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
  return RecordBytes(bytes, bytes + kTupletSize);
}

// ---- Entries -------------------------------------------------------------------------------

// The bytes of an entry record that no named field covers.
struct EntryReserved {
  uint8_t at06[2];
  uint8_t at8C[4];
};

Json EntryJson(const EXENTRY& entry) {
  Json json;
  json["number"] = +entry.entryNumber;
  json["position"] = +entry.position;
  json["duration"] = +entry.duration;
  json["flags"] = HexWord(entry.flags, 8);
  if (entry.flags2 != 0) json["flags2"] = HexWord(entry.flags2, 4);
  if (entry.clefIndex != 0) json["clef"] = +entry.clefIndex;
  const int used = std::clamp<int>(entry.noteCount, 0, kEntryNoteSlots);
  if (used != entry.noteCount) json["noteCount"] = +entry.noteCount;
  Json notes = Json::array();
  for (int i = 0; i < used; ++i) {
    const EXNOTE& note = entry.notes[i];
    notes.push_back({{"displacement", +note.displacement},
                     {"raiseLower", +note.raiseLower},
                     {"id", +note.noteID},
                     {"flags", HexWord(note.noteFlags, 8)}});
  }
  json["notes"] = notes;
  const auto* spare = reinterpret_cast<const uint8_t*>(&entry.notes[used]);
  const size_t spareSize = sizeof(EXNOTE) * static_cast<size_t>(kEntryNoteSlots - used);
  if (!AllZero(spare, spareSize)) json["spareNotes"] = Hex(spare, spareSize);
  EntryReserved reserved;
  std::memcpy(reserved.at06, entry.reserved06, sizeof reserved.at06);
  std::memcpy(reserved.at8C, entry.reserved8C, sizeof reserved.at8C);
  if (!AllZero(reinterpret_cast<const uint8_t*>(&reserved), sizeof reserved)) {
    json["reserved"] = Hex(reinterpret_cast<const uint8_t*>(&reserved), sizeof reserved);
  }
  return json;
}

EXENTRY ParseEntry(const Json& json, const std::string& path) {
  JsonObject(json, path, "an entry",
             {"number", "position", "duration", "flags", "flags2", "clef", "noteCount", "notes",
              "spareNotes", "reserved", "tuplets"});
  EXENTRY entry{};
  entry.entryNumber = UInt32(Field(json, path, "number"), At(path, "number"));
  entry.position = Int32(Field(json, path, "position"), At(path, "position"));
  entry.duration = Int16(Field(json, path, "duration"), At(path, "duration"));
  entry.flags = UInt32(Field(json, path, "flags"), At(path, "flags"));
  if (const Json* flags2 = OptionalField(json, "flags2")) entry.flags2 = UInt16(*flags2, At(path, "flags2"));
  if (const Json* clef = OptionalField(json, "clef")) entry.clefIndex = Int16(*clef, At(path, "clef"));
  const std::string notesPath = At(path, "notes");
  const Json& notes = Array(Field(json, path, "notes"), notesPath);
  if (notes.size() > static_cast<size_t>(kEntryNoteSlots)) {
    throw FormatError(notesPath, "an entry holds at most 12 notes");
  }
  for (size_t i = 0; i < notes.size(); ++i) {
    const std::string notePath = At(notesPath, i);
    JsonObject(notes[i], notePath, "a note", {"displacement", "raiseLower", "id", "flags"});
    EXNOTE& note = entry.notes[i];
    note.displacement = Int16(Field(notes[i], notePath, "displacement"), At(notePath, "displacement"));
    note.raiseLower = Int16(Field(notes[i], notePath, "raiseLower"), At(notePath, "raiseLower"));
    note.noteID = Int16(Field(notes[i], notePath, "id"), At(notePath, "id"));
    note.noteFlags = UInt32(Field(notes[i], notePath, "flags"), At(notePath, "flags"));
  }
  entry.noteCount = static_cast<int16_t>(notes.size());
  if (const Json* count = OptionalField(json, "noteCount")) {
    entry.noteCount = Int16(*count, At(path, "noteCount"));
    if (entry.noteCount >= 0 && entry.noteCount <= kEntryNoteSlots) {
      throw FormatError(At(path, "noteCount"), "given only when outside 0 to 12");
    }
    if (!notes.empty() && (entry.noteCount < 0 || notes.size() != 12u)) {
      throw FormatError(notesPath, "does not fit noteCount");
    }
  }
  const size_t used = notes.size();
  if (const Json* spare = OptionalField(json, "spareNotes")) {
    const size_t spareSize = sizeof(EXNOTE) * (static_cast<size_t>(kEntryNoteSlots) - used);
    const auto bytes = Bytes(*spare, At(path, "spareNotes"), spareSize);
    std::memcpy(reinterpret_cast<uint8_t*>(&entry.notes[used]), bytes.data(), bytes.size());
  }
  if (const Json* reserved = OptionalField(json, "reserved")) {
    const auto bytes = Bytes(*reserved, At(path, "reserved"), sizeof(EntryReserved));
    std::memcpy(entry.reserved06, bytes.data(), sizeof entry.reserved06);
    std::memcpy(entry.reserved8C, bytes.data() + sizeof entry.reserved06, sizeof entry.reserved8C);
  }
  return entry;
}

// ---- Document ------------------------------------------------------------------------------

Json RegionJson(const EREGION& region) {
  Json json;
  json["startInstList"] = +region.startInstList;
  json["startSlot"] = +region.startSlot;
  json["startMeasure"] = +region.startMeasure;
  json["startPos"] = +region.startPos;
  json["endInstList"] = +region.endInstList;
  json["endSlot"] = +region.endSlot;
  json["endMeasure"] = +region.endMeasure;
  if (region.endPos == kRegionEndOfMeasure) {
    json["endPos"] = "end";
  } else {
    json["endPos"] = +region.endPos;
  }
  return json;
}

EREGION ParseRegion(const Json& json, const std::string& path) {
  JsonObject(json, path, "a selection",
             {"startInstList", "startSlot", "startMeasure", "startPos", "endInstList", "endSlot",
              "endMeasure", "endPos"});
  EREGION region{};
  region.startInstList = UInt16(Field(json, path, "startInstList"), At(path, "startInstList"));
  region.startSlot = Int16(Field(json, path, "startSlot"), At(path, "startSlot"));
  region.startMeasure = Int16(Field(json, path, "startMeasure"), At(path, "startMeasure"));
  region.startPos = Int32(Field(json, path, "startPos"), At(path, "startPos"));
  region.endInstList = UInt16(Field(json, path, "endInstList"), At(path, "endInstList"));
  region.endSlot = Int16(Field(json, path, "endSlot"), At(path, "endSlot"));
  region.endMeasure = Int16(Field(json, path, "endMeasure"), At(path, "endMeasure"));
  const Json& endPos = Field(json, path, "endPos");
  region.endPos = endPos == "end" ? kRegionEndOfMeasure : Int32(endPos, At(path, "endPos"));
  return region;
}

// A stored selection lies in the document: `run` hands it to the plug-in as it is. Measure 0
// to 0 is no selection (as the import leaves it, and `run` then takes the whole document);
// slot 0 to 0 selects no staff, where there is none to select or nothing is selected.
void CheckSelection(const EREGION& region, const Score& score, const std::string& path) {
  const auto& lists = score.InstrumentLists();
  const auto list = lists.find(region.startInstList);
  if (list == lists.end()) throw FormatError(At(path, "startInstList"), "no such instrument list");
  if (region.endInstList != region.startInstList) {
    throw FormatError(At(path, "endInstList"), "a selection lies in one instrument list");
  }
  const bool none = region.startMeasure == 0;
  const auto slots = static_cast<int32_t>(list->second.size());
  if (region.startSlot != 0 || region.endSlot != 0 || (!none && slots > 0)) {
    if (region.startSlot < 1 || region.startSlot > slots) {
      throw FormatError(At(path, "startSlot"), "no slot " + std::to_string(region.startSlot) +
                                                   " among the list's " + std::to_string(slots));
    }
    if (region.endSlot < region.startSlot || region.endSlot > slots) {
      throw FormatError(At(path, "endSlot"), "slot " + std::to_string(region.endSlot) +
                                                 " is not from the start slot to " +
                                                 std::to_string(slots));
    }
  }
  const int32_t measures = score.MeasureCount();
  if (none) {
    if (region.endMeasure != 0) {
      throw FormatError(At(path, "endMeasure"), "with no start measure there is no end measure");
    }
  } else {
    if (region.startMeasure < 1 || region.startMeasure > measures) {
      throw FormatError(At(path, "startMeasure"), "no measure " +
                                                      std::to_string(region.startMeasure) +
                                                      " in " + std::to_string(measures));
    }
    if (region.endMeasure < region.startMeasure || region.endMeasure > measures) {
      throw FormatError(At(path, "endMeasure"), "measure " + std::to_string(region.endMeasure) +
                                                    " is not from the start measure to " +
                                                    std::to_string(measures));
    }
  }
  if (region.startPos < 0) throw FormatError(At(path, "startPos"), "positions are not negative");
  if (region.endPos < 0) throw FormatError(At(path, "endPos"), "positions are not negative");
  if (!none && region.startMeasure == region.endMeasure && region.endPos < region.startPos) {
    throw FormatError(At(path, "endPos"), "the selection ends before it starts");
  }
}

bool IsDefaultTupletRecord(uint32_t tag, const RecordKey& key) {
  return tag == kTagTupletPrefs && KeyWord(key, 0) == static_cast<uint16_t>(kDefaultTupletRecord);
}

// The records of a type whose layout the host knows have its size: a shorter one would be
// taken for a whole record, zeros for the rest.
void CheckRecordSize(uint32_t tag, const RecordKey& key, size_t size, const std::string& path) {
  size_t layout = NamedLayoutSize(tag);
  const char* kind = "a record of this type";
  if (tag == kTagTuplet) {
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

Json DocumentJson(const Document& document) {
  Json json;
  json["format"] = kScoreFormatName;
  json["version"] = kScoreFormatVersion;
  const Score& score = document.score;
  json["staves"] = score.GlobalStaves();
  Json lists = Json::array();
  for (const auto& [list, staves] : score.InstrumentLists()) {
    if (list != kGlobalInstrumentList) lists.push_back({{"list", list}, {"staves", staves}});
  }
  if (!lists.empty()) json["instrumentLists"] = lists;
  json["measures"] = score.MeasureDurations();
  Json shown = Json::array();
  for (int layer = 0; layer < kHostLayers; ++layer) {
    if ((score.ShownLayers() >> layer) & 1) shown.push_back(layer + 1);
  }
  json["shownLayers"] = shown;
  json["nextEntryNumber"] = score.NextEntryNumber();
  json["selection"] = RegionJson(document.selection);
  if (document.window != WindowState{}) {
    json["window"] = {{"pageView", document.window.pageView},
                      {"zoomLevel", document.window.zoomLevel},
                      {"currentPage", document.window.currentPage}};
  }
  if (document.parts != Document{}.parts || document.currentPart != 0) {
    Json parts = Json::array();
    for (const PartInfo& part : document.parts) parts.push_back({{"id", part.id}, {"name", part.name}});
    json["parts"] = parts;
    json["currentPart"] = document.currentPart;
  }

  // Records written with their entry or by name are not repeated in the list of records.
  std::set<std::pair<uint32_t, RecordKey>> named;
  const RecordKey definitionKey = ItemKey(static_cast<uint16_t>(kDefaultTupletRecord));
  if (const RecordBytes* definition = document.records.Find(kTagTupletPrefs, definitionKey);
      definition != nullptr && definition->size() == kTupletSize) {
    json["defaultTuplet"] = TupletJson(TupletFromBytes(*definition));
    named.insert({kTagTupletPrefs, definitionKey});
  }

  Json cells = Json::array();
  std::set<uint32_t> entriesWritten;
  for (const auto& [cell, music] : score.Cells()) {
    for (int layer = 0; layer < kHostLayers; ++layer) {
      const auto& entries = music.layers[layer];
      if (entries.empty()) continue;
      Json list = Json::array();
      for (const EXENTRY& entry : entries) {
        Json entryJson = EntryJson(entry);
        const uint32_t number = entry.entryNumber;
        if (number != 0 && entriesWritten.insert(number).second) {
          Json tuplets = Json::array();
          for (int32_t incidence = 0; incidence <= kLastIncidence; ++incidence) {
            const RecordKey key = EntryKey(number, static_cast<int16_t>(incidence));
            const RecordBytes* record = document.records.Find(kTagTuplet, key);
            if (record == nullptr || record->size() != kTupletSize) break;
            tuplets.push_back(TupletJson(TupletFromBytes(*record)));
            named.insert({kTagTuplet, key});
          }
          if (!tuplets.empty()) entryJson["tuplets"] = tuplets;
        }
        list.push_back(std::move(entryJson));
      }
      cells.push_back({{"staff", cell.first}, {"measure", cell.second}, {"layer", layer + 1},
                       {"entries", std::move(list)}});
    }
  }
  json["cells"] = cells;

  Json records = Json::array();
  document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (named.contains({tag, key})) return;
    Json record = {{"tag", TagText(tag)},
                   {"key", {KeyWord(key, 0), KeyWord(key, 1), KeyWord(key, 2), KeyWord(key, 3)}}};
    if (HasNamedEncoding(tag, bytes.size())) {
      record["fields"] = NamedRecordFields(tag, bytes);
    } else {
      record["bytes"] = Hex(bytes.data(), bytes.size());
    }
    records.push_back(std::move(record));
  });
  json["records"] = records;
  return json;
}

// A record's bytes: by name when the file gives its fields, otherwise in hexadecimal.
RecordBytes RecordEntryBytes(uint32_t tag, const Json& entry, const std::string& path) {
  const Json* fields = OptionalField(entry, "fields");
  if (fields == nullptr) return Bytes(Field(entry, path, "bytes"), At(path, "bytes"));
  if (OptionalField(entry, "bytes") != nullptr) {
    throw FormatError(At(path, "bytes"), "a record gives \"bytes\" or \"fields\", not both");
  }
  return RecordFromFields(tag, *fields, At(path, "fields"));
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
  return At(At(At("/cells", place.cell), "entries"), place.entry);
}

// A cell's layer as read, for the checks that need every record of the file.
struct LayerRead {
  size_t cell;
  const std::vector<EXENTRY>* entries;
};

// Whether any tuplet record is keyed to the entry (its keys come in one run, by incidence).
bool HasTupletRecords(const RecordStore& records, uint32_t number) {
  RecordKey key = EntryKey(number, 0);
  if (records.Find(kTagTuplet, key) != nullptr) return true;
  return records.Next(kTagTuplet, key) && KeyEntryNumber(key) == number;
}

// The tuplets a frame gives the entry: its incidences from 0 up to the first missing one.
size_t FrameTupletCount(const RecordStore& records, uint32_t number) {
  size_t count = 0;
  while (count <= static_cast<size_t>(kLastIncidence) &&
         records.Find(kTagTuplet, EntryKey(number, static_cast<int16_t>(count))) != nullptr) {
    ++count;
  }
  return count;
}

Document ParseDocument(const Json& json) {
  if (!json.is_object()) throw FormatError("/", "expected a score document object");
  const Json& format = Field(json, "/", "format");
  if (format != kScoreFormatName) throw FormatError("/format", "not a mivo-score document");
  const auto version = Integer(Field(json, "/", "version"), "/version", 1, INT32_MAX);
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
  const Json& staves = Array(Field(json, "/", "staves"), "/staves");
  auto& global = score.InstrumentList(kGlobalInstrumentList);
  // Staff numbers run from 1 to 32767: a flag per number finds one given twice at once.
  std::vector<bool> isStaff(static_cast<size_t>(INT16_MAX) + 1, false);
  for (size_t i = 0; i < staves.size(); ++i) {
    const int16_t staff = Int16(staves[i], At("/staves", i));
    if (staff <= 0) throw FormatError(At("/staves", i), "staff numbers start at 1");
    if (isStaff[static_cast<size_t>(staff)]) {
      throw FormatError(At("/staves", i), "staff " + std::to_string(staff) + " is given twice");
    }
    isStaff[static_cast<size_t>(staff)] = true;
    global.push_back(staff);
  }
  auto hasStaff = [&](int16_t staff) { return staff > 0 && isStaff[static_cast<size_t>(staff)]; };
  if (const Json* lists = OptionalField(json, "instrumentLists")) {
    Array(*lists, "/instrumentLists");
    for (size_t i = 0; i < lists->size(); ++i) {
      const std::string path = At("/instrumentLists", i);
      JsonObject((*lists)[i], path, "an instrument list", {"list", "staves"});
      const uint16_t list = UInt16(Field((*lists)[i], path, "list"), At(path, "list"));
      if (list == kGlobalInstrumentList) throw FormatError(At(path, "list"), "list 0 is \"staves\"");
      if (score.InstrumentLists().contains(list)) {
        throw FormatError(At(path, "list"), "list " + std::to_string(list) + " is given twice");
      }
      const Json& members = Array(Field((*lists)[i], path, "staves"), At(path, "staves"));
      auto& target = score.InstrumentList(list);
      for (size_t j = 0; j < members.size(); ++j) {
        const int16_t staff = Int16(members[j], At(At(path, "staves"), j));
        if (!hasStaff(staff)) throw FormatError(At(At(path, "staves"), j), "no such staff");
        target.push_back(staff);
      }
    }
  }
  const Json& measures = Array(Field(json, "/", "measures"), "/measures");
  if (measures.size() > static_cast<size_t>(INT16_MAX)) throw FormatError("/measures", "too many measures");
  for (size_t i = 0; i < measures.size(); ++i) {
    score.AddMeasure(Int32(measures[i], At("/measures", i)));
  }
  const Json& shown = Array(Field(json, "/", "shownLayers"), "/shownLayers");
  uint8_t mask = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    mask |= static_cast<uint8_t>(1 << (Integer(shown[i], At("/shownLayers", i), 1, kHostLayers) - 1));
  }
  score.SetShownLayers(mask);
  score.SetNextEntryNumber(UInt32(Field(json, "/", "nextEntryNumber"), "/nextEntryNumber"));
  document.selection = ParseRegion(Field(json, "/", "selection"), "/selection");
  CheckSelection(document.selection, score, "/selection");
  if (const Json* window = OptionalField(json, "window")) {
    JsonObject(*window, "/window", "the window", {"pageView", "zoomLevel", "currentPage"});
    document.window.pageView = Boolean(Field(*window, "/window", "pageView"), "/window/pageView");
    document.window.zoomLevel = Int16(Field(*window, "/window", "zoomLevel"), "/window/zoomLevel");
    document.window.currentPage = Int16(Field(*window, "/window", "currentPage"), "/window/currentPage");
  }
  if (const Json* parts = OptionalField(json, "parts")) {
    Array(*parts, "/parts");
    document.parts.clear();
    for (size_t i = 0; i < parts->size(); ++i) {
      const std::string path = At("/parts", i);
      JsonObject((*parts)[i], path, "a part", {"id", "name"});
      const Json& name = Field((*parts)[i], path, "name");
      if (!name.is_string()) throw FormatError(At(path, "name"), "expected text");
      document.parts.push_back({Int16(Field((*parts)[i], path, "id"), At(path, "id")), name});
    }
    document.currentPart = Int16(Field(json, "/", "currentPart"), "/currentPart");
  } else if (OptionalField(json, "currentPart") != nullptr) {
    throw FormatError("/currentPart", "given only with \"parts\"");
  }
  if (const Json* definition = OptionalField(json, "defaultTuplet")) {
    document.records.Put(kTagTupletPrefs, ItemKey(static_cast<uint16_t>(kDefaultTupletRecord)),
                         TupletBytes(ParseTuplet(*definition, "/defaultTuplet")));
  }
  const Json& cells = Array(Field(json, "/", "cells"), "/cells");
  std::map<uint32_t, EntryPlace> numbered;  // entry number 0 is "no number" and may repeat
  std::vector<LayerRead> layersRead;
  for (size_t i = 0; i < cells.size(); ++i) {
    const std::string path = At("/cells", i);
    const Json& cell = JsonObject(cells[i], path, "a cell", {"staff", "measure", "layer", "entries"});
    const int16_t staff = Int16(Field(cell, path, "staff"), At(path, "staff"));
    const int16_t measure = Int16(Field(cell, path, "measure"), At(path, "measure"));
    const auto layer = Integer(Field(cell, path, "layer"), At(path, "layer"), 1, kHostLayers);
    if (!hasStaff(staff)) throw FormatError(At(path, "staff"), "no such staff");
    if (measure < 1 || measure > score.MeasureCount()) throw FormatError(At(path, "measure"), "no such measure");
    auto& target = score.Layer(staff, measure, static_cast<int>(layer - 1));
    if (!target.empty()) throw FormatError(path, "the layer of this cell is given twice");
    const std::string entriesPath = At(path, "entries");
    const Json& entries = Array(Field(cell, path, "entries"), entriesPath);
    if (entries.size() > kFrameCapacity) {
      throw FormatError(entriesPath, std::to_string(entries.size()) +
                                         " entries in one layer, more than a frame counts (" +
                                         std::to_string(kFrameCapacity) + ")");
    }
    for (size_t j = 0; j < entries.size(); ++j) {
      const std::string entryPath = At(entriesPath, j);
      target.push_back(ParseEntry(entries[j], entryPath));
      const uint32_t number = target.back().entryNumber;
      if (number != 0) {
        const auto [first, isNew] = numbered.emplace(number, EntryPlace{i, j});
        if (!isNew) {
          throw FormatError(At(entryPath, "number"), "entry " + std::to_string(number) +
                                                         " is given twice, first at " +
                                                         EntryPath(first->second));
        }
      }
      if (const Json* tuplets = OptionalField(entries[j], "tuplets")) {
        const std::string tupletsPath = At(entryPath, "tuplets");
        Array(*tuplets, tupletsPath);
        if (number == 0 && !tuplets->empty()) {
          throw FormatError(tupletsPath, "an entry without a number has no tuplets");
        }
        if (tuplets->size() > static_cast<size_t>(kLastIncidence) + 1) {
          throw FormatError(At(tupletsPath, static_cast<size_t>(kLastIncidence) + 1),
                            "an entry's key numbers its tuplets 0 to " +
                                std::to_string(kLastIncidence) + "; this is one more");
        }
        for (size_t k = 0; k < tuplets->size(); ++k) {
          PutNew(document.records, kTagTuplet, EntryKey(number, static_cast<int16_t>(k)),
                 TupletBytes(ParseTuplet((*tuplets)[k], At(tupletsPath, k))), At(tupletsPath, k));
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
  const Json& records = Array(Field(json, "/", "records"), "/records");
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string path = At("/records", i);
    const Json& record = JsonObject(records[i], path, "a record", {"tag", "key", "bytes", "fields"});
    const uint32_t tag = Tag(Field(record, path, "tag"), At(path, "tag"));
    const std::string keyPath = At(path, "key");
    const Json& words = Array(Field(record, path, "key"), keyPath);
    if (words.size() != 4) throw FormatError(keyPath, "expected four 16-bit words");
    RecordKey key{};
    for (size_t w = 0; w < 4; ++w) {
      SetKeyWord(key, static_cast<int>(w), UInt16(words[w], At(keyPath, w)));
    }
    RecordBytes bytes = RecordEntryBytes(tag, record, path);
    if (IsDefaultTupletRecord(tag, key) && bytes.size() == kTupletSize) {
      throw FormatError(path, "use \"defaultTuplet\"");
    }
    CheckRecordSize(tag, key, bytes.size(), At(path, "bytes"));
    if (tag == kTagTuplet && KeyWord(key, 2) > kLastIncidence) {
      throw FormatError(At(keyPath, 2), "incidence " + std::to_string(KeyWord(key, 2)) +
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
        throw FormatError(At(EntryPath({layer.cell, j}), "flags"),
                          "entry " + std::to_string(number) + " has tuplets but not the tuplet flag (" +
                              HexWord(kEntryTuplet, 8) + ")");
      }
      tuplets += FrameTupletCount(document.records, number);
    }
    if (tuplets > kFrameCapacity) {
      throw FormatError(At(At("/cells", layer.cell), "entries"),
                        std::to_string(tuplets) + " tuplets in one layer, more than a frame counts (" +
                            std::to_string(kFrameCapacity) + ")");
    }
  }
  return document;
}

}  // namespace

std::string FormatScore(const Document& document) { return DocumentJson(document).dump(1) + "\n"; }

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
