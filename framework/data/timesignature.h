// FCTimeSignature: a time signature (beats and beat duration) and its text, such as 6/8. Like
// a key signature it holds its value itself rather than loading a host record of its own.
#pragma once

#include <cstdint>

#include "framework/data/fixedrecord.h"

class FCString;

class FCTimeSignature : public __FCFixedSizeRecord<FCTimeSignature, __FCBaseData, 4> {
 public:
  // 0 beats of 0. dataSize stays 0: the object is no host record, and its Save() calls nothing.
  FCTimeSignature();

  const char* ClassName() override { return "FCTimeSignature"; }
  uint32_t Tag() override { return 0; }
  __FCBaseData* CreateObject() override { return new FCTimeSignature; }
  bool LoadFirst() override { return false; }

  int16_t GetBeats() const;
  void SetBeats(int16_t beats);
  // In units of which 4096 make a whole note (1024 a quarter).
  int16_t GetBeatDuration() const;
  void SetBeatDuration(int16_t duration);

  // "4/4", "6/8"; "???" when beats or duration is 0.
  void MakeString(FCString* out) const;
};
