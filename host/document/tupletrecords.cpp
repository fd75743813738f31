/*
 * Copies tuplet records out of a record store's raw bytes into the fixed layout, leniently for a
 * tuplet found by its key, strictly for the document's default definition.
 */
#include "host/document/tupletrecords.h"

#include <algorithm>
#include <cstring>

#include "boundary/tags.h"

namespace finalehost {

EDTTuplet2005 TupletFromBytes(const RecordBytes& bytes) {
  EDTTuplet2005 tuplet{};
  // An empty record has no bytes to copy (and data() may be null).
  if (!bytes.empty()) std::memcpy(&tuplet, bytes.data(), std::min(bytes.size(), sizeof tuplet));
  return tuplet;
}

bool FindTuplet(const RecordStore& records, const RecordKey& key, EDTTuplet2005& tuplet) {
  const RecordBytes* bytes = records.Find(tags::kTuplet, key);
  tuplet = bytes != nullptr ? TupletFromBytes(*bytes) : EDTTuplet2005{};
  return bytes != nullptr;
}

bool FindTupletDefinition(const RecordStore& records, EDTTuplet2005& definition) {
  const RecordBytes* bytes = records.Find(tags::kTupletPrefs, ItemKey(0));
  // A record of another size counts as none, and `definition` then keeps what the caller had in
  // it, unlike FindTuplet, which zeroes its output.
  if (bytes == nullptr || bytes->size() != sizeof definition) return false;
  std::memcpy(&definition, bytes->data(), sizeof definition);
  return true;
}

}  // namespace finalehost
