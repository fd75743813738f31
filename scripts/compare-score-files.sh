#!/usr/bin/env bash
# Compares this tree's score file reader and writer with those of another revision (by default
# main): both builds write the same generated documents (bench/score_samples.cpp, built against
# each), which must be byte for byte the same; then both hosts read every example, every sample,
# the score reader's fuzz regressions and its corpus (where a fuzz run left one) with `show` and
# write each back with `run` to standard output: the same exit code, the same standard error and
# the same output, or the file is named. A report, not a test: a difference is the work to
# explain.
#
#   bash scripts/compare-score-files.sh [REVISION] [SAMPLES]
#
# REVISION defaults to where this branch left main.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/compare-hosts.sh
base="${1:-$(git merge-base main HEAD)}"
samples="${2:-2000}"
work="$(mktemp -d "${TMPDIR:-/tmp}/compare-score-files.XXXXXX")"
trap 'rm -rf "$work"' EXIT

build() {  # SOURCE: builds the host, the plug-in and the samples' writer in SOURCE's release tree
  cmake -S "$1" -B "$1/build/compare" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$1/cmake/linux-i386.cmake" -DMIVO_BUILD_BENCHMARKS=ON \
    -DMIVO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$1/build/compare" -j 8 --target finalehost TestExtension score_samples >/dev/null
}

echo "Building $base and this tree"
git archive "$base" | tar -x -C "$work" --one-top-level=base
# The samples' writer uses only what both builds have; the other revision gets its source.
cp bench/score_samples.cpp "$work/base/bench/"
if ! grep -q score_samples "$work/base/bench/CMakeLists.txt"; then
  printf '\nadd_executable(score_samples score_samples.cpp)\n%s\n' \
    'target_link_libraries(score_samples PRIVATE finalehost_validate)' \
    >>"$work/base/bench/CMakeLists.txt"
fi
build "$work/base"
build "$PWD"
old="$work/base/build/compare"
new="$PWD/build/compare"

echo "Writing $samples generated documents with both"
"$old/bench/score_samples" 0 "$samples" "$work/old-samples"
"$new/bench/score_samples" 0 "$samples" "$work/new-samples"
failed=0
if diff -rq "$work/old-samples" "$work/new-samples"; then
  echo "  the same, byte for byte"
else
  failed=1
fi

inputs="$work/inputs"
: >"$inputs"
for file in examples/*.json "$work"/new-samples/*.json fuzz/regressions/score_reader/* \
  build/fuzz/corpus/score_reader/*; do
  [ -f "$file" ] && printf '%s\n' "$file" >>"$inputs"
done

# One input through one host: `show`, then `run` of the compare command (which changes
# nothing) writing the document to standard output. Prints what the host said, in one block.
through() {  # HOST_BUILD FILE
  local host="$1/host/finalehost" plugin="$1/plugin/TestExtension.so" status out
  out="$(mktemp -d "$work/through.XXXXXX")"
  status=0
  "$host" show "$2" >"$out/show" 2>&1 || status=$?
  printf 'show %s\n' "$status"
  cat "$out/show"
  status=0
  "$host" run "$plugin" "$2" -c 1 --answer no -o - >"$out/document" 2>"$out/report" || status=$?
  printf 'run %s\n' "$status"
  cat "$out/report" "$out/document"
  rm -rf "$out"
}
count="$(wc -l <"$inputs")"
echo "Reading and writing back $count files with both hosts"
compare_through_both "$inputs" 8 "exit codes, messages and output" || failed=1
exit "$failed"
