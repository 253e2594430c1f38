#!/usr/bin/env bash
# End-to-end tests of the Windows build: the real Skyhatch.asi, loaded under
# Wine by the stand-in game (dist/sim) and by a second, independent host.
#   tests/wine/run.sh [--only ID]... DIST BUILD
#   tests/wine/run.sh --list [DIST BUILD]
# DIST is the installed dist/ folder, BUILD the Windows build folder. Prints
# one PASS or FAIL line per check and a closing "N passed, M failed" line;
# --only runs the check ID alone (with the set-ups it needs), --list prints
# the ids. The harness is lib.sh, the flights several subjects read are
# flights.sh, and each subject's checks are a file in checks/.
# shellcheck source-path=SCRIPTDIR
set -uo pipefail

usage() {
    echo "usage: tests/wine/run.sh [--only ID]... DIST BUILD | --list [DIST BUILD]" >&2
    exit 2
}
only=()
list=
while [ $# -gt 0 ]; do
    case "$1" in
        --only) [ $# -ge 2 ] || usage; only+=("$2"); shift 2 ;;
        --list) list=1; shift ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ $# -eq 2 ] || { [ -n "$list" ] && [ $# -eq 0 ]; } || usage

# What this file sets for the checks to read (lib.sh and flights.sh list theirs):
#   HERE         tests/wine: the harness, the sortie scripts and awk programs of the checks
#   DIST         the dist/ folder under test, absolute
#   BUILD        the Windows build folder, absolute
#   WORK         BUILD/wine-tests, made afresh for each run: every game folder and file of the checks
#   WINEPREFIX   the one Wine prefix of the build folder (lib.sh's set-up wine_prefix makes it)
#   WINE         the wine64 to run Windows programs with
#   OBJDUMP      MinGW's objdump, which reads the plug-in's headers
#   ASI          DIST/Skyhatch.asi, the plug-in under test
#   LINUX_BUILD  the Linux build, beside the release sound tool the Windows build used
HERE=$(cd "$(dirname "$0")" && pwd)
DIST=${1:+$(cd "$1" && pwd)}
BUILD=${2:+$(cd "$2" && pwd)}
WORK=$BUILD/wine-tests
export WINEPREFIX=$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE=wine
OBJDUMP=x86_64-w64-mingw32-objdump
ASI=$DIST/Skyhatch.asi

source "$HERE/lib.sh"
# The Linux build, beside the release sound tool the Windows build used.
LINUX_BUILD=$(dirname "$(cache_value SKYHATCH_SOUND_TOOL_EXE)")
source "$HERE/flights.sh"
source "$HERE/checks/dll.sh"
source "$HERE/checks/script_host.sh"
source "$HERE/checks/log.sh"
source "$HERE/checks/configuration.sh"
source "$HERE/checks/demo_flight.sh"
source "$HERE/checks/dev_demo.sh"
source "$HERE/checks/sortie_tool.sh"
source "$HERE/checks/reviewed_copies.sh"
source "$HERE/checks/runner.sh"
source "$HERE/checks/long_flights.sh"
source "$HERE/checks/crash.sh"
source "$HERE/checks/release.sh"
source "$HERE/checks/modders_zip.sh"

if [ -n "$list" ]; then
    list_checks
    exit 0
fi
for id in "${only[@]}"; do
    known_check "$id" || { echo "run.sh: no check $id (tests/wine/run.sh --list names them)" >&2; exit 2; }
done
[ ${#only[@]} -gt 0 ] || only=("${CHECK_IDS[@]}")

# A folder a check made immutable stays so if its run was broken off.
[ ! -d "$WORK" ] || find "$WORK" -name locked -type d -exec chattr -i {} + 2>/dev/null
rm -rf "$WORK"
mkdir -p "$WORK"
run_checks "${only[@]}"
