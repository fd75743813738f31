#include "framework/data/timesignature.h"

#include "framework/data/recordbytes.h"
#include "framework/data/string.h"

namespace {
constexpr int kBeatsOffset = 0;
constexpr int kDurationOffset = 2;
constexpr int kWholeNote = 4096;
}  // namespace

FCTimeSignature::FCTimeSignature() { dataBlock_ = record_; }

void FCTimeSignature::CloneMemoryFrom(__FCBaseData* source) {
  CloneMemoryInto(source, record_, kRecordSize);
}

int16_t FCTimeSignature::GetBeats() const { return recordbytes::ReadS16(record_, kBeatsOffset); }

void FCTimeSignature::SetBeats(int16_t beats) {
  recordbytes::WriteS16(record_, kBeatsOffset, beats);
}

int16_t FCTimeSignature::GetBeatDuration() const {
  return recordbytes::ReadS16(record_, kDurationOffset);
}

void FCTimeSignature::SetBeatDuration(int16_t duration) {
  recordbytes::WriteS16(record_, kDurationOffset, duration);
}

void FCTimeSignature::MakeString(FCString* out) const {
  if (out == nullptr) return;
  out->SetCString("");
  int beats = GetBeats();
  int duration = GetBeatDuration();
  // A dotted beat becomes three smaller beats.
  if (duration % 3 == 0) {
    beats *= 3;
    duration /= 3;
  }
  if (beats == 0 || duration == 0) {
    out->SetCString("???");
    return;
  }
  out->AppendInteger(beats);
  out->Append("/");
  out->AppendInteger(kWholeNote / duration);
}
