#!/usr/bin/env bash
# The main job: builds the plug-in and the substitute host, then lets the host run the
# plug-in's commands on the example score.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target finalehost TestExtension >/dev/null

host=build/native/host/finalehost
plugin=build/native/plugin/TestExtension.so
"$host" list "$plugin"
