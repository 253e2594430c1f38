# shellcheck shell=bash
# ./dev demo (tools/demo.sh, into a dist/ of its own): under Wine and
# with the Linux build when there is no Wine, what it prints by default (the
# runner's steps, the log, and last the summary naming what was read and
# written; the trace goes to dist/sortie-trace.txt, no longer into the
# output), with --trace, with --ini FILE --svg FILE --quiet, and for a
# refused script.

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

# --trace: the trace file printed after the log, before what the script host saw.
demo_trace_run() { demo_run demo-trace -- --trace; }
check_demo_trace() {
    demo_ran demo-trace || return 1
    [ "$(demo_sections demo-trace)" = "Skyhatch.log,native calls,script host,summary" ] ||
        { echo "sections: $(demo_sections demo-trace)"; return 1; }
    cmp <(sed -n '/^=== native calls ===$/,/^=== script host ===$/p' "$WORK/demo-trace.out" | sed '1d;$d') "$WORK/demo-trace.trace" ||
        { echo "the trace printed is not the trace file"; return 1; }
}
wine_check dev-demo-trace "./dev demo --trace prints the trace file after the log" \
    check_demo_trace demo_trace_run

# --ini FILE --svg FILE --quiet: that Skyhatch.ini, that picture, no trace printed.
demo_quiet_run() {
    printf '47 80 337 79\r\n' >"$WORK/my.ini"
    demo_run demo-quiet -- --ini "$WORK/my.ini" --svg "$WORK/named.svg" --quiet
}
check_demo_quiet() {
    local out=$WORK/demo-quiet.out
    demo_ran demo-quiet || return 1
    [ "$(demo_sections demo-quiet)" = "Skyhatch.log,summary" ] || { echo "sections: $(demo_sections demo-quiet)"; return 1; }
    grep -qx 'control change bomb model 337' "$out" || { echo "not flown with my.ini: $(grep -m4 '^control' "$out")"; return 1; }
    ! grep -qE '^frame +[0-9]+ ' "$out" || { echo "a trace line: $(grep -m1 -E '^frame +[0-9]+ ' "$out")"; return 1; }
    [ "$(tail -3 "$out")" = "read              $WORK/my.ini as Skyhatch.ini
written           $DEMO_DIST/sortie-trace.txt (the trace)
written           $WORK/named.svg (the picture)" ] || { echo "the summary ends: $(tail -3 "$out")"; return 1; }
    head -1 "$WORK/named.svg" | grep -q '^<?xml ' || { echo "named.svg: $(head -c 80 "$WORK/named.svg")"; return 1; }
    [ "$(cat "$WORK/demo-quiet.svg")" = "from an earlier run" ] || { echo "dist/sortie.svg was written too"; return 1; }
}
wine_check dev-demo-quiet "./dev demo --ini FILE --svg FILE --quiet flies with that Skyhatch.ini, draws that picture and prints the log and summary without the trace" \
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
