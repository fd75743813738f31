// Fixed-layout records as objects of score files, driven by one table of fields per record
// type: the writer and the reader walk the same table, so that a field is declared once, with
// its name, its place in the record, its kind (how it is written and what it takes) and whether
// it may be left out. Records are handled as their bytes, read and written with memcpy: a
// packed host record is never bound to a typed pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

#include "host/file/jsonfields.h"
#include "host/file/jsonwriter.h"

namespace finalehost {

enum class FieldKind : uint8_t {
  // Whole numbers of their width and sign.
  U8,
  S16,
  U16,
  S32,
  U32,
  Flags16,        // a 16-bit flag word, written "0x" and 4 hexadecimal digits
  Flags32,        // a 32-bit flag word, written "0x" and 8 hexadecimal digits
  Switch,         // a bool, true or false
  PositionOrEnd,  // an S32 position; the end of the measure is written "end"
  Bits,           // the bits `mask` of the 16-bit word at `offset`, as a number
  Bit,            // the one bit `mask` of the 16-bit word at `offset`, as a switch
  Words,          // a list of numbers, one for each of `words`
  Reserved,       // the bytes of `spans` in hexadecimal: those that no field names
  Custom,         // written and read by `codec`
  Elsewhere,      // a field of the object that the caller writes and reads
};

enum class Presence : uint8_t {
  Required,  // always written, and refused when missing
  Optional,  // left out when zero (all bytes zero; a codec decides for itself), zero when absent
};

// One number of a Words field.
struct ListedWord {
  size_t offset;
  FieldKind kind;  // a number kind
};

struct ByteSpan {
  size_t offset;
  size_t size;
};

// The codec of a Custom field; `record` is the whole record.
struct FieldCodec {
  // Writes the field, named `name`, to `out`, or nothing to leave it out.
  void (*write)(const uint8_t* record, const char* name, JsonWriter& out);
  // Reads `value`, found at `where`, into the record. `object` (at `path`) holds the other
  // fields, for one that is read together with another.
  void (*read)(const ScoreJson& value, const std::string& where, const ScoreJson& object,
               const std::string& path, uint8_t* record);
};

struct RecordField {
  const char* name;
  FieldKind kind;
  size_t offset = 0;  // of a number or switch, or of the word that holds Bits and Bit
  Presence presence = Presence::Required;
  uint16_t mask = 0;                       // Bits, Bit
  std::span<const ListedWord> words = {};  // Words
  const char* countError = nullptr;        // Words: the error of a list of another length
  std::span<const ByteSpan> spans = {};    // Reserved
  const FieldCodec* codec = nullptr;       // Custom
};

struct RecordTable {
  const char* kind;  // the object in errors: "a tuplet"
  std::span<const RecordField> fields;
};

// The bytes a number, a switch or the word of Bits and Bit takes in the record.
size_t FieldWidth(FieldKind kind);
// The number or switch at `offset` as the file writes it, and read back into the record.
void WriteNumber(JsonWriter& out, const uint8_t* record, size_t offset, FieldKind kind);
void ReadNumber(const ScoreJson& value, const std::string& where, FieldKind kind, size_t offset,
                uint8_t* record);

// Little-endian words of a record's bytes, `width` 1, 2 or 4.
uint32_t LoadWord(const uint8_t* record, size_t offset, size_t width);
void StoreWord(uint8_t* record, size_t offset, size_t width, uint32_t value);

// The record as an object of its fields, in the table's order; or only its fields, for an
// object the caller opens and closes and adds its own fields to.
void WriteRecord(JsonWriter& out, const RecordTable& table, const uint8_t* record);
void WriteRecordFields(JsonWriter& out, const RecordTable& table, const uint8_t* record);
// Reads the object at `path` into `record`, which starts as all zero. Refuses what is not an
// object of the table's fields, a missing required field, and a value its kind does not take.
void ReadRecord(const ScoreJson& value, const std::string& path, const RecordTable& table,
                uint8_t* record);

// The same for a record held as a struct of the host's layout.
template <typename Record>
struct RecordCodec {
  static_assert(std::is_trivially_copyable_v<Record>);
  RecordTable table;

  void Write(JsonWriter& out, const Record& record) const {
    out.BeginObject();
    WriteFields(out, record);
    out.EndObject();
  }
  void WriteFields(JsonWriter& out, const Record& record) const {
    uint8_t bytes[sizeof(Record)];
    std::memcpy(bytes, &record, sizeof bytes);
    WriteRecordFields(out, table, bytes);
  }
  Record Read(const ScoreJson& value, const std::string& path) const {
    uint8_t bytes[sizeof(Record)] = {};
    ReadRecord(value, path, table, bytes);
    Record record;
    std::memcpy(&record, bytes, sizeof bytes);
    return record;
  }
};

}  // namespace finalehost
