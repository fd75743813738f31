// Pitch spelling both ways under a key: a note record's (displacement, raiseLower) as a step,
// alteration and octave, and back. Each row is one note in one key; the octaves count middle C
// as C4.
#include "host/notation/pitch.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using finalehost::KeyOfValue;
using finalehost::KeyValueOf;
using finalehost::NotePitch;
using finalehost::PlacePitch;
using finalehost::SpellPitch;
using finalehost::SpelledPitch;
using finalehost::StepLetter;

// Added to a key value, this marks the key as minor. The low byte still holds the fifths, so
// kMinor | 0x00FF is the minor key with one flat.
constexpr uint16_t kMinor = 0x0100;

// One row serves both directions: the spelling test reads record to spelled and the placing test
// spelled to record. A row therefore belongs here only if no information is lost either way.
struct SpellingCase {
  const char* what;
  // The low byte is the count of fifths as a signed byte, sharps positive and flats negative:
  // 0x00FF is -1, one flat, and 0x00F9 is -7.
  uint16_t key;
  // The displacement counts scale steps from the key's tonic, which lies between C4 and B4, and
  // raiseLower is counted from the alteration the signature already gives. In G major {-1, -1} is
  // one step below G4, an F sharpened by the key and lowered again, so F natural.
  NotePitch record;
  // The octave goes with the letter and not with the sounding pitch, so B#3 and Cb4 keep the
  // octave of their B and C.
  SpelledPitch spelled;
};

// The rows cover tonics on either side of the octave change at C, and signatures past seven
// sharps. With eight sharps F is already double sharp, so a raiseLower of 1 makes an alteration of
// 3.
constexpr SpellingCase kSpellings[] = {
    {"C major: the tonic is middle C", 0, {0, 0}, {'C', 0, 4}},
    {"C major: the B below middle C is in octave 3", 0, {-1, 0}, {'B', 0, 3}},
    {"C major: an octave up", 0, {7, 0}, {'C', 0, 5}},
    {"C major: B#3, one step below middle C, stays in octave 3", 0, {-1, 1}, {'B', 1, 3}},
    {"C major: Cb4 stays in octave 4", 0, {0, -1}, {'C', -1, 4}},
    {"C major: C0 and C9", 0, {-28, 0}, {'C', 0, 0}},
    {"C major: C9", 0, {35, 0}, {'C', 0, 9}},
    {"C major: double sharp and double flat", 0, {4, 2}, {'G', 2, 4}},
    {"C major: Ebb4", 0, {2, -2}, {'E', -2, 4}},
    {"G major: the tonic is G4", 1, {0, 0}, {'G', 0, 4}},
    {"G major: the step below is F#4", 1, {-1, 0}, {'F', 1, 4}},
    {"G major: F natural against the signature", 1, {-1, -1}, {'F', 0, 4}},
    {"G major: the fourth step crosses into octave 5", 1, {3, 0}, {'C', 0, 5}},
    {"D major: F#4 and C#5", 2, {2, 0}, {'F', 1, 4}},
    {"D major: C#5", 2, {6, 0}, {'C', 1, 5}},
    {"B major: C#5, its second step", 5, {1, 0}, {'C', 1, 5}},
    {"B major: B#4 sharpens the unaltered tonic", 5, {0, 1}, {'B', 1, 4}},
    {"C# major: every letter sharp, B#4 below C#5", 7, {6, 0}, {'B', 1, 4}},
    {"C# major: C##4", 7, {0, 1}, {'C', 2, 4}},
    {"fourteen sharps: every letter double sharp", 14, {0, 0}, {'C', 2, 4}},
    {"fourteen sharps: C#4 against it", 14, {0, -1}, {'C', 1, 4}},
    {"eight sharps: F three times sharp", 8, {6, 1}, {'F', 3, 5}},
    {"F major: Bb4", 0x00FF, {3, 0}, {'B', -1, 4}},
    {"F major: its fifth crosses into octave 5", 0x00FF, {4, 0}, {'C', 0, 5}},
    {"Bb major: the tonic is Bb4", 0x00FE, {0, 0}, {'B', -1, 4}},
    {"Bb major: Bbb4", 0x00FE, {0, -1}, {'B', -2, 4}},
    {"Bb major: Eb5", 0x00FE, {3, 0}, {'E', -1, 5}},
    {"Cb major: the tonic is Cb4", 0x00F9, {0, 0}, {'C', -1, 4}},
    {"Cb major: Bb3 below it", 0x00F9, {-1, 0}, {'B', -1, 3}},
    {"Cb major: C natural", 0x00F9, {0, 1}, {'C', 0, 4}},
    {"A minor: the tonic is A4", kMinor, {0, 0}, {'A', 0, 4}},
    {"A minor: C5 two steps up", kMinor, {2, 0}, {'C', 0, 5}},
    {"A minor: G#4, the leading note, one below", kMinor, {-1, 1}, {'G', 1, 4}},
    {"E minor: F#4", kMinor | 1, {1, 0}, {'F', 1, 4}},
    {"E minor: B4", kMinor | 1, {4, 0}, {'B', 0, 4}},
    {"D minor: Bb4", kMinor | 0x00FF, {5, 0}, {'B', -1, 4}},
    {"D minor: C#5, the leading note", kMinor | 0x00FF, {6, 1}, {'C', 1, 5}},
    {"G# minor: F##5, its leading note", kMinor | 5, {6, 1}, {'F', 2, 5}},
    {"Ab minor: Cb5", kMinor | 0x00F9, {2, 0}, {'C', -1, 5}},
};

TEST(PitchSpelling, SpellsEachRecordUnderItsKey) {
  for (const SpellingCase& row : kSpellings) {
    const SpelledPitch spelled = SpellPitch(row.record, KeyOfValue(row.key));
    EXPECT_EQ(spelled.step, row.spelled.step) << row.what;
    EXPECT_EQ(spelled.alter, row.spelled.alter) << row.what;
    EXPECT_EQ(spelled.octave, row.spelled.octave) << row.what;
  }
}

TEST(PitchSpelling, PlacesEachSpellingAsTheRecordHoldsIt) {
  for (const SpellingCase& row : kSpellings) {
    // StepLetter is given text, so the single letter needs a terminating zero after it.
    const char step[2] = {row.spelled.step, '\0'};
    const NotePitch placed = PlacePitch(StepLetter(step), row.spelled.alter, row.spelled.octave,
                                        KeyOfValue(row.key));
    EXPECT_EQ(placed.displacement, row.record.displacement) << row.what;
    EXPECT_EQ(placed.raiseLower, row.record.raiseLower) << row.what;
  }
}

// What the host cannot read it names as it always has; what a note's word cannot hold wraps.
TEST(PitchSpelling, KeysOfTheirOwnAndTheEndsOfTheNotesWords) {
  // These rows are checked in the spelling direction only. The first three drop raiseLower: {3, 2}
  // under 0x0200 comes out as a plain C4, from which the 2 could not be recovered.
  const struct {
    const char* what;
    uint16_t key;
    NotePitch record;
    SpelledPitch spelled;
  } rows[] = {
      {"a key of its own names displacement 0 the G below middle C", 0x0200, {0, 0}, {'G', 0, 3}},
      {"and names no alteration", 0x0200, {3, 2}, {'C', 0, 4}},
      {"nor does one marked by the high bits", 0xC001, {-4, -1}, {'C', 0, 3}},
      {"a raiseLower at its top wraps with the key's sharp", 1, {-1, 32767}, {'F', -32768, 4}},
      {"the lowest displacement", 0, {-32768, 0}, {'B', 0, -4678}},
  };
  // The lowest displacement needs a division that rounds down: -32768 is 7 * -4682 + 6, so the
  // letter is the seventh, B, and the octave 4 - 4682 = -4678. In the wrapping row 32767 plus the
  // key's one sharp becomes -32768 in sixteen bits.
  for (const auto& row : rows) {
    EXPECT_EQ(SpellPitch(row.record, KeyOfValue(row.key)), row.spelled) << row.what;
  }
}

// Negative fifths must stay within the low byte: -7 becomes 0xF9, and a sign carried further up
// would disturb the minor bit. With that bit set, -1 gives 0x01FF.
TEST(PitchSpelling, KeyValuesAndSteps) {
  EXPECT_EQ(KeyValueOf(0, false), 0x0000);
  EXPECT_EQ(KeyValueOf(7, false), 0x0007);
  EXPECT_EQ(KeyValueOf(-7, false), 0x00F9);
  EXPECT_EQ(KeyValueOf(-1, true), 0x01FF);
  EXPECT_EQ(KeyValueOf(finalehost::kLargestFifths, true), 0x0131);
  const struct {
    const char* step;
    int letter;
  } steps[] = {{"C", 0}, {"D", 1}, {"E", 2}, {"F", 3}, {"G", 4}, {"A", 5}, {"B", 6},
               {"c", -1}, {"H", -1}, {"", -1}, {"CC", -1}};
  // Letters are numbered from C, where the octave changes. Text that is not exactly one capital
  // from A to G gives -1, which covers lower case, the empty string and a doubled letter.
  for (const auto& row : steps) EXPECT_EQ(StepLetter(row.step), row.letter) << row.step;
}

}  // namespace
