// What a tuplet command may change: the tuplets of the entries inside the selection and the
// Default Tuplet Definition, and nothing else of the document.
#include "host/validate/scope.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "boundary/tags.h"

namespace {

using finalehost::Document;
using finalehost::EntryKey;
using finalehost::ItemKey;
using finalehost::RecordBytes;
using finalehost::validate::ChangesBeyondScope;

// Two staves of two measures of 4096, four quarter entries a cell numbered from 1 in cell
// order (staff 1 measure 1: entries 1-4, staff 1 measure 2: 5-8, staff 2 measure 1: 9-12, ...),
// each with a tuplet, and a definition.
Document SmallDocument() {
  Document document;
  // Slots are positions in this list, counted from 1: slot 1 shows staff 1 and slot 2 staff 2. The
  // selection names slots, while the cells below are addressed by staff.
  document.score.InstrumentList(finalehost::kGlobalInstrumentList) = {1, 2};
  document.records.Put(tags::kTupletPrefs, ItemKey(0), RecordBytes(30, 0));
  document.score.AddMeasure(4096);
  document.score.AddMeasure(4096);
  for (int16_t staff = 1; staff <= 2; ++staff) {
    for (int16_t measure = 1; measure <= 2; ++measure) {
      for (int i = 0; i < 4; ++i) {
        // Entry numbers come out as 8 * (staff - 1) + 4 * (measure - 1) + i + 1, from 1 to 16.
        // Entry 10 is thus staff 2, measure 1, position 1024. The cases rely on this order, and on
        // 99 being unused.
        const EXENTRY entry = finalehost::SingleNoteEntry(document.score.TakeEntryNumber(),
                                                          1024 * i, 1024, kEntryTuplet);
        document.score.Layer(staff, measure, 0).push_back(entry);
        // The bytes are filled with 1 so that a case can make a real difference by writing another
        // value.
        document.records.Put(tags::kTuplet, EntryKey(entry.entryNumber), RecordBytes(30, 1));
      }
    }
  }
  return document;
}

// Staff 1 (slot 1), measure 1 from position 1024 to 2048: entries 2 and 3.
EREGION Selection() {
  EREGION region{};
  region.startSlot = region.endSlot = 1;
  // Both positions are inclusive. Entry 3 at 2048 is still inside, while entry 1 at 0 and entry 4
  // at 3072 are the nearest ones outside.
  region.startMeasure = region.endMeasure = 1;
  region.startPos = 1024;
  region.endPos = 2048;
  return region;
}

// Writes 2 over the stored 1 and keeps the length of 30 bytes, so the record differs in content
// alone.
void ChangeTuplet(Document& document, uint32_t entry) {
  document.records.Put(tags::kTuplet, EntryKey(entry), RecordBytes(30, 2));
}

// One edit made to a copy of the small document, with the verdict expected for it.
struct ScopeCase {
  const char* what;
  std::function<void(Document&)> change;
  // Passes no region at all instead of Selection(); then even the tuplet of entry 2 counts as
  // outside.
  bool nullSelection;
  // A part of the one problem expected, so a case may leave out the start or the end of the
  // message.
  const char* problem;  // empty: within scope
};

// The outside cases differ from an allowed one in a single respect. Entries 6 and 10 both sit at
// position 1024, which would be inside by position; only the measure rules out the first and only
// the staff the second. Likewise the definition, item 0 of its tag, may change but not be removed,
// and item 1 of the same tag is no definition.
const ScopeCase kCases[] = {
    {"a tuplet inside", [](Document& d) { ChangeTuplet(d, 2); }, false, ""},
    {"the last tuplet inside", [](Document& d) { ChangeTuplet(d, 3); }, false, ""},
    {"the definition",
     [](Document& d) { d.records.Put(tags::kTupletPrefs, ItemKey(0), RecordBytes(30, 7)); }, false,
     ""},
    {"a tuplet before the start position", [](Document& d) { ChangeTuplet(d, 1); }, false,
     "the tuplet record of entry 1 (incidence 0) changed outside the selection"},
    {"a tuplet after the end position", [](Document& d) { ChangeTuplet(d, 4); }, false,
     "the tuplet record of entry 4 (incidence 0) changed outside the selection"},
    {"a tuplet in the next measure", [](Document& d) { ChangeTuplet(d, 6); }, false,
     "entry 6 (incidence 0) changed outside the selection"},
    {"a tuplet on the other staff", [](Document& d) { ChangeTuplet(d, 10); }, false,
     "entry 10 (incidence 0) changed outside the selection"},
    {"a tuplet added to an entry outside",
     [](Document& d) { d.records.Put(tags::kTuplet, EntryKey(7, 1), RecordBytes(30, 0)); }, false,
     "entry 7 (incidence 1) added outside the selection"},
    {"a tuplet of an entry that does not exist",
     [](Document& d) { d.records.Put(tags::kTuplet, EntryKey(99), RecordBytes(30, 0)); }, false,
     "entry 99 (incidence 0) added outside the selection"},
    {"any tuplet with a null selection", [](Document& d) { ChangeTuplet(d, 2); }, true,
     "entry 2 (incidence 0) changed outside the selection"},
    {"the definition removed",
     [](Document& d) { d.records.Delete(tags::kTupletPrefs, ItemKey(0)); }, false,
     "the Default Tuplet Definition removed"},
    {"an articulation of an entry inside",
     [](Document& d) { d.records.Put(tags::kArticulation, EntryKey(2), RecordBytes(10, 0)); },
     false, "'edIM' record of entry 2 (incidence 0) added: a tuplet command may change only"},
    {"a record of another kind",
     [](Document& d) { d.records.Put(tags::FourCharTag("MINI"), ItemKey(3), RecordBytes{1}); },
     false, "'MINI' record of item 3 (incidence 0) added"},
    {"another preference record",
     [](Document& d) { d.records.Put(tags::kTupletPrefs, ItemKey(1), RecordBytes(30, 0)); }, false,
     "'pfTP' record 1 added"},
    {"the music of a cell inside", [](Document& d) { d.score.Layer(1, 1, 0)[1].duration = 512; },
     false, "the music of staff 1 in measure 1 changed"},
    {"a measure added", [](Document& d) { d.score.AddMeasure(4096); }, false,
     "the score's staves, measures, layers or entry numbering changed"},
    {"the stored selection", [](Document& d) { d.selection.endMeasure = 2; }, false,
     "the selection stored in the document changed"},
};

// GoogleTest finds this by argument lookup and prints the case's text; without it a failure would
// show the struct as raw bytes.
void PrintTo(const ScopeCase& scope, std::ostream* out) { *out << scope.what; }

class Scope : public testing::TestWithParam<ScopeCase> {};

TEST_P(Scope, AllowsTheTupletsOfTheSelectionAndTheDefinitionOnly) {
  const ScopeCase& scope = GetParam();
  Document before = SmallDocument();
  const EREGION selection = Selection();
  // Stored before the copy is made, so that both documents start with the same selection and a
  // difference in it can come only from the case's own change.
  before.selection = selection;
  Document after = before;
  scope.change(after);
  const auto problems = ChangesBeyondScope(
      before, after, scope.nullSelection ? nullptr : &selection, before.selection);
  // An empty text asks for no problem at all. The message calls front() on the list, which is
  // evaluated only when the expectation fails, hence only when there is a problem to show.
  if (std::string(scope.problem).empty()) {
    EXPECT_TRUE(problems.empty()) << scope.what << ": " << problems.front();
    return;
  }
  // Exactly one: a single edit must not be reported under several headings. The assertion also
  // guards front() below against an empty list.
  ASSERT_EQ(problems.size(), 1u) << scope.what;
  EXPECT_NE(problems.front().find(scope.problem), std::string::npos)
      << scope.what << ": " << problems.front();
}

INSTANTIATE_TEST_SUITE_P(Validate, Scope, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScopeCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and the
                           // names must be unique: "a tuplet inside" becomes "a_tuplet_inside".
                           // Two texts that differ only in punctuation would collide.
                           std::string name;
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

TEST(Scope, AnEmptyInstrumentListIsNoList) {
  Document before;
  Document after;
  // Called for its side effect: asking a document that may be changed for a list creates it,
  // empty. The other document has none, and the comparison must treat the two as equal.
  after.score.InstrumentList(finalehost::kGlobalInstrumentList);
  EXPECT_TRUE(finalehost::validate::AnyChanges(before, after).empty());
}

}  // namespace
