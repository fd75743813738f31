// The host calls of a run as text, one call a line, in the order the host received them, with
// every argument. Addresses are named by what they stand for, so that the same calls give the
// same text in every run: a frame by the number of the load that handed it out, a data-record
// key by its bytes, a block, a record or an out-argument by whether it came.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace bench {

// The calls that `host` logged (Host::LogCalls), with the data-record calls' capacities.
std::string CallTrace(finalehost::Host& host);

}  // namespace bench
