#!/usr/bin/env bash
# Builds the release configuration and runs the reset benchmark (a report, not a test).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j "$(nproc)" --target reset_benchmark >/dev/null
build/native-release/bench/reset_benchmark
