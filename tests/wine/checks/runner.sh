# shellcheck shell=bash
# The runner's own code, held by what the runner says it did (its --facts
# file), prints and leaves, not by comparison with the Linux build, which
# never goes this way: names that differ only in case (one file under
# Windows), the places it takes Skyhatch.asi and Skyhatch.ini from, its
# scratch folder in Windows' temp folder, the script read as bytes, its
# --check, a plug-in freed when the script never unloads, and the end of its
# --help.

# A path the runner named (C:\... or Z:\...), where it is on Linux.
unix_path() {
    local path=${1//\\//}
    case $path in
        [Cc]:/*) echo "$WINEPREFIX/drive_c/${path:3}" ;;
        [Zz]:/*) echo "/${path:3}" ;;
        *) echo "$path" ;;
    esac
}
SHORT_FLIGHT='load\nstart\nenter bomber 7 at 0 0 300 heading 0 speed 60\npress 47\nadvance 400ms\nunload\n'

# ---- Windows' names ignore case, so outputs that differ only in case are one
# file: refused before anything is removed, as two outputs in one file are.
CASES=$WORK/case
# NAME|ARGUMENTS|what stderr says
CASE_ROWS=(
    "two-new-outputs|fly.sortie --svg new.svg --log NEW.SVG|new.svg: named as the picture (--svg) and as the log (--log)"
    "output-over-script|fly.sortie --trace FLY.SORTIE|FLY.SORTIE: named as the trace (--trace) and as the script"
    "output-over-ini|fly.sortie --ini my.ini --log My.Ini|My.Ini: named as the log (--log) and as Skyhatch.ini (--ini)"
)
case_runs() {
    local row name arguments
    set_up wine_prefix
    for row in "${CASE_ROWS[@]}"; do
        IFS='|' read -r name arguments _ <<<"$row"
        mkdir -p "$CASES/$name"
        printf '%b' "$SHORT_FLIGHT" >"$CASES/$name/fly.sortie"
        printf '%s' "$INI_LINE" >"$CASES/$name/my.ini"
        # shellcheck disable=SC2086  # the row's words
        WINE_TIMEOUT=30 wine_run "$CASES/$name" "$DIST/sim/skyhatch_runner.exe" $arguments &
    done
}
check_case() {
    local row name expected folder left
    for row in "${CASE_ROWS[@]}"; do
        IFS='|' read -r name _ expected <<<"$row"
        folder=$CASES/$name
        [ "$(cat "$folder/status")" = 2 ] || { echo "$name: exit status $(cat "$folder/status"), not 2"; return 1; }
        [ "$(cat "$folder/err")" = "$expected" ] || { echo "$name: stderr: $(head -c 200 "$folder/err")"; return 1; }
        [ ! -s "$folder/out" ] || { echo "$name: flown: $(head -2 "$folder/out")"; return 1; }
        left=("$folder"/*)
        [ "${left[*]#"$folder/"}" = "err fly.sortie ms my.ini out status" ] || { echo "$name: left: ${left[*]#"$folder/"}"; return 1; }
        { cmp -s "$folder/fly.sortie" <(printf '%b' "$SHORT_FLIGHT") && cmp -s "$folder/my.ini" <(printf '%s' "$INI_LINE"); } ||
            { echo "$name: an input was written over"; return 1; }
    done
}
wine_check runner-case "outputs whose names differ only in case (from each other, the script, the --ini) are refused, exit 2, as one file" \
    check_case case_runs

# ---- Skyhatch.asi and the shipped Skyhatch.ini: each from the runner's own
# folder, as in a game folder, else from the folder above, as in dist/sim.
PLACES=$WORK/places
# NAME|beside the runner|in the folder above|where the Skyhatch.asi it flies is|where the Skyhatch.ini the plug-in reads is
PLACE_ROWS=(
    "both|asi ini|asi ini|beside|beside"
    "above-only||asi ini|above|above"
    "ini-beside|ini|asi ini|above|beside"
)
place_games() {
    local row name beside above
    set_up wine_prefix
    for row in "${PLACE_ROWS[@]}"; do
        IFS='|' read -r name beside above _ <<<"$row"
        # The two Skyhatch.ini tell apart by their bomb type control, 74 beside and 337 above.
        runner_beside_and_above "$PLACES/$name" game "$SHORT_FLIGHT" "$beside" "$above" \
            "$INI_LINE" $'47 80 337 79\r\n'
        wine_run "$PLACES/$name/game" skyhatch_runner.exe fly.sortie --log Skyhatch.log --facts facts &
    done
}
check_places() {
    local row name asi ini want_asi want_ini flown read control
    for row in "${PLACE_ROWS[@]}"; do
        IFS='|' read -r name _ _ asi ini <<<"$row"
        want_asi=$PLACES/$name/game want_ini=$PLACES/$name/game control=74
        [ "$asi" = beside ] || want_asi=$PLACES/$name
        [ "$ini" = beside ] || { want_ini=$PLACES/$name; control=337; }
        ran "$PLACES/$name/game" || { echo "($name)"; return 1; }
        flown=$(unix_path "$(runner_facts "$PLACES/$name/game" asi)")
        [ "$flown" = "$want_asi/Skyhatch.asi" ] || { echo "$name: flew ${flown:-no Skyhatch.asi}, not the one $asi"; return 1; }
        read=$(unix_path "$(runner_facts "$PLACES/$name/game" ini)")
        [ "$read" = "$want_ini/Skyhatch.ini" ] || { echo "$name: said it read ${read:-no Skyhatch.ini}, not the one $ini"; return 1; }
        grep -qx "control change bomb model $control"$'\r' "$PLACES/$name/game/Skyhatch.log" ||
            { echo "$name: the plug-in did not read the Skyhatch.ini $ini: $(grep -m1 'bomb model' "$PLACES/$name/game/Skyhatch.log")"; return 1; }
    done
}
wine_check runner-places "Skyhatch.asi and the shipped Skyhatch.ini are each taken beside the runner before the folder above" \
    check_places place_games

# ---- The scratch folder: made in Windows' temp folder and gone after the
# flight, whether it flew to its end, failed, or never unloaded the plug-in
# (whose open Skyhatch.log Windows would not let go).
SCRATCHES=$WORK/scratch
# NAME|STATUS|SCRIPT (printf's escapes)
SCRATCH_ROWS=(
    "flown|0|$SHORT_FLIGHT"
    "failed|1|set clock 100000ms\nload\nstart\nadvance 500ms\nset clock 0ms\npress 47\nunload\n"
    "no-unload|0|load\nstart\nenter bomber 7 at 0 0 300 heading 0 speed 60\npress 47\nadvance 400ms\n"
)
scratch_games() {
    local row name script
    set_up wine_prefix
    for row in "${SCRATCH_ROWS[@]}"; do
        IFS='|' read -r name _ script <<<"$row"
        standin_game "$SCRATCHES/$name"
        printf '%b' "$script" >"$SCRATCHES/$name/fly.sortie"
        WINE_TIMEOUT=30 wine_run "$SCRATCHES/$name" skyhatch_runner.exe fly.sortie --log Skyhatch.log --facts facts &
    done
}
check_scratch() {
    local row name status folder scratch
    for row in "${SCRATCH_ROWS[@]}"; do
        IFS='|' read -r name status _ <<<"$row"
        folder=$SCRATCHES/$name
        [ "$(cat "$folder/status")" = "$status" ] || { echo "$name: exit status $(cat "$folder/status"), not $status"; return 1; }
        scratch=$(runner_facts "$folder" scratch)
        [[ $scratch == *'\skyhatch-flight-'* ]] || { echo "$name: no scratch folder said: ${scratch:-none}"; return 1; }
        scratch=$(unix_path "$scratch")
        [ -d "$(dirname "$scratch")" ] || { echo "$name: no temp folder $(dirname "$scratch")"; return 1; }
        [ ! -e "$scratch" ] || { echo "$name: left in the temp folder: $scratch"; return 1; }
    done
}
wine_check runner-scratch "the runner's scratch folder is gone from Windows' temp folder after a flight flown, failed, or that never unloads" \
    check_scratch scratch_games

# ---- A script that never unloads: the plug-in is freed at the end, as when
# the game exits with it loaded.
check_no_unload() {
    local folder=$SCRATCHES/no-unload module freed
    ran "$folder" || return 1
    grep -qx $'open bay doors\r' "$folder/Skyhatch.log" || { echo "not flown: $(tr -d '\r' <"$folder/Skyhatch.log" | tail -1)"; return 1; }
    module=$(runner_facts "$folder" module | cut -d' ' -f1)
    [ -n "$module" ] || { echo "the plug-in was not loaded"; return 1; }
    freed=$(runner_facts "$folder" freed unregister_calls unregistered_module)
    [ "$freed" = "1 1 $module" ] ||
        { echo "not freed: FreeLibrary, scriptUnregister calls and module: ${freed:-no FreeLibrary}"; return 1; }
}
wine_check runner-no-unload "a script without unload: the runner still frees the plug-in, which unregisters its script" \
    check_no_unload scratch_games

# ---- The script is read as bytes: a Ctrl-Z, where a file read as text ends,
# is a byte of a comment like any other.
CTRL_Z=$WORK/ctrl-z
ctrl_z_game() {
    set_up wine_prefix
    standin_game "$CTRL_Z"
    printf 'load\nstart\nadvance 100ms\n# a Ctrl-Z: \x1a, where a file read as text would end\nenter bomber 7 at 0 0 300 heading 0 speed 60\npress 47\nadvance 400ms\nunload\n' \
        >"$CTRL_Z/fly.sortie"
    WINE_TIMEOUT=30 wine_run "$CTRL_Z" skyhatch_runner.exe fly.sortie --log Skyhatch.log &
}
check_ctrl_z() {
    ran "$CTRL_Z" || return 1
    [ ! -s "$CTRL_Z/err" ] || { echo "stderr: $(head -2 "$CTRL_Z/err")"; return 1; }
    grep -qx $'open bay doors\r' "$CTRL_Z/Skyhatch.log" ||
        { echo "the lines after the Ctrl-Z were not flown: the log ends $(tr -d '\r' <"$CTRL_Z/Skyhatch.log" | tail -1)"; return 1; }
}
wine_check runner-ctrl-z "the script is read as bytes: the lines after a Ctrl-Z byte fly" \
    check_ctrl_z ctrl_z_game

# ---- --check once only: twice is the usage, exit 2, nothing flown.
CHECK_TWICE=$WORK/check-twice
check_twice_run() {
    set_up wine_prefix
    standin_game "$CHECK_TWICE"
    printf '%b' "$SHORT_FLIGHT" >"$CHECK_TWICE/fly.sortie"
    WINE_TIMEOUT=30 wine_run "$CHECK_TWICE" skyhatch_runner.exe fly.sortie --check --check &
}
check_check_twice() {
    local usage
    usage=$(head -2 "$HELP/out")
    [[ $usage == "usage: skyhatch_runner SCRIPT "*"[--check]"* ]] || { echo "--help begins: $usage"; return 1; }
    [ "$(cat "$CHECK_TWICE/status")" = 2 ] || { echo "exit status $(cat "$CHECK_TWICE/status"), not 2"; return 1; }
    [ "$(cat "$CHECK_TWICE/err")" = "$usage" ] || { echo "stderr: $(head -c 200 "$CHECK_TWICE/err")"; return 1; }
    [ ! -s "$CHECK_TWICE/out" ] || { echo "flown: $(head -2 "$CHECK_TWICE/out")"; return 1; }
}
wine_check runner-check-twice "--check twice is refused with the usage, exit 2" \
    check_check_twice check_twice_run help_runs

# ---- The script host's waits, each with its frame and clock, are listed only
# with --check: the same flight with and without it.
WAITS=$WORK/waits
waits_games() {
    local name
    set_up wine_prefix
    for name in plain check; do
        standin_game "$WAITS/$name"
        printf 'load\nstart\nenter bomber 7 at 0 0 300 heading 0 speed 60\npress 47\npress 69\nadvance 400ms\nunload\n' \
            >"$WAITS/$name/fly.sortie"
    done
    WINE_TIMEOUT=30 wine_run "$WAITS/plain" skyhatch_runner.exe fly.sortie &
    WINE_TIMEOUT=30 wine_run "$WAITS/check" skyhatch_runner.exe fly.sortie --check &
}
# How many waits of each length the summary counts, "N x MS" a line, and how
# many the script host's section lists.
waits_counted() { sed -n 's/^waits  *//p' "$1/out" | tr ';' '\n' | sed -n 's/^ *\([0-9]*\) x \([0-9]*\) ms$/\1 x \2/p'; }
waits_listed() {
    sed -n '/^=== script host ===$/,/^=== summary ===$/s/^frame .*  scriptWait(\([0-9]*\))\( after [0-9]* calls\)\{0,1\}$/\1/p' "$1/out" |
        sort -n | uniq -c | awk '{ print $1 " x " $2 }'
}
check_waits() {
    local name plain checked
    for name in plain check; do
        ran "$WAITS/$name" || { echo "($name)"; return 1; }
        grep -qx '=== script host ===' "$WAITS/$name/out" || { echo "$name: no script host section"; return 1; }
    done
    plain=$(waits_counted "$WAITS/plain" | paste -sd,) checked=$(waits_counted "$WAITS/check" | paste -sd,)
    { [ "$plain" = "$checked" ] && [[ $checked == *" x 0,"*" x 50" ]]; } ||
        { echo "the summaries count waits of $plain and $checked, not the same of 0 and 50 ms"; return 1; }
    [ -z "$(waits_listed "$WAITS/plain")" ] || { echo "without --check, waits listed: $(waits_listed "$WAITS/plain" | paste -sd,)"; return 1; }
    [ "$(waits_listed "$WAITS/check")" = "$(waits_counted "$WAITS/check")" ] ||
        { echo "with --check, waits listed: $(waits_listed "$WAITS/check" | paste -sd,), counted: $(waits_counted "$WAITS/check" | paste -sd,)"; return 1; }
}
wine_check runner-waits "the script host's waits are listed only with --check, each one the summary counts" \
    check_waits waits_games

# ---- --help ends with its last line's line end, and holds no CR or NUL.
check_help_end() {
    [ "$(cat "$HELP/status")" = 0 ] || { echo "exit status $(cat "$HELP/status")"; return 1; }
    [ "$(tail -c 2 "$HELP/out" | od -An -c | tr -s ' ')" != " \n \n" ] || { echo "it ends with an empty line"; return 1; }
    [ "$(tail -c 1 "$HELP/out" | od -An -tx1)" = " 0a" ] || { echo "it ends without a line end: ...$(tail -c 40 "$HELP/out")"; return 1; }
    [ "$(tr -d '\r\000' <"$HELP/out" | wc -c)" = "$(wc -c <"$HELP/out")" ] || { echo "a CR or NUL in it"; return 1; }
}
wine_check runner-help-end "skyhatch_runner --help ends with its line end" \
    check_help_end help_runs
