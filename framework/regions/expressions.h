// FCExpression: one expression assignment of a measure (a dynamic, a tempo text, a rehearsal
// mark...), which names a text expression definition or stands for a shape expression, and
// belongs to one staff, optionally shown on further staves through a staff list.
// FCExpressions: the assignments of one measure, or those that show on one cell's staff.
#pragma once

#include <cstdint>

#include "boundary/tags.h"
#include "framework/data/datacollections.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/inciother.h"
#include "framework/data/stafflistelement.h"

class FCCell;
class FCTextExpressionDef;

class FCExpression : public __FCFixedSizeRecord<FCExpression, __FCInciOther, 24> {
 public:
  static constexpr uint32_t kTag = tags::kExpression;

  // All 24 bytes zero, ready to be stored.
  FCExpression();

  const char* ClassName() override { return "FCExpression"; }
  uint32_t Tag() override { return kTag; }
  __FCBaseData* CreateObject() override { return new FCExpression; }

  // A new definition (the caller's) loaded with the expression's definition number; null for
  // a shape expression. When the load failed the definition holds no data.
  FCTextExpressionDef* CreateTextExpressionDef();
  // Makes the expression a text expression of the definition; false for a null definition or
  // one without an item number. Only the record in memory changes.
  bool AssignTextExpressionDef(FCTextExpressionDef* definition);
  // Stores the expression as a new expression of the cell's measure on the cell's staff, and
  // marks the measure as carrying expressions.
  bool SaveNewToCell(FCCell* cell);
  // Whether the expression shows on `staff`: its own staff always, others through its staff
  // list of the kind the mode chooses (mode 0: none).
  bool IsVisibleOnStaff(int16_t staff, FCStaffListElement::STAFFLIST_MODES mode);

  uint16_t GetTextExpressionID() const { return ReadU16(kTextExpressionOffset); }
  int16_t GetStaff() const { return ReadS16(kStaffOffset); }
  bool IsShape() const { return (ReadU16(kFlagsOffset) & kShapeFlag) != 0; }
  uint16_t GetStaffList() const { return ReadU16(kStaffListOffset); }
  // The position in the measure: the word at byte 16 is its high half, the signed word at
  // byte 2 its low half.
  int32_t GetMeasurePos() const;

 private:
  static constexpr int kTextExpressionOffset = 0;
  static constexpr int kPositionLowOffset = 2;
  static constexpr int kStaffOffset = 8;
  static constexpr int kFlagsOffset = 10;
  static constexpr int kStaffListOffset = 14;
  static constexpr int kPositionHighOffset = 16;
  static constexpr uint16_t kShapeFlag = 0x2000;
};

class FCExpressions : public __FCCollectionInciOther {
 public:
  const char* ClassName() override { return "FCExpressions"; }
  FCExpression* CreateElement() override { return new FCExpression; }
  FCExpression* GetItemAt(int index) const {
    return static_cast<FCExpression*>(__FCCollection::GetItemAt(index));
  }

  // Replaces the contents by the expressions of the cell's measure that show on the cell's
  // staff (IsVisibleOnStaff with the mode), in incidence order.
  virtual void LoadAllInCell(FCCell* cell, FCStaffListElement::STAFFLIST_MODES mode);
};
