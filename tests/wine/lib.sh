# shellcheck shell=bash
# The harness of the Wine checks, sourced by run.sh: the table of checks, the
# set-ups they name, game folders, runs under Wine and on Linux with their
# timeouts, what the checks share, and the summary.
#
# What this file sets for the checks to read (run.sh and flights.sh list
# theirs):
#   WINE_TMPDIR  the Unix temp folder every run under Wine gets, beside the prefix
#   INI_LINE     the shipped Skyhatch.ini's numbers, one line with its CR LF
# and the functions wine_check, wine_check_title, set_up, cache_value,
# wine_prefix, game_folder, standin_game, linux_game, wine_run, linux_run,
# ran, log_is, crlf_lines, not_plugin_lines and runner_facts.

# ---- The checks. A subject file registers each of its checks with
# wine_check; run.sh runs all of them, or those asked for by id.
CHECK_IDS=()
declare -A CHECK_TEXT=() CHECK_TEST=() CHECK_SET_UPS=() CHECK_TITLE=() SET_UP_DONE=()

# wine_check ID DESCRIPTION TEST [SET_UP...]: ID names the check on the command
# line, DESCRIPTION is what its PASS or FAIL line says. Each SET_UP is a function
# that makes games and starts their runs (in the background); TEST reads what
# they left, prints why it failed and returns non-zero.
wine_check() {
    local id=$1
    [ -z "${CHECK_TEST[$id]:-}" ] || { echo "run.sh: two checks named $id" >&2; exit 2; }
    CHECK_IDS+=("$id")
    CHECK_TEXT[$id]=$2
    CHECK_TEST[$id]=$3
    shift 3
    CHECK_SET_UPS[$id]="$*"
}

# wine_check_title ID FUNCTION: the description FUNCTION prints, once the runs
# are done, is what ID's line says (for a description that tells what ran).
wine_check_title() { CHECK_TITLE[$1]=$2; }

# set_up NAME...: runs each set-up function that has not run yet. Set-ups that
# several checks read (a Wine prefix, one flight) are made once, by whichever
# check needs them first.
set_up() {
    local name
    for name in "$@"; do
        [ -z "${SET_UP_DONE[$name]:-}" ] || continue
        SET_UP_DONE[$name]=1
        "$name"
    done
}

list_checks() {
    local id
    for id in "${CHECK_IDS[@]}"; do
        printf '%-20s %s\n' "$id" "${CHECK_TEXT[$id]}"
    done
}

known_check() { [ -n "${CHECK_TEST[$1]:-}" ]; }

passed=0
failed=0
# report_check ID: runs its test and prints PASS or FAIL with the reason.
report_check() {
    local id=$1 text=${CHECK_TEXT[$1]} why
    [ -z "${CHECK_TITLE[$id]:-}" ] || text=$("${CHECK_TITLE[$id]}")
    if why=$("${CHECK_TEST[$id]}" 2>&1); then
        echo "PASS $text"
        passed=$((passed + 1))
    else
        echo "FAIL $text: $(echo "$why" | tr '\n' ' ' | sed 's/ *$//')"
        failed=$((failed + 1))
    fi
}

# run_checks ID...: every set-up the checks name first, all their runs at once;
# then the checks in order, and the summary. Its status is the checks' verdict.
# The time it prints is that of the set-ups and every run they started (the
# second build too), to the last one's end.
run_checks() {
    local id started wine_seconds set_ups
    started=$(date +%s)
    for id in "$@"; do
        read -r -a set_ups <<<"${CHECK_SET_UPS[$id]}"
        set_up "${set_ups[@]}"
    done
    wait
    wine_seconds=$(($(date +%s) - started))
    for id in "$@"; do
        report_check "$id"
    done
    if [ -n "${SET_UP_DONE[wine_prefix]:-}" ]; then
        CHECK_TEXT[wine-temp]="the runs left the Wine prefix's temp folder empty"
        CHECK_TEST[wine-temp]=wine_temp_empty
        report_check wine-temp
    fi
    echo "(Wine: ${wine_seconds} s for the games)"
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

# A value of the Windows build's CMake cache.
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt" 2>/dev/null; }

# ---- Game folders.
# Wine: one prefix for the build folder, made once (about 13 s), before any
# game runs in it. (The marker is ours: Wine writes its registry files only
# some time later.) Its temp folder, where the runner makes its scratch
# folders, is emptied for the runs, which must leave it empty.
# Wine's server keeps its socket in a folder of the Unix temp folder, which it
# leaves there when it ends and which the prefix names: Wine gets a temp folder
# beside the prefix, the same for every run (demo.sh's too), so that the
# checks' own temp folder holds only what they left.
WINE_TMPDIR=$BUILD/wine-tmp
wine_prefix() {
    mkdir -p "$WINE_TMPDIR"
    [ -f "$WINEPREFIX/.skyhatch-ready" ] ||
        { TMPDIR=$WINE_TMPDIR "$WINE" wineboot --init >"$WORK/wineboot.log" 2>&1 &&
            touch "$WINEPREFIX/.skyhatch-ready"; }
    local temp
    for temp in "$WINEPREFIX"/drive_c/users/*/Temp; do
        find "$temp" -mindepth 1 -delete
    done
}
wine_temp_empty() {
    local left
    left=$(find "$WINEPREFIX"/drive_c/users/*/Temp -mindepth 1 -printf '%P\n' 2>&1)
    [ -z "$left" ] || { echo "$(echo "$left" | wc -l) left: $(echo "$left" | head -n 5)"; return 1; }
}

# A game folder: the plug-in beside a script host and the program that loads it.
game_folder() {  # FOLDER HOST_DLL PROGRAM
    mkdir -p "$1"
    cp "$ASI" "$2" "$3" "$1"/
}
INI_LINE=$'47 80 74 79\r\n'
standin_game() {  # FOLDER [SCRIPT]: the stand-in, the shipped Skyhatch.ini beside it and the script
    game_folder "$1" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe"
    printf '%s' "$INI_LINE" >"$1/Skyhatch.ini"
    [ $# -lt 2 ] || cp "$2" "$1/"
}
# A runner in folder SUB of TOP, as dist/sim sits in dist/: the stand-in, the
# runner and SCRIPT's text (printf %b) as fly.sortie, without the plug-in or a
# Skyhatch.ini; then the files BESIDE names in SUB and those ABOVE names in TOP:
# asi is the plug-in, ini a Skyhatch.ini of INI_BESIDE or INI_ABOVE, any other
# name a stub program (such as the game's).
runner_beside_and_above() {  # TOP SUB SCRIPT "BESIDE" "ABOVE" INI_BESIDE INI_ABOVE
    mkdir -p "$1/$2"
    cp "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe" "$1/$2/"
    printf '%b' "$3" >"$1/$2/fly.sortie"
    place_files "$1/$2" "$4" "$6"
    place_files "$1" "$5" "$7"
}
place_files() {  # FOLDER "NAMES" INI_LINE
    local file
    for file in $2; do
        case $file in
            asi) cp "$ASI" "$1/" ;;
            ini) printf '%s' "$3" >"$1/Skyhatch.ini" ;;
            *) printf 'MZ' >"$1/$file" ;;
        esac
    done
}
linux_game() {  # FOLDER SCRIPT: the same for the Linux build
    mkdir -p "$1"
    printf '%s' "$INI_LINE" >"$1/Skyhatch.ini"
    cp "$2" "$1/"
}

# ---- Runs.
# FOLDER PROGRAM ARGS...: output to FOLDER/out, exit status to FOLDER/status (124
# when it ran past WINE_TIMEOUT seconds twice), its time in milliseconds to FOLDER/ms.
# timeout counts wall-clock time, and on these machines the wall clock has been
# seen to jump ahead by minutes, ending runs that were not hung: a run that
# times out is run once more, and a real hang times out both times.
wine_run() {
    local folder=$1 began
    shift
    for _ in 1 2; do
        began=$(date +%s%N)
        (cd "$folder" && TMPDIR=$WINE_TMPDIR timeout "${WINE_TIMEOUT:-120}" "$WINE" "$@" >out 2>err; echo $? >status)
        [ "$(cat "$folder/status")" = 124 ] || break
    done
    echo $((($(date +%s%N) - began) / 1000000)) >"$folder/ms"
}
# The same scripts flown by the Linux build (the folder beside the sound tool).
linux_run() {  # FOLDER ARGS...
    local folder=$1
    shift
    (cd "$folder" && timeout 120 "$LINUX_BUILD/skyhatch_sortie" "$@" >out 2>err; echo $? >status)
}

# ---- What the checks share.
# What the runner did, as it wrote it to FOLDER/facts (skyhatch_runner.exe
# --facts facts; its keys are listed in sim/front/windows/runner_facts.h): the
# values under each KEY, in the order asked, on one line a blank apart. A key
# the runner wrote twice gives both values; one it never wrote, none.
runner_facts() {  # FOLDER KEY...
    local folder=$1 key
    shift
    for key in "$@"; do sed -n "s/^$key=//p" "$folder/facts" 2>/dev/null; done | paste -sd' '
}
ran() {  # FOLDER: the program ran to its end
    [ "$(cat "$1/status" 2>/dev/null)" = 0 ] && return 0
    echo "exit status $(cat "$1/status" 2>/dev/null):"
    grep -m3 -v '^$' "$1/err" "$1/out" | cut -c1-200
    return 1
}

log_is() {  # FOLDER LINE...: FOLDER/Skyhatch.log holds exactly these lines, each ending in CR LF
    local folder=$1
    shift
    ran "$folder" || return 1
    printf '%s\r\n' "$@" >"$folder/expected.log"
    cmp -s "$folder/Skyhatch.log" "$folder/expected.log" && return 0
    grep -q '^matrix rotated' "$folder/Skyhatch.log" && echo "(the chase view logged 'matrix rotated')"
    diff <(sed -n l "$folder/expected.log") <(sed -n l "$folder/Skyhatch.log") | grep '^[<>]' | head -4
    return 1
}

# FILE is text whose every line, the last one too, ends in CR LF.
crlf_lines() {
    [ -s "$1" ] && [ "$(tail -c 1 "$1" | od -An -tx1)" = " 0a" ] &&
        [ "$(tr -cd '\n' <"$1" | wc -c)" = "$(grep -c $'\r$' "$1")" ]
}

# The log lines on stdin that are of no kind the plug-in writes: the catalogue
# the Linux soak reads too, one extended regular expression a line.
not_plugin_lines() { grep -vxE -f <(grep -v '^#' "$HERE/../data/log-lines.ere"); }
