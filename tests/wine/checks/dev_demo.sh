# shellcheck shell=bash
# ./dev demo (tests/wine/demo.sh, into a dist/ of its own): under Wine, with
# the Linux build when there is no Wine, and with --ini FILE --quiet.

DEMO_DIST=$WORK/demo-dist
demo_dist() {
    mkdir -p "$DEMO_DIST"
    ln -s "$DIST/Skyhatch.asi" "$DIST/Skyhatch.ini" "$DIST/sim" "$DEMO_DIST"/
}
# NAME [VARIABLE=VALUE...] [-- ARG...]: demo.sh with those variables and
# arguments, in the background; its output to WORK/NAME.out and .err, its
# picture to NAME.svg. demo.sh has one game folder in the build folder and
# one picture in dist/, so one runs at a time.
demo_run() {
    local name=$1 vars=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
    [ $# -eq 0 ] || shift
    set_up wine_prefix demo_dist
    (
        flock 9
        rm -f "$DEMO_DIST/sortie.svg"
        env "${vars[@]}" "$HERE/demo.sh" "$DEMO_DIST" "$BUILD" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err"
        echo $? >"$WORK/$name.status"
        mv "$DEMO_DIST/sortie.svg" "$WORK/$name.svg" 2>/dev/null
    ) 9>"$WORK/demo.lock" &
}

# The log, the trace and the summary in that order, and the picture in dist/.
demo_runs() {
    demo_run demo-wine
    demo_run demo-no-wine SKYHATCH_WINE=/nonexistent/wine64
}
check_demo() {
    local name
    for name in demo-wine demo-no-wine; do
        [ "$(cat "$WORK/$name.status")" = 0 ] || { echo "$name: exit status $(cat "$WORK/$name.status"): $(head -3 "$WORK/$name.err")"; return 1; }
        [ "$(grep -oE '^=== (Skyhatch.log|native calls|summary) ' "$WORK/$name.out" | cut -c5- | paste -sd,)" = \
          "Skyhatch.log ,native calls ,summary " ] ||
            { echo "$name sections: $(grep '^===' "$WORK/$name.out")"; return 1; }
        cmp "$WORK/$name.svg" "$LINUX_DEMO/sortie.svg" || { echo "($name)"; return 1; }
    done
    { grep -q '^=== Skyhatch.log (Windows DLL under Wine) ===$' "$WORK/demo-wine.out" &&
        grep -q '^=== Skyhatch.log (Linux build) ===$' "$WORK/demo-no-wine.out" &&
        grep -q '^demo: no Wine' "$WORK/demo-no-wine.err"; } || { echo "the platforms are not named"; return 1; }
}
wine_check dev-demo "./dev demo prints log, trace, summary and writes dist/sortie.svg, under Wine and without" \
    check_demo demo_runs linux_demo

# --ini FILE --quiet: that Skyhatch.ini, and no trace.
demo_quiet_run() {
    printf '47 80 337 79\r\n' >"$WORK/my.ini"
    demo_run demo-quiet -- --ini "$WORK/my.ini" --quiet
}
check_demo_quiet() {
    local out=$WORK/demo-quiet.out
    [ "$(cat "$WORK/demo-quiet.status")" = 0 ] || { echo "exit status $(cat "$WORK/demo-quiet.status"): $(head -3 "$WORK/demo-quiet.err")"; return 1; }
    [ "$(sed -n 's/^=== \([a-zA-Z. ]*[a-zA-Z.]\).*/\1/p' "$out" | paste -sd,)" = "Skyhatch.log,summary" ] ||
        { echo "sections: $(grep '^===' "$out")"; return 1; }
    grep -qx 'control change bomb model 337' "$out" || { echo "not flown with my.ini: $(grep -m4 '^control' "$out")"; return 1; }
    ! grep -qE '^frame +[0-9]+ ' "$out" || { echo "a trace line: $(grep -m1 -E '^frame +[0-9]+ ' "$out")"; return 1; }
}
wine_check dev-demo-quiet "./dev demo --ini FILE --quiet flies with that Skyhatch.ini and prints the log and summary without the trace" \
    check_demo_quiet demo_quiet_run
