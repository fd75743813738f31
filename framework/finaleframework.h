// The class framework over the host's records: every class it declares.
#pragma once

// Records, families, collections, strings, signatures and texts.
#include "framework/data/base.h"
#include "framework/data/basedata.h"
#include "framework/data/prefsbase.h"
#include "framework/data/globals.h"
#include "framework/data/other.h"
#include "framework/data/noinciother.h"
#include "framework/data/inciother.h"
#include "framework/data/inci.h"
#include "framework/data/noincidetail.h"
#include "framework/data/iteratorhandler.h"
#include "framework/data/iteratorbase.h"
#include "framework/data/collection.h"
#include "framework/data/recycling.h"
#include "framework/data/string.h"
#include "framework/data/strings.h"
#include "framework/data/fontinfo.h"
#include "framework/data/keysignature.h"
#include "framework/data/timesignature.h"
#include "framework/data/rawtext.h"
#include "framework/data/textblock.h"

// Score records: measures, staves, cells, entry and cell details.
#include "framework/data/cell.h"
#include "framework/data/details.h"
#include "framework/data/measure.h"
#include "framework/data/staff.h"

// Note entries, notes, frames, layers, browsing.
#include "framework/entries/note.h"
#include "framework/entries/noteentry.h"
#include "framework/entries/noteentries.h"
#include "framework/entries/noteentrycell.h"
#include "framework/entries/regionbrowsers.h"
#include "framework/entries/tuplet.h"

// Regions, user interface, parts and documents.
#include "framework/regions/musicregion.h"
#include "framework/regions/ui.h"

// Data collections, clef definitions, general preferences, staff lists, MIDI expressions,
// articulation definitions and articulations.
#include "framework/data/datacollections.h"
#include "framework/data/fixedrecord.h"
#include "framework/data/clefdef.h"
#include "framework/data/generalprefs.h"
#include "framework/data/stafflistelement.h"
#include "framework/data/midiexpression.h"
#include "framework/data/articulationdef.h"
#include "framework/entries/articulations.h"

// Measure numbers, expressions, record browsers, layers, parts and documents.
#include "framework/data/recordbrowsers.h"
#include "framework/regions/expressionbrowsers.h"
#include "framework/entries/noteentrylayer.h"
#include "framework/regions/documents.h"
#include "framework/regions/expressions.h"
#include "framework/regions/measurenumbers.h"
#include "framework/regions/parts.h"
#include "framework/regions/textexpressiondef.h"
