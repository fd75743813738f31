// Measure and staff records: the display, barline and positioning encodings of a measure's flag
// words, the setting that depends on the running host's version, the two transposition
// encodings of a staff, and the staff record of an entry's position.
#include <cstring>
#include <memory>
#include <vector>

#include "boundary/littleendian.h"
#include "boundary/tags.h"
#include "framework/data/keysignature.h"
#include "framework/data/measure.h"
#include "framework/data/staff.h"
#include "framework/data/string.h"
#include "framework/data/textblock.h"
#include "framework/entries/noteentry.h"
#include "tests/framework/liveblocks.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::ItemKey;

// Checks how measure and staff records pack their settings into bytes, and how they behave on
// short, missing or unsuited records. Most tests store a record of zeros with one 16-bit word set,
// load it, and then either read it through a getter or change it, save it and compare the stored
// word, which also shows the bits a setter must leave alone. The measure tests share the global
// RunningFinaleVersion, which the fixture puts back. The staff tests also follow a name through
// its text block to the raw text, and an entry's position to its staff record.
constexpr int kAuxFlags = 8;
// A byte offset, like the other two. The barline style lies in bits 4 to 7 of this word, and the
// left barline in the same bits of the word at kNewFlags.
constexpr int kMeFlags = 10;
constexpr int kNewFlags = 16;

uint16_t WordAt(const std::vector<uint8_t>& bytes, int offset) {
  return littleendian::ReadU16(bytes, static_cast<size_t>(offset));
}

// All bytes but the two of the word are zero, so other fields read as 0. The size is also the
// length of the record the host will hold. The write gets a bare pointer, so offset + 2 must not
// exceed size.
std::vector<uint8_t> WithWord(size_t size, int offset, uint16_t value) {
  std::vector<uint8_t> bytes(size, 0);
  littleendian::WriteU16(bytes.data(), static_cast<size_t>(offset), value);
  return bytes;
}

class MeasureTest : public testsupport::HostFixture {
 protected:
  // The version is a global, so a value left behind by one test would reach the next.
  void TearDown() override { RunningFinaleVersion = savedVersion; }

  // A measure record with one flag word set, loaded, then changed and saved back.
  std::vector<uint8_t> Saved(int offset, uint16_t before, void (*change)(FCMeasure&)) {
    PutRecord(tags::kMeasure, ItemKey(1), WithWord(26, offset, before));
    FCMeasure measure;
    EXPECT_TRUE(measure.Load(1));
    change(measure);
    EXPECT_TRUE(measure.Save());
    // Returns what the host holds after the save, not the object's block. A setter that does
    // nothing therefore gives the word `before` again.
    return *FindRecord(tags::kMeasure, ItemKey(1));
  }
  // The reference is good only until the next call, which replaces measure_. Item 2 keeps this
  // record apart from the one Saved() writes at item 1.
  FCMeasure& Loaded(int offset, uint16_t word) {
    PutRecord(tags::kMeasure, ItemKey(2), WithWord(26, offset, word));
    measure_ = std::make_unique<FCMeasure>();
    EXPECT_TRUE(measure_->Load(2));
    return *measure_;
  }

  // Read when the fixture is constructed, before a test body can change the global.
  uint32_t savedVersion = RunningFinaleVersion;
  std::unique_ptr<FCMeasure> measure_;
};

TEST_F(MeasureTest, DisplayStatesOfKeyAndTimeSignatures) {
  struct Case {
    int state;
    uint16_t aux;  // expected auxFlags, starting from 0x0030
    uint16_t me;   // expected meFlags, starting from 0x0C00
  };
  // Key signature: auxFlags 0x0020 and meFlags 0x0800; time signature: 0x0010 and 0x0400.
  const Case keyCases[] = {{0, 0x0010, 0x0400}, {1, 0x0010, 0x0C00}, {2, 0x0030, 0x0400},
                           {3, 0x0030, 0x0C00}};
  for (const Case& c : keyCases) {
    FCMeasure measure;
    // Starts with the bits of both signatures set, so the check sees the key's bits change and the
    // time signature's stay. State 0, for example, takes 0x0030 to 0x0010 and 0x0C00 to 0x0400.
    measure._SetAuxFlag(0x0030, true);
    measure._SetMeFlag(0x0C00, true);
    measure.SetKeySignatureDisplay(FCMeasure::DISPLAY_STATES{c.state});
    const auto* block = static_cast<const uint8_t*>(measure.GetDataBlock());
    std::vector<uint8_t> bytes(block, block + 26);
    EXPECT_EQ(WordAt(bytes, kAuxFlags), c.aux) << c.state;
    EXPECT_EQ(WordAt(bytes, kMeFlags), c.me) << c.state;
  }
  // Pairs the states as 0 with 2, 1 with 1 and 2 with 0, so that a setter which disturbed the
  // other signature's bits would be caught.
  for (int state = 0; state < 3; ++state) {
    FCMeasure measure;
    measure.SetKeySignatureDisplay(FCMeasure::DISPLAY_STATES{state});
    measure.SetTimeSignatureDisplay(FCMeasure::DISPLAY_STATES{2 - state});
    EXPECT_EQ(measure.GetKeySignatureDisplay(), state);
    EXPECT_EQ(measure.GetTimeSignatureDisplay(), 2 - state);
  }
  // State 2 wins over state 1 when a record carries both bits.
  EXPECT_EQ(Loaded(kAuxFlags, 0x0020).GetKeySignatureDisplay(), 2);
}

TEST_F(MeasureTest, BarlinesKeepTheOtherBits) {
  auto barline3 = [](FCMeasure& m) { m.SetBarline(FCMeasure::BARLINE_STYLES{3}); };
  // Only bits 4 to 7 are replaced: 0xFFFF without 0x00F0 is 0xFF0F, and style 3 adds 0x0030.
  EXPECT_EQ(WordAt(Saved(kMeFlags, 0xFFFF, barline3), kMeFlags), 0xFF3F);
  auto left6 = [](FCMeasure& m) { m.SetLeftBarline(FCMeasure::BARLINE_STYLES{6}); };
  EXPECT_EQ(WordAt(Saved(kNewFlags, 0x0001, left6), kNewFlags), 0x0061);
  auto barline7 = [](FCMeasure& m) { m.SetBarline(FCMeasure::BARLINE_STYLES{7}); };
  // Style 7 is not taken, and the word keeps the 5 it had.
  EXPECT_EQ(WordAt(Saved(kMeFlags, 0x0050, barline7), kMeFlags), 0x0050);

  EXPECT_EQ(Loaded(kMeFlags, 0x0090).GetBarline(), 0);  // code 9 stands for no style
  EXPECT_EQ(Loaded(kMeFlags, 0x0060).GetBarline(), 6);
  EXPECT_EQ(Loaded(kNewFlags, 0x0020).GetLeftBarline(), 2);

  // Starts at a value that no call below gives, so each result must have been written by the call.
  uint16_t mask = 99;
  FCMeasure measure;
  EXPECT_TRUE(measure._GetBarlineMask(FCMeasure::BARLINE_STYLES{5}, &mask));
  EXPECT_EQ(mask, 5);
  EXPECT_FALSE(measure._GetBarlineMask(FCMeasure::BARLINE_STYLES{-1}, &mask));
  // A refused style sets the mask to 0; it does not leave the 5 of the call before.
  EXPECT_EQ(mask, 0);
}

TEST_F(MeasureTest, NotePositioningCodes) {
  // The codes in bits 0 to 2 for modes 0, 1 and 2; they do not follow the mode number.
  const uint16_t written[] = {4, 0, 6};
  for (int mode = 0; mode < 3; ++mode) {
    FCMeasure measure;
    // Sets bits 3 to 15 and leaves the code bits clear, so the expected word is 0xFFF8 with the
    // code added.
    measure._SetAuxFlag(0xFFF8, true);
    measure.SetPositioningNotesMode(FCMeasure::POSITIONING_MODES{mode});
    const auto* block = static_cast<const uint8_t*>(measure.GetDataBlock());
    EXPECT_EQ(WordAt({block, block + 26}, kAuxFlags), 0xFFF8 | written[mode]);
    EXPECT_EQ(measure.GetPositioningNotesMode(), mode);
  }
  // Code 5 reads as mode 2 as well, though the setter writes 6 for that mode.
  EXPECT_EQ(Loaded(kAuxFlags, 0x0005).GetPositioningNotesMode(), 2);
  auto mode3 = [](FCMeasure& m) { m.SetPositioningNotesMode(FCMeasure::POSITIONING_MODES{3}); };
  // Mode 3 has no code, so the word stays as it was.
  EXPECT_EQ(WordAt(Saved(kAuxFlags, 0x0004, mode3), kAuxFlags), 0x0004);
}

TEST_F(MeasureTest, FullStaffNamesOnlyOnNewerHosts) {
  auto show = [](FCMeasure& m) { m.SetShowFullNames(true); };
  auto hide = [](FCMeasure& m) { m.SetShowFullNames(false); };
  // The bound is exact: 0x0FFFFFFF is the last host without the setting, 0x10000000 the first
  // with it.
  for (uint32_t version : {0x0F000200u, 0x0FFFFFFFu}) {
    SCOPED_TRACE(version);
    RunningFinaleVersion = version;
    EXPECT_EQ(WordAt(Saved(kAuxFlags, 0, show), kAuxFlags), 0);
    // On an older host hiding does nothing either: bit 0x0800 stays set, and the getter below
    // answers false even where the bit is set.
    EXPECT_EQ(WordAt(Saved(kAuxFlags, 0xFFFF, hide), kAuxFlags), 0xFFFF);
    EXPECT_FALSE(Loaded(kAuxFlags, 0x0800).GetShowFullNames());
  }
  for (uint32_t version : {0x10000000u, 0x11000000u}) {
    SCOPED_TRACE(version);
    RunningFinaleVersion = version;
    EXPECT_EQ(WordAt(Saved(kAuxFlags, 0, show), kAuxFlags), 0x0800);
    EXPECT_TRUE(Loaded(kAuxFlags, 0x0800).GetShowFullNames());
    // 0xF7FF has every bit but 0x0800, so the getter must look at that bit alone.
    EXPECT_FALSE(Loaded(kAuxFlags, 0xF7FF).GetShowFullNames());
    EXPECT_EQ(WordAt(Saved(kAuxFlags, 0xFFFF, hide), kAuxFlags), 0xF7FF);
  }
}

TEST_F(MeasureTest, CloneCopiesTheRecord) {
  FCMeasure& measure = Loaded(kMeFlags, 0x0030);
  std::unique_ptr<__FCBaseData> clone(measure.CreateClone());
  EXPECT_STREQ(clone->ClassName(), "FCMeasure");
  EXPECT_EQ(clone->GetDataSize(), 26);
  EXPECT_NE(clone->GetDataBlock(), measure.GetDataBlock());
  // The cast relies on the class name checked above. Style 3 comes from bits 4 to 7 of 0x0030.
  EXPECT_EQ(static_cast<FCMeasure*>(clone.get())->GetBarline(), 3);
}

TEST_F(MeasureTest, KeySignatureFromTheKeyField) {
  FCMeasure& measure = Loaded(2, 0x0103);
  FCKeySignature* key = measure.GetKeySignature();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetKeyValue(), 0x0103);
  EXPECT_EQ(measure.GetKeySignature(), key);  // made once, kept by the measure
}

// The key signature a measure makes on first use is the measure's: it goes with it.
TEST_F(MeasureTest, TheMeasureDestroysItsKeySignature) {
  // Counts from its own construction, so it has to come before the measure.
  const frameworktests::LiveBlocks blocks;
  {
    FCMeasure measure;
    ASSERT_NE(measure.GetKeySignature(), nullptr);
    // The measure itself is on the stack, so the one block added is the key signature.
    ASSERT_EQ(blocks.Added(), 1);
    measure.GetKeySignature();
    EXPECT_EQ(blocks.Added(), 1) << "made once";
  }
  EXPECT_EQ(blocks.Added(), 0);
}

// A record of an older, shorter layout loads with the bytes the host holds; the fields past
// them read as zero, not as the record loaded before.
TEST_F(MeasureTest, AShortMeasureRecordLoadsWithItsOwnBytes) {
  PutRecord(tags::kMeasure, ItemKey(1), WithWord(26, kMeasureKeyOffset, 0x0103));
  PutRecord(tags::kMeasure, ItemKey(2), WithWord(12, kMeFlags, 0x1234));
  FCMeasure measure;
  ASSERT_TRUE(measure.Load(1));
  // Loads into the same object on purpose: the key 0x0103 of record 1 must not show through after
  // the shorter load.
  ASSERT_TRUE(measure.Load(2));
  EXPECT_EQ(measure.GetDataSize(), 12);
  EXPECT_EQ(measure.GetKeyValue(), 0);
  EXPECT_TRUE(measure.Save());
  // The save writes back the 12 bytes that were delivered and does not stretch the record to 26.
  EXPECT_EQ(*FindRecord(tags::kMeasure, ItemKey(2)), WithWord(12, kMeFlags, 0x1234));
}

class StaffTest : public testsupport::HostFixture {};

TEST_F(StaffTest, FullNameFromTheTextBlock) {
  const char text[] = "^fontTxt(Arial,4096)^size(12)^nfx(1)Clarinet in B^flat() ^value(2)";
  // sizeof counts the closing zero, so the stored text is terminated.
  PutRecord(tags::kRawText, ItemKey(5), std::vector<uint8_t>(text, text + sizeof text));
  FCTextBlock block;
  block.SetRawTextNumber(5);
  ASSERT_TRUE(block.SaveNew());
  // The word at offset 30 names the text block, which in turn names raw text 5. The block's number
  // is known only after SaveNew(), so the staff record is written after it.
  PutRecord(tags::kStaff, ItemKey(1), WithWord(114, 30, block.GetItemNo()));
  PutRecord(tags::kStaff, ItemKey(2), WithWord(114, 30, 77));  // no such text block

  FCStaff staff;
  ASSERT_TRUE(staff.Load(1));
  std::unique_ptr<FCString> full(staff.CreateFullNameString());
  std::unique_ptr<FCString> trimmed(staff.CreateTrimmedFullNameString());
  EXPECT_STREQ(full->GetCString(), text);
  EXPECT_STREQ(trimmed->GetCString(), "Clarinet in B^flat() ^value(2)")
      << "only the font, size and effect tags go";

  ASSERT_TRUE(staff.Load(2));
  std::unique_ptr<FCString> missing(staff.CreateFullNameString());
  // A text block that can't be found gives an empty string, not null, and the caller owns it like
  // the others.
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetLength(), 0);
}

TEST_F(StaffTest, TranspositionInBothEncodings) {
  struct Case {
    uint16_t transposition;
    int interval;
    int alteration;
  };
  // Bit 0x2000 marks the key encoding. The fields are signed in their own width: 0xF0 in eight
  // bits is -16, 8 in four bits is -8, and 0x3F in six bits is -1. In 0x07C0 the six interval bits
  // are 0x1F, the largest positive value, 31.
  const Case cases[] = {
      {0x0000, 0, 0},
      {0x2005, 5, 0},     // key encoding: bits 0-7 the interval
      {0x20F0, -16, 0},
      {0x2805, 5, -8},    // bits 8-11 the alteration
      {0x2705, 5, 7},
      {0x003F, 0, -1},    // chromatic encoding: bits 0-5 the alteration
      {0x0FC1, -1, 1},    // bits 6-11 the interval
      {0x07C0, 31, 0},
  };
  for (const Case& c : cases) {
    PutRecord(tags::kStaff, ItemKey(4), WithWord(114, 20, c.transposition));
    FCStaff staff;
    ASSERT_TRUE(staff.Load(4));
    EXPECT_EQ(staff.GetTransposeInterval(), c.interval) << std::hex << c.transposition;
    EXPECT_EQ(staff.GetTransposeAlteration(), c.alteration) << std::hex << c.transposition;
  }
}

TEST_F(StaffTest, StaffLoadsWithItsOwnVersion) {
  PutRecord(tags::kStaff, ItemKey(4), WithWord(114, 30, 17));
  Host().LogCalls(true);
  FCStaff staff;
  ASSERT_TRUE(staff.Load(4));
  // Looks at the last call logged, so the check does not depend on how many calls a load makes.
  EXPECT_EQ(Host().DataRecordCalls().back().version, 0x0F000000u);
  EXPECT_EQ(Host().DataRecordCalls().back().size, 114);
  EXPECT_EQ(staff.GetFullNameTextBlock(), 17);
}

TEST_F(StaffTest, AShortStaffRecordLoadsWithItsOwnBytes) {
  PutRecord(tags::kStaff, ItemKey(3), WithWord(114, 30, 17));
  // Thirty bytes end just before the name's word at offset 30, where the object still held 17 from
  // staff 3; the transposition at 20 is inside.
  PutRecord(tags::kStaff, ItemKey(4), WithWord(30, 20, 0x2005));
  FCStaff staff;
  ASSERT_TRUE(staff.Load(3));
  ASSERT_TRUE(staff.Load(4));
  EXPECT_EQ(staff.GetDataSize(), 30);
  EXPECT_EQ(staff.GetTransposeInterval(), 5);
  EXPECT_EQ(staff.GetFullNameTextBlock(), 0) << "bytes 30-31 were not delivered";
}

TEST_F(StaffTest, CurrentStaffSpecLoadsOnlyFromAnEntry) {
  FCCurrentStaffSpec spec;
  Host().LogCalls(true);
  EXPECT_FALSE(spec.LoadFirst());
  // The type is spelled out to choose the Load that takes a number, as the class also has one that
  // takes an entry.
  EXPECT_FALSE(spec.Load(uint16_t{1}));
  EXPECT_FALSE(spec.SaveAs(1));
  EXPECT_FALSE(spec.SaveNew());
  EXPECT_EQ(spec.GetItemNo(), 0);
  // Each of the four calls is refused before it reaches the host.
  EXPECT_TRUE(Host().DataRecordCalls().empty());

  EXENTRY record{};
  // Wider than 16 bits, so the key needs more than two bytes for it: 0x45, 0x23, 0x01, 0x00 in
  // bytes 4 to 7. Staff and measure take two bytes each before it.
  record.position = 0x00012345;
  EXTGF2005a frame{};
  FCNoteEntry entry(&record, &frame, 7, 3);
  // Staff 3, measure 7, position 0x12345.
  const finalehost::RecordKey expected{3, 0, 7, 0, 0x45, 0x23, 0x01, 0x00};
  PutRecord(tags::kStaffSpec, expected, WithWord(114, 20, 0x2002));
  ASSERT_TRUE(spec.Load(&entry));
  EXPECT_EQ(Host().DataRecordCalls().back().key, expected);
  EXPECT_EQ(Host().DataRecordCalls().back().tag, tags::kStaffSpec);
  EXPECT_EQ(spec.GetTransposeInterval(), 2);

  // A clone is a plain staff record.
  std::unique_ptr<__FCBaseData> clone(spec.CreateClone());
  EXPECT_STREQ(clone->ClassName(), "FCStaff");
  // The bytes are copied but the tag is not: the clone answers kStaff, while its source loaded
  // under kStaffSpec.
  EXPECT_EQ(clone->Tag(), tags::kStaff);
  EXPECT_EQ(static_cast<FCStaff*>(clone.get())->GetTransposeInterval(), 2);
}

}  // namespace
