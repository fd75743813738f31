// Named encodings of data records in score files: for the record kinds listed in
// namedrecords.cpp, a record of the kind's size is written as an object of its fields by name
// instead of hex bytes. Bytes that no field names are kept as they are ("reserved", hex, left
// out when all zero), so that a record reads back byte for byte the same.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/document/recordstore.h"
#include "host/file/jsonfields.h"
#include "host/file/jsonwriter.h"

namespace finalehost {

using NamedJson = ScoreJson;
// A field that cannot be read: `where` is its path in the file.
using NamedRecordError = ScoreFormatError;

// Whether the tag has a named encoding for records of this size.
bool HasNamedEncoding(uint32_t tag, size_t size);
// The size of the tag's records when the host knows their layout by name; 0 when it does not.
size_t NamedLayoutSize(uint32_t tag);
// Writes the record as an object of its fields by name; the record must have a named encoding.
void WriteNamedRecordFields(JsonWriter& out, uint32_t tag, const RecordBytes& bytes);
// The record given by its fields, found at `path` in the file. Throws NamedRecordError for a
// missing, unknown or out-of-range field, and for a tag without a named encoding.
RecordBytes RecordFromFields(uint32_t tag, const NamedJson& fields, const std::string& path);

}  // namespace finalehost
