#!/usr/bin/env bash
# Flies a sortie with the real Skyhatch.asi in the simulated game under Wine
# and prints what the runner prints: its own steps, then the resulting
# Skyhatch.log, then, last, the summary, which names the Skyhatch.ini read and
# the files written.
#   tools/demo.sh DIST BUILD [--ini FILE] [--svg FILE] [--trace FILE] [--log FILE] [--show-trace] [SCRIPT]
#   tools/demo.sh --arguments [ARGUMENTS...]
# The four file options are the tools' own, passed on unchanged; unnamed, the
# trace goes to DIST/sortie-trace.txt and the picture to DIST/sortie.svg, and
# the log is copied only when --log names a file. SCRIPT defaults to
# sim/sorties/demo.sortie; names are taken from the current folder, in which
# nothing else is left. --show-trace prints the trace as well, after the log,
# and what the script host saw. In the log as printed, a line repeated three
# times or more in a row is shown once with its count; the file named by
# --log is as the plug-in wrote it. A refused script is reported with its line number, nothing is flown, and
# no picture or trace of an earlier run is left. Without Wine (SKYHATCH_WINE,
# by default /usr/lib/wine/wine64) the Linux build flies the script instead.
# --arguments only reads ARGUMENTS, as ./dev does before it builds: exit 2
# with the reason when they are not the usage's.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)

# The command line, read as the tools read theirs: each file option at most
# once, with a file that is no option.
options=()
SHOW_TRACE=
SCRIPT=
PICTURE=
TRACE=
read_arguments() {
    local named=" "
    while [ $# -gt 0 ]; do
        case "$1" in
            --ini|--svg|--trace|--log)
                if [ $# -lt 2 ] || [ -z "$2" ] || [ "${2:0:1}" = - ]; then
                    if [ "$1" = --trace ]; then
                        echo "demo: --trace needs a file to write the trace into (--show-trace prints it)" >&2
                    else
                        echo "demo: $1 needs a file (see ./dev demo --help)" >&2
                    fi
                    return 2
                fi
                [ "${named/ $1 /}" = "$named" ] || { echo "demo: $1 named twice (see ./dev demo --help)" >&2; return 2; }
                named+="$1 "
                case "$1" in
                    --svg) PICTURE=$2 ;;
                    --trace) TRACE=$2 ;;
                    *) options+=("$1" "$2") ;;
                esac
                shift 2 ;;
            --show-trace) SHOW_TRACE=1; shift ;;
            -*) echo "demo: unknown option $1 (see ./dev demo --help)" >&2; return 2 ;;
            *)
                [ -z "$SCRIPT" ] || { echo "demo: one script at a time, not $SCRIPT and $1" >&2; return 2; }
                SCRIPT=$1
                shift ;;
        esac
    done
}
if [ "${1:-}" = --arguments ]; then
    shift
    read_arguments "$@" || exit 2
    exit 0
fi

DIST=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
shift 2
read_arguments "$@" || exit 2
SCRIPT=${SCRIPT:-$ROOT/sim/sorties/demo.sortie}
PICTURE=${PICTURE:-$DIST/sortie.svg}
TRACE=${TRACE:-$DIST/sortie-trace.txt}
options+=(--svg "$PICTURE" --trace "$TRACE")

# What is printed: the front end's output, and with --show-trace the trace
# after the log (before what the script host saw, or else the summary);
# without it, only the runner's steps, the log and the summary; in either,
# the log's runs of one line folded.
present() {
    if [ -n "$SHOW_TRACE" ]; then
        awk -v trace="$TRACE" -f "$ROOT/tools/demo_with_trace.awk"
    else
        awk -f "$ROOT/tools/demo_log_and_summary.awk"
    fi | awk -f "$ROOT/tools/demo_log_repeats.awk"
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
    "$linux/skyhatch_sortie" "$SCRIPT" "${options[@]}" | present || status=$?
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
"$WINE" "$DIST/sim/skyhatch_runner.exe" "$SCRIPT" "${options[@]}" | present || status=$?
exit "$status"
