// The class framework over the host's records: every class it declares.
#pragma once

// Records, families, collections, strings, signatures and texts.
#include "framework/data/base.h"
#include "framework/data/basedata.h"
#include "framework/data/families.h"
#include "framework/data/iteratorhandler.h"
#include "framework/data/iteratorbase.h"
#include "framework/data/collection.h"

// Score records: measures, staves, cells, entry and cell details.

// Note entries, notes, frames, layers, browsing.

// Regions, user interface, parts and documents.
