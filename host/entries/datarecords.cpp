// The data-record entries: records of the current document by tag and 8-byte key.
#include <algorithm>
#include <cstring>

#include "host/document/layouts.h"
#include "host/entries/entrytables.h"
#include "host/host.h"

namespace finalehost::entries {

namespace {

RecordKey ReadKey(const void* key) {
  RecordKey copy{};
  if (key != nullptr) std::memcpy(copy.data(), key, copy.size());
  return copy;
}

void WriteKey(void* key, const RecordKey& value) { std::memcpy(key, value.data(), value.size()); }

RecordBytes BlockBytes(const void* block, int32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(block);
  return RecordBytes(bytes, bytes + size);
}

constexpr size_t kKeySize = sizeof(RecordKey);

// Counts and logs a data-record call; false when the host is told to refuse it. The call log
// gets the tag, the key's bytes as they came in and `afterKey`, the arguments that follow the
// key; the data-record log the tag, the key, whether a block came and the size (a load's
// capacity, a save's size).
template <typename... Arguments>
bool AcceptDataCall(Host& host, EntryId entry, uint32_t version, uint32_t tag, const void* key,
                    const void* block, int32_t size, const Arguments&... afterKey) {
  const bool carriedOut = host.Accept(entry, version, tag, LoggedBytes{key, kKeySize}, afterKey...);
  if (host.LoggingCalls()) {
    host.DataRecordCalls().push_back(
        {std::string(NameOf(entry)), tag, ReadKey(key), block != nullptr, size, version});
  }
  return carriedOut;
}

bool FitsLayout(const Host& host, uint32_t tag, uint32_t version, int32_t writtenSize) {
  return FitsHostLayout(tag, version, writtenSize, host.Version());
}

// Detail records of an entry are written by their full key: a save under an incidence past
// the entry's last stores a new record, appended as the next incidence so that the incidences
// stay gapless (an entry's copied articulations keep their source's spacing, and may skip one).
bool StoreAsNextIncidence(RecordStore& records, uint32_t tag, const RecordKey& key,
                          RecordBytes bytes) {
  if (KeyFormOf(tag) != KeyForm::EntryIncidence) return false;
  const uint16_t incidence = recordkey::Word(key, 2);
  if (incidence >= 0x8000) return false;
  RecordKey created = key;
  return records.Create(tag, created, std::move(bytes));
}

// The load of FX_LoadEData once the host has taken the call.
int32_t Load(Host& host, uint32_t tag, void* key, void* block, int32_t* size,
             uint32_t version) {
  if (key == nullptr || size == nullptr || !FitsLayout(host, tag, version, 0)) return 0;
  const RecordBytes* record = host.CurrentDocument().records.Find(tag, ReadKey(key));
  if (record == nullptr) return 0;
  const auto recordSize = static_cast<int32_t>(record->size());
  if (block == nullptr) {
    *size = recordSize;
    return 1;
  }
  const int32_t delivered = std::clamp(*size, 0, recordSize);
  if (delivered > 0) std::memcpy(block, record->data(), static_cast<size_t>(delivered));
  *size = delivered;
  return 1;
}

}  // namespace

HOST_ENTRY int32_t FX_CALL FX_LoadEData(uint32_t tag, void* key, void* block, int32_t* size,
                                        uint32_t version) {
  Host& host = Host::Current();
  const int32_t capacity = size != nullptr ? *size : 0;
  const bool carriedOut = AcceptDataCall(host, EntryId::FX_LoadEData, version, tag, key, block,
                                         capacity, block, size);
  const int32_t answer = carriedOut ? Load(host, tag, key, block, size, version) : 0;
  const Host::FailedLoadFiller& fill = host.FailedLoadFill();
  if (answer == 0 && block != nullptr && fill) fill(tag, static_cast<uint8_t*>(block), capacity);
  return answer;
}

HOST_ENTRY int32_t FX_CALL FX_SaveEData(uint32_t tag, void* key, const void* block, int32_t size,
                                        uint32_t version) {
  Host& host = Host::Current();
  if (!AcceptDataCall(host, EntryId::FX_SaveEData, version, tag, key, block, size, block, size)) {
    return 0;
  }
  if (key == nullptr || block == nullptr || size <= 0 || !FitsLayout(host, tag, version, size)) {
    return 0;
  }
  Document& document = host.CurrentDocument();
  // A save of the record's own size, the usual one, overwrites it where it is.
  if (document.records.Replace(tag, ReadKey(key), static_cast<const uint8_t*>(block),
                               static_cast<size_t>(size))) {
    if (tag == tags::kTuplet) document.savedTuplets.push_back(ReadKey(key));
    return 1;
  }
  if (!StoreAsNextIncidence(document.records, tag, ReadKey(key), BlockBytes(block, size))) {
    return 0;
  }
  host.CountSaveCreatingRecord();
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_CreateEData(uint32_t tag, void* key, const void* block,
                                          int32_t size, uint32_t version) {
  Host& host = Host::Current();
  if (!AcceptDataCall(host, EntryId::FX_CreateEData, version, tag, key, block, size, block,
                      size)) {
    return 0;
  }
  if (key == nullptr || block == nullptr || size <= 0 || !FitsLayout(host, tag, version, size)) {
    return 0;
  }
  RecordKey newKey = ReadKey(key);
  if (!host.CurrentDocument().records.Create(tag, newKey, BlockBytes(block, size))) return 0;
  WriteKey(key, newKey);
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_DeleteEData(uint32_t tag, void* key, uint32_t version) {
  Host& host = Host::Current();
  if (!AcceptDataCall(host, EntryId::FX_DeleteEData, version, tag, key, nullptr, 0)) return 0;
  if (key == nullptr) return 0;
  return host.CurrentDocument().records.Delete(tag, ReadKey(key)) ? 1 : 0;
}

HOST_ENTRY int32_t FX_CALL FX_NextEData(uint32_t tag, void* key, void* block, int32_t size,
                                        uint32_t version) {
  Host& host = Host::Current();
  if (!AcceptDataCall(host, EntryId::FX_NextEData, version, tag, key, block, size, block, size)) {
    return 0;
  }
  if (key == nullptr) return 0;
  RecordKey next = ReadKey(key);
  if (!host.CurrentDocument().records.Next(tag, next)) return 0;
  WriteKey(key, next);
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_PreviousEData(uint32_t tag, void* key, void* block, int32_t size,
                                            uint32_t version) {
  Host& host = Host::Current();
  if (!AcceptDataCall(host, EntryId::FX_PreviousEData, version, tag, key, block, size, block,
                      size)) {
    return 0;
  }
  if (key == nullptr) return 0;
  RecordKey previous = ReadKey(key);
  if (!host.CurrentDocument().records.Previous(tag, previous)) return 0;
  WriteKey(key, previous);
  return 1;
}

}  // namespace finalehost::entries

namespace finalehost {

std::span<const EntryBinding> DataRecordEntries() {
  static const EntryBinding table[] = {
      HOST_BINDING(FX_LoadEData),   HOST_BINDING(FX_SaveEData),   HOST_BINDING(FX_CreateEData),
      HOST_BINDING(FX_DeleteEData), HOST_BINDING(FX_NextEData),   HOST_BINDING(FX_PreviousEData),
  };
  return table;
}

}  // namespace finalehost
