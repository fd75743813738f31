/*
 * Looks up the message list of the current host on each call.
 */
#include "host/messages.h"

#include "host/host.h"

namespace finalehost {

HostMessages& HostMessages::Current() { return Host::Current().Messages(); }

}  // namespace finalehost
