#!/usr/bin/env bash
# Flies a sortie with the real Skyhatch.asi in the simulated game under Wine,
# and prints what the runner prints: its own steps, the log, the trace of
# native calls and a summary.
#   tests/wine/demo.sh DIST BUILD [SCRIPT]
# SCRIPT defaults to sim/sorties/demo.sortie; without it the runner flies its
# short built-in sequence. The game folder is BUILD/demo, with the shipped
# Skyhatch.ini.
set -euo pipefail

DIST=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SCRIPT=${3:-$ROOT/sim/sorties/demo.sortie}

GAME=$BUILD/demo
rm -rf "$GAME"
mkdir -p "$GAME"
cp "$DIST/Skyhatch.asi" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe" "$GAME"/
for ini in "$DIST/Skyhatch.ini" "$ROOT/release/Skyhatch.ini"; do
    if [ -f "$ini" ]; then
        cp "$ini" "$GAME/Skyhatch.ini"
        break
    fi
done

args=()
if [ -f "$SCRIPT" ]; then
    cp "$SCRIPT" "$GAME/$(basename "$SCRIPT")"
    args=("$(basename "$SCRIPT")")
elif [ $# -ge 3 ]; then
    echo "demo: $SCRIPT: no such script" >&2
    exit 2
fi

export WINEPREFIX=$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE=wine
if [ ! -f "$WINEPREFIX/.skyhatch-ready" ]; then
    echo "demo: making the Wine prefix (once, about 15 s)" >&2
    "$WINE" wineboot --init >/dev/null 2>&1 && touch "$WINEPREFIX/.skyhatch-ready"
fi
cd "$GAME"
exec "$WINE" skyhatch_runner.exe "${args[@]}"
