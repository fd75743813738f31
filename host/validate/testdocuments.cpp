/*
 * Makes the documents and selections that checks run a plug-in on. CheckDocuments gathers the
 * fixed set: an empty document, the example or the user's own, and a large regular one;
 * RandomDocument makes fuzzing cases from a seeded generator. The selection functions read a
 * document's extent from WholeDocument, so they must be called once its staves and measures are in
 * place. They address staves by slot, the place in the instrument list, and not by staff number.
 */
#include "host/validate/testdocuments.h"

#include <algorithm>
#include <cstring>

#include "boundary/tags.h"
#include "host/documentfile.h"
#include "host/file/scorefile.h"
#include "host/validate/examplescore.h"

namespace finalehost::validate {

namespace {

constexpr int16_t kLargeStaves = 8;
constexpr int kLargeLayers = 2;
constexpr int kEntriesPerLayer = 4;
constexpr int32_t kQuarter = 1024;
constexpr size_t kArticulationBytes = 10;  // the host's articulation record

RecordBytes BytesOf(const EDTTuplet2005& tuplet) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
  return RecordBytes(bytes, bytes + sizeof tuplet);
}

// Takes one draw from the generator for each byte, so changing a record's size shifts every random
// value after it.
RecordBytes RandomBytes(SeededRandom& random, size_t size) {
  RecordBytes bytes(size);
  for (uint8_t& byte : bytes) byte = random.Byte();
  return bytes;
}

// Compares all bytes of the region, so two that differ only in their instrument list are
// different.
bool SameRegion(const EREGION& a, const EREGION& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Adds a selection unless one with the same bounds is there already (a small document makes
// several of them alike).
void AddDistinct(std::vector<NamedSelection>& selections, std::string name, const EREGION& region) {
  // The first name given to a region stays and later ones are dropped, so the order of the calls
  // decides which name a report shows. Selections without a region never match.
  for (const NamedSelection& known : selections) {
    if (known.region && SameRegion(*known.region, region)) return;
  }
  selections.push_back({std::move(name), region});
}

// Casts without a range check: the caller must keep the value within 16 bits.
int16_t Narrow(int value) { return static_cast<int16_t>(value); }

}  // namespace

// Serves both as the large document's default definition and as the starting point of its tuplets.
// Fields not set here are zero.
EDTTuplet2005 LargeDefinition() {
  EDTTuplet2005 definition{};
  definition.optionFlags = 0x000A;
  definition.styleFlags = 0x2111;
  definition.setting1 = 96;
  return definition;
}

Document EmptyDocument() { return Document{}; }

bool ExampleDocument(const CheckSettings& settings, NamedDocument& document, std::string& error) {
  // Clears what a reused object held. On failure the name set below stays, while the document is
  // still empty.
  document = NamedDocument{};
  if (!settings.document.empty()) {
    document.name = "the document " + settings.document;
    // A score file or a MusicXML score, as run reads it.
    DocumentFile file;
    if (!ReadDocumentFile(settings.document, file, error)) return false;
    document.document = std::move(file.document);
    return true;
  }
  document.name = "the example document";
  return ParseScore(kExampleScoreText, kExampleScoreName, document.document, error);
}

// Strictness outside 1 to 10 is pulled to the nearer end: 0 gives 10 measures, 5 gives 50, 99
// gives 100.
int LargeDocumentMeasures(int strictness) { return 10 * std::clamp(strictness, 1, 10); }

// Uses no random numbers, so one measure count always gives the same document. Each measure has 8
// staves of 2 layers with 4 entries, 64 in all: 32 with a tuplet record and 32 with an
// articulation. Ten measures therefore hold 640 entries.
NamedDocument LargeDocument(int measures) {
  NamedDocument named{"the generated document of " + std::to_string(measures) + " measures", {}};
  Document& document = named.document;
  // Staff numbers with gaps, so that a slot taken for a staff number (or the other way round)
  // shows; in number order (the random documents of the higher strictness levels mix them).
  auto& slots = document.score.InstrumentList(kGlobalInstrumentList);
  // Slots 1 to 8 hold staves 1, 3, 5 and so on to 15, so only slot 1 equals its staff number.
  for (int16_t slot = 1; slot <= kLargeStaves; ++slot) slots.push_back(Narrow(2 * slot - 1));
  document.records.Put(tags::kTupletPrefs, ItemKey(0), BytesOf(LargeDefinition()));
  for (int measure = 1; measure <= measures; ++measure) {
    // Four quarters of 1024 make 4096, which the entries of a layer fill exactly.
    document.score.AddMeasure(kEntriesPerLayer * kQuarter);
    for (const int16_t staff : document.score.GlobalStaves()) {
      for (int layer = 0; layer < kLargeLayers; ++layer) {
        auto& entries = document.score.Layer(staff, Narrow(measure), layer);
        for (int i = 0; i < kEntriesPerLayer; ++i) {
          // Tuplets on the first and third entry of the first layer and the second and fourth
          // of the second: one beat of one cell holds exactly one tuplet.
          const bool tuplet = i % 2 == layer % 2;
          const EXENTRY entry = SingleNoteEntry(document.score.TakeEntryNumber(), kQuarter * i,
                                                kQuarter, tuplet ? kEntryTuplet : 0);
          entries.push_back(entry);
          if (tuplet) {
            EDTTuplet2005 different = LargeDefinition();
            // Differs from the default definition, so a tuplet record replaced by the default
            // shows as a change.
            different.styleFlags = 0x0042;
            different.position1 = Narrow(measure);
            // Together with the measure in position1 this makes every tuplet record unique, so two
            // swapped ones show. Staff 3, layer 1, entry 3 gives 12 + 2 + 1 = 15. Layer and entry
            // together stay within 0 to 3; more layers or entries would run into the next staff's
            // numbers and need a larger factor.
            different.setting2 = Narrow(staff * 4 + layer * 2 + i / 2);
            document.records.Put(tags::kTuplet, EntryKey(entry.entryNumber), BytesOf(different));
          } else {
            // An articulation on the other entries: a record a tuplet command has no business
            // with, beside the ones it works on.
            RecordBytes articulation(kArticulationBytes);
            // Keeps only the low eight bits, so numbers repeat after 256 measures.
            articulation[0] = static_cast<uint8_t>(measure);  // the articulation's number
            document.records.Put(tags::kArticulation, EntryKey(entry.entryNumber),
                                 std::move(articulation));
          }
        }
      }
    }
  }
  return named;
}

// The order is fixed: empty, example, large. When the example cannot be read the answer is false
// and the list holds just the empty document. A largeMeasures of zero or less means the size
// follows from the strictness.
bool CheckDocuments(const CheckSettings& settings, std::vector<NamedDocument>& documents,
                    std::string& error, int largeMeasures) {
  documents.clear();
  documents.push_back({"the empty document", EmptyDocument()});
  NamedDocument example;
  if (!ExampleDocument(settings, example, error)) return false;
  documents.push_back(std::move(example));
  documents.push_back(LargeDocument(
      largeMeasures > 0 ? largeMeasures : LargeDocumentMeasures(settings.strictness)));
  return true;
}

// One seed gives one document only while the draws keep their number and order. A draw added,
// removed or moved changes everything after it, and seeds from earlier reports then no longer
// reproduce their case.
Document RandomDocument(SeededRandom& random, bool reorderStaves) {
  Document document;
  auto& slots = document.score.InstrumentList(kGlobalInstrumentList);
  const int staves = random.Between(1, 4);
  // A staff number drawn twice is thrown away and drawn again. This ends because at most 4
  // different numbers are wanted out of 12.
  while (static_cast<int>(slots.size()) < staves) {
    const auto staff = Narrow(random.Between(1, 12));
    if (std::find(slots.begin(), slots.end(), staff) == slots.end()) slots.push_back(staff);
  }
  // Sorting draws nothing, so for one seed the flag changes only the order of the staves, and with
  // it which staff gets which of the music drawn below.
  if (!reorderStaves) std::sort(slots.begin(), slots.end());
  static constexpr int32_t kDurations[] = {2048, 3072, 4096, 6144};
  const int measures = random.Between(1, 6);
  for (int measure = 0; measure < measures; ++measure) {
    document.score.AddMeasure(kDurations[random.Between(0, 3)]);
  }
  // Starts at 1, so at least one of the four low bits is set.
  document.score.SetShownLayers(static_cast<uint8_t>(random.Between(1, 15)));
  // The remaining 15 in 100 documents have no default definition, a case the plug-in must cope
  // with as well.
  if (random.Chance(85)) {
    document.records.Put(tags::kTupletPrefs, ItemKey(0),
                         RandomBytes(random, sizeof(EDTTuplet2005)));
  }
  static constexpr int16_t kEntryDurations[] = {256, 512, 768, 1024};
  // Walks a copy, so the loop does not depend on the score's own list while music is added to that
  // score.
  for (const int16_t staff : std::vector<int16_t>(slots)) {
    for (int16_t measure = 1; measure <= measures; ++measure) {
      for (int layer = 0; layer < kHostLayers; ++layer) {
        if (!random.Chance(layer == 0 ? 70 : 25)) continue;
        auto& entries = document.score.Layer(staff, measure, layer);
        const int count = random.Between(0, 5);
        int32_t position = 0;
        // Only the start of an entry must lie inside the measure; the last one may run past its
        // end. In a measure of 2048, three entries of 768 start at 0, 768 and 1536, and the third
        // ends at 2304.
        for (int i = 0; i < count && position < document.score.MeasureDuration(measure); ++i) {
          const int16_t duration = kEntryDurations[random.Between(0, 3)];
          const bool tuplet = random.Chance(40);
          const EXENTRY entry = SingleNoteEntry(document.score.TakeEntryNumber(), position,
                                                duration, tuplet ? kEntryTuplet : 0);
          entries.push_back(entry);
          position += duration;
          // An entry with the tuplet flag usually has 1 or 2 records. One time in ten 0 is
          // possible too, so about 3 in 100 flagged entries have no record at all, a flag with
          // nothing behind it.
          const int tuplets = tuplet ? random.Between(random.Chance(10) ? 0 : 1, 2) : 0;
          for (int16_t incidence = 0; incidence < tuplets; ++incidence) {
            document.records.Put(tags::kTuplet, EntryKey(entry.entryNumber, incidence),
                                 RandomBytes(random, sizeof(EDTTuplet2005)));
          }
          if (random.Chance(15)) {
            document.records.Put(tags::kArticulation, EntryKey(entry.entryNumber),
                                 RandomBytes(random, kArticulationBytes));
          }
        }
      }
    }
  }
  return document;
}

std::vector<NamedSelection> UsualSelections(const Document& document) {
  const EREGION whole = document.WholeDocument();
  std::vector<NamedSelection> selections{{"the whole document", whole}};
  const int16_t measures = whole.endMeasure;
  const int16_t staves = whole.endSlot;
  // Without measures or staves there are no inner bounds or lengths to work out, so the whole
  // document is the only selection.
  if (measures == 0 || staves == 0) return selections;
  // Leaves out the outer measures and staves where there are enough: 5 measures give 2 to 4, and 2
  // measures keep 1 to 2. Two staves give just the second, so that one staff still lies outside.
  const int16_t innerFirstMeasure = measures >= 3 ? 2 : 1;
  const int16_t innerLastMeasure = measures >= 3 ? Narrow(measures - 1) : measures;
  const int16_t innerFirstSlot = staves >= 2 ? 2 : 1;
  const int16_t innerLastSlot = staves >= 3 ? Narrow(staves - 1) : staves;
  AddDistinct(selections, "the inner measures and staves",
              SlotRegion(innerFirstSlot, innerLastSlot, innerFirstMeasure, innerLastMeasure));
  const int32_t firstLength = document.score.MeasureDuration(1);
  const int32_t lastLength = document.score.MeasureDuration(measures);
  if (measures >= 2) {
    // Starts halfway through the first measure and ends just before the middle of the last: 2048
    // and 2047 for lengths of 4096. In a single measure that start would lie after the end, hence
    // the other branch, which takes 1024 to 3071.
    AddDistinct(selections, "parts of the first and the last measure",
                SlotRegion(1, staves, 1, measures, firstLength / 2, lastLength / 2 - 1));
  } else {
    AddDistinct(selections, "the middle of the measure",
                SlotRegion(1, staves, 1, 1, firstLength / 4, firstLength * 3 / 4 - 1));
  }
  AddDistinct(selections, "the first beat of the first cell",
              SlotRegion(1, 1, 1, 1, 0, kQuarter - 1));
  return selections;
}

// Regions a plug-in should survive though no ordinary selection looks like them. They are built
// for an empty document too, where the lower bounds of 1 keep slots and measures from falling to 0
// or below by accident.
std::vector<NamedSelection> OddSelections(const Document& document, int strictness) {
  const EREGION whole = document.WholeDocument();
  const int16_t measures = whole.endMeasure;
  const int16_t staves = whole.endSlot;
  std::vector<NamedSelection> selections;
  AddDistinct(selections, "an empty selection", EREGION{});
  AddDistinct(selections, "a selection whose start lies after its end in one measure",
              SlotRegion(1, std::max<int16_t>(staves, 1), 1, 1, 2 * kQuarter, kQuarter - 1));
  // With one measure and one staff, swapping start and end changes nothing, so there is no
  // reversed selection to make.
  if (measures >= 2 || staves >= 2) {
    AddDistinct(selections, "a reversed selection",
                SlotRegion(std::max<int16_t>(staves, 1), 1, std::max<int16_t>(measures, 1), 1));
  }
  // Overlaps the document and then leaves it: with 5 measures and 2 staves it covers measures 4 to
  // 8 and slots 1 to 4. The next one starts after the last measure, at 6 to 9, and so holds no
  // music.
  AddDistinct(selections, "a selection reaching past the end",
              SlotRegion(1, Narrow(staves + 2), std::max<int16_t>(1, Narrow(measures - 1)),
                         Narrow(measures + 3)));
  AddDistinct(selections, "a selection beyond the end",
              SlotRegion(1, std::max<int16_t>(staves, 1), Narrow(measures + 1),
                         Narrow(measures + 4)));
  if (strictness >= 6) {
    AddDistinct(selections, "a selection starting before the first measure and staff",
                SlotRegion(-1, 1, -2, 1));
  }
  return selections;
}

EREGION RandomSelection(const Document& document, SeededRandom& random) {
  const EREGION whole = document.WholeDocument();
  // Between needs its low bound to be no greater than its high one, which a range from 1 to 0
  // would break. Nothing is drawn in this case.
  if (whole.endMeasure == 0 || whole.endSlot == 0) return whole;
  const auto startMeasure = Narrow(random.Between(1, whole.endMeasure));
  // Each end is drawn from its start upwards, so the region is never reversed; OddSelections
  // covers that case.
  const auto endMeasure = Narrow(random.Between(startMeasure, whole.endMeasure));
  const auto startSlot = Narrow(random.Between(1, whole.endSlot));
  const auto endSlot = Narrow(random.Between(startSlot, whole.endSlot));
  const int32_t startPos =
      random.Chance(50) ? 0 : random.Between(0, document.score.MeasureDuration(startMeasure));
  int32_t endPos = kRegionEndOfMeasure;
  if (random.Chance(50)) {
    // Within one measure the end must not come before the start, while in a later measure it may
    // be anywhere from 0.
    const int32_t low = startMeasure == endMeasure ? startPos : 0;
    endPos = random.Between(low, std::max(low, document.score.MeasureDuration(endMeasure)));
  }
  return SlotRegion(startSlot, endSlot, startMeasure, endMeasure, startPos, endPos);
}

// Positions and the instrument list are told only when they differ from the usual, so a plain
// region stays short: "measures 2-4, staves 1". The staves are slots: in the large document slot 2
// is staff 3.
std::string DescribeRegion(const std::optional<EREGION>& region) {
  if (!region) return "no region record";
  auto span = [](int first, int last) {
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
  };
  std::string text = "measures " + span(region->startMeasure, region->endMeasure) + ", staves " +
                     span(region->startSlot, region->endSlot);
  if (region->startPos != 0 || region->endPos != kRegionEndOfMeasure) {
    text += ", positions " + std::to_string(region->startPos) + " to " +
            (region->endPos == kRegionEndOfMeasure ? std::string("the end")
                                                   : std::to_string(region->endPos));
  }
  if (region->startInstList != kGlobalInstrumentList) {
    text += ", instrument list " + std::to_string(region->startInstList);
  }
  return text;
}

}  // namespace finalehost::validate
