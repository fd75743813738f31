// Small fixed-size records that add nothing to the load and save protocol but their identity:
// clef definitions, the general preferences, the elements of staff lists (and the collection
// of one list), and the MIDI expressions of a cell.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/datacollections.h"
#include "framework/data/details.h"
#include "framework/data/families.h"
#include "framework/data/fixedrecord.h"

// A clef definition, by clef number.
class FCClefDef : public __FCFixedSizeRecord<FCClefDef, __FCGlobals, 18> {
 public:
  const char* ClassName() override { return "FCClefDef"; }
  uint32_t Tag() override { return tags::kClefDef; }
  __FCBaseData* CreateObject() override { return new FCClefDef; }

  // The clef's offset in staff steps, which places a note's displacement on the staff.
  int16_t GetStaffOffset() const { return ReadS16(0); }
};

// The general preferences, by preferences number (LoadFirst: number 1). The record keeps an
// older layout version than the framework's.
class FCGeneralPrefs : public __FCFixedSizeRecord<FCGeneralPrefs, __FCPrefsBase, 66> {
 public:
  const char* ClassName() override { return "FCGeneralPrefs"; }
  uint32_t Tag() override { return tags::kGeneralPrefs; }
  uint32_t EnigmaVersion() override { return 0x0D000000; }
  __FCBaseData* CreateObject() override { return new FCGeneralPrefs; }

  // Twelve times the octave base of note names (the word at byte 40).
  int16_t GetOctaveReference() const { return ReadS16(40); }
  // The octave base: the reference divided by 12, toward zero.
  int16_t CalcOctaveBase() const { return static_cast<int16_t>(GetOctaveReference() / 12); }
};

// One staff of a staff list: the list number is the item number, the place in the list the
// incidence. The lists come in several kinds, one record type each, chosen by customTag.
class FCStaffListElement : public __FCFixedSizeRecord<FCStaffListElement, __FCInciOther, 2> {
 public:
  // Mode 0 consults no staff list; modes 1 to 4 are the kinds of list. The host gives them no
  // names of their own.
  enum STAFFLIST_MODES : int {};
  static constexpr uint32_t kDefaultTag = tags::kStaffListMode1;
  // The record type of a mode's lists; 0 for mode 0 and for a mode that does not exist.
  static uint32_t ModeTag(STAFFLIST_MODES mode);

  const char* ClassName() override { return "FCStaffListElement"; }
  uint32_t Tag() override { return customTag_ != 0 ? customTag_ : kDefaultTag; }
  __FCBaseData* CreateObject() override { return new FCStaffListElement; }

  uint16_t GetStaff() const { return ReadU16(0); }
  // The staff is the whole record: setting it fills the record, ready to be saved.
  void SetStaff(uint16_t staff);
};

// The elements of one staff list; set customTag to the tag of the kind of list wanted.
class FCStaffListElements : public __FCCollectionInciOther {
 public:
  const char* ClassName() override { return "FCStaffListElements"; }
  FCStaffListElement* CreateElement() override { return new FCStaffListElement; }
  FCStaffListElement* GetItemAt(int index) const {
    return static_cast<FCStaffListElement*>(__FCCollection::GetItemAt(index));
  }
};

// A MIDI expression of a cell, walked through the cell's incidences.
class FCMidiExpression : public __FCFixedSizeRecord<FCMidiExpression, __FCCellDetail, 10> {
 public:
  const char* ClassName() override { return "FCMidiExpression"; }
  uint32_t Tag() override { return tags::kMidiExpression; }
  __FCBaseData* CreateObject() override { return new FCMidiExpression; }

  // The expression's position within its measure.
  int32_t GetMeasurePos() const;
};
