# shellcheck shell=bash
# ./dev demo (tools/demo.sh, into a dist/ of its own): under Wine and
# with the Linux build when there is no Wine, what it prints by default (the
# runner's steps, the log, and last the summary naming what was read and
# written; the trace goes to dist/sortie-trace.txt, no longer into the
# output), with --show-trace, with --ini FILE --svg FILE, for a refused
# script, and the options row by row beside the tools'.

DEMO_DRIVER=$HERE/../../tools/demo.sh
DEMO_DIST=$WORK/demo-dist
demo_dist() {
    mkdir -p "$DEMO_DIST"
    ln -s "$DIST/Skyhatch.asi" "$DIST/Skyhatch.ini" "$DIST/sim" "$DEMO_DIST"/
}
# NAME [VARIABLE=VALUE...] [-- ARG...]: demo.sh with those variables and
# arguments, in the background, from a folder of its own (WORK/NAME.cwd);
# its output to WORK/NAME.out and .err, the picture and trace it left in
# dist/ to NAME.svg and NAME.trace. Each run finds there a picture and a trace
# of an earlier run. demo.sh has one picture and one trace in dist/, so one
# runs at a time.
demo_run() {
    local name=$1 vars=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
    [ $# -eq 0 ] || shift
    set_up wine_prefix demo_dist
    (
        flock 9
        echo "from an earlier run" >"$DEMO_DIST/sortie.svg"
        echo "from an earlier run" >"$DEMO_DIST/sortie-trace.txt"
        mkdir -p "$WORK/$name.cwd"
        (cd "$WORK/$name.cwd" && env "${vars[@]}" "$DEMO_DRIVER" "$DEMO_DIST" "$BUILD" "$@" \
            >"$WORK/$name.out" 2>"$WORK/$name.err"; echo $? >"$WORK/$name.status")
        mv "$DEMO_DIST/sortie.svg" "$WORK/$name.svg" 2>/dev/null
        mv "$DEMO_DIST/sortie-trace.txt" "$WORK/$name.trace" 2>/dev/null
    ) 9>"$WORK/demo.lock" &
}
demo_ran() {  # NAME: it flew, and left nothing in the folder it ran in
    [ "$(cat "$WORK/$1.status")" = 0 ] || { echo "$1: exit status $(cat "$WORK/$1.status"): $(head -3 "$WORK/$1.err")"; return 1; }
    [ -z "$(ls -A "$WORK/$1.cwd")" ] || { echo "$1 left in the current folder: $(ls -A "$WORK/$1.cwd")"; return 1; }
}
demo_sections() { sed -n 's/^=== \([a-zA-Z. ]*[a-zA-Z.]\).*/\1/p' "$WORK/$1.out" | paste -sd,; }  # NAME

# By default: the log and the summary, last, naming the shipped Skyhatch.ini,
# the trace and the picture in dist/, each the Linux build's.
demo_runs() {
    demo_run demo-wine
    demo_run demo-no-wine SKYHATCH_WINE=/nonexistent/wine64
}
check_demo() {
    local name
    for name in demo-wine demo-no-wine; do
        demo_ran "$name" || return 1
        [ "$(demo_sections "$name")" = "Skyhatch.log,summary" ] || { echo "$name sections: $(demo_sections "$name")"; return 1; }
        ! grep -qE '^frame +[0-9]+ ' "$WORK/$name.out" || { echo "$name: a trace line: $(grep -m1 -E '^frame +[0-9]+ ' "$WORK/$name.out")"; return 1; }
        [ "$(tail -3 "$WORK/$name.out")" = "read              the shipped Skyhatch.ini
written           $DEMO_DIST/sortie-trace.txt (the trace)
written           $DEMO_DIST/sortie.svg (the picture)" ] || { echo "$name ends: $(tail -3 "$WORK/$name.out")"; return 1; }
        cmp "$WORK/$name.svg" "$LINUX_DEMO/sortie.svg" || { echo "($name)"; return 1; }
        cmp "$WORK/$name.trace" "$LINUX_DEMO/trace.txt" || { echo "($name)"; return 1; }
    done
    { head -1 "$WORK/demo-wine.out" | grep -q '^runner: flying ' &&
        grep -q '^=== Skyhatch.log (Windows DLL under Wine) ===$' "$WORK/demo-wine.out" &&
        grep -q '^=== Skyhatch.log (Linux build) ===$' "$WORK/demo-no-wine.out" &&
        grep -q '^demo: no Wine' "$WORK/demo-no-wine.err"; } || { echo "the runner's steps or the platforms are not shown"; return 1; }
}
wine_check dev-demo "./dev demo prints the runner's steps, the log and the summary last, and writes the trace and the picture in dist/, under Wine and without" \
    check_demo demo_runs linux_demo

# --show-trace: the trace file printed after the log, before what the script host saw.
demo_trace_run() { demo_run demo-trace -- --show-trace; }
check_demo_trace() {
    demo_ran demo-trace || return 1
    [ "$(demo_sections demo-trace)" = "Skyhatch.log,native calls,script host,summary" ] ||
        { echo "sections: $(demo_sections demo-trace)"; return 1; }
    cmp <(sed -n '/^=== native calls ===$/,/^=== script host ===$/p' "$WORK/demo-trace.out" | sed '1d;$d') "$WORK/demo-trace.trace" ||
        { echo "the trace printed is not the trace file"; return 1; }
}
wine_check dev-demo-trace "./dev demo --show-trace prints the trace file after the log" \
    check_demo_trace demo_trace_run

# --ini FILE --svg FILE: that Skyhatch.ini, that picture, no trace printed.
demo_quiet_run() {
    printf '47 80 337 79\r\n' >"$WORK/my.ini"
    demo_run demo-quiet -- --ini "$WORK/my.ini" --svg "$WORK/named.svg" --log "$WORK/named.log"
}
check_demo_quiet() {
    local out=$WORK/demo-quiet.out
    demo_ran demo-quiet || return 1
    [ "$(demo_sections demo-quiet)" = "Skyhatch.log,summary" ] || { echo "sections: $(demo_sections demo-quiet)"; return 1; }
    grep -qx 'control change bomb model 337' "$out" || { echo "not flown with my.ini: $(grep -m4 '^control' "$out")"; return 1; }
    ! grep -qE '^frame +[0-9]+ ' "$out" || { echo "a trace line: $(grep -m1 -E '^frame +[0-9]+ ' "$out")"; return 1; }
    [ "$(tail -4 "$out")" = "read              $WORK/my.ini as Skyhatch.ini
written           $DEMO_DIST/sortie-trace.txt (the trace)
written           $WORK/named.svg (the picture)
written           $WORK/named.log (a copy of Skyhatch.log)" ] || { echo "the summary ends: $(tail -4 "$out")"; return 1; }
    # The log as printed, its runs of one line folded, is the log as written, and shorter.
    grep -qE '^matrix rotated .*  \([0-9]+ times in a row\)$' "$out" || { echo "no run of a line folded in the log shown"; return 1; }
    cmp <(sed -n '/^=== Skyhatch\.log/,/^=== /{/^===/d;p}' "$out" | awk -f "$HERE/unfolded.awk") <(tr -d '\r' <"$WORK/named.log") ||
        { echo "the log shown, unfolded, is not the log the plug-in wrote"; return 1; }
    head -1 "$WORK/named.svg" | grep -q '^<?xml ' || { echo "named.svg: $(head -c 80 "$WORK/named.svg")"; return 1; }
    [ "$(cat "$WORK/demo-quiet.svg")" = "from an earlier run" ] || { echo "dist/sortie.svg was written too"; return 1; }
}
wine_check dev-demo-quiet "./dev demo --ini FILE --svg FILE --log FILE flies with that Skyhatch.ini, draws that picture, copies the log and prints it, its runs of one line folded, and the summary without the trace" \
    check_demo_quiet demo_quiet_run

# A refused script: its reason, and neither the picture nor the trace of the
# earlier run left in dist/.
demo_refused_run() {
    printf 'load\npress 47\n' >"$WORK/refused.sortie"
    demo_run demo-refused -- "$WORK/refused.sortie"
}
check_demo_refused() {
    [ "$(cat "$WORK/demo-refused.status")" = 2 ] || { echo "exit status $(cat "$WORK/demo-refused.status")"; return 1; }
    [ "$(cat "$WORK/demo-refused.err")" = "$WORK/refused.sortie: line 2: 'press' needs the plug-in's script running: no 'start' before it" ] ||
        { echo "stderr: $(head -c 300 "$WORK/demo-refused.err")"; return 1; }
    [ ! -s "$WORK/demo-refused.out" ] || { echo "stdout: $(head -3 "$WORK/demo-refused.out")"; return 1; }
    { [ ! -e "$WORK/demo-refused.svg" ] && [ ! -e "$WORK/demo-refused.trace" ]; } ||
        { echo "an earlier run's picture or trace is left in dist/"; return 1; }
}
wine_check dev-demo-refused "./dev demo with a refused script gives its reason and leaves no earlier picture or trace in dist/" \
    check_demo_refused demo_refused_run

# ---- One set of options: each row flown by the runner under Wine, by
# skyhatch_sortie and by ./dev demo (demo.sh under Wine), each from a folder
# that holds fly.sortie and my.ini. The tools write only what is named; the
# demo writes the trace and the picture in its dist/ (D) unless they are named.
# NAME|exit status of the runner, skyhatch_sortie and the demo|ARGUMENTS|
#   the summary's last lines from the tools|from the demo|stderr, when the row says
OPTION_ROWS=(
    "none|0 0 0|fly.sortie|read the shipped Skyhatch.ini;written nothing (--trace, --svg and --log name files to write)|read the shipped Skyhatch.ini;written D/sortie-trace.txt (the trace);written D/sortie.svg (the picture)"
    "ini|0 0 0|fly.sortie --ini my.ini|read my.ini as Skyhatch.ini;written nothing (--trace, --svg and --log name files to write)|read my.ini as Skyhatch.ini;written D/sortie-trace.txt (the trace);written D/sortie.svg (the picture)"
    "svg|0 0 0|fly.sortie --svg a.svg|read the shipped Skyhatch.ini;written a.svg (the picture)|read the shipped Skyhatch.ini;written D/sortie-trace.txt (the trace);written a.svg (the picture)"
    "trace|0 0 0|--trace t.txt fly.sortie|read the shipped Skyhatch.ini;written t.txt (the trace)|read the shipped Skyhatch.ini;written t.txt (the trace);written D/sortie.svg (the picture)"
    "log|0 0 0|fly.sortie --log l.log|read the shipped Skyhatch.ini;written l.log (a copy of Skyhatch.log)|read the shipped Skyhatch.ini;written D/sortie-trace.txt (the trace);written D/sortie.svg (the picture);written l.log (a copy of Skyhatch.log)"
    "all|0 0 0|fly.sortie --log l.log --trace t.txt --svg a.svg --ini my.ini|read my.ini as Skyhatch.ini;written t.txt (the trace);written a.svg (the picture);written l.log (a copy of Skyhatch.log)|read my.ini as Skyhatch.ini;written t.txt (the trace);written a.svg (the picture);written l.log (a copy of Skyhatch.log)"
    "show-trace|2 2 0|fly.sortie --show-trace|-|read the shipped Skyhatch.ini;written D/sortie-trace.txt (the trace);written D/sortie.svg (the picture)"
    "check|0 2 2|fly.sortie --check|read the shipped Skyhatch.ini;written nothing (--trace, --svg and --log name files to write)|-"
    "quiet|2 2 2|fly.sortie --quiet|-|-"
    "trace-no-file|2 2 2|fly.sortie --trace|-|-"
    "svg-twice|2 2 2|fly.sortie --svg a.svg --svg b.svg|-|-"
    "log-no-folder|2 2 2|fly.sortie --log none/l.log|-|-|none/l.log: cannot be written: there is no folder none"
)
OPTIONS_WORK=$WORK/options
option_folder() {  # FOLDER: the script and my.ini
    mkdir -p "$1"
    printf 'load\nstart\nenter bomber 7 at 0 0 300 heading 0 speed 60\npress 47\nadvance 200ms\nunload\n' >"$1/fly.sortie"
    printf '47 80 337 79\r\n' >"$1/my.ini"
}
option_runs() {
    local row name arguments
    set_up wine_prefix demo_dist
    for row in "${OPTION_ROWS[@]}"; do
        IFS='|' read -r name _ arguments _ <<<"$row"
        standin_game "$OPTIONS_WORK/$name-runner"
        option_folder "$OPTIONS_WORK/$name-runner"
        option_folder "$OPTIONS_WORK/$name-sortie"
        option_folder "$WORK/option-$name.cwd"
        # shellcheck disable=SC2086  # the row's words
        WINE_TIMEOUT=30 wine_run "$OPTIONS_WORK/$name-runner" skyhatch_runner.exe $arguments &
        # shellcheck disable=SC2086
        linux_run "$OPTIONS_WORK/$name-sortie" $arguments &
        # shellcheck disable=SC2086
        demo_run "option-$name" -- $arguments
    done
}
# FRONT FOLDER OUT ERR STATUS EXPECTED_STATUS LINES STDERR: one front end's run of a row.
option_ran() {
    local front=$1 folder=$2 out=$3 err=$4 status=$5 expected=$6 lines=$7 stderr=$8 shown file left named=()
    [ "$(cat "$status")" = "$expected" ] || { echo "$front: exit status $(cat "$status"), not $expected: $(head -c 200 "$err")"; return 1; }
    [ -z "$stderr" ] || [ "$(cat "$err")" = "$stderr" ] || { echo "$front: stderr: $(head -c 200 "$err")"; return 1; }
    if [ "$expected" = 2 ]; then
        [ ! -s "$out" ] || { echo "$front: flown: $(head -2 "$out")"; return 1; }
        lines=
    else
        shown=$(sed -n '/^read /,$p' "$out" | sed 's/^\(read\|written\) */\1 /' | paste -sd';')
        [ "$shown" = "${lines//D\//$DEMO_DIST/}" ] || { echo "$front: the summary ends: $shown"; return 1; }
    fi
    # What the summary names is there, and nothing else is left.
    while read -r file; do
        case $file in
            D/*) file=$WORK/${file#D/}; file=${file/\/sortie.svg/\/option-$name.svg}; file=${file/\/sortie-trace.txt/\/option-$name.trace} ;;
            *) named+=("$file"); file=$folder/$file ;;
        esac
        { [ -s "$file" ] && [ "$(head -1 "$file")" != "from an earlier run" ]; } || { echo "$front: $file is not written"; return 1; }
    done < <(tr ';' '\n' <<<"$lines" | sed -n 's/^written \([^ ]*\) (.*/\1/p' | grep -v '^nothing$')
    left=$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -vxE 'out|err|status|ms|ScriptHookV\.dll|skyhatch_runner\.exe|Skyhatch\.asi|Skyhatch\.ini|fly\.sortie|my\.ini' | sort | paste -sd' ')
    [ "$left" = "$(printf '%s\n' "${named[@]}" | grep -v '^$' | sort | paste -sd' ')" ] || { echo "$front: left: $left"; return 1; }
}
check_options() {
    local row name statuses arguments tools demo stderr runner sortie shown
    for row in "${OPTION_ROWS[@]}"; do
        IFS='|' read -r name statuses arguments tools demo stderr <<<"$row"
        read -r runner sortie shown <<<"$statuses"
        option_ran "$name (runner)" "$OPTIONS_WORK/$name-runner" "$OPTIONS_WORK/$name-runner/"{out,err,status} "$runner" "$tools" "$stderr" || return 1
        option_ran "$name (skyhatch_sortie)" "$OPTIONS_WORK/$name-sortie" "$OPTIONS_WORK/$name-sortie/"{out,err,status} "$sortie" "$tools" "$stderr" || return 1
        option_ran "$name (demo)" "$WORK/option-$name.cwd" "$WORK/option-$name."{out,err,status} "$shown" "$demo" "$stderr" || return 1
        if [ "$name" = show-trace ]; then
            [ "$(demo_sections "option-$name")" = "Skyhatch.log,native calls,script host,summary" ] || { echo "$name (demo) sections: $(demo_sections "option-$name")"; return 1; }
        elif [ "$shown" = 0 ]; then
            [ "$(demo_sections "option-$name")" = "Skyhatch.log,summary" ] || { echo "$name (demo) sections: $(demo_sections "option-$name")"; return 1; }
        fi
    done
}
wine_check options "one set of options on the runner, skyhatch_sortie and ./dev demo: --ini, --svg, --trace and --log FILE alike, the demo's own --show-trace, the runner's own --check" \
    check_options option_runs

# ./dev itself: its commands on stdout with exit status 0 when asked, on
# stderr with 2 for a command it has not; and its build for the demo, which
# says nothing unless a step fails, and then shows that step's output and
# stops there (quietly, taken from ./dev as it is).
check_dev_commands() {
    local dev=$HERE/../../dev
    "$dev" >"$WORK/dev.out" 2>"$WORK/dev.err" || { echo "./dev: exit status $?"; return 1; }
    "$dev" help >"$WORK/dev-help.out" 2>&1 || { echo "./dev help: exit status $?"; return 1; }
    { grep -q '^  ./dev demo ' "$WORK/dev.out" && [ ! -s "$WORK/dev.err" ] && cmp -s "$WORK/dev.out" "$WORK/dev-help.out"; } ||
        { echo "./dev and ./dev help print: $(head -c 100 "$WORK/dev.out")"; return 1; }
    local status=0
    "$dev" nonsense >"$WORK/dev-nonsense.out" 2>"$WORK/dev-nonsense.err" || status=$?
    { [ "$status" = 2 ] && [ ! -s "$WORK/dev-nonsense.out" ] && grep -q '^  ./dev demo ' "$WORK/dev-nonsense.err"; } ||
        { echo "./dev nonsense: exit status $status: $(head -c 100 "$WORK/dev-nonsense.err")"; return 1; }
    # shellcheck disable=SC2016  # expanded by the shell below
    bash -c 'set -euo pipefail; eval "$(sed -n "/^quietly() {/,/^}/p" "$1")"
        steps() { echo "built"; }
        quietly steps; echo "after the build"
        steps() { echo "step one"; false; echo "step two"; }
        quietly steps; echo "after a failed build"' _ "$dev" >"$WORK/quietly.out" 2>"$WORK/quietly.err"
    status=$?
    { [ "$status" = 1 ] && [ "$(cat "$WORK/quietly.out")" = "after the build" ] && [ "$(cat "$WORK/quietly.err")" = "step one" ]; } ||
        { echo "quietly: exit status $status, stdout $(head -c 80 "$WORK/quietly.out"), stderr $(head -c 80 "$WORK/quietly.err")"; return 1; }
}
wine_check dev-commands "./dev and ./dev help print the commands, exit 0; an unknown command exits 2; the demo's build is silent unless a step fails" \
    check_dev_commands
