// FCKeySignature: one key signature value and the musical questions built on it. It is no host
// record of its own: its value comes from a measure record or from its user.
//
// Key value: low byte, as a signed 8-bit number, the sharps (positive) or flats (negative);
// high byte the mode, 0 major, 1 minor. Values from 512 (0x0200) on are non-standard keys, to
// which no calculation applies. Letters count from A = 0 to G = 6.
#pragma once

#include <cstdint>

#include "framework/data/fixedrecord.h"

class FCString;

class FCKeySignature : public __FCFixedSizeRecord<FCKeySignature, __FCBaseData, 2> {
 public:
  // C major. dataSize stays 0: the object is no host record, and its Save() calls nothing.
  FCKeySignature();

  const char* ClassName() override { return "FCKeySignature"; }
  uint32_t Tag() override { return 0; }
  __FCBaseData* CreateObject() override { return new FCKeySignature; }
  // There is no record to load.
  bool LoadFirst() override { return false; }

  uint16_t GetKeyValue() const;
  void SetKeyValue(uint16_t value);
  // Mode 0 (and not non-standard by bits 14 or 15).
  bool IsMajor() const { return Mode() == 0; }
  bool IsMinor() const { return Mode() == 1; }

  // The sharps, the flats; -1 for a non-standard key.
  int16_t CalcSharps() const;
  int16_t CalcFlats() const;
  // The tonic's letter (A = 0); -1 for a non-standard key.
  int16_t CalcScaleRootIndex() const;
  // The tonic's distance in letters above C; -1 for a non-standard key.
  int CalcRootRelationIndex() const;
  // The same, two letters down for a minor key and kept at 0 or above.
  int CalcRootRelationAbsoluteIndex() const;
  // Whether the key sharpens / flattens the letter (0 to 6).
  bool IsSharpNote(int letter) const;
  bool IsFlatNote(int letter) const;
  // Same mode, tonic, flats and sharps. Not the base's IsIdentical, which stays as it is.
  using __FCBase::IsIdentical;
  bool IsIdentical(FCKeySignature* other);
  // The key's name ("E flat major", "e minor"); empty for a non-standard key.
  void MakeString(FCString* out) const;

 private:
  bool IsStandard() const { return GetKeyValue() < 0x0200; }
  int8_t AccidentalCount() const { return static_cast<int8_t>(GetKeyValue() & 0xFF); }
  // The high byte, or -1 (neither major nor minor) when bit 14 or 15 is set.
  int Mode() const;
};
