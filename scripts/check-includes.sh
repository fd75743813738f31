#!/usr/bin/env bash
# No folder includes from a layer above it. The layers, from the bottom:
#
#   boundary/           what both sides of the plug-in boundary exchange
#   platform/           the operating system's services
#   hostcall/           the host's entry points, found by name
#   framework/data/     records, collections, browsers
#   framework/entries/  note entries, tuplets
#   framework/regions/  regions, expressions, parts, documents, the user interface
#   plugin/             the three commands and the six exports
#
# The framework is one library: its folders are layered by their headers (a header of data/
# never includes one of entries/ or regions/, so no class's declaration depends on a higher
# folder), while its sources may use any of its classes, as the one library they build.
#
# The substitute host (host/) stands beside the plug-in as the tests' oracle: it never runs the
# code it checks, so it uses only what both sides exchange (boundary/) and the operating system's
# services (platform/), never the host call layer, the framework or the plug-in, and the plug-in
# never includes it. Within the host, from the bottom:
#
#   host/process/       other programs run with their outputs on pipes (uses nothing else)
#   host/notation/      pitches, note values, tuplet text and display, what keys and frames number
#   host/document/      the document model
#   host/file/          score files, atomic writes, the document lock
#   host/musicxml/      MusicXML import, write-back and export (on score files' record fields)
#
# and the rest of host/ above them. Tests, benchmarks and fuzz targets may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders each folder may include from, itself among them.
declare -A allowed=(
  [boundary]="boundary"
  [platform]="boundary platform"
  [hostcall]="boundary platform hostcall"
  [framework/data]="boundary platform hostcall framework/data"
  [framework/entries]="boundary platform hostcall framework/data framework/entries"
  [framework/regions]="boundary platform hostcall framework/data framework/entries framework/regions"
  [framework]="boundary platform hostcall framework"
  [plugin]="boundary platform hostcall framework plugin"
  [host/process]="host/process"
  [host/notation]="boundary host/notation"
  [host/document]="boundary platform host/notation host/document"
  [host/file]="boundary platform host/notation host/document host/file"
  [host/musicxml]="boundary platform host/notation host/document host/file host/musicxml"
  [host]="boundary platform host"
)

# The layer of a path: its longest folder prefix that has rules.
layer_of() {
  local path=$1 best=""
  for folder in "${!allowed[@]}"; do
    if [[ $path == "$folder"/* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
  done
  printf '%s' "$best"
}

failures=0
while IFS= read -r file; do
  from=$(layer_of "$file")
  [ -n "$from" ] || continue
  if [[ $from == framework/* && $file != *.h ]]; then from=framework; fi
  while IFS= read -r included; do
    to_ok=false
    for folder in ${allowed[$from]}; do
      if [[ $included == "$folder"/* ]]; then to_ok=true; break; fi
    done
    # Includes of the project's own files only: system and library headers have no folder here.
    target=$(layer_of "$included")
    if [ -n "$target" ] && ! $to_ok; then
      printf '%s includes %s: %s may not reach up to %s\n' "$file" "$included" "$from" "$target"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.h' '*.cpp' '*.cpp.in')

if [ "$failures" -gt 0 ]; then
  printf '%d includes reach up a layer\n' "$failures"
  exit 1
fi
echo "no folder includes from a layer above it"
