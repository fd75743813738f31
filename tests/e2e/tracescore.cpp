/*
 * Builds the score whose host calls are traced, and a selection over part of it. One tuplet
 * definition is stored as the document's tuplet preferences, and the tuplets put on entries either
 * equal it or are copies with a few fields changed. MakeTraceScore comes first, because
 * OneTupletSelection narrows the region of the document it built.
 */
#include "tests/e2e/tracescore.h"

#include <string>

#include "boundary/tags.h"

namespace testsupport {

namespace {

EDTTuplet2005 Definition() {
  EDTTuplet2005 tuplet{};
  tuplet.styleFlags = 0x2111;
  tuplet.optionFlags = 0x000A;
  tuplet.position2 = 12;
  tuplet.setting1 = 96;
  return tuplet;
}

EDTTuplet2005 Different() {
  EDTTuplet2005 tuplet = Definition();
  tuplet.styleFlags = 0x8043;
  tuplet.setting2 = 5;
  return tuplet;
}

EDTTuplet2005 Moved() {
  EDTTuplet2005 tuplet = Definition();
  tuplet.position1 = -30;
  return tuplet;
}

}  // namespace

void TraceScore::MakeTraceScore() {
  using finalehost::EntryKey;
  using tags::kTuplet;
  MakeScore(2, 2);
  // 0x0B is binary 1011: bits 0, 1 and 3 are set, so layer 2 stays hidden.
  Document().score.SetShownLayers(0x0B);
  PutRecord(tags::kTupletPrefs, finalehost::ItemKey(0), Definition());
  const auto withTuplets = [&](int16_t staff, int16_t measure, int layer, int16_t duration,
                               std::initializer_list<EDTTuplet2005> tuplets) {
    const uint32_t number = AddEntry(staff, measure, layer, duration, {{2, 0, 1}});
    AddEntryFlags(number, kEntryTuplet);
    // Records of one entry are keyed 0, 1 and so on, in list order.
    int16_t incidence = 0;
    for (const EDTTuplet2005& tuplet : tuplets) {
      PutRecord(tags::kTuplet, EntryKey(number, incidence++), tuplet);
    }
  };
  withTuplets(1, 1, 0, 1024, {Different(), Moved()});
  AddEntry(1, 1, 0, 1024, {{4, 0, 1}});
  withTuplets(1, 1, 0, 1024, {});  // the flag without a record
  withTuplets(1, 1, 1, 2048, {Definition()});
  withTuplets(1, 2, 0, 1024, {Different()});  // at 0, before the one-tuplet selection
  AddEntry(2, 2, 3, 1024);                    // a rest
  withTuplets(2, 2, 3, 1024, {Moved()});      // at 1024
  withTuplets(2, 2, 2, 1024, {Different()});  // on the hidden layer
}

EREGION TraceScore::OneTupletSelection() {
  EREGION region = Document().WholeDocument();
  region.startMeasure = 2;
  // Position 512 lies after the staff 1 tuplet at 0 and before the staff 2 tuplet at 1024.
  region.startPos = 512;
  return region;
}

}  // namespace testsupport
