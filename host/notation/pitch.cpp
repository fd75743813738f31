#include "host/notation/pitch.h"

#include <cstdlib>

namespace finalehost {

namespace {

constexpr uint16_t kMinorMode = 1;
// The tonic of a minor key lies a sixth above that of the major key of its signature.
constexpr int kMinorTonicSteps = 5;
// What a key of its own names displacement 0: the G below middle C.
constexpr int kUnreadTonicSteps = -3;
constexpr int kMiddleCOctave = 4;

int Mod7(int value) { return ((value % kLetters) + kLetters) % kLetters; }

int FloorDiv7(int value) { return (value - Mod7(value)) / kLetters; }

}  // namespace

int StepLetter(std::string_view step) {
  if (step.size() != 1) return -1;
  const size_t at = kStepLetters.find(step[0]);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

uint16_t KeyValueOf(int fifths, bool minor) {
  return static_cast<uint16_t>((minor ? kMinorMode << 8 : 0) | static_cast<uint8_t>(fifths));
}

KeySignature KeyOfValue(uint16_t keyValue) {
  KeySignature key;
  if (keyValue >= kFirstNonStandardKey) {
    key.standard = false;
    key.tonicSteps = kUnreadTonicSteps;
    return key;
  }
  const int fifths = static_cast<int8_t>(keyValue & 0xFF);
  const bool minor = (keyValue >> 8) == kMinorMode;
  // Each sharp moves the tonic a fifth up, four letters; each flat four letters down.
  key.tonicSteps = Mod7(fifths * 4 + (minor ? kMinorTonicSteps : 0));
  // Sharps come F C G D A E B, flats the other way.
  static constexpr int kSharpOrder[kLetters] = {3, 0, 4, 1, 5, 2, 6};
  for (int i = 0; i < std::abs(fifths); ++i) {
    if (fifths > 0) {
      ++key.alterations[kSharpOrder[i % kLetters]];
    } else {
      --key.alterations[kSharpOrder[kLetters - 1 - i % kLetters]];
    }
  }
  return key;
}

SpelledPitch SpellPitch(const NotePitch& pitch, const KeySignature& key) {
  const int steps = pitch.displacement + key.tonicSteps;  // from middle C
  const int letter = Mod7(steps);
  SpelledPitch spelled;
  spelled.step = kStepLetters[static_cast<size_t>(letter)];
  spelled.octave = FloorDiv7(steps) + kMiddleCOctave;
  if (key.standard) {
    spelled.alter = static_cast<int16_t>(pitch.raiseLower + key.alterations[letter]);
  }
  return spelled;
}

NotePitch PlacePitch(int letter, long alter, long octave, const KeySignature& key) {
  NotePitch pitch;
  pitch.displacement =
      static_cast<int16_t>((octave - kMiddleCOctave) * kLetters + letter - key.tonicSteps);
  pitch.raiseLower = static_cast<int16_t>(alter - key.alterations[letter]);
  return pitch;
}

}  // namespace finalehost
