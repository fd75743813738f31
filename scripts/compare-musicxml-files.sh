#!/usr/bin/env bash
# Compares this tree's MusicXML import, export and write-back with those of another revision
# (by default where this branch left main): both hosts read every MusicXML file and score
# document of the shared score folder (when there is one), of examples/ and tests/host/musicxml,
# the MusicXML fuzz regressions and corpus (where a fuzz run left one) and a generated score of
# the benchmark's kind, and on each run the three commands (`run -c 0`, `-c 1`, `-c 2` with
# `-o`), `import`, `export` and `show --json`: the same exit codes, the same standard output
# and error (the build folders named alike) and the same files written, byte for byte, or the
# file is named. A report, not a test: a difference is the work to explain.
#
#   bash scripts/compare-musicxml-files.sh [REVISION]
#
# OLD_BUILD and NEW_BUILD name release build folders to use instead of building (each with
# host/finalehost and plugin/TestExtension.so).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/compare-hosts.sh
base="${1:-$(git merge-base main HEAD)}"
work="$(mktemp -d "${TMPDIR:-/tmp}/compare-musicxml-files.XXXXXX")"
trap 'rm -rf "$work"' EXIT

build() {  # SOURCE FOLDER: the host and the plug-in in a release tree
  cmake -S "$1" -B "$2" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$1/cmake/linux-i386.cmake" -DMIVO_BUILD_BENCHMARKS=ON \
    -DMIVO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$2" -j 4 --target finalehost TestExtension musicxml_run_benchmark >/dev/null
}

old="${OLD_BUILD:-}"
new="${NEW_BUILD:-}"
if [ -z "$old" ]; then
  echo "Building $base"
  git archive "$base" | tar -x -C "$work" --one-top-level=base
  build "$work/base" "$work/base/build/compare"
  old="$work/base/build/compare"
fi
if [ -z "$new" ]; then
  echo "Building this tree"
  build "$PWD" "$PWD/build/compare"
  new="$PWD/build/compare"
fi
old="$(cd "$old" && pwd)"
new="$(cd "$new" && pwd)"

inputs="$work/inputs"
: >"$inputs"
generated="$work/generated.musicxml"
if [ -x "$new/bench/musicxml_run_benchmark" ]; then
  "$new/bench/musicxml_run_benchmark" generate 2000 "$generated" >/dev/null
  printf '%s\n' "$generated" >>"$inputs"
fi
for folder in ../shared/data/musicxml examples tests/host/musicxml fuzz/regressions/musicxml_import \
  build/fuzz/corpus/musicxml_import; do
  [ -d "$folder" ] || continue
  find "$folder" -type f \( -iname '*.xml' -o -iname '*.musicxml' -o -iname '*.mxl' \
    -o -iname '*.json' \) | sort >>"$inputs"
done

# One input through one host, in a folder of its own (so that the files written have the same
# names): each command's exit code, what it printed and what it wrote, in one block.
through() {  # HOST_BUILD FILE
  local host="$1/host/finalehost" plugin="$1/plugin/TestExtension.so" status out name
  out="$(mktemp -d "$work/through.XXXXXX")"
  name="in.${2##*.}"
  cp "$2" "$out/$name"
  (
    cd "$out"
    step() {  # LABEL COMMAND...: runs it, then prints its code, output and any file it wrote
      local label="$1" code=0
      shift
      "$@" >stdout 2>stderr </dev/null || code=$?
      printf '== %s %s\n' "$label" "$code"
      cat stdout
      printf -- '-- standard error\n'
      cat stderr
      for written in out.*; do
        [ -f "$written" ] || continue
        printf -- '-- %s\n' "$written"
        cat "$written"
        printf '\n'
        rm -f "$written"
      done
    }
    for command in 0 1 2; do
      for extension in musicxml mxl json; do
        step "run -c $command -o out.$extension" "$host" run "$plugin" "$name" -c "$command" \
          --answer yes -o "out.$extension"
      done
    done
    step "run -c 0 --json" "$host" run "$plugin" "$name" -c 0 --json -o out.musicxml
    step "import" "$host" import "$name" -o out.json
    step "export" "$host" export "$name" -o out.musicxml
    step "show --json" "$host" show "$name" --json
    step "show" "$host" show "$name"
  ) | sed "s|$1|BUILD|g; s|$out|WORK|g"
  rm -rf "$out"
}
count="$(wc -l <"$inputs")"
echo "Running $count files through both hosts"
compare_through_both "$inputs" 4 "exit codes, messages and every file written" || exit 1
