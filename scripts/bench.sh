#!/usr/bin/env bash
# Builds the release configuration and runs the benchmarks (reports, not tests): the reset
# benchmark, then the MusicXML run of the host against its floor. With --wine it runs the
# Windows build of the reset benchmark too, under wine: the benchmark as FINALE.EXE, loading
# TestExtension.dll and the floor's own DLL, ResetFloor.dll. With --quick the MusicXML run
# leaves out its largest score (500,000 notes, about a minute of the run).
set -euo pipefail
cd "$(dirname "$0")/.."
wine=no
musicxmlSizes=()
for option in "$@"; do
  case "$option" in
    --wine) wine=yes ;;
    --quick) musicxmlSizes=(--sizes 1000,10000,100000) ;;
    *) echo "usage: scripts/bench.sh [--wine] [--quick]" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh >/dev/null
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j "$(nproc)" --target reset_benchmark \
  musicxml_run_benchmark >/dev/null
build/native-release/bench/reset_benchmark
echo
echo "MusicXML run against its floor:"
build/native-release/bench/musicxml_run_benchmark "${musicxmlSizes[@]}"
if [ "$wine" = yes ]; then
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
