// The steps that the data-record forwarding functions take in front of the host call, beyond
// the version translation: the record types with special load rules and the preference records
// that the host keeps as fields of other records. Internal to the host call layer.
#pragma once

#include <cstdint>
#include <optional>

#include "boundary/tags.h"
#include "hostcall/versiontranslation.h"

namespace hostcall {

// Every data-record call asks whether its tag has special load rules, and nearly all tags have
// none: this says so in line, before any step is called.
constexpr bool HasSpecialLoad(uint32_t tag) {
  return tag == tags::kRecordSOSD || tag == tags::kArticulationDef || tag == tags::kRecord4F096649;
}

// The tags with a step of their own (a version correction or a special load) fall into a few
// of 32 buckets of a multiplicative hash, so that one multiplication and one bit test clear
// nearly every other tag before any comparison.
constexpr uint32_t StepBucket(uint32_t tag) { return (tag * 0x9E3779B1u) >> 27; }
inline constexpr uint32_t kStepTags[] = {
    tags::kMeasure,         tags::kStaffSystemSpec, tags::kStaffSystemSpecAlt, tags::kStaff,
    tags::kGraphicsHold,    tags::kTextBlock,       tags::kShapeExpression,    tags::kRecordSOSD,
    tags::kArticulationDef, tags::kRecord4F096649};
inline constexpr uint32_t kStepBuckets = [] {
  uint32_t buckets = 0;
  for (uint32_t tag : kStepTags) buckets |= uint32_t{1} << StepBucket(tag);
  return buckets;
}();

// Whether a data-record call of this tag takes any step in front of the host call: a version
// correction, a special load or a preference map. Nearly every call's tag takes none and is
// forwarded at once, without the steps' code in its way.
constexpr bool HasStepsBeforeHost(uint32_t tag) {
  if (tags::IsPreferenceTag(tag)) return true;
  if (((kStepBuckets >> StepBucket(tag)) & 1) == 0) return false;
  return HasLayouts(tag) || HasSpecialLoad(tag);
}
static_assert(HasStepsBeforeHost(tags::kRecordSOSD) && HasStepsBeforeHost(tags::kArticulationDef) &&
                  HasStepsBeforeHost(tags::kRecord4F096649),
              "every tag with a special load takes the steps");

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
