// The host records of a score file, each one table of fields (scorerecords.cpp): the tuplet
// record, which the Default Tuplet Definition shares, the entry with its notes, the stored
// selection and the document window.
#pragma once

#include "boundary/records.h"
#include "host/document/document.h"
#include "host/file/recordfields.h"

namespace finalehost {

// Tuplet records, and the Default Tuplet Definition that shares their layout under its key.
inline constexpr size_t kTupletRecordSize = sizeof(EDTTuplet2005);
inline constexpr RecordKey kDefaultTupletKey = ItemKey(0);

// EDTTuplet2005, by its bytes: the style settings as the record stores their bits, so that
// every record reads back as it was.
extern const RecordTable kTupletFields;
// EXENTRY; its field "tuplets" is the document's to write and read.
extern const RecordCodec<EXENTRY> kEntryFields;
extern const RecordCodec<EREGION> kSelectionFields;
extern const RecordCodec<WindowState> kWindowFields;

}  // namespace finalehost
