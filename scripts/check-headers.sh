#!/usr/bin/env bash
# Every header of the project compiles on its own: it includes what it uses.
set -euo pipefail
cd "$(dirname "$0")/.."
export CXX=${CXX:-g++}
check() {
  if ! out=$(printf '#include "%s"\n' "$1" |
             "$CXX" -m32 -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I. -x c++ - 2>&1); then
    printf 'does not compile on its own: %s\n%s\n' "$1" "$(printf '%s\n' "$out" | head -5)"
    return 1
  fi
}
export -f check
if git ls-files '*.h' | xargs -P "$(nproc)" -I{} bash -c 'check "$@"' _ {}; then
  echo "every header compiles on its own"
else
  exit 1
fi
