#!/usr/bin/env bash
# Builds the release configuration and runs the benchmarks (reports, not tests): the reset
# benchmark, the MusicXML run of the host against its floor, then `finalehost run` on score
# documents of up to a million tuplets (time and peak memory against the file; the documents, up
# to 1 GB each, are written beside the program and removed). With --wine it runs the Windows
# build of the reset benchmark too, under wine: the benchmark as FINALE.EXE, loading
# TestExtension.dll and the floor's own DLL, ResetFloor.dll. With --quick the MusicXML run
# leaves out its largest score (500,000 notes, about a minute of the run), and the score
# documents stop at 250,000 tuplets.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=no
musicxmlSizes=()
scoreSizes=()
batchFiles=()
for option in "$@"; do
  case "$option" in
    --wine) wine=yes ;;
    --quick)
      musicxmlSizes=(--sizes 1000,10000,100000)
      scoreSizes=(62500 125000 250000)
      batchFiles=(--files 250)
      ;;
    *) echo "usage: scripts/bench.sh [--wine] [--quick]" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh >/dev/null
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j "$(nproc)" --target reset_benchmark \
  musicxml_run_benchmark scorefile_benchmark batch_benchmark >/dev/null
build/native-release/bench/reset_benchmark
echo
echo "MusicXML run against its floor:"
build/native-release/bench/musicxml_run_benchmark "${musicxmlSizes[@]}"
echo
echo "run over a library of many files:"
build/native-release/bench/batch_benchmark "${batchFiles[@]}"
echo
build/native-release/bench/scorefile_benchmark "${scoreSizes[@]}"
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
