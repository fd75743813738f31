// Forwarding of the data-record entries. In front of the host call the record-layout version is
// brought into line with the block size, a few record types get special load rules, and the
// preference records that the host keeps elsewhere are served from their source records. A call
// whose tag needs none of that goes straight to the host; the steps live in functions of their
// own, out of the straight path's way.
#include "boundary/tags.h"
#include "hostcall/datarecordsteps.h"
#include "hostcall/forwarding.h"
#include "hostcall/hostentries.h"
#include "hostcall/versiontranslation.h"

namespace {

// A preference record saved with a version up to this one goes to the host as it is; only later
// callers have their saves mapped. Loads are mapped whatever the version.
constexpr uint32_t kLastUnmappedSaveVersion = 0x07FFFFFF;

uint32_t TranslatedVersion(uint32_t tag, int32_t size, uint32_t version) {
  TranslateEnigmaVersion(tag, size, version);
  return version;
}

// A load whose tag takes steps in front of the host call; `entry` is the host's FX_LoadEData.
[[gnu::noinline]] int16_t LoadWithSteps(void* entry, uint32_t tag, void* key, void* block,
                                        int32_t* size, uint32_t version) {
  const uint32_t hostVersion = TranslatedVersion(tag, size != nullptr ? *size : 0, version);
  const auto askHost = [&]() -> int16_t {
    if (entry == nullptr) return 0;
    return hostcall::S16(hostcall::CallHost(entry, tag, key, block, size, hostVersion));
  };
  if (hostcall::HasSpecialLoad(tag) && hostcall::BeginSpecialLoad(tag, block)) {
    const int32_t capacity = size != nullptr ? *size : 0;
    if (askHost() == 0) return hostcall::AnswerFailedSpecialLoad(tag, key, block, size);
    // The general path asks again with the same arguments: the capacity, not the count the
    // first answer delivered.
    if (size != nullptr) *size = capacity;
  }
  if (tags::IsPreferenceTag(tag)) {
    if (auto mapped = hostcall::LoadMappedPreferences(tag, key, block, size)) return *mapped;
  }
  return askHost();
}

// A save whose tag takes steps in front of the host call; `entry` is the host's FX_SaveEData.
[[gnu::noinline]] int16_t SaveWithSteps(void* entry, uint32_t tag, void* key, const void* block,
                                        int32_t size, uint32_t version) {
  const uint32_t hostVersion = TranslatedVersion(tag, size, version);
  if (version > kLastUnmappedSaveVersion && tags::IsPreferenceTag(tag)) {
    if (auto mapped = hostcall::SaveMappedPreferences(tag, key, block, size)) return *mapped;
  }
  if (entry == nullptr) return 0;
  return hostcall::S16(hostcall::CallHost(entry, tag, key, block, size, hostVersion));
}

}  // namespace

int16_t FX_LoadEData(uint32_t tag, void* key, void* block, int32_t* size, uint32_t version) {
  FX_ENTRY();
  if (hostcall::HasStepsBeforeHost(tag)) {
    return LoadWithSteps(entry, tag, key, block, size, version);
  }
  if (entry == nullptr) return 0;
  return hostcall::S16(hostcall::CallHost(entry, tag, key, block, size, version));
}

int16_t FX_SaveEData(uint32_t tag, void* key, const void* block, int32_t size, uint32_t version) {
  FX_ENTRY();
  if (hostcall::HasStepsBeforeHost(tag)) {
    return SaveWithSteps(entry, tag, key, block, size, version);
  }
  if (entry == nullptr) return 0;
  return hostcall::S16(hostcall::CallHost(entry, tag, key, block, size, version));
}

int16_t FX_CreateEData(uint32_t tag, void* key, const void* block, int32_t size,
                       uint32_t version) {
  const uint32_t hostVersion = TranslatedVersion(tag, size, version);
  FX_FORWARD(0, hostcall::S16, tag, key, block, size, hostVersion);
}

int16_t FX_DeleteEData(uint32_t tag, void* key, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, tag, key, version);
}

int16_t FX_PreviousEData(uint32_t tag, void* key, void* block, int32_t size, uint32_t version) {
  const uint32_t hostVersion = TranslatedVersion(tag, size, version);
  FX_FORWARD(0, hostcall::S16, tag, key, block, size, hostVersion);
}

int16_t FX_NextEData(uint32_t tag, void* key, void* block, int32_t size, uint32_t version) {
  const uint32_t hostVersion = TranslatedVersion(tag, size, version);
  FX_FORWARD(0, hostcall::S16, tag, key, block, size, hostVersion);
}
