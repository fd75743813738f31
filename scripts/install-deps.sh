#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine. Safe to run again.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  cmake ninja-build g++ g++-multilib
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386
  libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386
  nlohmann-json3-dev libcli11-dev libpugixml-dev:i386 libzip-dev:i386
  clang libclang-rt-14-dev
  # The browser the tests open the HTML report in (headless).
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every Debian package is installed"
else
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests' independent MusicXML reader: the verovio engraver (tools/engraver) run by node, at
# the version its lockfile pins. Debian's node and npm unless the machine has a node already.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
engraver="$(cd "$(dirname "$0")/../tools/engraver" && pwd)"
pinned=$(cd "$engraver" &&
  node -p 'require("./package-lock.json").packages["node_modules/verovio"].version')
installed=$(cd "$engraver" &&
  node -p 'try { require("./node_modules/verovio/package.json").version } catch { "" }')
if [ "$installed" = "$pinned" ]; then
  echo "install-deps: verovio $pinned is installed"
else
  # npm ci installs exactly what the lockfile holds and checks each package against its
  # integrity hash; no package's install scripts run.
  (cd "$engraver" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  echo "install-deps: verovio $pinned installed"
fi
