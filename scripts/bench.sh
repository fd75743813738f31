#!/usr/bin/env bash
# Builds the release configuration and runs the benchmarks (reports, not tests): the reset
# benchmark, then `finalehost run` on score documents of up to a million tuplets (time and peak
# memory against the file; the documents, up to 1 GB each, are written beside the program and
# removed). With --wine it runs the Windows build of the reset benchmark too, under wine: the
# benchmark as FINALE.EXE, loading TestExtension.dll and the floor's own DLL, ResetFloor.dll.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j "$(nproc)" --target reset_benchmark scorefile_benchmark \
  >/dev/null
build/native-release/bench/reset_benchmark
echo
build/native-release/bench/scorefile_benchmark
if [ "${1:-}" = "--wine" ]; then
  cmake --preset mingw -B build/mingw-release -DMIVO_BUILD_BENCHMARKS=ON \
    -DMIVO_BUILD_TESTS=OFF >/dev/null
  cmake --build build/mingw-release -j "$(nproc)" --target reset_benchmark >/dev/null
  windowsPath() { printf 'Z:%s' "${1//\//\\}"; }
  echo
  echo "Under wine:"
  MIVO_WINE_TIMEOUT=900 bash scripts/wine-run.sh build/mingw-release/bench/FINALE.EXE \
    "$(windowsPath "$PWD/build/mingw-release/plugin/TestExtension.dll")" \
    "$(windowsPath "$PWD/build/mingw-release/bench/ResetFloor.dll")"
fi
