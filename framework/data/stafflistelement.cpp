/*
 * Maps staff-list modes to record types and fills an element from a staff number.
 */
#include "framework/data/stafflistelement.h"

#include <iterator>

namespace {

// The record types of staff-list modes 1 to 4.
constexpr uint32_t kStaffListTags[] = {tags::kStaffListMode1, tags::kStaffListMode2,
                                       tags::kStaffListMode3, tags::kStaffListMode4};

}  // namespace

uint32_t FCStaffListElement::ModeTag(STAFFLIST_MODES mode) {
  const int index = static_cast<int>(mode) - 1;
  // Mode 0 gives index -1 and mode 5 index 4, both outside the table.
  if (index < 0 || index >= static_cast<int>(std::size(kStaffListTags))) return 0;
  return kStaffListTags[index];
}

void FCStaffListElement::SetStaff(uint16_t staff) {
  WriteU16(0, staff);
  // An element that was never loaded gets its own bytes as data block here.
  dataBlock_ = record_;
  dataSize_ = kRecordSize;
}
