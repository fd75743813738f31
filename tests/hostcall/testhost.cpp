#include "testhost.h"

#include "host/entryregistry.h"
#include "host/messages.h"

namespace hostcalltest {

namespace {

using LoadEntry = int32_t FX_CALL(uint32_t, void*, void*, int32_t*, uint32_t);

LoadEntry* hostLoad = nullptr;
FailedLoadFiller failedLoadFiller;

int32_t FX_CALL LoadThatMayFillOnFailure(uint32_t tag, void* key, void* block, int32_t* size,
                                         uint32_t version) {
  const int32_t capacity = size != nullptr ? *size : 0;
  const int32_t answer = hostLoad(tag, key, block, size, version);
  if (answer == 0 && block != nullptr && failedLoadFiller) {
    failedLoadFiller(tag, static_cast<uint8_t*>(block), capacity);
  }
  return answer;
}

// Every forwarding function keeps the entry address it finds first, so the entries are in place
// before any test runs. This program's host lacks FX_DeleteEXENTRY, to show that frames are
// cleaned also when the entry is missing.
class TestHostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto& registry = finalehost::EntryRegistry::Global();
    hostLoad = reinterpret_cast<LoadEntry*>(registry.Find("FX_LoadEData"));
    ASSERT_NE(hostLoad, nullptr);
    registry.Set("FX_LoadEData", reinterpret_cast<void*>(&LoadThatMayFillOnFailure));
    registry.Set("FX_DeleteEXENTRY", nullptr);
  }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestHostEnvironment);

}  // namespace

void HostTest::ResetHost() {
  finalehost::Host::Current().Reset();
  finalehost::Host::Current().RecordDataCalls(true);
  finalehost::HostMessages::Current().Clear();
  failedLoadFiller = nullptr;
}

void HostTest::ResetHostCalls() { finalehost::Host::Current().DataRecordCalls().clear(); }

void HostTest::TearDown() { failedLoadFiller = nullptr; }

finalehost::RecordStore& HostTest::Records() {
  return finalehost::Host::Current().CurrentDocument().records;
}

std::vector<DataRecordCall> HostTest::CallsOf(const char* entry, uint32_t tag) const {
  std::vector<DataRecordCall> found;
  for (const DataRecordCall& call : AllCalls()) {
    if (call.entry == entry && (tag == 0 || call.tag == tag)) found.push_back(call);
  }
  return found;
}

const std::vector<DataRecordCall>& HostTest::AllCalls() const {
  return finalehost::Host::Current().DataRecordCalls();
}

void HostTest::FillFailedLoads(FailedLoadFiller filler) { failedLoadFiller = std::move(filler); }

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
