// A note's pitch both ways under a key: as a note record holds it (displacement, raiseLower)
// and as musicians and MusicXML spell it (step, alteration, octave).
//
// Key value: the low byte, as a signed 8-bit number, counts sharps (above 0) or flats (below);
// the high byte is the mode, 1 minor, anything else major. Past seven sharps or flats the
// signature alters the letters again in the same order (fourteen sharps: every letter twice).
// Values from 0x0200 on are keys of their own, which the host does not read.
//
// The record counts in diatonic steps from the key's tonic in the octave of middle C:
// displacement 0 is the tonic from C4 up to B4 (G major: G4, A minor: A4), and raiseLower is
// the alteration against the key signature (F# in G major is raiseLower 0). The spelling is
// the letter, the whole alteration in semitones (the signature's included) and the octave,
// with middle C in octave 4 as MusicXML counts it.
#pragma once

#include <cstdint>
#include <string_view>

namespace finalehost {

inline constexpr int kLetters = 7;
// Letters as MusicXML's <step> counts them, from C.
inline constexpr std::string_view kStepLetters = "CDEFGAB";
// The key values from here on are keys of their own.
inline constexpr uint16_t kFirstNonStandardKey = 0x0200;

// Past seven sharps or flats the signature alters the letters again, up to the seven letters
// seven times.
inline constexpr int kLargestFifths = 49;

// The key value of `fifths` sharps (above 0) or flats (below 0), from -128 to 127, in major or
// minor.
uint16_t KeyValueOf(int fifths, bool minor);

// The letter of a step (C = 0 to B = 6); -1 for anything else.
int StepLetter(std::string_view step);

// The key a key value stands for.
struct KeySignature {
  // Diatonic steps from middle C up to the tonic at displacement 0: 0 (C) to 6 (B), and -3
  // (the G below) for a key of its own.
  int tonicSteps = 0;
  // What the signature does to each letter (C = 0), in semitones.
  int alterations[kLetters] = {};
  // False for a key of its own: its alterations are unknown, and it names notes as the host
  // always has, as if its tonic were the G below middle C and it altered no letter.
  bool standard = true;
};
KeySignature KeyOfValue(uint16_t keyValue);

// A pitch as it is spelled.
struct SpelledPitch {
  char step = 'C';  // 'A' to 'G'
  // In semitones, the signature's included, as a note's 16-bit word holds it (a raiseLower at
  // the end of its range wraps with the signature's alteration added).
  int16_t alter = 0;
  int octave = 4;
  bool operator==(const SpelledPitch&) const = default;
};

// A pitch as a note record holds it.
struct NotePitch {
  int16_t displacement = 0;
  int16_t raiseLower = 0;
  bool operator==(const NotePitch&) const = default;
};

// The spelling of a note's pitch under a key.
SpelledPitch SpellPitch(const NotePitch& pitch, const KeySignature& key);

// A spelled pitch as a note holds it under a key: `letter` from StepLetter, `alter` the whole
// alteration in semitones. The caller keeps the octave and alteration within what the note's
// words hold (displacement and raiseLower are cut to 16 bits).
NotePitch PlacePitch(int letter, long alter, long octave, const KeySignature& key);

}  // namespace finalehost
