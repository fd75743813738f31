#!/usr/bin/env bash
# Installs what is missing, builds every configuration (native 32-bit, sanitizers, Windows,
# release with benchmarks) and runs every test, the Windows ones under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

for preset in native sanitize mingw native-release; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [ "$preset" != native-release ]; then
    ctest --preset "$preset" -j "$jobs"
  fi
done

# Every fuzz target for a short, bounded time (FUZZ_SECONDS each, 45 by default).
echo "== fuzz"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-45}"
