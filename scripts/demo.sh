#!/usr/bin/env bash
# The main job: builds the plug-in and the substitute host, then lets the host run the
# plug-in's commands on a copy of the example score: compare, reset, compare again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target finalehost TestExtension >/dev/null

host=build/native/host/finalehost
plugin=build/native/plugin/TestExtension.so
score=build/demo/triplet-etude.json
mkdir -p build/demo
cp examples/triplet-etude.json "$score"

step() { printf '\n=== %s\n' "$*"; }
step "The plug-in's menu"
"$host" list "$plugin"
step "The example score"
"$host" show "$score"
step "Compare with the Default Tuplet Definition"
"$host" run "$plugin" "$score" --command "Mivo Tuplets - Compare with Defaults..."
step "Reset every tuplet to the definition"
"$host" run "$plugin" "$score" --command "Mivo Tuplets - Reset to Defaults"
step "Compare again"
"$host" run "$plugin" "$score" --command "Mivo Tuplets - Compare with Defaults..."
step "The score after the reset ($score)"
"$host" show "$score"
