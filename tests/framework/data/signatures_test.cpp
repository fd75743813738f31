// Key and time signatures: names, tonic letters, accidentals by letter, and time signature
// texts.
#include <memory>
#include <string>
#include <vector>

#include "framework/data/keysignature.h"
#include "framework/data/string.h"
#include "framework/data/timesignature.h"
#include "tests/support/hostfixture.h"

namespace {

// Key values: accidentals in the low byte (flats negative), mode in the high byte.
constexpr uint16_t Major(int accidentals) { return static_cast<uint16_t>(accidentals & 0xFF); }
// The mask keeps a negative count inside the low byte, so its sign bits do not run over the mode:
// Minor(-1) is 0x0100 | 0xFF = 0x01FF.
constexpr uint16_t Minor(int accidentals) {
  return static_cast<uint16_t>(0x0100 | (accidentals & 0xFF));
}

// The string starts out holding other text, so a MakeString that wrote nothing would show up as
// "old". This matters most for non-standard keys, whose expected name is empty.
std::string NameOf(uint16_t value) {
  FCKeySignature key;
  key.SetKeyValue(value);
  FCString name;
  name.SetCString("old");
  key.MakeString(&name);
  return name.GetCString();
}

struct KeyCase {
  uint16_t value;
  const char* name;
  // The letter alone counts, not its accidental: F major and F sharp major both expect 5.
  int16_t root;      // CalcScaleRootIndex, A = 0
  // Position of the major key with the same accidentals, so the mode makes no difference: G major
  // and e minor both expect 4. Seven flats expect 7, not the 0 of C major.
  int relation;      // CalcRootRelationIndex, C = 0
  // Position of the key's own tonic, where minor keys part from their relative major: d minor
  // expects 1 for D, while its relation is 3 for F.
  int absolute;      // CalcRootRelationAbsoluteIndex
  int16_t sharps;
  int16_t flats;
};

class KeySignatureTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySignatureTest, AnswersTheMusicalQuestions) {
  const KeyCase& c = GetParam();
  FCKeySignature key;
  key.SetKeyValue(c.value);
  EXPECT_EQ(NameOf(c.value), c.name);
  EXPECT_EQ(key.CalcScaleRootIndex(), c.root);
  EXPECT_EQ(key.CalcRootRelationIndex(), c.relation);
  EXPECT_EQ(key.CalcRootRelationAbsoluteIndex(), c.absolute);
  EXPECT_EQ(key.CalcSharps(), c.sharps);
  EXPECT_EQ(key.CalcFlats(), c.flats);
}

// Seven accidentals, the limit, appear with both signs and in both modes. The last row has 1 in
// its low byte and still expects -1 sharps, because its mode is neither major nor minor.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeySignatureTest,
    ::testing::Values(KeyCase{Major(0), "C major", 2, 0, 0, 0, 0},
                      KeyCase{Minor(0), "a minor", 0, 0, 5, 0, 0},
                      KeyCase{Major(1), "G major", 6, 4, 4, 1, 0},
                      KeyCase{Minor(1), "e minor", 4, 4, 2, 1, 0},
                      KeyCase{Major(-1), "F major", 5, 3, 3, 0, 1},
                      KeyCase{Minor(-1), "d minor", 3, 3, 1, 0, 1},
                      KeyCase{Major(6), "F sharp major", 5, 3, 3, 6, 0},
                      KeyCase{Major(-3), "E flat major", 4, 2, 2, 0, 3},
                      KeyCase{Minor(7), "a sharp minor", 0, 0, 5, 7, 0},
                      KeyCase{Major(7), "C sharp major", 2, 0, 0, 7, 0},
                      KeyCase{Major(-7), "C flat major", 2, 7, 7, 0, 7},
                      KeyCase{Minor(-7), "a flat minor", 0, 7, 5, 0, 7},
                      // Non-standard keys: nothing applies.
                      KeyCase{0x0200, "", -1, -1, -1, -1, -1},
                      KeyCase{0x4000, "", -1, -1, -1, -1, -1},
                      KeyCase{0x0201, "", -1, -1, -1, -1, -1}));

// A letter is altered exactly when its place in the order is below the count: with two sharps, F
// (place 0) and C (place 1) qualify, G (place 2) does not.
TEST(KeySignatureLetters, SharpsAndFlatsComeInTheirOrder) {
  // Letters from A = 0: sharps F C G D A E B, flats B E A D G C F.
  const std::vector<int> sharpOrder = {5, 2, 6, 3, 0, 4, 1};
  const std::vector<int> flatOrder = {1, 4, 0, 3, 6, 2, 5};
  for (int count = 0; count <= 7; ++count) {
    FCKeySignature sharps;
    sharps.SetKeyValue(Major(count));
    FCKeySignature flats;
    // Flats are set in a minor key and sharps in a major one, so both modes pass through the
    // letter questions.
    flats.SetKeyValue(Minor(-count));
    for (int letter = 0; letter < 7; ++letter) {
      SCOPED_TRACE(testing::Message() << count << " accidentals, letter " << letter);
      // The two searches need no bound, because each order holds all seven letters once.
      int sharpPlace = 0;
      int flatPlace = 0;
      while (sharpOrder[static_cast<size_t>(sharpPlace)] != letter) ++sharpPlace;
      while (flatOrder[static_cast<size_t>(flatPlace)] != letter) ++flatPlace;
      EXPECT_EQ(sharps.IsSharpNote(letter), sharpPlace < count);
      EXPECT_EQ(flats.IsFlatNote(letter), flatPlace < count);
      EXPECT_FALSE(sharps.IsFlatNote(letter));
      EXPECT_FALSE(flats.IsSharpNote(letter));
    }
  }
}

TEST(KeySignatureLetters, OutsideTheLettersAndNonStandardKeysAnswerFalse) {
  FCKeySignature all;
  // With seven accidentals each real letter is altered, so a false answer here can only come from
  // the letter lying outside 0 to 6.
  all.SetKeyValue(Major(7));
  EXPECT_FALSE(all.IsSharpNote(7));
  EXPECT_FALSE(all.IsSharpNote(-1));
  all.SetKeyValue(Major(-7));
  EXPECT_FALSE(all.IsFlatNote(-1));
  EXPECT_FALSE(all.IsFlatNote(7));
  // 0x4007 carries seven in its low byte, so the false answers show that the mode counts and not
  // just the number of accidentals.
  for (uint16_t value : {uint16_t{0x0200}, uint16_t{0x4007}}) {
    all.SetKeyValue(value);
    for (int letter = 0; letter < 7; ++letter) {
      EXPECT_FALSE(all.IsSharpNote(letter));
      EXPECT_FALSE(all.IsFlatNote(letter));
    }
  }
}

// Values that are neither major nor minor compare as one mode: 0x4002 and 0x8002 are identical
// although their high bytes differ. Against a major key such a value differs even when the
// accidentals agree.
TEST(KeySignatureIdentity, ModeAndAccidentalsMustAgree) {
  struct Case {
    uint16_t a;
    uint16_t b;
    bool identical;
  };
  const Case cases[] = {
      {Major(2), Major(2), true},
      {Major(2), Minor(2), false},  // the same accidentals in another mode
      {Major(2), Major(3), false},
      {Major(-2), Major(2), false},
      {0x4002, 0x8002, true},  // neither major nor minor
      {0x4002, Major(2), false},
  };
  for (const Case& c : cases) {
    FCKeySignature a;
    a.SetKeyValue(c.a);
    FCKeySignature b;
    b.SetKeyValue(c.b);
    EXPECT_EQ(a.IsIdentical(&b), c.identical) << std::hex << c.a << " " << c.b;
  }
  FCKeySignature key;
  EXPECT_FALSE(key.IsIdentical(static_cast<FCKeySignature*>(nullptr)));
}

class SignatureRecordTest : public testsupport::HostFixture {};

TEST_F(SignatureRecordTest, KeySignatureIsNoHostRecord) {
  FCKeySignature key;
  EXPECT_STREQ(key.ClassName(), "FCKeySignature");
  EXPECT_EQ(key.GetKeyValue(), 0);
  key.SetKeyValue(Minor(-3));
  // The value is set before the load, so the refusal does not depend on an unset key, and the call
  // count shows that the host is not even asked.
  EXPECT_FALSE(key.LoadFirst());
  EXPECT_EQ(Host().CallCount("FX_LoadEData"), 0u);

  std::unique_ptr<__FCBaseData> clone(key.CreateClone());
  auto* copy = static_cast<FCKeySignature*>(clone.get());
  EXPECT_EQ(copy->GetKeyValue(), Minor(-3));
  EXPECT_EQ(copy->GetDataSize(), 2);
  key.SetKeyValue(0);
  EXPECT_EQ(copy->GetKeyValue(), Minor(-3));  // the clone holds its own value
  std::unique_ptr<__FCBaseData> fresh(key.CreateObject());
  EXPECT_EQ(static_cast<FCKeySignature*>(fresh.get())->GetKeyValue(), 0);
}

// Neither signature is a host record: a fresh one holds no valid data, so its save is refused
// without a host call, even after its value is set.
TEST_F(SignatureRecordTest, FreshSignaturesHoldNoDataAndSaveNothing) {
  FCKeySignature key;
  FCTimeSignature time;
  EXPECT_EQ(key.GetDataSize(), 0);
  EXPECT_EQ(time.GetDataSize(), 0);
  key.SetKeyValue(Major(2));
  time.SetBeats(3);
  time.SetBeatDuration(1024);
  // Logging has to be on before the two saves, or an empty call list would prove nothing.
  Host().LogCalls(true);
  EXPECT_FALSE(key.Save());
  EXPECT_FALSE(time.Save());
  EXPECT_TRUE(Host().DataRecordCalls().empty());
  EXPECT_EQ(Host().CallCount("FX_SaveEData"), 0u);

  std::unique_ptr<__FCBaseData> fresh(time.CreateObject());
  EXPECT_EQ(fresh->GetDataSize(), 0);
  std::unique_ptr<__FCBaseData> clone(time.CreateClone());
  EXPECT_EQ(clone->GetDataSize(), 4) << "a clone is filled";
  EXPECT_EQ(static_cast<FCTimeSignature*>(clone.get())->GetBeats(), 3);
}

TEST(TimeSignature, Text) {
  struct Case {
    int16_t beats;
    int16_t duration;
    const char* text;
  };
  // A whole note is 4096 units, so 1024 is a quarter. A beat of 1536 is three eighths of 512,
  // which turns 2 beats into 6/8, and a beat of 3 is three units of 1, giving 3/4096. Zero beats
  // or a zero duration gives question marks.
  const Case cases[] = {
      {4, 1024, "4/4"}, {2, 1536, "6/8"}, {3, 2048, "3/2"}, {1, 3, "3/4096"},
      {0, 1024, "???"}, {4, 0, "???"},    {5, 512, "5/8"},
  };
  for (const Case& c : cases) {
    FCTimeSignature time;
    time.SetBeats(c.beats);
    time.SetBeatDuration(c.duration);
    FCString text;
    text.SetCString("old");
    time.MakeString(&text);
    EXPECT_STREQ(text.GetCString(), c.text) << c.beats << " of " << c.duration;
  }
  FCTimeSignature time;
  EXPECT_STREQ(time.ClassName(), "FCTimeSignature");
}

}  // namespace
