#include "host/file/namedrecords.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace finalehost {

namespace {

enum class Width : uint8_t {
  U8,       // unsigned byte
  S16,      // signed 16-bit word
  U16,      // unsigned 16-bit word
  Flags16,  // 16-bit flag word, written in hexadecimal
  S32,      // signed 32-bit word
};

struct Field {
  const char* name;
  int offset;
  Width width;
};

// A list of signed 16-bit words at the given offsets, under one name.
struct WordList {
  const char* name;
  std::span<const int> offsets;
};

struct Layout {
  uint32_t tags[4];  // the record types sharing the layout (0: none)
  size_t size;
  std::span<const Field> fields;
  WordList words;
};

constexpr Field kClefFields[] = {{"staffOffset", 0, Width::S16}};
constexpr Field kGeneralPrefsFields[] = {{"octaveReference", 40, Width::S16}};  // 12 x octave base
constexpr Field kStaffListFields[] = {{"staff", 0, Width::U16}};
constexpr Field kMidiExpressionFields[] = {{"measurePos", 0, Width::S32}};
constexpr Field kArticulationFields[] = {{"articulationID", 0, Width::S16}};
constexpr Field kStaffSpecFields[] = {
    {"transposition", 20, Width::Flags16},
    {"fullNameTextBlock", 30, Width::U16},
};
constexpr Field kArticulationDefFields[] = {
    {"mainSymbolChar", 0, Width::U8},       {"mainSymbolEffects", 1, Width::U8},
    {"mainSymbolFont", 2, Width::U8},       {"mainSymbolSize", 3, Width::U8},
    {"positionFlags", 10, Width::Flags16},  {"flippedSymbolChar", 12, Width::U8},
    {"flippedSymbolEffects", 13, Width::U8}, {"flippedSymbolFont", 14, Width::U8},
    {"flippedSymbolSize", 15, Width::U8},   {"definitionFlags", 22, Width::Flags16},
};
// The further values of a definition, which tell definitions apart.
constexpr int kArticulationDefValues[] = {16, 18, 20, 28, 30, 36, 38, 40, 42, 44, 46};

constexpr Layout kLayouts[] = {
    {{0x67626366}, 18, kClefFields, {}},                            // clef definitions
    {{0x70666770}, 66, kGeneralPrefsFields, {}},                    // general preferences
    {{0x6F744443, 0x6F746463, 0x6F74494F, 0x6F74696F}, 2, kStaffListFields, {}},  // staff lists
    {{0x64744D45}, 10, kMidiExpressionFields, {}},                  // MIDI expressions of a cell
    {{0x6564494D}, 10, kArticulationFields, {}},                    // articulations of an entry
    {{0x534F5343}, 114, kStaffSpecFields, {}},                      // staff settings at a position
    {{0x4F044958}, 48, kArticulationDefFields, {"values", kArticulationDefValues}},
};

const Layout* LayoutOf(uint32_t tag, size_t size) {
  if (tag == 0) return nullptr;
  for (const Layout& layout : kLayouts) {
    for (uint32_t known : layout.tags) {
      if (known == tag && layout.size == size) return &layout;
    }
  }
  return nullptr;
}

const Layout* LayoutOfTag(uint32_t tag) {
  for (const Layout& layout : kLayouts) {
    for (uint32_t known : layout.tags) {
      if (known == tag && tag != 0) return &layout;
    }
  }
  return nullptr;
}

int WidthBytes(Width width) {
  switch (width) {
    case Width::U8: return 1;
    case Width::S32: return 4;
    default: return 2;
  }
}

// Which bytes of the layout's records its fields name.
std::vector<bool> NamedBytes(const Layout& layout) {
  std::vector<bool> named(layout.size, false);
  for (const Field& field : layout.fields) {
    for (int i = 0; i < WidthBytes(field.width); ++i) named[static_cast<size_t>(field.offset + i)] = true;
  }
  for (int offset : layout.words.offsets) named[static_cast<size_t>(offset)] = named[static_cast<size_t>(offset) + 1] = true;
  return named;
}

uint32_t ReadLittleEndian(const RecordBytes& bytes, int offset, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[static_cast<size_t>(offset + i)];
  return value;
}

void WriteLittleEndian(RecordBytes& bytes, int offset, int count, uint32_t value) {
  for (int i = 0; i < count; ++i) bytes[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(value >> (8 * i));
}

NamedJson FieldValue(const RecordBytes& bytes, const Field& field) {
  const uint32_t raw = ReadLittleEndian(bytes, field.offset, WidthBytes(field.width));
  switch (field.width) {
    case Width::S16: return static_cast<int16_t>(raw);
    case Width::S32: return static_cast<int32_t>(raw);
    case Width::Flags16: {
      char text[8];
      std::snprintf(text, sizeof text, "0x%04" PRIX32, raw);
      return text;
    }
    default: return raw;
  }
}

int64_t Number(const NamedJson& value, const std::string& where, int64_t low, int64_t high) {
  return JsonInteger(value, where, low, high);
}

uint32_t FieldBits(const NamedJson& value, const Field& field, const std::string& where) {
  switch (field.width) {
    case Width::U8: return static_cast<uint32_t>(Number(value, where, 0, UINT8_MAX));
    case Width::S16: return static_cast<uint16_t>(Number(value, where, INT16_MIN, INT16_MAX));
    case Width::S32: return static_cast<uint32_t>(Number(value, where, INT32_MIN, INT32_MAX));
    default: return static_cast<uint32_t>(Number(value, where, 0, UINT16_MAX));
  }
}

std::string HexText(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
  }
  return text;
}

std::vector<uint8_t> HexBytes(const NamedJson& value, const std::string& where) {
  return JsonHexBytes(value, where);
}

}  // namespace

bool HasNamedEncoding(uint32_t tag, size_t size) { return LayoutOf(tag, size) != nullptr; }

size_t NamedLayoutSize(uint32_t tag) {
  const Layout* layout = LayoutOfTag(tag);
  return layout == nullptr ? 0 : layout->size;
}

NamedJson NamedRecordFields(uint32_t tag, const RecordBytes& bytes) {
  const Layout* layout = LayoutOf(tag, bytes.size());
  NamedJson fields = NamedJson::object();
  if (layout == nullptr) return fields;
  for (const Field& field : layout->fields) fields[field.name] = FieldValue(bytes, field);
  if (!layout->words.offsets.empty()) {
    NamedJson words = NamedJson::array();
    for (int offset : layout->words.offsets) {
      words.push_back(static_cast<int16_t>(ReadLittleEndian(bytes, offset, 2)));
    }
    fields[layout->words.name] = words;
  }
  const std::vector<bool> named = NamedBytes(*layout);
  std::vector<uint8_t> reserved;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!named[i]) reserved.push_back(bytes[i]);
  }
  if (std::any_of(reserved.begin(), reserved.end(), [](uint8_t b) { return b != 0; })) {
    fields["reserved"] = HexText(reserved);
  }
  return fields;
}

RecordBytes RecordFromFields(uint32_t tag, const NamedJson& fields, const std::string& path) {
  const Layout* layout = LayoutOfTag(tag);
  if (layout == nullptr) throw NamedRecordError(path, "this record type has no named fields");
  if (!fields.is_object()) throw NamedRecordError(path, "expected an object");
  RecordBytes bytes(layout->size, 0);
  size_t known = 0;
  for (const Field& field : layout->fields) {
    const auto found = fields.find(field.name);
    if (found == fields.end()) throw NamedRecordError(path, std::string("missing \"") + field.name + "\"");
    WriteLittleEndian(bytes, field.offset, WidthBytes(field.width),
                      FieldBits(*found, field, path + "/" + field.name));
    ++known;
  }
  if (!layout->words.offsets.empty()) {
    const std::string where = path + "/" + layout->words.name;
    const auto found = fields.find(layout->words.name);
    if (found == fields.end()) throw NamedRecordError(path, std::string("missing \"") + layout->words.name + "\"");
    if (!found->is_array() || found->size() != layout->words.offsets.size()) {
      throw NamedRecordError(where, "expected " + std::to_string(layout->words.offsets.size()) + " numbers");
    }
    for (size_t i = 0; i < layout->words.offsets.size(); ++i) {
      const auto word = Number((*found)[i], where + "/" + std::to_string(i), INT16_MIN, INT16_MAX);
      WriteLittleEndian(bytes, layout->words.offsets[i], 2, static_cast<uint16_t>(word));
    }
    ++known;
  }
  const std::vector<bool> named = NamedBytes(*layout);
  const auto unnamed = static_cast<size_t>(std::count(named.begin(), named.end(), false));
  if (const auto found = fields.find("reserved"); found != fields.end()) {
    const std::vector<uint8_t> reserved = HexBytes(*found, path + "/reserved");
    if (reserved.size() != unnamed) {
      throw NamedRecordError(path + "/reserved", "expected " + std::to_string(unnamed) + " bytes");
    }
    size_t next = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (!named[i]) bytes[i] = reserved[next++];
    }
    ++known;
  }
  if (known != fields.size()) {
    for (const auto& [name, value] : fields.items()) {
      if (name == "reserved" || (!layout->words.offsets.empty() && name == layout->words.name)) continue;
      bool isField = false;
      for (const Field& field : layout->fields) isField = isField || name == field.name;
      if (!isField) throw NamedRecordError(path + "/" + name, "not a field of this record");
    }
  }
  return bytes;
}

}  // namespace finalehost
