#!/usr/bin/env bash
# Builds the fuzz preset and runs each libFuzzer target for SECONDS (default 60): the score
# reader, the reader followed by every command of the plug-in, and the MusicXML import. Each
# starts from its corpus in build/fuzz/corpus/<target>/, seeded here from examples/, the
# MusicXML test scores in ../shared/data/musicxml and fuzz/regressions/. Fails when a target
# finds a crash, a hang, a leak or a broken check, and prints the path of the input that shows
# it (build/fuzz/artifacts/<target>/); keep such an input in fuzz/regressions/<target>/.
#
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

bash scripts/install-deps.sh >/dev/null
cmake --preset fuzz >/dev/null
targets=(score_reader commands musicxml_import)
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

build=$PWD/build/fuzz
musicxml=../shared/data/musicxml
[ -d "$musicxml" ] || echo "fuzz: no $musicxml here; the import starts from its regressions only"

# Undefined behaviour stops the target with its stack, like an address error.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()

# run_target NAME DICTIONARY MAX_LEN SEED...
run_target() {
  local name=$1 dictionary=$2 max_len=$3
  shift 3
  local corpus=$build/corpus/$name artifacts=$build/artifacts/$name log=$build/fuzz-$name.log
  mkdir -p "$corpus" "$artifacts"
  local seed
  for seed in "$@" fuzz/regressions/"$name"/*; do
    if [ -f "$seed" ]; then cp "$seed" "$corpus/"; fi
  done
  rm -f "$artifacts"/*

  echo "== fuzz $name: $seconds s"
  # -timeout: seconds one input may take; -rss_limit_mb: the memory a 32-bit process can use.
  if "$build/fuzz/fuzz_$name" "$corpus" -dict="fuzz/$dictionary" -max_len="$max_len" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1; then
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    return
  fi
  failed+=("$name")
  echo "fuzz $name found a fault (log: $log):"
  tail -n 60 "$log"
  local input
  for input in "$artifacts"/*; do
    if [ -f "$input" ]; then echo "fuzz $name: the input is $input"; fi
  done
}

run_target score_reader score.dict 32768 examples/*.json
run_target commands score.dict 32768 examples/*.json
run_target musicxml_import musicxml.dict 65536 "$musicxml"/*.xml

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: faults found by ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran $seconds s each and found no fault"
