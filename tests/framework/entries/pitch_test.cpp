// Pitch calculations of notes: letters and alterations under the key of the note's measure, the
// place on the staff, and note names written and read under a given key.
#include <cstring>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/keysignature.h"
#include "framework/data/string.h"
#include "framework/entries/note.h"
#include "tests/framework/looseentry.h"
#include "tests/support/hostfixture.h"

namespace {

using entrytests::LooseEntry;
using finalehost::ItemKey;
using testsupport::NoteSpec;

constexpr uint16_t kCMajor = 0x0000;
constexpr uint16_t kGMajor = 0x0001;
constexpr uint16_t kTwoFlats = 0x00FE;
constexpr uint16_t kAMinor = 0x0100;

std::vector<uint8_t> WithWord(size_t size, size_t offset, uint16_t value) {
  std::vector<uint8_t> bytes(size);
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
  return bytes;
}

// A detached pitch with the given record values.
FCNotePitch Pitch(int16_t displacement, int16_t raiseLower) {
  EXNOTE record{};
  record.displacement = displacement;
  record.raiseLower = raiseLower;
  return FCNotePitch(record);
}

// Reads a note name into the pitch under the key; answers whether it was a name.
bool ReadName(FCNote& note, const std::string& name, FCKeySignature* key) {
  FCString text;
  text.SetCString(name.c_str());
  return note.SetString(&text, key);
}

std::string Name(FCNote& note, FCKeySignature& key, bool doubleSharpX = false) {
  FCString text;
  note.GetString(&text, &key, doubleSharpX);
  return text.GetCString();
}

class PitchTest : public testsupport::HostFixture {
 protected:
  // The measure of every loose entry (measure 1) carries the key.
  void SetMeasureKey(uint16_t keyValue) {
    PutRecord(tags::kMeasure, ItemKey(1), WithWord(26, 2, keyValue));
  }
  // Twelve times the octave base, in general preferences 1.
  void SetOctaveReference(int16_t value) {
    PutRecord(tags::kGeneralPrefs, ItemKey(1), WithWord(66, 40, static_cast<uint16_t>(value)));
  }
  static FCKeySignature* Key(FCKeySignature& key, uint16_t value) {
    key.SetKeyValue(value);
    return &key;
  }
};

TEST_F(PitchTest, NamesWrittenUnderAKey) {
  struct Case {
    uint16_t key;
    int16_t displacement, raiseLower;
    bool doubleSharpX;
    const char* name;
  };
  const Case cases[] = {
      {kCMajor, 0, 0, false, "C4"},   {kCMajor, -7, 0, false, "C3"},
      {kCMajor, -1, -1, false, "Bb3"}, {kGMajor, -1, 0, false, "F#4"},
      {kGMajor, -1, -1, false, "F4"},  {kCMajor, 1, 2, true, "Dx4"},
      {kCMajor, 1, 2, false, "D##4"},  {kCMajor, 1, 3, true, "D###4"},
      {kCMajor, 1, 3, false, "D###4"}, {kCMajor, 1, -2, true, "Dbb4"},
      {kTwoFlats, 0, 0, false, "Bb4"}, {kTwoFlats, 0, 1, false, "B4"},
  };
  for (const Case& c : cases) {
    FCKeySignature key;
    FCNotePitch pitch = Pitch(c.displacement, c.raiseLower);
    EXPECT_EQ(Name(pitch, *Key(key, c.key), c.doubleSharpX), c.name);
  }
}

TEST_F(PitchTest, NamesReadUnderAKey) {
  struct Case {
    uint16_t key;
    const char* name;
    int16_t displacement, raiseLower;
  };
  const Case cases[] = {
      {kCMajor, "C4", 0, 0},  {kCMajor, "C3", -7, 0},   {kCMajor, "Bb3", -1, -1},
      {kGMajor, "F#4", -1, 0}, {kGMajor, "F4", -1, -1}, {kCMajor, "Dx4", 1, 2},
  };
  for (const Case& c : cases) {
    FCKeySignature key;
    FCNotePitch pitch = Pitch(99, 99);
    ASSERT_TRUE(ReadName(pitch, c.name, Key(key, c.key))) << c.name;
    EXPECT_EQ(pitch.GetDisplacement(), c.displacement) << c.name;
    EXPECT_EQ(pitch.GetRaiseLower(), c.raiseLower) << c.name;
  }
  // One "x" only is read: after it "x4" is no octave number, and reads as octave 0.
  FCKeySignature key;
  FCNotePitch twice = Pitch(0, 0);
  ASSERT_TRUE(ReadName(twice, "Dxx4", &key));
  EXPECT_EQ(Name(twice, key), "D##0");
}

TEST_F(PitchTest, NamesThatAreNotNamesChangeNothing) {
  for (const char* name : {"H4", "c4", "C16", "C-6", "", "#4"}) {
    FCKeySignature key;
    FCNotePitch pitch = Pitch(3, -1);
    EXPECT_FALSE(ReadName(pitch, name, &key)) << name;
    EXPECT_EQ(pitch.GetDisplacement(), 3) << name;
    EXPECT_EQ(pitch.GetRaiseLower(), -1) << name;
  }
  FCKeySignature key;
  FCNotePitch lowest = Pitch(0, 0);
  EXPECT_TRUE(ReadName(lowest, "C-5", &key));
  EXPECT_EQ(Name(lowest, key), "C-5");
}

TEST_F(PitchTest, OctaveBaseComesFromTheGeneralPreferences) {
  SetOctaveReference(-25);  // base -2
  FCKeySignature key;
  FCNotePitch pitch = Pitch(0, 0);
  EXPECT_EQ(Name(pitch, key), "C2");
  FCNotePitch read = Pitch(5, 5);
  ASSERT_TRUE(ReadName(read, "C2", &key));
  EXPECT_EQ(read.GetDisplacement(), 0);
}

// Every name SetString reads comes back from GetString, and every record written as a name
// reads back the same, in every standard key, major and minor, over several octaves.
TEST_F(PitchTest, NamesAndRecordsRoundTripInEveryKey) {
  std::vector<uint16_t> keys;
  for (int mode = 0; mode <= 1; ++mode) {
    for (int accidentals = -7; accidentals <= 7; ++accidentals) {
      keys.push_back(static_cast<uint16_t>((mode << 8) | static_cast<uint8_t>(accidentals)));
    }
  }
  for (int16_t reference : {0, 60}) {
    SetOctaveReference(reference);
    for (uint16_t value : keys) {
      FCKeySignature key;
      key.SetKeyValue(value);
      for (int16_t displacement = -24; displacement <= 24; ++displacement) {
        for (int16_t raiseLower = -2; raiseLower <= 2; ++raiseLower) {
          FCNotePitch written = Pitch(displacement, raiseLower);
          const std::string name = Name(written, key);
          FCNotePitch read = Pitch(0, 0);
          ASSERT_TRUE(ReadName(read, name, &key)) << name;
          ASSERT_EQ(read.GetDisplacement(), displacement) << "key " << value << " " << name;
          ASSERT_EQ(read.GetRaiseLower(), raiseLower) << "key " << value << " " << name;
        }
      }
      for (char letter = 'A'; letter <= 'G'; ++letter) {
        for (const char* accidentals : {"bb", "b", "", "#", "##"}) {
          for (int octave = -1; octave <= 9; ++octave) {
            const std::string name = letter + std::string(accidentals) + std::to_string(octave);
            FCNotePitch pitch = Pitch(0, 0);
            ASSERT_TRUE(ReadName(pitch, name, &key)) << name;
            ASSERT_EQ(Name(pitch, key), name) << "key " << value;
          }
        }
      }
    }
  }
}

// The tonic at displacement 0 lies in octave 4 in every key (with octave base 0).
TEST_F(PitchTest, TheTonicAtDisplacementZeroIsInOctaveFour) {
  for (uint16_t value : {kCMajor, kGMajor, kTwoFlats, kAMinor, uint16_t{0x0105} /* g# minor */}) {
    FCKeySignature key;
    key.SetKeyValue(value);
    FCNotePitch tonic = Pitch(0, 0);
    EXPECT_EQ(tonic.GetOctave(&key), 4) << value;
  }
}

TEST_F(PitchTest, LetterAndAlterationUnderTheKeyOfTheMeasure) {
  struct Case {
    uint16_t key;
    int16_t displacement, raiseLower;
    char letter;
    int16_t alteration;
  };
  const Case cases[] = {
      {kCMajor, -3, 0, 'G', 0},  // root + displacement = -1
      {kCMajor, 9, 0, 'E', 0},
      {kTwoFlats, 0, 0, 'B', -1},
      {kTwoFlats, 3, 0, 'E', -1},
      {kTwoFlats, 6, 0, 'A', 0},
      {kTwoFlats, 0, 1, 'B', 0},
      {kGMajor, -1, 1, 'F', 2},
      {0x0009, 2, 0, 'F', 2},  // nine sharps (tonic D): F and C come round a second time
      {0x0009, 1, 0, 'E', 1},
      {0x0200, 1, 1, 'A', 0},  // a non-standard key: tonic index -1, and no alteration
  };
  for (const Case& c : cases) {
    SetMeasureKey(c.key);
    LooseEntry loose(4, {{.displacement = c.displacement, .raiseLower = c.raiseLower}});
    FCNote* note = loose.entry.GetItemAt(0);
    EXPECT_EQ(note->CalcPitchChar(), c.letter) << c.key << " " << c.displacement;
    EXPECT_EQ(note->CalcPitchRaiseLower(), c.alteration) << c.key << " " << c.displacement;
  }
}

TEST_F(PitchTest, RestsAndDetachedPitchesHaveNoLetter) {
  SetMeasureKey(kGMajor);
  LooseEntry rest(4, {{.displacement = -1}});
  rest.record.flags = 0;  // the note record stays, the entry is a rest
  EXPECT_EQ(rest.entry.GetItemAt(0)->CalcPitchChar(), 0);
  EXPECT_EQ(rest.entry.GetItemAt(0)->CalcPitchRaiseLower(), 0);
  FCNotePitch detached = Pitch(-1, 0);
  EXPECT_EQ(detached.CalcPitchChar(), 0);
  EXPECT_EQ(detached.CalcPitchRaiseLower(), 0);
}

TEST_F(PitchTest, AMeasureThatDoesNotLoadCountsAsCMajor) {
  PutRecord(tags::kMeasure, ItemKey(2), WithWord(26, 2, kGMajor));
  LooseEntry loose(4, {{.displacement = 3, .raiseLower = 0}});  // in measure 1
  EXPECT_EQ(loose.entry.GetItemAt(0)->CalcPitchChar(), 'F');
  EXPECT_EQ(loose.entry.GetItemAt(0)->CalcPitchRaiseLower(), 0);
}

TEST_F(PitchTest, ActualDisplacementAddsClefTranspositionAndKey) {
  SetMeasureKey(kGMajor);  // G lies four letters above C
  LooseEntry loose(4, {{.displacement = 3}});
  loose.record.clefIndex = 2;
  loose.record.position = 1536;
  FCNote* note = loose.entry.GetItemAt(0);
  EXPECT_EQ(note->CalcActualDisplacement(), 3 + 4);  // no clef, no staff settings

  PutRecord(tags::kClefDef, ItemKey(2), WithWord(18, 0, static_cast<uint16_t>(-6)));
  PutRecord(tags::kClefDef, ItemKey(0), WithWord(18, 0, 50));
  // Staff 1, measure 1 at the entry's position: transposed two steps down (bit 13 form).
  finalehost::RecordKey at{1, 0, 1, 0};
  std::memcpy(at.data() + 4, &loose.record.position, 4);
  PutRecord(tags::kStaffSpec, at, WithWord(114, 20, 0x2000 | 0x00FE));
  finalehost::RecordKey elsewhere = at;
  elsewhere[6] = 1;  // another position, whose settings are not in effect
  PutRecord(tags::kStaffSpec, elsewhere, WithWord(114, 20, 0x2000 | 0x0010));
  EXPECT_EQ(note->CalcActualDisplacement(), 3 - 6 - 2 + 4);

  SetMeasureKey(kAMinor);  // A lies five letters above C
  EXPECT_EQ(note->CalcActualDisplacement(), 3 - 6 - 2 + 5);
}

}  // namespace
