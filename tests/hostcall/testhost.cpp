#include "testhost.h"

#include "host/entryregistry.h"

namespace hostcalltest {

namespace {

// Every forwarding function keeps the entry address it finds first, so the entry is gone
// before any test runs: this program's host lacks FX_DeleteEXENTRY, to show that frames are
// cleaned also when the entry is missing.
class TestHostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { finalehost::EntryRegistry::Global().Set("FX_DeleteEXENTRY", nullptr); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestHostEnvironment);

}  // namespace

RecordBytes Words(const std::vector<int16_t>& words) {
  RecordBytes bytes(2 * words.size());
  for (size_t i = 0; i < words.size(); ++i) StoreS16(&bytes[2 * i], words[i]);
  return bytes;
}

int16_t WordAt(const RecordBytes& record, int index) {
  const auto at = 2 * static_cast<size_t>(index);
  if (at + 1 >= record.size()) {
    ADD_FAILURE() << "no word " << index << " in a record of " << record.size() << " bytes";
    return 0;
  }
  return ReadS16(&record[at]);
}

int16_t ReadS16(const uint8_t* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

int32_t ReadS32(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint16_t>(ReadS16(at)) |
                              static_cast<uint32_t>(static_cast<uint16_t>(ReadS16(at + 2))) << 16);
}

void StoreS16(uint8_t* at, int16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

void StoreS32(uint8_t* at, int32_t value) {
  StoreS16(at, static_cast<int16_t>(value));
  StoreS16(at + 2, static_cast<int16_t>(static_cast<uint32_t>(value) >> 16));
}

}  // namespace hostcalltest
