#!/usr/bin/env bash
# Runs a Windows program under wine, quietly and in a prefix of its own, so that tests need no
# desktop and leave the user's wine setup alone.
set -euo pipefail
export WINEPREFIX="${MIVO_WINEPREFIX:-${TMPDIR:-/tmp}/mivo-wine-$(id -u)}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # The first start of a new prefix takes tens of seconds; it happens once.
  mkdir -p "$WINEPREFIX"
  timeout 300 wineboot --init >/dev/null 2>&1 || true
  timeout 120 wineserver --wait >/dev/null 2>&1 || true
fi
exec timeout "${MIVO_WINE_TIMEOUT:-120}" wine "$@"
