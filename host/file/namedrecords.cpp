#include "host/file/namedrecords.h"

#include <algorithm>
#include <span>
#include <vector>

#include "boundary/tags.h"
#include "host/file/recordfields.h"

namespace finalehost {

namespace {

// A list of signed 16-bit words at the given offsets, under one name.
struct WordList {
  const char* name;
  // Each offset stands for two bytes, so offset + 1 must also lie inside the record; NamedBytes
  // indexes both without a check.
  std::span<const size_t> offsets;
};

// The fields are numbers (U8, S16, U16, Flags16, S32) at byte offsets of the record.
struct Layout {
  uint32_t tags[4];  // the record types sharing the layout (0: none)
  size_t size;
  std::span<const RecordField> fields;
  WordList words;
};

constexpr RecordField kClefFields[] = {{"staffOffset", FieldKind::S16, 0}};
constexpr RecordField kGeneralPrefsFields[] = {
    {"octaveReference", FieldKind::S16, 40}};  // 12 x octave base
constexpr RecordField kStaffListFields[] = {{"staff", FieldKind::U16, 0}};
constexpr RecordField kMidiExpressionFields[] = {{"measurePos", FieldKind::S32, 0}};
constexpr RecordField kArticulationFields[] = {{"articulationID", FieldKind::S16, 0}};
constexpr RecordField kStaffSpecFields[] = {
    {"transposition", FieldKind::Flags16, 20},
    {"fullNameTextBlock", FieldKind::U16, 30},
};
constexpr RecordField kArticulationDefFields[] = {
    {"mainSymbolChar", FieldKind::U8, 0},        {"mainSymbolEffects", FieldKind::U8, 1},
    {"mainSymbolFont", FieldKind::U8, 2},        {"mainSymbolSize", FieldKind::U8, 3},
    {"positionFlags", FieldKind::Flags16, 10},   {"flippedSymbolChar", FieldKind::U8, 12},
    {"flippedSymbolEffects", FieldKind::U8, 13}, {"flippedSymbolFont", FieldKind::U8, 14},
    {"flippedSymbolSize", FieldKind::U8, 15},    {"definitionFlags", FieldKind::Flags16, 22},
};
// The further values of a definition, which tell definitions apart.
constexpr size_t kArticulationDefValues[] = {16, 18, 20, 28, 30, 36, 38, 40, 42, 44, 46};

// A tag belongs in one layout: LayoutOfTag returns the first match, so a second layout for the
// same tag could be written but not read back. Fields and words must end within the size and
// should not overlap. Tag slots not filled in are zero.
constexpr Layout kLayouts[] = {
    {{tags::kClefDef}, 18, kClefFields, {}},
    {{tags::kGeneralPrefs}, 66, kGeneralPrefsFields, {}},
    {{tags::kStaffListMode1, tags::kStaffListMode2, tags::kStaffListMode3, tags::kStaffListMode4},
     2,
     kStaffListFields,
     {}},
    {{tags::kMidiExpression}, 10, kMidiExpressionFields, {}},
    {{tags::kArticulation}, 10, kArticulationFields, {}},
    {{tags::kStaffSpec}, 114, kStaffSpecFields, {}},
    {{tags::kArticulationDef}, 48, kArticulationDefFields, {"values", kArticulationDefValues}},
};

const Layout* LayoutOf(uint32_t tag, size_t size) {
  // Unfilled tag slots are zero, so without this test tag 0 would match any layout of the right
  // size that has a spare slot.
  if (tag == 0) return nullptr;
  for (const Layout& layout : kLayouts) {
    for (uint32_t known : layout.tags) {
      if (known == tag && layout.size == size) return &layout;
    }
  }
  return nullptr;
}

// Lookup for reading, where the size is a result and not an input.
const Layout* LayoutOfTag(uint32_t tag) {
  for (const Layout& layout : kLayouts) {
    for (uint32_t known : layout.tags) {
      if (known == tag && tag != 0) return &layout;
    }
  }
  return nullptr;
}

// Which bytes of the layout's records its fields name.
std::vector<bool> NamedBytes(const Layout& layout) {
  std::vector<bool> named(layout.size, false);
  for (const RecordField& field : layout.fields) {
    // Nothing checks the bounds here: offset plus width must not exceed the layout's size. For
    // kMidiExpression the S32 at 0 marks bytes 0 to 3 and leaves 4 to 9 unnamed.
    std::fill_n(named.begin() + static_cast<ptrdiff_t>(field.offset), FieldWidth(field.kind), true);
  }
  for (size_t offset : layout.words.offsets) named[offset] = named[offset + 1] = true;
  return named;
}

}  // namespace

bool HasNamedEncoding(uint32_t tag, size_t size) { return LayoutOf(tag, size) != nullptr; }

size_t NamedLayoutSize(uint32_t tag) {
  const Layout* layout = LayoutOfTag(tag);
  return layout == nullptr ? 0 : layout->size;
}

void WriteNamedRecordFields(JsonWriter& out, uint32_t tag, const RecordBytes& bytes) {
  const Layout* layout = LayoutOf(tag, bytes.size());
  out.BeginObject();
  if (layout == nullptr) {
    out.EndObject();
    return;
  }
  for (const RecordField& field : layout->fields) {
    out.Key(field.name);
    WriteNumber(out, bytes.data(), field.offset, field.kind);
  }
  if (!layout->words.offsets.empty()) {
    out.Key(layout->words.name);
    out.BeginArray();
    for (size_t offset : layout->words.offsets) {
      WriteNumber(out, bytes.data(), offset, FieldKind::S16);
    }
    out.EndArray();
  }
  const std::vector<bool> named = NamedBytes(*layout);
  std::vector<uint8_t> reserved;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!named[i]) reserved.push_back(bytes[i]);
  }
  if (std::any_of(reserved.begin(), reserved.end(), [](uint8_t b) { return b != 0; })) {
    out.Key("reserved");
    out.String(HexText(reserved.data(), reserved.size()));
  }
  out.EndObject();
}

RecordBytes RecordFromFields(uint32_t tag, const NamedJson& fields, const std::string& path) {
  const Layout* layout = LayoutOfTag(tag);
  if (layout == nullptr) throw NamedRecordError(path, "this record type has no named fields");
  if (!fields.IsObject()) throw NamedRecordError(path, "expected an object");
  RecordBytes bytes(layout->size, 0);
  size_t known = 0;
  for (const RecordField& field : layout->fields) {
    const NamedJson* found = fields.Find(field.name);
    if (found == nullptr) {
      throw NamedRecordError(path, std::string("missing \"") + field.name + "\"");
    }
    ReadNumber(*found, path + "/" + field.name, field.kind, field.offset, bytes.data());
    ++known;
  }
  if (!layout->words.offsets.empty()) {
    const std::string where = path + "/" + layout->words.name;
    const NamedJson* found = fields.Find(layout->words.name);
    if (found == nullptr) {
      throw NamedRecordError(path, std::string("missing \"") + layout->words.name + "\"");
    }
    if (!found->IsList() || found->Size() != layout->words.offsets.size()) {
      throw NamedRecordError(
          where, "expected " + std::to_string(layout->words.offsets.size()) + " numbers");
    }
    for (size_t i = 0; i < layout->words.offsets.size(); ++i) {
      ReadNumber((*found)[i], where + "/" + std::to_string(i), FieldKind::S16,
                 layout->words.offsets[i], bytes.data());
    }
    ++known;
  }
  const std::vector<bool> named = NamedBytes(*layout);
  const auto unnamed = static_cast<size_t>(std::count(named.begin(), named.end(), false));
  if (const NamedJson* found = fields.Find("reserved"); found != nullptr) {
    const std::vector<uint8_t> reserved = JsonHexBytes(*found, path + "/reserved", unnamed);
    size_t next = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (!named[i]) bytes[i] = reserved[next++];
    }
    ++known;
  }
  if (known != fields.Size()) {
    for (const NamedJson::Field& given : fields.FieldsInOrder()) {
      const std::string& name = given.name;
      if (name == "reserved" || (!layout->words.offsets.empty() && name == layout->words.name))
        continue;
      bool isField = false;
      for (const RecordField& field : layout->fields) isField = isField || name == field.name;
      if (!isField) throw NamedRecordError(path + "/" + name, "not a field of this record");
    }
  }
  return bytes;
}

}  // namespace finalehost
