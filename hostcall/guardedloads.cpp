// Record types whose host loads cannot be taken at their answer alone.
#include <algorithm>
#include <cstring>

#include "boundary/recordkey.h"
#include "boundary/tags.h"
#include "hostcall/datarecordsteps.h"
#include "hostcall/hostentries.h"
#include "hostcall/versions.h"

namespace {

constexpr int32_t kSOSDSize = 66;

// The host may fill these records and still answer 0: then the bytes count, not the answer. The
// caller's block holds at least this many bytes, whatever capacity it names.
int32_t GuardedBytes(uint32_t tag) {
  switch (tag) {
    case tags::kArticulationDef:
      return 48;
    case tags::kRecord4F096649:
      return 108;
    default:
      return 0;
  }
}

// An 'SOSD' record that the host lacks still counts as present, all zero, when an 'otSD' record
// exists at incidence 0 of the same item.
int16_t AnswerMissingSOSD(const void* key, void* block, int32_t* size) {
  if (key == nullptr) return 0;
  recordkey::RecordKey firstIncidence;
  std::memcpy(firstIncidence.data(), key, firstIncidence.size());
  recordkey::SetIncidence(firstIncidence, 1, 0);
  uint8_t scratch[12] = {};
  int32_t scratchSize = sizeof scratch;
  if (FX_LoadEData(tags::kRecordOtSD, firstIncidence.data(), scratch, &scratchSize,
                   FINALE_FRAMEWORK_VERSION) == 0) {
    return 0;
  }
  if (size == nullptr) return 1;
  if (block == nullptr) {
    *size = kSOSDSize;
  } else if (*size > 0) {
    // The caller's size stays: it still names the capacity of a block that now holds zeros.
    std::memset(block, 0, static_cast<size_t>(std::min(*size, kSOSDSize)));
  }
  return 1;
}

}  // namespace

namespace hostcall {

bool BeginSpecialLoad(uint32_t tag, void* block) {
  if (!HasSpecialLoad(tag)) return false;
  if (tag == tags::kRecordSOSD) return true;
  const int32_t guarded = GuardedBytes(tag);
  if (guarded == 0 || block == nullptr) return false;
  std::memset(block, 0, static_cast<size_t>(guarded));
  return true;
}

int16_t AnswerFailedSpecialLoad(uint32_t tag, const void* key, void* block, int32_t* size) {
  if (tag == tags::kRecordSOSD) return AnswerMissingSOSD(key, block, size);
  const auto* bytes = static_cast<const uint8_t*>(block);
  return std::any_of(bytes, bytes + GuardedBytes(tag), [](uint8_t b) { return b != 0; }) ? 1 : 0;
}

}  // namespace hostcall
