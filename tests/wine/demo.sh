#!/usr/bin/env bash
# Flies a sortie with the real Skyhatch.asi in the simulated game under Wine
# and prints what the runner prints: its own steps, then the resulting
# Skyhatch.log, the trace (one line per native call) and the summary. The
# picture of the sortie goes to DIST/sortie.svg.
#   tests/wine/demo.sh DIST BUILD [SCRIPT]
# SCRIPT defaults to sim/sorties/demo.sortie. A malformed script is reported
# with its line number and nothing is flown. The game folder is BUILD/demo,
# with the shipped Skyhatch.ini. Without Wine (SKYHATCH_WINE, by default
# /usr/lib/wine/wine64) the Linux build flies the script instead.
set -euo pipefail

DIST=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SCRIPT=${3:-$ROOT/sim/sorties/demo.sortie}
[ -f "$SCRIPT" ] || { echo "demo: $SCRIPT: no such script" >&2; exit 2; }
PICTURE=$DIST/sortie.svg

GAME=$BUILD/demo
rm -rf "$GAME"
mkdir -p "$GAME"
NAME=$(basename "$SCRIPT")
cp "$SCRIPT" "$GAME/$NAME"
for ini in "$DIST/Skyhatch.ini" "$ROOT/release/Skyhatch.ini"; do
    if [ -f "$ini" ]; then
        cp "$ini" "$GAME/Skyhatch.ini"
        break
    fi
done

WINE=${SKYHATCH_WINE:-/usr/lib/wine/wine64}
if [ ! -x "$WINE" ]; then
    # The Linux build beside the release sound tool the Windows build used,
    # else the folder ./dev builds it in.
    tool=$(sed -n 's/^SKYHATCH_SOUND_TOOL_EXE:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null || true)
    linux=${tool:+$(dirname "$tool")}
    linux=${linux:-$(dirname "$BUILD")/linux}
    echo "demo: no Wine ($WINE), so the Linux build flies $NAME instead of the Windows DLL" >&2
    cd "$GAME"
    status=0
    "$linux/skyhatch_sortie" "$NAME" "$PICTURE" || status=$?
    [ "$status" = 2 ] || echo "demo: picture of the sortie in $PICTURE" >&2
    exit "$status"
fi

cp "$DIST/Skyhatch.asi" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe" "$GAME"/
export WINEPREFIX=$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.skyhatch-ready" ]; then
    echo "demo: making the Wine prefix (once, about 15 s)" >&2
    "$WINE" wineboot --init >/dev/null 2>&1 && touch "$WINEPREFIX/.skyhatch-ready"
fi
cd "$GAME"
status=0
"$WINE" skyhatch_runner.exe --svg sortie.svg "$NAME" || status=$?
if [ -f sortie.svg ]; then
    cp sortie.svg "$PICTURE"
    echo "demo: picture of the sortie in $PICTURE" >&2
fi
exit "$status"
