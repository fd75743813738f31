// Note entries and notes: keeping the note objects in step with the record's note table, the
// whole-entry edits, the pitch and stem questions, and the copies.
#include "framework/entries/noteentry.h"

#include <cstring>
#include <memory>
#include <vector>

#include "boundary/tags.h"
#include "framework/entries/note.h"
#include "framework/entries/noteentrycell.h"
#include "tests/framework/looseentry.h"
#include "tests/support/hostfixture.h"

namespace {

using entrytests::LooseEntry;
using testsupport::NoteSpec;

// Reads the IDs straight from the record, not through the entry's note objects, so it shows what
// is really in the note table. It trusts noteCount as it stands, so use it only on records whose
// count lies within the table.
std::vector<int16_t> NoteIDs(const EXENTRY& record) {
  std::vector<int16_t> ids;
  for (int i = 0; i < record.noteCount; ++i) ids.push_back(record.notes[i].noteID);
  return ids;
}

class NoteEntryTest : public testsupport::HostFixture {};

// The ids go into the note table in the given order; expected is the ID the next added note must
// receive.
struct UniqueIDCase {
  std::vector<int16_t> ids;
  int16_t expected;
};

// The order of the table matters, not only its contents. With {3, 1, 2}, a single pass that tries
// 1 moves on to 2 and then 3, but has already gone by the note holding 3. Only another pass from
// the first note finds 3 taken and arrives at 4.
TEST_F(NoteEntryTest, NewNoteTakesTheSmallestFreeID) {
  const UniqueIDCase cases[] = {
      {{1, 2, 4}, 3},
      {{2, 3}, 1},
      {{3, 1, 2}, 4},  // found only by scanning again from the first note
  };
  for (const UniqueIDCase& c : cases) {
    // One default note makes this a note entry, since a rest takes no new notes. The count is then
    // set to 0 so that the table holds just the IDs of the case.
    LooseEntry loose(1, {{}});
    loose.record.noteCount = 0;
    for (int16_t id : c.ids) loose.record.notes[loose.record.noteCount++].noteID = id;
    // The records were written behind the entry's back, so the note objects must be brought in
    // line with noteCount before a note is added.
    loose.entry._UpdateNoteCollection();

    FCNote* note = loose.entry.AddNewNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetNoteID(), c.expected);
    EXPECT_EQ(loose.record.noteCount, static_cast<int16_t>(c.ids.size() + 1));
    // The new note is bound to the slot right after the existing ones: for {1, 2, 4} that is slot
    // 3, although its ID 3 would sort before the 4.
    EXPECT_EQ(note->GetNoteRecord(), &loose.record.notes[c.ids.size()]);
    EXPECT_EQ(note->GetNoteFlags(), kNoteCreated);
    EXPECT_EQ(note->GetDisplacement(), 0);
  }
}

// Both refusals return null and leave noteCount alone, so callers must test the result of
// AddNewNote before using it.
TEST_F(NoteEntryTest, NoNewNoteOnAFullEntryOrARest) {
  LooseEntry full(1, {{}});
  while (full.entry.GetCount() < kEntryNoteSlots) ASSERT_NE(full.entry.AddNewNote(), nullptr);
  // The thirteenth note is refused, and record and collection still agree on twelve.
  EXPECT_EQ(full.entry.AddNewNote(), nullptr);
  EXPECT_EQ(full.record.noteCount, 12);
  EXPECT_EQ(full.entry.GetCount(), 12);

  LooseEntry rest(2);
  EXPECT_EQ(rest.entry.AddNewNote(), nullptr);
  EXPECT_EQ(rest.record.noteCount, 0);
  EXPECT_FALSE(rest.entry.AddPitch(full.entry.GetItemAt(0)));
}

// A count read from a record may exceed the table's twelve slots. Note objects are made only for
// real slots, and adding must fail too: taking 40 as the next free slot would write far outside
// the table.
TEST_F(NoteEntryTest, NoteCountBeyondTheTableIsReadAsTwelve) {
  LooseEntry loose(1, {{}});
  loose.record.noteCount = 40;
  loose.entry._UpdateNoteCollection();
  EXPECT_EQ(loose.entry.GetCount(), 12);
  EXPECT_EQ(loose.entry.AddNewNote(), nullptr);
}

// With the last note gone, the flags that speak of note data have to go as well. The flags are
// compared as a whole, so nothing but the kept bits may remain, and the entry then answers as a
// rest.
TEST_F(NoteEntryTest, DeletingTheOnlyNoteMakesARest) {
  LooseEntry loose(1, {{.displacement = 3, .noteID = 1}});
  // These two flags do not depend on a note being there and must survive the deletion.
  const uint32_t kept = kEntryStemUp | kEntryTuplet;
  loose.record.flags |= kEntryNoteDetail | kEntrySpecialAlterations | kEntryArticulation | kept;

  EXPECT_TRUE(loose.entry.DeleteNote(loose.entry.GetItemAt(0)));
  EXPECT_EQ(loose.record.noteCount, 0);
  EXPECT_EQ(loose.entry.GetCount(), 0);
  EXPECT_EQ(uint32_t{loose.record.flags}, kept);
  EXPECT_TRUE(loose.entry.IsRest());
}

// Note objects point into the table, so when the third record moves from slot 2 to slot 1 the
// object left at index 1 must follow in both its index and its record pointer. A stale pointer
// would read the slot that is no longer counted.
TEST_F(NoteEntryTest, DeletingTheMiddleNoteMovesTheLastDown) {
  LooseEntry loose(1, {{.displacement = 1, .noteID = 1},
                       {.displacement = 2, .noteID = 2},
                       {.displacement = 3, .noteID = 3}});
  EXPECT_TRUE(loose.entry.DeleteNote(loose.entry.GetItemAt(1)));
  EXPECT_EQ(NoteIDs(loose.record), (std::vector<int16_t>{1, 3}));
  // The displacement is checked beside the ID to show that the whole record moved.
  EXPECT_EQ(loose.record.notes[1].displacement, 3);
  ASSERT_EQ(loose.entry.GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(loose.entry.GetItemAt(i)->GetIndex(), i);
    EXPECT_FALSE(loose.entry.GetItemAt(i)->IsDeleted());
    EXPECT_EQ(loose.entry.GetItemAt(i)->GetNoteRecord(), &loose.record.notes[i]);
  }
  EXPECT_TRUE(loose.entry.IsNote());
}

// Both notes have ID 1 and sit at index 0, so neither value can tell them apart. The refusal has
// to rest on the entry the note belongs to; matching by ID or index would delete the wrong note.
TEST_F(NoteEntryTest, DeletingAnotherEntrysNoteIsRefused) {
  LooseEntry mine(1, {{.noteID = 1}});
  LooseEntry other(2, {{.noteID = 1}});
  EXPECT_FALSE(mine.entry.DeleteNote(other.entry.GetItemAt(0)));
  EXPECT_EQ(mine.record.noteCount, 1);
  EXPECT_FALSE(other.entry.GetItemAt(0)->IsDeleted());
}

// Packing without a deleted note must be harmless: the record stays the same byte for byte, and
// the note object keeps its address, so pointers held by a caller remain usable.
TEST_F(NoteEntryTest, PackingWithNothingMarkedLeavesRecordAndNotes) {
  LooseEntry loose(1, {{.noteID = 1}, {.noteID = 2}});
  const EXENTRY before = loose.record;
  FCNote* first = loose.entry.GetItemAt(0);
  loose.entry._PackEXENTRYNotes();
  EXPECT_EQ(std::memcmp(&before, &loose.record, sizeof before), 0);
  EXPECT_EQ(loose.entry.GetItemAt(0), first);
}

// The rest's position is carried by a single note record with fixed values, while the entry itself
// still counts as a rest. The note collection has to pick that record up, hence the count of 1 at
// the end.
TEST_F(NoteEntryTest, MovableRestGetsOneFixedNoteRecord) {
  LooseEntry loose(1);
  loose.record.flags = kEntryRestRecord | kEntryStemUp;
  // The slot is filled with junk first, so a field that MakeMovableRest failed to set would show
  // up in the checks below.
  std::memset(&loose.record.notes[0], 0x5A, sizeof(EXNOTE));
  loose.entry.MakeMovableRest();
  EXPECT_EQ(loose.record.noteCount, 1);
  EXPECT_EQ(loose.record.notes[0].noteID, 31);
  EXPECT_EQ(loose.record.notes[0].displacement, 1500);
  EXPECT_EQ(loose.record.notes[0].raiseLower, 0);
  EXPECT_EQ(uint32_t{loose.record.notes[0].noteFlags}, kNoteCreated);
  EXPECT_EQ(uint32_t{loose.record.flags}, kEntryStemUp);  // still a rest, without the rest-record flag
  EXPECT_EQ(loose.entry.GetCount(), 1);
}

// CopyNotes and CopyNote replace the target's notes, whereas AddPitches appends to them. They also
// differ in what they do with note IDs.
TEST_F(NoteEntryTest, CopyingNotesAndPitches) {
  LooseEntry source(1, {{.displacement = 4, .raiseLower = 1, .noteID = 7},
                        {.displacement = -2, .raiseLower = 0, .noteID = 9}});
  source.record.notes[0].noteFlags = kNoteTie;

  LooseEntry all(2, {{.noteID = 1}});
  all.record.flags |= kEntryStemUp;
  all.entry.CopyNotes(&source.entry);
  EXPECT_EQ(all.record.noteCount, 2);
  // The records are equal byte for byte, so the IDs 7 and 9 and the tie came along with the
  // pitches.
  EXPECT_EQ(std::memcmp(all.record.notes, source.record.notes, 2 * sizeof(EXNOTE)), 0);
  EXPECT_EQ(all.entry.GetCount(), 2);
  // The target's own stem bit outlives the copy; only its notes are replaced.
  EXPECT_EQ(uint32_t{all.record.flags}, kEntryNote | kEntryStemUp);

  // Two notes shrink to one. Pitch and tie come from the source note, but its ID 7 does not: the
  // result carries ID 1.
  LooseEntry one(3, {{.noteID = 1}, {.noteID = 2}});
  one.entry.CopyNote(source.entry.GetItemAt(0));
  EXPECT_EQ(one.record.noteCount, 1);
  EXPECT_EQ(one.record.notes[0].displacement, 4);
  EXPECT_EQ(uint32_t{one.record.notes[0].noteFlags}, kNoteTie);
  EXPECT_EQ(one.record.notes[0].noteID, 1);
  EXPECT_EQ(one.entry.GetCount(), 1);

  // Ten notes and a source of two: both fit; with eleven only one does.
  LooseEntry ten(4, {{.noteID = 1}});
  while (ten.entry.GetCount() < 10) ten.entry.AddNewNote();
  // The two pitches land in slots 10 and 11, in the source's order, which fills the table to
  // twelve.
  EXPECT_EQ(ten.entry.AddPitches(&source.entry), 2);
  EXPECT_EQ(ten.record.notes[10].displacement, 4);
  EXPECT_EQ(ten.record.notes[11].raiseLower, 0);
  EXPECT_EQ(ten.record.notes[11].displacement, -2);
  LooseEntry eleven(5, {{.noteID = 1}});
  while (eleven.entry.GetCount() < 11) eleven.entry.AddNewNote();
  // The return value counts the notes really added, so a result smaller than the source's count
  // tells the caller that the table ran full.
  EXPECT_EQ(eleven.entry.AddPitches(&source.entry), 1);
  LooseEntry rest(6);
  EXPECT_EQ(ten.entry.AddPitches(&rest.entry), 0);
}

// Tie and accidental are separate bits of the same flag word. Setting one must keep the other, and
// taking the tie away leaves the accidental standing.
TEST_F(NoteEntryTest, TiesAndAccidentalsOnEveryNote) {
  LooseEntry loose(1, {{.noteID = 1}, {.noteID = 2}});
  EXPECT_FALSE(loose.entry.IsTied());
  loose.entry.TieAll(true);
  loose.entry.SetAccidentals(true);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(uint32_t{loose.record.notes[i].noteFlags}, kNoteTie | kNoteAccidental);
  }
  EXPECT_TRUE(loose.entry.IsTied());
  loose.entry.TieAll(false);
  EXPECT_EQ(uint32_t{loose.record.notes[1].noteFlags}, kNoteAccidental);
  EXPECT_FALSE(loose.entry.IsTied());

  // A rest with a note record is left alone and never tied.
  LooseEntry rest(2, {{.noteID = 1}});
  // Clearing the flags removes the note flag while the note record stays in the table, which is
  // the state of a rest with a position.
  rest.record.flags = 0;
  rest.entry.TieAll(true);
  EXPECT_EQ(uint32_t{rest.record.notes[0].noteFlags}, 0u);
  // Even with the tie bit written directly into the record, a rest does not answer as tied; the
  // note flag of the entry is what decides. The pitch search below ignores the record for the same
  // reason.
  rest.record.notes[0].noteFlags = kNoteTie;
  EXPECT_FALSE(rest.entry.IsTied());
  EXPECT_EQ(rest.entry.FindPitch(rest.entry.GetItemAt(0)), nullptr);
}

// Pitches are ordered by displacement and then by raiseLower, so from the top the notes here are
// (2, 1), (2, -1) and twice (-3, 0).
TEST_F(NoteEntryTest, HighestAndLowestNotes) {
  LooseEntry loose(1, {{.displacement = 2, .raiseLower = -1, .noteID = 1},
                       {.displacement = 2, .raiseLower = 1, .noteID = 2},
                       {.displacement = -3, .raiseLower = 0, .noteID = 3},
                       {.displacement = -3, .raiseLower = 0, .noteID = 4}});
  FCNote* flat = loose.entry.GetItemAt(0);
  FCNote* sharp = loose.entry.GetItemAt(1);
  EXPECT_EQ(loose.entry.FindHighestNote(), sharp);
  // The argument is an upper bound that is itself excluded. Passing each result back in walks down
  // through the distinct pitches until null; the second note at (-3, 0) is never returned, as it
  // equals the first.
  EXPECT_EQ(loose.entry.FindHighestNote(sharp), flat);
  EXPECT_EQ(loose.entry.FindHighestNote(flat), loose.entry.GetItemAt(2));  // first of equals
  EXPECT_EQ(loose.entry.FindHighestNote(loose.entry.GetItemAt(2)), nullptr);
  EXPECT_EQ(loose.entry.FindLowestNote(), loose.entry.GetItemAt(2));
  // The search compares pitches, not objects: asked for the fourth note, it returns the third, the
  // first one with that pitch.
  EXPECT_EQ(loose.entry.FindPitch(loose.entry.GetItemAt(3)), loose.entry.GetItemAt(2));
  EXPECT_EQ(loose.entry.CalcHighestDisplacement(), 2);
  // The distance from lowest to highest displacement, 2 - (-3) = 5. The raiseLower values play no
  // part.
  EXPECT_EQ(loose.entry.CalcDisplacementRange(), 5);
}

TEST_F(NoteEntryTest, DisplacementQuestionsWithoutNotesOrAtTheLimit) {
  LooseEntry rest(1);
  EXPECT_EQ(rest.entry.CalcHighestDisplacement(), 0);
  EXPECT_EQ(rest.entry.CalcDisplacementRange(), 0);
  EXPECT_EQ(rest.entry.FindHighestNote(), nullptr);
  EXPECT_EQ(rest.entry.FindLowestNote(), nullptr);
  // An entry whose only note lies at -10000 gets the same answers as a rest, 0 and 0, so a result
  // of 0 does not prove that a note stands at displacement 0.
  LooseEntry bottom(2, {{.displacement = -10000, .noteID = 1}});
  EXPECT_EQ(bottom.entry.CalcHighestDisplacement(), 0);
  EXPECT_EQ(bottom.entry.CalcDisplacementRange(), 0);
}

// A chain of three entries in one measure, the middle one asked.
struct FlipCase {
  const char* what;
  uint32_t flags;          // of the asked entry (besides the note flag)
  int16_t duration;        // of the asked entry
  int16_t previousDuration;  // 0: no previous entry
  int16_t nextMeasure;     // 0: no next entry
  bool flippable;
};

TEST_F(NoteEntryTest, Flippable) {
  // Read together, the rows say that an entry starting a stem group or having no previous one is
  // flippable at once. Otherwise the previous entry must last at least 1024, the asked one must be
  // shorter, and no next entry may follow in the same measure. So 512 after 1024 passes at the end
  // of a measure, but 512 after 1023 does not.
  const FlipCase cases[] = {
      {"after a long entry, last of the measure", 0, 512, 1024, 0, true},
      {"after an entry of 1023", 0, 512, 1023, 0, false},
      {"next entry in the same measure", 0, 512, 1024, 1, false},
      {"next entry in the next measure", 0, 512, 1024, 2, true},
      {"same duration as the previous", 0, 1024, 1024, 0, false},
      {"starts its own stem group", kEntryStemGroup, 512, 512, 1, true},
      {"first entry", 0, 512, 0, 1, true},
  };
  for (const FlipCase& c : cases) {
    LooseEntry previous(1, {{.noteID = 1}});
    LooseEntry asked(2, {{.noteID = 1}});
    LooseEntry next(3, {{.noteID = 1}});
    previous.record.duration = c.previousDuration;
    asked.record.duration = c.duration;
    asked.record.flags |= c.flags;
    // The measure belongs to the entry object and not to its record, so a second object over the
    // same record and frame puts the next entry into the measure of the case. It is linked only
    // where the case asks for a next entry.
    FCNoteEntry later(&next.record, &next.frame, c.nextMeasure, 1);
    if (c.previousDuration != 0) asked.entry.SetPrevious(&previous.entry);
    if (c.nextMeasure != 0) asked.entry.SetNext(&later);
    EXPECT_EQ(asked.entry.CalcFlippable(), c.flippable) << c.what;
  }
  LooseEntry rest(4);
  EXPECT_FALSE(rest.entry.CalcFlippable());
}

// The stem direction of an entry that cannot flip is looked up by following the previous links.
// Here the walk passes two entries without the stem group flag before it reaches the one that has
// it.
TEST_F(NoteEntryTest, StemUpComesFromTheNearestStemGroupBack) {
  LooseEntry group(1, {{.noteID = 1}});
  LooseEntry nearer(2, {{.noteID = 1}});
  LooseEntry between(3, {{.noteID = 1}});
  LooseEntry asked(4, {{.noteID = 1}});
  LooseEntry after(5, {{.noteID = 1}});
  group.record.flags |= kEntryStemGroup | kEntryStemUp;
  // Equal durations keep the asked entry from being shorter than its previous one, which alone
  // would rule out flipping.
  for (LooseEntry* e : {&group, &nearer, &between, &asked}) e->record.duration = 1024;
  nearer.entry.SetPrevious(&group.entry);
  between.entry.SetPrevious(&nearer.entry);
  asked.entry.SetPrevious(&between.entry);
  asked.entry.SetNext(&after.entry);  // same measure: the asked entry cannot flip
  ASSERT_FALSE(asked.entry.CalcFlippable());
  // The asked entry's own stem bit is clear, so this answer can only come from the group three
  // links back.
  EXPECT_TRUE(asked.entry.CalcStemUp());

  // Without a stem group back, its own bit.
  group.record.flags = kEntryNote | kEntryStemUp;
  EXPECT_FALSE(asked.entry.CalcStemUp());
  asked.record.flags |= kEntryStemUp;
  EXPECT_TRUE(asked.entry.CalcStemUp());
  // A flippable entry uses its own bit even after a stem group.
  group.record.flags |= kEntryStemGroup;
  // No next entry, and 512 after 1024: the asked entry is flippable now. Its own clear bit wins
  // over the group's stem-up bit.
  asked.entry.SetNext(nullptr);
  asked.record.duration = 512;
  asked.record.flags = kEntryNote;
  EXPECT_FALSE(asked.entry.CalcStemUp());
}

// The caller owns the returned collection, and its pitches hold their own copies of the note
// records. They remain valid and unchanged whatever happens to the entry later.
TEST_F(NoteEntryTest, NotePitchesAreDetachedCopies) {
  LooseEntry loose(1, {{.displacement = 5, .raiseLower = -1, .noteID = 3}});
  loose.record.notes[0].noteFlags = 0x80030000;
  std::unique_ptr<FCNotePitches> pitches(loose.entry.CreateNotePitches());
  ASSERT_EQ(pitches->GetCount(), 1);
  FCNotePitch* pitch = pitches->GetItemAt(0);
  EXPECT_STREQ(pitch->ClassName(), "FCNotePitch");
  EXPECT_EQ(pitch->GetEntry(), nullptr);
  EXPECT_NE(pitch->GetNoteRecord(), &loose.record.notes[0]);
  EXPECT_EQ(std::memcmp(pitch->GetNoteRecord(), &loose.record.notes[0], sizeof(EXNOTE)), 0);
  loose.record.notes[0].displacement = 0;
  EXPECT_EQ(pitch->GetDisplacement(), 5);

  LooseEntry rest(2);
  // A rest yields an empty collection and not null, so callers can loop over the result without a
  // check.
  std::unique_ptr<FCNotePitches> none(rest.entry.CreateNotePitches());
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetCount(), 0);
}

// The three numbers of a note are displacement, raiseLower and ID. In the second case 3 against 4
// settles the order, although the raiseLower values 1 and -1 point the other way.
struct PitchCase {
  NoteSpec a;
  NoteSpec b;
  bool identical;
  bool lower;  // a lower than b
};

TEST_F(NoteEntryTest, PitchComparisons) {
  const PitchCase cases[] = {
      {{3, 1, 1}, {3, 1, 2}, true, false},    // IDs do not matter
      {{3, 1, 1}, {4, -1, 2}, false, true},   // displacement first
      {{3, -1, 1}, {3, 1, 2}, false, true},   // then raise/lower
      {{3, 1, 1}, {3, -1, 2}, false, false},
  };
  for (const PitchCase& c : cases) {
    LooseEntry loose(1, {c.a, c.b});
    // With every flag bit set on one side only, the comparisons fail if they look at anything
    // beyond the pitch.
    loose.record.notes[1].noteFlags = 0xFFFFFFFF;
    FCNote* a = loose.entry.GetItemAt(0);
    FCNote* b = loose.entry.GetItemAt(1);
    EXPECT_EQ(a->IsIdenticalPitch(b), c.identical);
    EXPECT_EQ(a->IsLowerPitchThan(b), c.lower);
    EXPECT_FALSE(a->IsLowerPitchThan(a));
  }
}

TEST_F(NoteEntryTest, NoteFlagsOnTheEntry) {
  LooseEntry loose(12, {{.noteID = 1}});
  FCNote* note = loose.entry.GetItemAt(0);
  // A mix of other bits surrounds the articulation flag, so a setter that overwrites the word
  // instead of changing its one bit is caught.
  loose.record.flags = 0x12345678 & ~kEntryArticulation;
  note->_SetArticulationEntryFlag(true);
  EXPECT_EQ(uint32_t{loose.record.flags}, (0x12345678 & ~kEntryArticulation) | kEntryArticulation);
  note->_SetArticulationEntryFlag(false);
  note->_SetSpecialAltsEntryFlag(true);
  note->_SetNoteDetailEntryFlag(true);
  EXPECT_EQ(uint32_t{loose.record.flags}, (0x12345678 & ~kEntryArticulation) | kEntrySpecialAlterations |
                                    kEntryNoteDetail);
  EXPECT_EQ(note->_GetEntryNumber(), 12u);

  // An entry object may have no record. Its notes then report entry number 0, and setting a flag
  // must return without touching memory.
  FCNoteEntry recordless(nullptr, nullptr, 1, 1);
  FCNote orphan(0, &loose.record.notes[0], &recordless);
  EXPECT_EQ(orphan._GetEntryNumber(), 0u);
  orphan._SetArticulationEntryFlag(true);  // nothing to flag
}

// Entries from a host frame: their place in it, the frame's tuplets and shallow clones.
class FramedEntryTest : public testsupport::HostFixture {
 protected:
  // Three entries go into one layer and the tuplet record hangs on the middle one. That entry has
  // to be added first, as its number is part of the record's key. The two settings make the
  // definition differ from a zeroed one.
  void SetUp() override {
    HostFixture::SetUp();
    MakeScore(2, 1, 4096, 5);
    AddEntry(6, 1, 0, 1024, {{}});
    tupletEntry = AddEntry(6, 1, 0, 1024, {{}});
    AddEntry(6, 1, 0, 1024, {{}});
    definition.setting1 = 3;
    definition.setting7 = -4;
    PutRecord(tags::kTuplet, finalehost::EntryKey(tupletEntry, 0), definition);
  }

  uint32_t tupletEntry = 0;
  EDTTuplet2005 definition{};
};

TEST_F(FramedEntryTest, TupletDefinitionByEntryNumberAndTupletNumber) {
  {
    // The inner block destroys the cell, and with it the hold on its frame, before the outstanding
    // frames are counted.
    FCNoteEntryCell cell(1, 6);
    ASSERT_TRUE(cell.Load());
    ASSERT_EQ(cell.GetCount(), 3);
    FCNoteEntry* entry = cell.GetItemAt(1);
    EDTTuplet2005 found{};
    // The first argument selects among the tuplets of this entry. Only number 0 was stored, so 1
    // finds nothing.
    EXPECT_FALSE(entry->_GetTupletDef(1, &found));
    ASSERT_TRUE(entry->_GetTupletDef(0, &found));
    EXPECT_EQ(std::memcmp(&found, &definition, sizeof found), 0);
    EXPECT_FALSE(cell.GetItemAt(0)->_GetTupletDef(0, &found));

    // By number, not by place: an entry carrying the number of the one the frame's tuplet
    // names finds that tuplet too.
    cell.GetFrame(0)->entries[0].entryNumber = tupletEntry;
    EXPECT_TRUE(cell.GetItemAt(0)->_GetTupletDef(0, &found));
    // The index goes by place in the frame: the first two entries share a number now and still
    // answer 0 and 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cell.GetItemAt(i)->_CalcTGFIndex(), i);
  }
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
}

TEST_F(FramedEntryTest, ShallowCloneSharesTheRecordWithoutLinks) {
  {
    FCNoteEntryCell cell(1, 6);
    ASSERT_TRUE(cell.Load());
    FCNoteEntry* entry = cell.GetItemAt(1);
    // The clone points into the frame held by the cell, so it must not outlive it; declared after
    // the cell, it is destroyed before it.
    std::unique_ptr<FCNoteEntry> clone(entry->CreateShallowClone());
    EXPECT_EQ(clone->GetEntryRecord(), entry->GetEntryRecord());
    EXPECT_EQ(clone->GetFrame(), entry->GetFrame());
    EXPECT_EQ(clone->GetStaff(), 6);
    EXPECT_EQ(clone->GetMeasure(), 1);
    EXPECT_EQ(clone->GetPrevious(), nullptr);
    EXPECT_EQ(clone->GetNext(), nullptr);
    ASSERT_EQ(clone->GetCount(), 1);
    EXPECT_NE(clone->GetItemAt(0), entry->GetItemAt(0));
    // The clone has note objects of its own, but they write to the same records as the original's.
    EXPECT_EQ(clone->GetItemAt(0)->GetNoteRecord(), entry->GetItemAt(0)->GetNoteRecord());
    // The clone has no previous entry and still knows its index 1, so the index cannot come from
    // counting links.
    EXPECT_EQ(clone->_CalcTGFIndex(), 1);
  }
  EXPECT_EQ(Host().FramesOutstanding(), 0u);
}

}  // namespace
