#include "host/messages.h"

namespace finalehost {

HostMessages& HostMessages::Current() {
  static HostMessages messages;
  return messages;
}

}  // namespace finalehost
