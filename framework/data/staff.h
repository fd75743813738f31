// FCStaff: the record of one staff, loaded by its staff number; it decodes the staff's
// transposition and gives its full name. FCCurrentStaffSpec: the staff record in effect at one
// position of one measure, loaded from a note entry.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/noinciother.h"

class FCNoteEntry;
class FCString;

class FCStaff : public __FCFixedSizeRecord<FCStaff, __FCNoInciOther, 114> {
 public:
  FCStaff();
  FCStaff(const FCStaff&) = delete;
  FCStaff& operator=(const FCStaff&) = delete;

  const char* ClassName() override { return "FCStaff"; }
  uint32_t Tag() override { return tags::kStaff; }
  uint32_t EnigmaVersion() override { return 0x0F000000; }
  __FCBaseData* CreateObject() override { return new FCStaff; }

  // The interval in diatonic steps and the chromatic alteration of the transposition, in
  // either of its two encodings.
  int GetTransposeInterval() const;
  int GetTransposeAlteration() const;
  uint16_t GetFullNameTextBlock() const;

  // The staff's full name, from its text block; never null (empty without a text), and owned
  // by the caller.
  FCString* CreateFullNameString();
  // The same without the host's font tags.
  FCString* CreateTrimmedFullNameString();

 protected:
  static constexpr int kTranspositionOffset = 20;
  static constexpr int kFullNameOffset = 30;
};

class FCCurrentStaffSpec : public FCStaff {
 public:
  const char* ClassName() override { return "FCCurrentStaffSpec"; }
  uint32_t Tag() override { return tags::kStaffSpec; }

  // Loaded only from a note entry: the item-number operations answer false or 0 without a
  // host call (and so does LoadFirst).
  bool Load(uint16_t) override { return false; }
  bool SaveAs(uint16_t) override { return false; }
  bool SaveNew() override { return false; }
  uint16_t GetItemNo() override { return 0; }

  // The staff record in effect at the entry: its staff, measure and position.
  bool Load(FCNoteEntry* entry);
};
