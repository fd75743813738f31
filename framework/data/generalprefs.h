// FCGeneralPrefs: the general preferences, by preferences number (LoadFirst: number 1), a
// small fixed-size record that adds nothing to the load and save protocol but its identity.
// The record keeps an older layout version than the framework's.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/prefsbase.h"

class FCGeneralPrefs : public __FCFixedSizeRecord<FCGeneralPrefs, __FCPrefsBase, 66> {
 public:
  const char* ClassName() override { return "FCGeneralPrefs"; }
  uint32_t Tag() override { return tags::kGeneralPrefs; }
  uint32_t EnigmaVersion() override { return 0x0D000000; }
  __FCBaseData* CreateObject() override { return new FCGeneralPrefs; }

  // Twelve times the octave base of note names (the word at byte 40).
  int16_t GetOctaveReference() const { return ReadS16(40); }
  // The octave base: the reference divided by 12, toward zero.
  int16_t CalcOctaveBase() const { return static_cast<int16_t>(GetOctaveReference() / 12); }
};
