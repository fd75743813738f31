// What a command of the plug-in may change in a document, and what it changed beyond that. It
// may change the tuplet records of the entries inside the selection and the Default Tuplet
// Definition; every other record (whatever its tag and key), the music of every cell, the staves,
// the measures, the parts and the stored selection stay as they were.
#pragma once

#include <string>
#include <vector>

#include "host/document/document.h"

namespace finalehost::validate {

// One sentence for each change beyond what the command may change; empty when there is none.
// A null selection selects nothing. `storedSelection` is the selection the document held when
// the command started (the host makes the selection it passes the document's current one).
std::vector<std::string> ChangesBeyondScope(const Document& before, const Document& after,
                                            const EREGION* selection,
                                            const EREGION& storedSelection);
// One sentence for each change of any kind: for calls that may change nothing at all.
std::vector<std::string> AnyChanges(const Document& before, const Document& after,
                                    const EREGION& storedSelection);
std::vector<std::string> AnyChanges(const Document& before, const Document& after);

// "tuplet (entry 7, incidence 0)", "'pfTP' record 0", "record 0x12345678 (key 01 00 ...)".
std::string DescribeRecord(uint32_t tag, const RecordKey& key);

}  // namespace finalehost::validate
