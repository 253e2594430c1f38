#!/usr/bin/env bash
# Flies a sortie with the real Skyhatch.asi in the simulated game under Wine
# and prints what the runner prints: its own steps, then the resulting
# Skyhatch.log, the trace (one line per native call) and the summary. The
# picture of the sortie goes to DIST/sortie.svg.
#   tests/wine/demo.sh DIST BUILD [--ini FILE] [--quiet] [SCRIPT]
# SCRIPT defaults to sim/sorties/demo.sortie. A refused script is reported
# with its line number and nothing is flown. The game folder is BUILD/demo,
# with the shipped Skyhatch.ini, or FILE with --ini. --quiet leaves the trace
# out of what is printed. Without Wine (SKYHATCH_WINE, by default
# /usr/lib/wine/wine64) the Linux build flies the script instead.
set -euo pipefail

DIST=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
shift 2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
INI=
QUIET=
SCRIPT=
while [ $# -gt 0 ]; do
    case "$1" in
        --ini)
            [ $# -ge 2 ] || { echo "demo: --ini needs a file" >&2; exit 2; }
            INI=$2
            shift 2 ;;
        --quiet) QUIET=1; shift ;;
        -*) echo "demo: unknown option $1" >&2; exit 2 ;;
        *)
            [ -z "$SCRIPT" ] || { echo "demo: one script at a time, not $SCRIPT and $1" >&2; exit 2; }
            SCRIPT=$1
            shift ;;
    esac
done
SCRIPT=${SCRIPT:-$ROOT/sim/sorties/demo.sortie}
[ -f "$SCRIPT" ] || { echo "demo: $SCRIPT: no such script" >&2; exit 2; }
[ -z "$INI" ] || [ -f "$INI" ] || { echo "demo: $INI: no such file" >&2; exit 2; }
PICTURE=$DIST/sortie.svg

# What is printed: everything, or with --quiet the runner's steps, the log
# and the summary, without the trace (nor the script host's waits and sounds).
report() {
    if [ -n "$QUIET" ]; then
        awk 'BEGIN { keep = 1 } /^=== / { keep = /^=== (Skyhatch\.log \(.*\)|summary) ===$/ } keep'
    else
        cat
    fi
}

GAME=$BUILD/demo
rm -rf "$GAME"
mkdir -p "$GAME"
NAME=$(basename "$SCRIPT")
cp "$SCRIPT" "$GAME/$NAME"
for ini in ${INI:+"$INI"} "$DIST/Skyhatch.ini" "$ROOT/release/Skyhatch.ini"; do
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
    "$linux/skyhatch_sortie" "$NAME" "$PICTURE" | report || status=$?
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
"$WINE" skyhatch_runner.exe --svg sortie.svg "$NAME" | report || status=$?
if [ -f sortie.svg ]; then
    cp sortie.svg "$PICTURE"
    echo "demo: picture of the sortie in $PICTURE" >&2
fi
exit "$status"
