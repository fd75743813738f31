// The checks, each defined in the file of its group; checks.cpp puts them in their order.
#pragma once

#include "host/validate/check.h"

namespace finalehost::validate {

// lifecyclechecks.cpp
CheckOutcome ExportsCheck(const CheckSettings& settings, CheckLog& log);
// The declarations here share the signature of CheckFunction, so each can be the `run` of a
// CheckDefinition. A parameter added to one of them would no longer fit that pointer type.
CheckOutcome StartupCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome LoadUnloadCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome CallOrderCheck(const CheckSettings& settings, CheckLog& log);

// menuchecks.cpp
CheckOutcome MenuEnumerateCheck(const CheckSettings& settings, CheckLog& log);
// The runners in checkprocess.cpp put the host into a copy of the settings before the call. Code
// that calls a check directly has to set `host` itself, since its default is null.
CheckOutcome MenuStableCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome MenuStatusCheck(const CheckSettings& settings, CheckLog& log);

// commandchecks.cpp
CheckOutcome NullSelectionCheck(const CheckSettings& settings, CheckLog& log);
// Steps told to `log` matter when the process dies before the outcome is returned: the last one
// then goes into the reason.
CheckOutcome BalanceCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome MemoryCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome ScopeCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome SelectionUnwrittenCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome OddSelectionsCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome HostThreadCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome DeterminismCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome RoundTripCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome FuzzSelectionsCheck(const CheckSettings& settings, CheckLog& log);
CheckOutcome FuzzDocumentsCheck(const CheckSettings& settings, CheckLog& log);

}  // namespace finalehost::validate
