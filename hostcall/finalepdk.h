// The host call layer: the forwarding function of every host entry point, the host records
// passed to them, and the version globals. The rest of the system reaches the host only
// through what this header declares.
#pragma once

#include "boundary/callconv.h"
#include "hostcall/framecleaning.h"
#include "hostcall/hostentries.h"
#include "hostcall/prefmap.h"
#include "boundary/records.h"
#include "hostcall/versions.h"
#include "hostcall/versiontranslation.h"
