// The music region against the substitute host: its position rules at both ends, inclusion of
// staves through instrument lists, overlap, duration, the selection and whole-document
// regions, the measure stack, the staff walk and the clipboard.
#include "framework/regions/musicregion.h"

#include <cstring>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/cell.h"
#include "framework/data/iteratorhandler.h"
#include "framework/data/staff.h"
#include "framework/entries/noteentry.h"
#include "tests/support/hostfixture.h"

namespace {

// An end position with this value means the end of the measure, whatever the measure's length.
constexpr int32_t kEnd = kRegionEndOfMeasure;

// Uses the same instrument list at both ends. A slot is a place in that list and not a staff
// number; list 0 is the global one, where the two agree in this score.
EREGION Bounds(int16_t startSlot, int16_t startMeasure, int32_t startPos, int16_t endSlot,
               int16_t endMeasure, int32_t endPos, uint16_t list = 0) {
  return EREGION{list, startSlot, startMeasure, startPos, list, endSlot, endMeasure, endPos};
}

class MusicRegionTest : public testsupport::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Measures are 1024 units long, so the last position inside one is 1023.
    MakeScore(4, 6, 1024, 1);  // staves 1 to 4 in slots 1 to 4
  }
  // The record passed in ends with this call while the region lives on, so the tests rely on the
  // region keeping its own copy.
  FCMusicRegion Region(EREGION bounds) { return FCMusicRegion(&bounds); }
};

struct PositionCase {
  int measure;
  int32_t position;
  bool inside;
};

TEST_F(MusicRegionTest, PositionRuleInOneMeasure) {
  FCMusicRegion region = Region(Bounds(1, 3, 512, 2, 3, 1023));
  // Both ends are inclusive: 512 and 1023 are inside, 511 and 1024 are not. Position 600 would
  // fit, but measures 2 and 4 are refused by their number.
  const PositionCase cases[] = {
      {3, 511, false}, {3, 512, true}, {3, 1023, true}, {3, 1024, false},
      {2, 600, false}, {4, 600, false},
  };
  for (const PositionCase& c : cases) {
    EXPECT_EQ(region.IsMeasurePosWithin(c.measure, c.position), c.inside)
        << c.measure << ":" << c.position;
  }
}

TEST_F(MusicRegionTest, PositionRuleAcrossMeasures) {
  FCMusicRegion region = Region(Bounds(1, 3, 512, 2, 5, kEnd));
  // The start position counts in measure 3 and the end position in measure 5. Measure 4 between
  // them takes any position, even 999999, which is longer than the measure.
  const PositionCase cases[] = {
      {3, 0, false}, {3, 512, true}, {4, 0, true}, {4, 999999, true},
      {5, 0, true},  {5, kEnd, true}, {6, 0, false},
      // The 16-bit inclusion test takes measure 65540 for 4; the bounds then compare all 32 bits.
      {65540, -5, true},
  };
  for (const PositionCase& c : cases) {
    EXPECT_EQ(region.IsMeasurePosWithin(c.measure, c.position), c.inside)
        << c.measure << ":" << c.position;
  }
  // A region is whole when it starts at 0 and ends at kEnd. An end of 1023 is partial even though
  // it reaches the last unit of the measure.
  EXPECT_TRUE(region.IsPartial());
  EXPECT_FALSE(Region(Bounds(1, 3, 0, 2, 5, kEnd)).IsPartial());
  EXPECT_TRUE(Region(Bounds(1, 3, 0, 2, 5, 1023)).IsPartial());
}

TEST_F(MusicRegionTest, CellsAndEntriesNeedTheirStaffToo) {
  FCMusicRegion region = Region(Bounds(2, 3, 512, 3, 3, kEnd));
  FCCell inside(3, 2);
  FCCell otherStaff(3, 4);
  EXPECT_TRUE(region.IsCellPosWithin(&inside, 512));
  EXPECT_FALSE(region.IsCellPosWithin(&inside, 511));
  EXPECT_FALSE(region.IsCellPosWithin(&otherStaff, 512));

  EXENTRY record{};
  // The entry reads its position through the pointer to this record, so changing the record
  // afterwards moves the entry without building it again.
  record.position = 512;
  EXTGF2005a frame{};
  FCNoteEntry entry(&record, &frame, 3, 3);
  EXPECT_TRUE(region.IsEntryPosWithin(&entry));
  record.position = 511;
  EXPECT_FALSE(region.IsEntryPosWithin(&entry));
  FCNoteEntry elsewhere(&record, &frame, 3, 1);
  // Position 600 is inside the region, so the refusal has to come from where the second entry
  // stands.
  record.position = 600;
  EXPECT_FALSE(region.IsEntryPosWithin(&elsewhere));
}

TEST_F(MusicRegionTest, StavesAreIncludedThroughTheStartList) {
  // Staff 9 is in no slot of the list. Ranges that begin at 0 or below must not take in a staff
  // that was not found.
  EXPECT_FALSE(Region(Bounds(0, 1, 0, 4, 1, kEnd)).IsStaffIncluded(9));
  EXPECT_FALSE(Region(Bounds(-3, 1, 0, 4, 1, kEnd)).IsStaffIncluded(9));
  EXPECT_TRUE(Region(Bounds(2, 1, 0, 3, 1, kEnd)).IsStaffIncluded(3));
  EXPECT_FALSE(Region(Bounds(2, 1, 0, 3, 1, kEnd)).IsStaffIncluded(4));
  // In list 5, staff 4 sits in slot 1.
  Document().score.InstrumentList(5) = {4, 1};
  // Slot 1 of list 5 holds staff 4 and slot 2 holds staff 1. A region over slot 1 therefore
  // includes staff 4 and not staff 1.
  EXPECT_TRUE(Region(Bounds(1, 1, 0, 1, 1, kEnd, 5)).IsStaffIncluded(4));
  EXPECT_FALSE(Region(Bounds(1, 1, 0, 1, 1, kEnd, 5)).IsStaffIncluded(1));
}

TEST_F(MusicRegionTest, Duration) {
  struct Case {
    int32_t startPos;
    int32_t endPos;
    int32_t duration;
  };
  // Two measures make 2048 units. A start at 256 takes 256 away, giving 1792. An end at 511 is
  // inclusive and counts 512 units of the last measure: 1024 + 512 = 1536, and with both limits
  // 1280.
  const Case cases[] = {{0, kEnd, 2048}, {256, kEnd, 1792}, {0, 511, 1536}, {256, 511, 1280}};
  for (const Case& c : cases) {
    EXPECT_EQ(Region(Bounds(1, 1, c.startPos, 2, 2, c.endPos)).CalcDuration(), c.duration);
  }
  // The first staff's measure lengths count, whatever the other staves have.
  Document().score.InstrumentList(5) = {9};
  // The first slot now holds staff 9, which the score does not have, so no measure length is found
  // and the sum is 0.
  EXPECT_EQ(Region(Bounds(1, 1, 0, 1, 2, kEnd, 5)).CalcDuration(), 0);
}

TEST_F(MusicRegionTest, Overlap) {
  struct Case {
    const char* what;
    EREGION mine;
    EREGION theirs;
    bool overlapping;
  };
  // Ends are inclusive, so regions that share just position 512 of measure 3 overlap, while an end
  // at 511 leaves them apart. Staves are compared, not slots: staff 4 is slot 4 of the global list
  // and slot 1 of list 5. A slot range from 3 to 2 holds no staff and overlaps nothing.
  const Case cases[] = {
      {"touching at one position", Bounds(1, 2, 0, 2, 3, 512), Bounds(2, 3, 512, 3, 4, kEnd), true},
      {"one unit apart", Bounds(1, 2, 0, 2, 3, 511), Bounds(2, 3, 512, 3, 4, kEnd), false},
      {"other one first, touching", Bounds(2, 3, 512, 3, 4, kEnd), Bounds(1, 2, 0, 2, 3, 512), true},
      {"other one first, apart", Bounds(2, 3, 512, 3, 4, kEnd), Bounds(1, 2, 0, 2, 3, 511), false},
      {"no common staff", Bounds(1, 1, 0, 2, 6, kEnd), Bounds(3, 1, 0, 4, 6, kEnd), false},
      {"measures apart", Bounds(1, 1, 0, 4, 2, kEnd), Bounds(1, 3, 0, 4, 6, kEnd), false},
      {"same staff in another list", Bounds(4, 1, 0, 4, 1, kEnd), Bounds(1, 1, 0, 1, 1, kEnd, 5), true},
      {"empty slot range", Bounds(3, 1, 0, 2, 1, kEnd), Bounds(1, 1, 0, 4, 1, kEnd), false},
  };
  // The bounds hold just the list's number, so the list must be filled before the regions are
  // compared.
  Document().score.InstrumentList(5) = {4};
  for (const Case& c : cases) {
    FCMusicRegion mine = Region(c.mine);
    FCMusicRegion theirs = Region(c.theirs);
    EXPECT_EQ(mine.IsOverlapping(&theirs), c.overlapping) << c.what;
  }
}

TEST_F(MusicRegionTest, EmptyRegionRefusesWhatNeedsMusic) {
  FCMusicRegion empty;
  // With measures and staves on record, the refusals below come from the region being empty and
  // not from an empty document.
  PutMeasureAndStaffRecords();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.CalcDuration(), 0);
  EXPECT_TRUE(empty.IsPartial());
  EXPECT_FALSE(empty.IsFullDocumentWidth());
  EXPECT_FALSE(empty.SetFullMeasureStack());
  EXPECT_FALSE(empty.CopyMusic());
  EXPECT_FALSE(empty.CutMusic());
  // The refusal comes before the host is asked, so no clipboard is made that would need a release.
  EXPECT_EQ(Host().CallCount("FX_CopyCutMusic"), 0u);
  EXPECT_EQ(empty.GetClipToken(), 0);
  // Built without a record it belongs to no document.
  EXPECT_FALSE(empty.IsCurrentDocument());
  EXPECT_FALSE(empty.SetInDocument());
  EXPECT_EQ(Host().CallCount("FX_SetCurERegion"), 0u);
}

TEST_F(MusicRegionTest, SelectionAndWholeDocument) {
  Select(2, 3, 3, 4, 256, 767);
  FCMusicRegion region;
  EXPECT_TRUE(region.SetCurrentSelection());
  // The selection is taken over byte for byte, partial positions included.
  EXPECT_EQ(std::memcmp(&region.GetRegion(), &Document().selection, sizeof(EREGION)), 0);
  EXPECT_EQ(region.GetDocument(), Document().number);
  EXPECT_TRUE(region.IsCurrentDocument());

  ASSERT_TRUE(region.SetFullDocument());
  EXPECT_EQ(region.GetStartSlot(), 1);
  EXPECT_EQ(region.GetEndSlot(), 4);
  EXPECT_EQ(region.GetStartMeasure(), 1);
  EXPECT_EQ(region.GetEndMeasure(), 6);
  // Going to the whole document also resets the positions 256 and 767 taken from the selection.
  EXPECT_FALSE(region.IsPartial());

  // Handed back as the selection of its own document only.
  EXPECT_TRUE(region.SetInDocument());
  EXPECT_EQ(Document().selection.endMeasure, 6);
  finalehost::Document second;
  // The second document gets the same score, so the region's document number is what tells the two
  // apart. Once added, it is the current document.
  second.score = Document().score;
  Host().AddDocument(std::move(second));
  EXPECT_FALSE(region.IsCurrentDocument());
  EXPECT_FALSE(region.SetInDocument());
  // One call, from the first hand-back; the refused one did not reach the host.
  EXPECT_EQ(Host().CallCount("FX_SetCurERegion"), 1u);
}

TEST_F(MusicRegionTest, LastMeasureAndFullWidth) {
  PutMeasureAndStaffRecords();
  EXPECT_TRUE(Region(Bounds(1, 1, 0, 4, 6, kEnd)).IsLastEndMeasure());
  EXPECT_TRUE(Region(Bounds(1, 1, 0, 4, 6, kEnd)).IsFullDocumentWidth());
  EXPECT_FALSE(Region(Bounds(1, 1, 0, 4, 5, kEnd)).IsLastEndMeasure());
  // The end has to equal the last measure, 6. A region that runs past it does not count as ending
  // there.
  EXPECT_FALSE(Region(Bounds(1, 1, 0, 4, 7, kEnd)).IsLastEndMeasure());
  EXPECT_FALSE(Region(Bounds(1, 2, 0, 4, 6, kEnd)).IsFullDocumentWidth());
  EXPECT_FALSE(Region(Bounds(1, 1, 0, 4, 6, 1023)).IsFullDocumentWidth());
}

TEST_F(MusicRegionTest, MeasureStackAndGlobalList) {
  FCMusicRegion region = Region(Bounds(2, 1, 0, 3, 2, kEnd));
  EXPECT_TRUE(region.SetFullMeasureStack());
  EXPECT_EQ(region.GetStartSlot(), 1);
  EXPECT_EQ(region.GetEndSlot(), 4);

  // List 5 holds staves 3 and 1; the list without staves is refused.
  Document().score.InstrumentList(5) = {3, 1};
  FCMusicRegion inList = Region(Bounds(1, 1, 0, 2, 1, kEnd, 5));
  inList.ConvertToGlobalInstrumentList();
  EXPECT_EQ(inList.GetStartInstList(), 0);
  EXPECT_EQ(inList.GetEndInstList(), 0);
  // Slot 1 of list 5 is staff 3 and slot 2 is staff 1, so the global slots are 3 and 1. The ends
  // are converted one by one and not sorted, and the start may come out above the end.
  EXPECT_EQ(inList.GetStartSlot(), 3);
  EXPECT_EQ(inList.GetEndSlot(), 1);
  FCMusicRegion noStaves = Region(Bounds(1, 1, 0, 2, 1, kEnd, 8));
  EXPECT_FALSE(noStaves.SetFullMeasureStack());
  EXPECT_EQ(noStaves.GetEndSlot(), 2);
}

// Records the transposition word of each staff record offered.
class StaffRecorder : public FCIteratorHandler {
 public:
  // The flag is what Iterate returns: true lets the walk go on, false ends it after the first
  // staff.
  explicit StaffRecorder(bool goOn) : goOn_(goOn) {}
  bool Iterate(__FCBase* element) override {
    auto* staff = static_cast<FCStaff*>(element);
    intervals.push_back(staff->GetTransposeInterval());
    return goOn_;
  }
  std::vector<int> intervals;

 private:
  bool goOn_;
};

TEST_F(MusicRegionTest, StaffWalk) {
  PutMeasureAndStaffRecords();
  std::vector<uint8_t> transposed(114, 0);
  // Bytes 20 and 21 form the word 0x2003, low byte first. The interval read from it is 3, so the
  // 0x20 in the high byte is not part of it.
  transposed[20] = 0x03;
  transposed[21] = 0x20;
  PutRecord(tags::kStaff, finalehost::ItemKey(3), transposed);
  PutRecord(tags::kStaff, finalehost::ItemKey(4), transposed);
  Records().Delete(tags::kStaff, finalehost::ItemKey(2));

  StaffRecorder all(true);
  // Staff 2 counts among the three although its record was deleted above.
  EXPECT_EQ(Region(Bounds(2, 1, 0, 4, 1, kEnd)).ForEachStaff(&all), 3);
  // Staff 2 has no record: the handler sees a zeroed one.
  EXPECT_EQ(all.intervals, (std::vector<int>{0, 3, 3}));
  StaffRecorder stopping(false);
  // The staff at which the handler stops the walk is counted, so the result is 1 and not 0.
  EXPECT_EQ(Region(Bounds(2, 1, 0, 4, 1, kEnd)).ForEachStaff(&stopping), 1);
  EXPECT_EQ(stopping.intervals.size(), 1u);
}

TEST_F(MusicRegionTest, ClipboardTokenLifecycle) {
  const uint32_t original = AddEntry(1, 2, 0, 1024, {{}});
  FCMusicRegion source = Region(Bounds(1, 2, 0, 1, 2, kEnd));
  ASSERT_TRUE(source.CopyMusic());
  const int32_t token = source.GetClipToken();
  EXPECT_NE(token, 0);
  // While the region holds a token it refuses to copy or cut again. Taking a second one would lose
  // the first, which could then not be released. The host sees a single call.
  EXPECT_FALSE(source.CopyMusic());
  EXPECT_FALSE(source.CutMusic());
  EXPECT_EQ(source.GetClipToken(), token);
  EXPECT_EQ(Host().CallCount("FX_CopyCutMusic"), 1u);

  // Pasted twice: the token stays.
  FCMusicRegion target = Region(Bounds(2, 3, 0, 2, 3, kEnd));
  EXPECT_FALSE(target.PasteMusic());  // it holds no token
  EXPECT_TRUE(source.PasteMusic());
  EXPECT_TRUE(source.PasteMusic());
  EXPECT_EQ(source.GetClipToken(), token);
  // Two pastes into the same measure leave one entry, so a paste replaces what is there and does
  // not add to it.
  ASSERT_EQ(Document().score.Layer(1, 2, 0).size(), 1u);
  EXPECT_NE(uint32_t{Document().score.Layer(1, 2, 0)[0].entryNumber}, original);  // pasted afresh

  EXPECT_TRUE(source.ReleaseMusic());
  EXPECT_EQ(source.GetClipToken(), 0);
  // The release sets the token to 0, and a second release finds nothing to give back.
  EXPECT_FALSE(source.ReleaseMusic());
  EXPECT_EQ(Host().Clipboard().count(token), 0u);

  // With the token released, the region can take music again. A cut also hands out a token, so it
  // needs its own release at the end.
  ASSERT_TRUE(source.CutMusic());
  EXPECT_TRUE(Document().score.Layer(1, 2, 0).empty());
  EXPECT_TRUE(source.ReleaseMusic());
}

}  // namespace
