#include "platform/platform.h"

namespace platform {

int32_t ClosedMessageBoxAnswer(uint32_t style) {
  switch (style & kMessageBoxButtonMask) {
    case kMessageBoxOk:
      return kAnswerOk;
    case kMessageBoxYesNo:
      return kAnswerNo;  // a yes/no box cannot be closed; No changes nothing
    default:
      return kAnswerCancel;
  }
}

}  // namespace platform
