/*
 * Keeps beats and beat duration as two 16-bit values at offsets 0 and 2 of the object's own 4-byte
 * record, and turns them into text on request.
 */
#include "framework/data/timesignature.h"

#include "framework/data/string.h"

namespace {
constexpr int kBeatsOffset = 0;
constexpr int kDurationOffset = 2;
constexpr int kWholeNote = 4096;
}  // namespace

FCTimeSignature::FCTimeSignature() { dataBlock_ = record_; }

int16_t FCTimeSignature::GetBeats() const { return ReadS16(kBeatsOffset); }

void FCTimeSignature::SetBeats(int16_t beats) { WriteS16(kBeatsOffset, beats); }

int16_t FCTimeSignature::GetBeatDuration() const { return ReadS16(kDurationOffset); }

void FCTimeSignature::SetBeatDuration(int16_t duration) { WriteS16(kDurationOffset, duration); }

void FCTimeSignature::MakeString(FCString* out) const {
  if (out == nullptr) return;
  out->SetCString("");
  int beats = GetBeats();
  int duration = GetBeatDuration();
  // A dotted beat becomes three smaller beats.
  if (duration % 3 == 0) {
    // Two beats of 1536 become six of 512, and 4096 / 512 gives 6/8. A zero duration also enters
    // here but stays 0 for the test below.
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
