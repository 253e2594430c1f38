#!/usr/bin/env bash
# Flies a sortie with the real Skyhatch.asi in the simulated game under Wine
# and prints what the runner prints: its own steps, then the resulting
# Skyhatch.log, then, last, the summary, which names the Skyhatch.ini read and
# the files written. The trace (one line per native call) goes to
# DIST/sortie-trace.txt, the picture of the sortie to DIST/sortie.svg.
#   tools/demo.sh DIST BUILD [--ini FILE] [--svg FILE] [--trace] [--quiet] [SCRIPT]
# SCRIPT defaults to sim/sorties/demo.sortie; names are taken from the current
# folder, in which nothing else is left. --ini FILE flies with FILE as
# Skyhatch.ini instead of the shipped one, --svg FILE draws the picture into
# FILE instead. --trace prints the trace as well, after the log, and what the
# script host saw; --quiet, the default, leaves them out. A refused script is
# reported with its line number, nothing is flown, and no picture or trace of
# an earlier run is left. Without Wine (SKYHATCH_WINE, by default
# /usr/lib/wine/wine64) the Linux build flies the script instead.
set -euo pipefail

DIST=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
shift 2
ROOT=$(cd "$(dirname "$0")/.." && pwd)
options=()
SHOW_TRACE=
SCRIPT=
PICTURE=$DIST/sortie.svg
TRACE=$DIST/sortie-trace.txt
while [ $# -gt 0 ]; do
    case "$1" in
        --ini)
            [ $# -ge 2 ] || { echo "demo: --ini needs a file" >&2; exit 2; }
            options+=(--ini "$2")
            shift 2 ;;
        --svg)
            [ $# -ge 2 ] || { echo "demo: --svg needs a file" >&2; exit 2; }
            PICTURE=$2
            shift 2 ;;
        --trace) SHOW_TRACE=1; shift ;;
        --quiet) shift ;;
        -*) echo "demo: unknown option $1" >&2; exit 2 ;;
        *)
            [ -z "$SCRIPT" ] || { echo "demo: one script at a time, not $SCRIPT and $1" >&2; exit 2; }
            SCRIPT=$1
            shift ;;
    esac
done
SCRIPT=${SCRIPT:-$ROOT/sim/sorties/demo.sortie}

# What is printed: the front end's output, and with --trace the trace after
# the log (before what the script host saw, or else the summary); without it,
# only the runner's steps, the log and the summary.
present() {
    if [ -n "$SHOW_TRACE" ]; then
        awk -v trace="$TRACE" -f "$ROOT/tools/demo_with_trace.awk"
    else
        awk -f "$ROOT/tools/demo_log_and_summary.awk"
    fi
}

WINE=${SKYHATCH_WINE:-/usr/lib/wine/wine64}
status=0
if [ ! -x "$WINE" ]; then
    # The Linux build beside the release sound tool the Windows build used,
    # else the folder ./dev builds it in.
    tool=$(sed -n 's/^SKYHATCH_SOUND_TOOL_EXE:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null || true)
    linux=${tool:+$(dirname "$tool")}
    linux=${linux:-$(dirname "$BUILD")/linux}
    echo "demo: no Wine ($WINE), so the Linux build flies $(basename "$SCRIPT") instead of the Windows DLL" >&2
    "$linux/skyhatch_sortie" "$SCRIPT" "${options[@]}" --svg "$PICTURE" --trace "$TRACE" | present || status=$?
    exit "$status"
fi

export WINEPREFIX=$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's server folder goes beside the prefix, as in the Wine checks
# (tests/wine/lib.sh): the prefix names that folder, so every run in the
# prefix must have the same TMPDIR.
export TMPDIR=$BUILD/wine-tmp
mkdir -p "$TMPDIR"
if [ ! -f "$WINEPREFIX/.skyhatch-ready" ]; then
    echo "demo: making the Wine prefix (once, about 15 s)" >&2
    "$WINE" wineboot --init >/dev/null 2>&1 && touch "$WINEPREFIX/.skyhatch-ready"
fi
"$WINE" "$DIST/sim/skyhatch_runner.exe" "$SCRIPT" "${options[@]}" --svg "$PICTURE" --trace "$TRACE" | present ||
    status=$?
exit "$status"
