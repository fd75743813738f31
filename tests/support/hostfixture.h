// The fixture of every test that runs code against the substitute host in its own process
// (the framework, the plug-in's commands, the host call layer): a fresh host with one empty
// document for every test, every call logged and looked up by entry, and small builders for
// the music the test needs. Refusals are told to the host itself (Host().Refuse).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "host/host.h"
#include "boundary/records.h"

namespace testsupport {

// A note of an entry to build: displacement, raise/lower, note ID.
struct NoteSpec {
  int16_t displacement = 0;
  int16_t raiseLower = 0;
  int16_t noteID = 0;
};

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetHost(); }
  void TearDown() override;

  // A fresh host: one empty document, nothing counted, logged, refused or shown, and every
  // call logged from here on.
  void ResetHost();
  // Forgets the calls logged so far; the document stays.
  void ResetHostCalls();

  finalehost::Host& Host() { return finalehost::Host::Current(); }
  finalehost::Document& Document() { return Host().CurrentDocument(); }
  finalehost::RecordStore& Records() { return Document().records; }

  // The data-record calls that reached the host, of one entry and, when given, one tag.
  std::vector<finalehost::DataRecordCall> CallsOf(const char* entry, uint32_t tag = 0) const;
  const std::vector<finalehost::DataRecordCall>& AllCalls() const;
  // The calls of one entry, with their arguments.
  std::vector<finalehost::EntryCall> CallsTo(finalehost::EntryId entry) const;
  // Makes the host write into the block of every load that answers 0 (see Host).
  void FillFailedLoads(finalehost::Host::FailedLoadFiller filler);

  // Staves firstStaff, firstStaff+1, ... in slots 1, 2, ... of the global instrument list,
  // and `measures` measures of `measureDuration` units each.
  void MakeScore(int staves, int measures, int32_t measureDuration = 4096,
                 int16_t firstStaff = 1);

  // Puts a measure record (zeroed) for every measure of the score and a staff record (zeroed)
  // for every staff of the global list, as the records FCMeasure and FCStaff load.
  void PutMeasureAndStaffRecords();

  // Appends an entry to a cell's layer (index from 0), numbered by the host, at the position
  // after the entries already there, and answers its number (a reference into the layer would
  // dangle once the next entry moves it). No notes makes a rest.
  uint32_t AddEntry(int16_t staff, int16_t measure, int layerIndex, int16_t duration,
                    std::initializer_list<NoteSpec> notes = {});
  // Sets `flags` on the entry numbered `number` (kEntryTuplet on an entry given tuplets).
  void AddEntryFlags(uint32_t number, uint32_t flags);

  // Puts a record into the document.
  void PutRecord(uint32_t tag, const finalehost::RecordKey& key, std::vector<uint8_t> bytes);
  template <typename Record>
  void PutRecord(uint32_t tag, const finalehost::RecordKey& key, const Record& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    PutRecord(tag, key, std::vector<uint8_t>(bytes, bytes + sizeof record));
  }
  const finalehost::RecordBytes* FindRecord(uint32_t tag, const finalehost::RecordKey& key) {
    return Records().Find(tag, key);
  }

  // The selection the host reports, in slots of the global list.
  void Select(int16_t startSlot, int16_t startMeasure, int16_t endSlot, int16_t endMeasure,
              int32_t startPos = 0, int32_t endPos = kRegionEndOfMeasure);
};

}  // namespace testsupport
