/*
 * Both methods load what one cell holds, test each element's measure position against the region
 * and pass on only those inside. They answer false once the handler has refused an element, which
 * ends the loop at once; a cell with nothing to offer answers true.
 */
#include "framework/regions/expressionbrowsers.h"

#include "framework/data/cell.h"
#include "framework/data/iteratorhandler.h"
#include "framework/data/midiexpression.h"
#include "framework/regions/expressions.h"
#include "framework/regions/musicregion.h"

bool FCBrowserExpressions::RegionIterateCellHandler(FCCell* cell, FCIteratorHandler* handler,
                                                    FCMusicRegion* region) {
  bool result = true;
  FCExpressions expressions;
  // Mode 0: only the expressions attached to the cell's own staff.
  expressions.LoadAllInCell(cell, FCStaffListElement::STAFFLIST_MODES{0});
  for (int i = 0; i < expressions.GetCount() && result; ++i) {
    FCExpression* expression = expressions.GetItemAt(i);
    if (region->IsCellPosWithin(cell, expression->GetMeasurePos())) {
      result = handler->Iterate(expression);
    }
  }
  return result;
}

bool FCBrowserMidiExpressions::RegionIterateCellHandler(FCCell* cell, FCIteratorHandler* handler,
                                                        FCMusicRegion* region) {
  bool result = true;
  // The handler gets the address of this one local object on every call, so it must not keep the
  // pointer.
  FCMidiExpression expression;
  expression.SetConnectedCell(cell);
  if (!expression.LoadFirst()) return true;
  do {
    if (region->IsCellPosWithin(cell, expression.GetMeasurePos())) {
      result = handler->Iterate(&expression);
    }
  } while (result && expression.LoadNext());
  return result;
}
