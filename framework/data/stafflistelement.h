// FCStaffListElement: one staff of a staff list, a small fixed-size record; FCStaffListElements:
// the elements of one list.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/datacollections.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/inciother.h"

// The list number is the item number, the place in the list the incidence. The lists come in
// several kinds, one record type each, chosen by customTag.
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
