// A document's tuplet records read as the layout the host keeps them in. A tuplet record may
// be shorter than the layout (the rest reads as zeros) or longer (cut to it); the Default
// Tuplet Definition counts only at its full size, as the plug-in takes it.
#pragma once

#include "boundary/records.h"
#include "host/document/recordstore.h"

namespace finalehost {

// The tuplet `bytes` hold.
EDTTuplet2005 TupletFromBytes(const RecordBytes& bytes);

// The tuplet `key` of `records`; false, with `tuplet` zeroed, when there is none.
bool FindTuplet(const RecordStore& records, const RecordKey& key, EDTTuplet2005& tuplet);

// The Default Tuplet Definition of `records`; false when there is none of the full layout.
bool FindTupletDefinition(const RecordStore& records, EDTTuplet2005& definition);

}  // namespace finalehost
