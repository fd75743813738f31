// The steps that the data-record forwarding functions take in front of the host call, beyond
// the version translation: the record types with special load rules and the preference records
// that the host keeps as fields of other records. Internal to the host call layer.
#pragma once

#include <cstdint>
#include <optional>

#include "boundary/tags.h"

namespace hostcall {

// Every data-record call asks whether its tag has special load rules, and nearly all tags have
// none: this says so in line, before any step is called.
constexpr bool HasSpecialLoad(uint32_t tag) {
  return tag == tags::kRecordSOSD || tag == tags::kArticulationDef || tag == tags::kRecord4F096649;
}

// Special load rules. A load of such a record asks the host first (after
// BeginSpecialLoad has prepared the block); a non-zero answer goes on as any other load, a zero
// answer is replaced by AnswerFailedSpecialLoad.
//
// True when tag and block call for a special rule; zeroes the part of the block the host is
// expected to fill, so that what it leaves there can be judged afterwards.
bool BeginSpecialLoad(uint32_t tag, void* block);
// The answer to a special load that the host refused.
int16_t AnswerFailedSpecialLoad(uint32_t tag, const void* key, void* block, int32_t* size);

// Preference records served from the host's general records. Both answer nothing when the
// request is not one the maps cover; the request then goes to the host unchanged.
std::optional<int16_t> LoadMappedPreferences(uint32_t tag, const void* key, void* block,
                                             int32_t* size);
std::optional<int16_t> SaveMappedPreferences(uint32_t tag, const void* key, const void* block,
                                             int32_t size);

}  // namespace hostcall
