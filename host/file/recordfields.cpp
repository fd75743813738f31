/*
 * Moves fixed-layout records between raw bytes and the fields of a JSON object, with a field table
 * deciding names, places and encodings. Writing walks the table and sends each field through
 * WriteField, which leaves plain numbers to WriteNumber; reading first checks the object's names,
 * then takes the fields in table order through ReadField and ReadNumber. Both directions reach
 * number, flag and bit words through LoadWord and StoreWord. Bit fields are merged into the
 * caller's buffer, so that buffer must be all zero before a read.
 */
#include "host/file/recordfields.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "boundary/littleendian.h"
#include "boundary/records.h"

namespace finalehost {

namespace {

// Both ends are inclusive; 64 bits hold INT32_MIN as well as UINT32_MAX.
struct Range {
  int64_t low;
  int64_t high;
};

Range NumberRange(FieldKind kind) {
  switch (kind) {
    case FieldKind::U8:
      return {0, UINT8_MAX};
    case FieldKind::S16:
      return {INT16_MIN, INT16_MAX};
    case FieldKind::U16:
    case FieldKind::Flags16:
      return {0, UINT16_MAX};
    case FieldKind::U32:
    case FieldKind::Flags32:
      return {0, UINT32_MAX};
    default:
      // S32 and the numeric form of PositionOrEnd end up here.
      return {INT32_MIN, INT32_MAX};
  }
}

bool AllZero(const uint8_t* bytes, size_t size) {
  return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

size_t SpansSize(std::span<const ByteSpan> spans) {
  size_t size = 0;
  for (const ByteSpan& span : spans) size += span.size;
  return size;
}

// A Bits or Bit field's share of its word.
int MaskShift(uint16_t mask) { return std::countr_zero(mask); }

void WriteField(JsonWriter& out, const RecordField& field, const uint8_t* record) {
  switch (field.kind) {
    case FieldKind::Bits: {
      const uint32_t word = LoadWord(record, field.offset, 2);
      out.Key(field.name);
      // With mask 0x0F00 the shift is 8, so the word 0x1234 gives 0x0200 >> 8 = 2. Presence is not
      // consulted for Bits, Bit or Words: they are written even when zero.
      out.Unsigned((word & field.mask) >> MaskShift(field.mask));
      return;
    }
    case FieldKind::Bit:
      out.Key(field.name);
      out.Bool((LoadWord(record, field.offset, 2) & field.mask) != 0);
      return;
    case FieldKind::Words:
      out.Key(field.name);
      out.BeginArray();
      for (const ListedWord& word : field.words) WriteNumber(out, record, word.offset, word.kind);
      out.EndArray();
      return;
    case FieldKind::Reserved: {
      std::vector<uint8_t> bytes;
      // The spans are joined in table order into one string; ReadField splits it in the same
      // order, so reordering them changes the file format.
      for (const ByteSpan& span : field.spans) {
        bytes.insert(bytes.end(), record + span.offset, record + span.offset + span.size);
      }
      if (field.presence == Presence::Optional && AllZero(bytes.data(), bytes.size())) return;
      out.Key(field.name);
      out.String(HexText(bytes.data(), bytes.size()));
      return;
    }
    case FieldKind::Custom:
      field.codec->write(record, field.name, out);
      return;
    case FieldKind::Elsewhere:
      return;
    default:
      // The test is on the raw word, so leaving the field out loses nothing: an absent field stays
      // zero when read.
      if (field.presence == Presence::Optional &&
          LoadWord(record, field.offset, FieldWidth(field.kind)) == 0) {
        return;
      }
      out.Key(field.name);
      WriteNumber(out, record, field.offset, field.kind);
      return;
  }
}

void ReadField(const RecordField& field, const ScoreJson& value, const std::string& where,
               const ScoreJson& object, const std::string& path, uint8_t* record) {
  switch (field.kind) {
    case FieldKind::Bits: {
      // The largest value the mask can hold: 0x0F00 gives 15. The mask's bits must be adjacent,
      // since with a gap this limit would admit values that set bits outside the mask.
      const auto high = static_cast<int64_t>(field.mask >> MaskShift(field.mask));
      const auto bits = static_cast<uint32_t>(JsonInteger(value, where, 0, high));
      // OR keeps what other fields have already put in the same word, so fields sharing a word can
      // be read in any order.
      StoreWord(record, field.offset, 2,
                LoadWord(record, field.offset, 2) | bits << MaskShift(field.mask));
      return;
    }
    case FieldKind::Bit:
      // False stores nothing and relies on the bit still being zero.
      if (JsonSwitch(value, where)) {
        StoreWord(record, field.offset, 2, LoadWord(record, field.offset, 2) | field.mask);
      }
      return;
    case FieldKind::Words: {
      const ScoreJson& list = JsonList(value, where);
      // Must come before the loop, which indexes field.words by the position in the list.
      if (list.Size() != field.words.size()) throw ScoreFormatError(where, field.countError);
      for (size_t i = 0; i < list.Size(); ++i) {
        ReadNumber(list[i], JsonAt(where, i), field.words[i].kind, field.words[i].offset, record);
      }
      return;
    }
    case FieldKind::Reserved: {
      // The loop below takes this many bytes without checking: spans of 2 and 3 bytes need 5.
      const std::vector<uint8_t> bytes = JsonHexBytes(value, where, SpansSize(field.spans));
      size_t next = 0;
      for (const ByteSpan& span : field.spans) {
        std::memcpy(record + span.offset, bytes.data() + next, span.size);
        next += span.size;
      }
      return;
    }
    case FieldKind::Custom:
      field.codec->read(value, where, object, path, record);
      return;
    case FieldKind::Elsewhere:
      return;
    default:
      ReadNumber(value, where, field.kind, field.offset, record);
      return;
  }
}

}  // namespace

size_t FieldWidth(FieldKind kind) {
  switch (kind) {
    case FieldKind::U8:
    case FieldKind::Switch:
      return 1;
    case FieldKind::S32:
    case FieldKind::U32:
    case FieldKind::Flags32:
    case FieldKind::PositionOrEnd:
      return 4;
    // Covers the 16-bit numbers and flags, and the word that holds Bits and Bit.
    default:
      return 2;
  }
}

// The field widths are those of FieldWidth: 1, 2 or 4 bytes.
uint32_t LoadWord(const uint8_t* record, size_t offset, size_t width) {
  switch (width) {
    case 1:
      return littleendian::ReadU8(record, offset);
    case 2:
      return littleendian::ReadU16(record, offset);
    default:
      return littleendian::ReadU32(record, offset);
  }
}

// Keeps only the low `width` bytes: -2 for an S16 arrives as 0xFFFFFFFE and is stored as 0xFFFE.
void StoreWord(uint8_t* record, size_t offset, size_t width, uint32_t value) {
  switch (width) {
    case 1:
      littleendian::WriteU8(record, offset, static_cast<uint8_t>(value));
      return;
    case 2:
      littleendian::WriteU16(record, offset, static_cast<uint16_t>(value));
      return;
    default:
      littleendian::WriteU32(record, offset, value);
      return;
  }
}

void WriteNumber(JsonWriter& out, const uint8_t* record, size_t offset, FieldKind kind) {
  const uint32_t raw = LoadWord(record, offset, FieldWidth(kind));
  switch (kind) {
    case FieldKind::S16:
      // The narrowing cast restores the sign: raw 0xFFFE becomes -2.
      out.Integer(static_cast<int16_t>(raw));
      return;
    case FieldKind::S32:
      out.Integer(static_cast<int32_t>(raw));
      return;
    case FieldKind::Flags16:
      out.String(HexWordText(raw, 4));
      return;
    case FieldKind::Flags32:
      out.String(HexWordText(raw, 8));
      return;
    case FieldKind::Switch:
      out.Bool(raw != 0);
      return;
    case FieldKind::PositionOrEnd:
      if (static_cast<int32_t>(raw) == kRegionEndOfMeasure) {
        out.String("end");
      } else {
        out.Integer(static_cast<int32_t>(raw));
      }
      return;
    default:
      out.Unsigned(raw);
      return;
  }
}

void ReadNumber(const ScoreJson& value, const std::string& where, FieldKind kind, size_t offset,
                uint8_t* record) {
  uint32_t raw = 0;
  if (kind == FieldKind::Switch) {
    raw = JsonSwitch(value, where) ? 1 : 0;
  } else if (kind == FieldKind::PositionOrEnd && value.IsText("end")) {
    raw = static_cast<uint32_t>(kRegionEndOfMeasure);
  } else {
    const Range range = NumberRange(kind);
    // The end of the measure given as its plain number is accepted too, and is written back as
    // "end".
    raw = static_cast<uint32_t>(JsonInteger(value, where, range.low, range.high));
  }
  StoreWord(record, offset, FieldWidth(kind), raw);
}

void WriteRecord(JsonWriter& out, const RecordTable& table, const uint8_t* record) {
  out.BeginObject();
  WriteRecordFields(out, table, record);
  out.EndObject();
}

void WriteRecordFields(JsonWriter& out, const RecordTable& table, const uint8_t* record) {
  for (const RecordField& field : table.fields) WriteField(out, field, record);
}

void ReadRecord(const ScoreJson& value, const std::string& path, const RecordTable& table,
                uint8_t* record) {
  // Elsewhere fields stay in the table so that their names pass this check.
  JsonObject(value, path, table.kind, [&](std::string_view name) {
    return std::any_of(table.fields.begin(), table.fields.end(),
                       [&](const RecordField& field) { return name == field.name; });
  });
  for (const RecordField& field : table.fields) {
    // Neither presence nor value is checked here; that is left to the caller.
    if (field.kind == FieldKind::Elsewhere) continue;
    const ScoreJson* given = field.presence == Presence::Required
                                 ? &JsonField(value, path, field.name)
                                 : JsonOptionalField(value, field.name);
    // An absent optional field leaves its bytes untouched. The whole object goes along so that a
    // codec can look up a sibling field.
    if (given != nullptr) ReadField(field, *given, JsonAt(path, field.name), value, path, record);
  }
}

}  // namespace finalehost
