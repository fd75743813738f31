/*
 * Reads and writes expression assignments as words at fixed offsets in a 24-byte record, and
 * collects those that show on one cell's staff. Changes stay in the record until it is saved.
 * LoadAllInCell reads a measure's assignments one by one and lets IsVisibleOnStaff decide which to
 * keep.
 */
#include "framework/regions/expressions.h"

#include <cstdint>
#include <memory>

#include "framework/data/cell.h"
#include "framework/data/measure.h"
#include "framework/regions/textexpressiondef.h"

namespace {
// The measure flag that tells that a measure carries expressions.
constexpr uint16_t kMeasureHasExpressions = 0x4000;
}  // namespace

FCExpression::FCExpression() {
  dataBlock_ = record_;
  dataSize_ = kRecordSize;
}

int32_t FCExpression::GetMeasurePos() const {
  // The low word is signed, so it can lower the high half: high 1 with low -1 gives 65536 - 1 =
  // 65535. The sum is unsigned to avoid signed overflow.
  const auto high = static_cast<uint32_t>(ReadU16(kPositionHighOffset)) << 16;
  return static_cast<int32_t>(high + static_cast<uint32_t>(int32_t{ReadS16(kPositionLowOffset)}));
}

FCTextExpressionDef* FCExpression::CreateTextExpressionDef() {
  if (IsShape()) return nullptr;
  auto* definition = new FCTextExpressionDef;
  definition->Load(GetTextExpressionID());
  return definition;
}

bool FCExpression::AssignTextExpressionDef(FCTextExpressionDef* definition) {
  if (definition == nullptr || definition->GetItemNo() == 0) return false;
  WriteU16(kTextExpressionOffset, definition->GetItemNo());
  // With the shape flag left set, IsShape would stay true and CreateTextExpressionDef would return
  // null despite the new number.
  WriteU16(kFlagsOffset, static_cast<uint16_t>(ReadU16(kFlagsOffset) & ~kShapeFlag));
  return true;
}

bool FCExpression::SaveNewToCell(FCCell* cell) {
  FCMeasure measure;
  const auto measureNumber = static_cast<uint16_t>(cell->GetMeasure());
  if (!measure.Load(measureNumber)) return false;
  measure._SetMeFlag(kMeasureHasExpressions, true);
  measure.Save();
  WriteU16(kStaffOffset, static_cast<uint16_t>(cell->GetStaff()));
  // Without a staff list the expression shows on its own staff alone, whatever the mode.
  WriteU16(kStaffListOffset, 0);
  return SaveNew(measureNumber);
}

bool FCExpression::IsVisibleOnStaff(int16_t staff, FCStaffListElement::STAFFLIST_MODES mode) {
  if (staff == GetStaff()) return true;
  if (GetStaffList() == 0 || mode == 0) return false;
  FCStaffListElements list;
  // A mode without a kind of its own reads the default kind of list.
  list.SetCustomTag(FCStaffListElement::ModeTag(mode));
  list.LoadAllForItem(GetStaffList());
  for (int i = 0; i < list.GetCount(); ++i) {
    if (list.GetItemAt(i)->GetStaff() == static_cast<uint16_t>(staff)) return true;
  }
  return false;
}

void FCExpressions::LoadAllInCell(FCCell* cell, FCStaffListElement::STAFFLIST_MODES mode) {
  ClearForLoad();
  // One scratch object takes every load, so a match has to be cloned before the next load
  // overwrites it.
  std::unique_ptr<__FCBaseData> made(CreateTaggedElement());
  auto* scratch = static_cast<FCExpression*>(made.get());
  const auto measure = static_cast<uint16_t>(cell->GetMeasure());
  const auto staff = static_cast<int16_t>(cell->GetStaff());
  // The counter is wider than the incidence so that it can pass 32767 and end the loop. The first
  // incidence that fails to load also ends it.
  for (int32_t incidence = 0;
       incidence <= INT16_MAX && scratch->Load(measure, static_cast<int16_t>(incidence)); ++incidence) {
    if (scratch->IsVisibleOnStaff(staff, mode)) AddCloneOf(scratch);
  }
}
