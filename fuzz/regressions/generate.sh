#!/usr/bin/env bash
# Makes the regression inputs too large to keep in the repository, in OUTDIR/<target>/ as
# fuzz/regressions/ keeps the others: scores nested 10,000 and 100,000 lists deep, 65,536
# tuplets on one entry of a score, and a MusicXML note with 65,536 tuplet starts. The reader
# or the import must refuse each with a clear error.
set -euo pipefail
out=${1:?usage: generate.sh OUTDIR}
mkdir -p "$out/score_reader" "$out/musicxml_import"

# Writes TEXT COUNT times, joined by SEPARATOR.
repeat() {
  local i
  for ((i = 1; i < $2; i++)); do printf '%s%b' "$1" "$3"; done
  printf '%s\n' "$1"
}

header='{"format": "mivo-score", "version": 1, "staves": [1], "measures": [4096],
 "shownLayers": [1], "nextEntryNumber": 2,
 "selection": {"startInstList": 0, "startSlot": 0, "startMeasure": 0, "startPos": 0,
  "endInstList": 0, "endSlot": 0, "endMeasure": 0, "endPos": 0},'

# Lists nested DEPTH deep, early in the document, so that the reader's object grows after them:
# growing it copied them, one stack frame per level (10,000 overflowed the sanitize build's
# stack, 100,000 every build's).
nested() {
  printf '{"format": "mivo-score", "version": 1, "staves": '
  printf '%*s' "$1" '' | tr ' ' '['
  printf '%*s' "$1" '' | tr ' ' ']'
  printf ',\n "measures": [4096], "shownLayers": [1], "nextEntryNumber": 2,\n'
  printf ' "selection": {"startInstList": 0, "startSlot": 0, "startMeasure": 0, "startPos": 0,\n'
  printf '  "endInstList": 0, "endSlot": 0, "endMeasure": 0, "endPos": 0},\n'
  printf ' "cells": [], "records": []}\n'
}
nested 10000 >"$out/score_reader/nesting-10000-deep.refused.json"
nested 100000 >"$out/score_reader/nesting-100000-deep.refused.json"

tuplet='{"placement": 0, "numberStyle": 1, "shapeStyle": 1, "appearance": 0, "alwaysFlat": false,
 "bracketFullDuration": false, "centerUsingDuration": false, "avoidStaff": false,
 "styleBits": [], "position": [0, 0], "settings": [0, 0, 0, 0, 0, 0, 0]}'
{
  printf '%s\n "cells": [{"staff": 1, "measure": 1, "layer": 1, "entries": [\n' "$header"
  printf '  {"number": 1, "position": 0, "duration": 4096, "flags": "0x40080000", "notes": [],\n'
  printf '   "tuplets": [\n'
  repeat "$(tr -d '\n' <<<"$tuplet")" 65536 ','
  printf ']}]}],\n "records": []}\n'
} >"$out/score_reader/65536-tuplets-on-one-entry.refused.json"

{
  cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0">
  <part-list><score-part id="P1"><part-name>Part</part-name></score-part></part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions></attributes>
      <note>
        <pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><voice>1</voice>
        <type>whole</type>
        <notations>
XML
  repeat '<tuplet type="start"/>' 65536 '\n'
  cat <<'XML'
        </notations>
      </note>
    </measure>
  </part>
</score-partwise>
XML
} >"$out/musicxml_import/65536-tuplet-starts-on-one-note.refused.xml"
