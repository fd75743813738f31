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
  for (size_t i = 0; i < words.size(); ++i) WriteS16(bytes.data(), 2 * i, words[i]);
  return bytes;
}

int16_t WordAt(const RecordBytes& record, int index) {
  const auto at = 2 * static_cast<size_t>(index);
  if (at + 1 >= record.size()) {
    ADD_FAILURE() << "no word " << index << " in a record of " << record.size() << " bytes";
    return 0;
  }
  return ReadS16(record.data(), at);
}

}  // namespace hostcalltest
