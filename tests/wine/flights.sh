# shellcheck shell=bash
# Flights that checks of several subjects read, each flown once by whichever
# check needs it first (set_up NAME), and the reports two builds' flights are
# compared by.
#
# What this file sets for the checks to read:
#   FLIGHT_FILES  the options that have a flight write its trace (trace.txt) and a
#                 copy of its log (Skyhatch.log) into its game folder
#   EXAMPLE       the example run's game folder (set-up example_run): the runner
#                 with --check; out, err, status, trace.txt, Skyhatch.log, facts
#   SORTIE        the demo sortie's script, sim/sorties/demo.sortie
#   DEMO          the demo sortie's game folder under Wine (set-up wine_demo):
#                 out, err, status, trace.txt, Skyhatch.log, sortie.svg
#   LINUX_DEMO    the same flown by the Linux build (set-up linux_demo)
#   HELP          skyhatch_runner --help under Wine (out, err, status) and
#                 skyhatch_sortie --help (linux.out, linux.err, linux.status),
#                 in one folder (set-up help_runs)
# and the reports: example_with_trace, example_module, example_image,
# wine_report, linux_report and same_report.

# What a flight writes where its checks read it: the trace and a copy of the
# log, in the game folder (the runner and the Linux build fly in a scratch
# folder of their own).
FLIGHT_FILES=(--trace trace.txt --log Skyhatch.log)

# ---- The example run of the log, with every host check of the stand-in
# (--check): its trace, its log and the runner's own lines.
EXAMPLE=$WORK/with-ini
example_run() {
    set_up wine_prefix
    standin_game "$EXAMPLE" "$HERE/example_run.sortie"
    wine_run "$EXAMPLE" skyhatch_runner.exe example_run.sortie --check "${FLIGHT_FILES[@]}" --facts facts &
}
# The example run's output with its trace in it, under "=== native calls ==="
# after the log, for the checks that place the script host's waits and
# sounds among the calls.
example_with_trace() {
    awk -v trace="$EXAMPLE/trace.txt" -f "$HERE/with_trace.awk" "$EXAMPLE/out"
}
# The module handle LoadLibraryW gave the example run's plug-in, and the size of its image.
example_module() { runner_facts "$EXAMPLE" module | cut -d' ' -f1; }
example_image() { runner_facts "$EXAMPLE" image | cut -d' ' -f1; }

# ---- The demo sortie flown by the Linux build (which the unit tests check),
# with its picture: what the Windows DLL's flights are held against; and the
# same flown by the real DLL under Wine.
SORTIE=$HERE/../../sim/sorties/demo.sortie
LINUX_DEMO=$WORK/demo-linux
linux_demo() {
    linux_game "$LINUX_DEMO" "$SORTIE"
    linux_run "$LINUX_DEMO" demo.sortie --svg sortie.svg "${FLIGHT_FILES[@]}" &
}
DEMO=$WORK/demo
wine_demo() {
    set_up wine_prefix
    standin_game "$DEMO" "$SORTIE"
    wine_run "$DEMO" skyhatch_runner.exe demo.sortie --svg sortie.svg "${FLIGHT_FILES[@]}" &
}

# ---- --help of both tools, each run once for the checks of its text, its
# reviewed copy and its usage.
HELP=$WORK/refused/help
help_runs() {
    set_up wine_prefix
    mkdir -p "$HELP"
    WINE_TIMEOUT=30 wine_run "$HELP" "$DIST/sim/skyhatch_runner.exe" --help &
    (cd "$HELP" && "$LINUX_BUILD/skyhatch_sortie" --help >linux.out 2>linux.err; echo $? >linux.status) &
}

# ---- Reports: a flight's report under Wine and the Linux build's, each as
# one text with the platform's name set aside: the log, the trace file under
# "=== native calls ===", and the summary (the runner's own steps and what
# its script host saw left out). same_report.awk says what the two C
# libraries may print differently (a NaN's sign, the last digits of what sine
# and cosine give) and compares the rest exactly.
flight_report() {  # FOLDER PLATFORM: FOLDER holds out and trace.txt
    awk -v trace="$1/trace.txt" -f "$HERE/flight_report.awk" "$1/out" | sed "1s/($2)/(PLATFORM)/"
}
wine_report() { flight_report "$1" "Windows DLL under Wine"; }  # FOLDER
linux_report() { flight_report "$1" "Linux build"; }
same_report() { awk -f "$HERE/same_report.awk" "$1" "$2"; }  # WINE LINUX
