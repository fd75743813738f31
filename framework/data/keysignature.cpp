/*
 * Derives the tonic, the altered letters and the printed name of a key from one 16-bit value. The
 * calculations first split the value into a mode and a signed accidental count, then work modulo
 * the seven letters; MakeString combines their results. A non-standard key is turned away before
 * any of this arithmetic, mostly with -1.
 */
#include "framework/data/keysignature.h"

#include "framework/data/string.h"

namespace {

constexpr int kLetters = 7;
// The tonic's letter by the position that the accidentals give.
constexpr int16_t kMajorRoots[8] = {2, 6, 3, 0, 4, 1, 5, 2};
// Eight entries, because 7 flats give position 7 while 7 sharps wrap round to 0; both have the
// same letter as the key without accidentals.
constexpr int16_t kMinorRoots[8] = {0, 4, 1, 5, 2, 6, 3, 0};

bool IsLetter(int letter) { return letter >= 0 && letter < kLetters; }

}  // namespace

FCKeySignature::FCKeySignature() { dataBlock_ = record_; }

uint16_t FCKeySignature::GetKeyValue() const { return ReadU16(0); }

void FCKeySignature::SetKeyValue(uint16_t value) { WriteU16(0, value); }

int FCKeySignature::Mode() const {
  const uint16_t value = GetKeyValue();
  // Value 0x01FD has neither bit set and gives mode 1; its low byte 0xFD is -3, so the key is C
  // minor.
  if ((value & 0xC000) != 0) return -1;
  return value >> 8;
}

int16_t FCKeySignature::CalcSharps() const {
  if (!IsStandard()) return -1;
  return AccidentalCount() > 0 ? AccidentalCount() : 0;
}

int16_t FCKeySignature::CalcFlats() const {
  if (!IsStandard()) return -1;
  return AccidentalCount() < 0 ? static_cast<int16_t>(-AccidentalCount()) : 0;
}

int16_t FCKeySignature::CalcScaleRootIndex() const {
  if (!IsStandard()) return -1;
  const int flats = CalcFlats();
  // Flats count backwards from 7: 3 flats give position 4, which is E (4) in major and C (2) in
  // minor.
  const int position = flats > 0 ? kLetters - flats % kLetters : CalcSharps() % kLetters;
  return IsMinor() ? kMinorRoots[position] : kMajorRoots[position];
}

int FCKeySignature::CalcRootRelationIndex() const {
  if (!IsStandard()) return -1;
  const int sharps = CalcSharps();
  const int flats = CalcFlats();
  // Each sharp moves the tonic up four letters and each flat moves it down four: 2 sharps give 8 %
  // 7 = 1 (D), 2 flats give 7 - 1 = 6 (B).
  if (sharps > 0) return 4 * sharps % kLetters;
  if (flats > 0) return kLetters - 4 * flats % kLetters;
  return 0;
}

int FCKeySignature::CalcRootRelationAbsoluteIndex() const {
  if (!IsStandard()) return -1;
  int relation = CalcRootRelationIndex();
  if (IsMinor()) relation -= 2;
  if (relation < 0) relation += kLetters;
  return relation;
}

bool FCKeySignature::IsSharpNote(int letter) const {
  if (!IsLetter(letter)) return false;
  // Sharps come in the order F, C, G, D, A, E, B.
  int place = (2 * letter + 5) % kLetters;
  // The seventh letter in the order comes out as 0 (B: 7 % 7) and must count as 7, or every
  // standard key would seem to sharpen it. The -1 of a non-standard key is below every place.
  if (place == 0) place = kLetters;
  return CalcSharps() >= place;
}

bool FCKeySignature::IsFlatNote(int letter) const {
  if (!IsLetter(letter)) return false;
  // Flats come in the order B, E, A, D, G, C, F.
  int place = (17 - 2 * letter) % kLetters;
  if (place == 0) place = kLetters;
  return CalcFlats() >= place;
}

bool FCKeySignature::IsIdentical(FCKeySignature* other) {
  if (other == nullptr) return false;
  return IsMinor() == other->IsMinor() && IsMajor() == other->IsMajor() &&
         CalcScaleRootIndex() == other->CalcScaleRootIndex() &&
         CalcFlats() == other->CalcFlats() && CalcSharps() == other->CalcSharps();
}

void FCKeySignature::MakeString(FCString* out) const {
  if (out == nullptr) return;
  out->SetCString("");
  if (!IsStandard()) return;
  const int16_t root = CalcScaleRootIndex();
  // The value 0x00FD gives root 4, so 'E'; E is second in the order of flats and the key has 3, so
  // " flat" follows.
  out->Append(static_cast<int16_t>((IsMinor() ? 'a' : 'A') + root));
  if (IsSharpNote(root)) out->Append(" sharp");
  if (IsFlatNote(root)) out->Append(" flat");
  out->Append(IsMinor() ? " minor" : " major");
}
