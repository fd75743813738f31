/*
 * Prepares the current host for a test and reads back what the code under test did to it.
 * MakeScore, AddEntry, PutRecord and Select build up the document, and the call queries filter the
 * two logs that the host keeps, one for entry calls and one for data record calls. State lives in
 * the host rather than in the fixture, so it must be reset between cases that count calls. Staves
 * and measures have to exist before PutMeasureAndStaffRecords, which takes its keys from the
 * score.
 */
#include "tests/support/hostfixture.h"

#include <utility>

#include "boundary/tags.h"

namespace testsupport {

void HostFixture::ResetHost() {
  Host().Reset();
  Host().LogCalls(true);
}

// Removes the filler set by FillFailedLoads, so that it is not called after the test whose
// variables it may refer to has ended.
void HostFixture::TearDown() { Host().SetFailedLoadFiller(nullptr); }

// Empties both logs and leaves the document and its records alone, so a test can set up its data
// first and then count only the calls that follow.
void HostFixture::ResetHostCalls() {
  Host().Calls().clear();
  Host().DataRecordCalls().clear();
}

std::vector<finalehost::DataRecordCall> HostFixture::CallsOf(const char* entry,
                                                             uint32_t tag) const {
  std::vector<finalehost::DataRecordCall> found;
  for (const finalehost::DataRecordCall& call : AllCalls()) {
    // A tag of 0 matches calls of any tag. The matches are copied, so the result stays valid when
    // the log is cleared.
    if (call.entry == entry && (tag == 0 || call.tag == tag)) found.push_back(call);
  }
  return found;
}

// Returns the host's own list by reference, so it grows with later calls and is emptied by
// ResetHostCalls.
const std::vector<finalehost::DataRecordCall>& HostFixture::AllCalls() const {
  return finalehost::Host::Current().DataRecordCalls();
}

std::vector<finalehost::EntryCall> HostFixture::CallsTo(finalehost::EntryId entry) const {
  std::vector<finalehost::EntryCall> found;
  for (const finalehost::EntryCall& call : finalehost::Host::Current().Calls()) {
    if (call.entry == entry) found.push_back(call);
  }
  return found;
}

void HostFixture::FillFailedLoads(finalehost::Host::FailedLoadFiller filler) {
  Host().SetFailedLoadFiller(std::move(filler));
}

void HostFixture::MakeScore(int staves, int measures, int32_t measureDuration,
                            int16_t firstStaff) {
  // The staff list is replaced, but measures are added to those already there. Three staves from
  // firstStaff 4 are numbered 4, 5 and 6.
  auto& list = Document().score.InstrumentList(finalehost::kGlobalInstrumentList);
  list.clear();
  for (int i = 0; i < staves; ++i) list.push_back(static_cast<int16_t>(firstStaff + i));
  for (int i = 0; i < measures; ++i) Document().score.AddMeasure(measureDuration);
}

void HostFixture::PutMeasureAndStaffRecords() {
  for (int16_t measure = 1; measure <= Document().score.MeasureCount(); ++measure) {
    PutRecord(tags::kMeasure, finalehost::ItemKey(static_cast<uint16_t>(measure)),
              std::vector<uint8_t>(26, 0));
  }
  for (int16_t staff : Document().score.GlobalStaves()) {
    PutRecord(tags::kStaff, finalehost::ItemKey(static_cast<uint16_t>(staff)),
              std::vector<uint8_t>(114, 0));
  }
}

uint32_t HostFixture::AddEntry(int16_t staff, int16_t measure, int layerIndex, int16_t duration,
                               std::initializer_list<NoteSpec> notes) {
  auto& layer = Document().score.Layer(staff, measure, layerIndex);
  int32_t position = 0;
  // The new entry starts where the layer's earlier ones end: after two entries of 1024 its
  // position is 2048.
  for (const EXENTRY& entry : layer) position += entry.duration;
  EXENTRY entry{};
  entry.entryNumber = Document().score.TakeEntryNumber();
  entry.duration = duration;
  entry.position = position;
  entry.flags = notes.size() > 0 ? kEntryNote : 0;
  int index = 0;
  for (const NoteSpec& spec : notes) {
    // Notes beyond the slots of an entry are dropped silently, and noteCount then gives the number
    // stored.
    if (index == kEntryNoteSlots) break;
    EXNOTE& note = entry.notes[index++];
    note.displacement = spec.displacement;
    note.raiseLower = spec.raiseLower;
    // The index has already moved on, so notes without an ID are numbered from 1.
    note.noteID = spec.noteID != 0 ? spec.noteID : static_cast<int16_t>(index);
    // The low five bits of the ID are repeated in bits 16-20 of the flags, so an ID of 33 appears
    // there as 1.
    note.noteFlags = kNoteCreated | (static_cast<uint32_t>(note.noteID & 0x1F) << 16);
  }
  entry.noteCount = static_cast<int16_t>(index);
  layer.push_back(entry);
  return entry.entryNumber;
}

void HostFixture::AddEntryFlags(uint32_t number, uint32_t flags) {
  for (const auto& [cell, music] : Document().score.Cells()) {
    for (int layer = 0; layer < finalehost::kHostLayers; ++layer) {
      for (size_t i = 0; i < music.layers[layer].size(); ++i) {
        if (music.layers[layer][i].entryNumber != number) continue;
        // Cells are read-only in this loop, so the entry is changed through Layer, with the same
        // cell, layer and index. The search ends at the first match.
        Document().score.Layer(cell.first, cell.second, layer)[i].flags |= flags;
        return;
      }
    }
  }
  ADD_FAILURE() << "no entry numbered " << number;
}

void HostFixture::PutRecord(uint32_t tag, const finalehost::RecordKey& key,
                            std::vector<uint8_t> bytes) {
  Records().Put(tag, key, std::move(bytes));
}

void HostFixture::Select(int16_t startSlot, int16_t startMeasure, int16_t endSlot,
                         int16_t endMeasure, int32_t startPos, int32_t endPos) {
  // The region takes both slots before both measures, unlike the parameters of this method, which
  // go from start to end.
  Document().selection =
      finalehost::SlotRegion(startSlot, endSlot, startMeasure, endMeasure, startPos, endPos);
}

}  // namespace testsupport
