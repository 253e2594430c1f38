# shellcheck shell=bash
# Flights that checks of several subjects read, each flown once by whichever
# check needs it first (set_up NAME), and the reports two builds' flights are
# compared by.

# ---- The example run of the log, with every host check of the stand-in
# (--check): its trace, its log and the runner's own lines.
EXAMPLE=$WORK/with-ini
example_run() {
    set_up wine_prefix
    standin_game "$EXAMPLE" "$HERE/example_run.sortie"
    wine_run "$EXAMPLE" skyhatch_runner.exe --check example_run.sortie &
}
# The module handle LoadLibraryA gave the example run's plug-in, and the size of its image.
example_module() {
    sed -n 's/^runner: LoadLibraryA(".*") -> \(0x[0-9A-F]*\), image of [0-9]* bytes$/\1/p' "$EXAMPLE/out" | head -1
}
example_image() {
    sed -n 's/^runner: LoadLibraryA(".*") -> 0x[0-9A-F]*, image of \([0-9]*\) bytes$/\1/p' "$EXAMPLE/out" | head -1
}

# ---- The demo sortie flown by the Linux build (which the unit tests check),
# with its picture: what the Windows DLL's flights are held against.
SORTIE=$HERE/../../sim/sorties/demo.sortie
LINUX_DEMO=$WORK/demo-linux
linux_demo() {
    linux_game "$LINUX_DEMO" "$SORTIE"
    linux_run "$LINUX_DEMO" demo.sortie sortie.svg &
}

# ---- Reports: the runner's output under Wine and the Linux build's, with the
# platform's name set aside. same_report.awk says what the two C libraries may
# print differently (a NaN's sign, the last digits of what sine and cosine
# give) and compares the rest exactly.
wine_report() { grep -v '^runner: ' "$1" | sed '/^=== script host ===$/,$d' | sed '1s/(Windows DLL under Wine)/(PLATFORM)/'; }
linux_report() { sed '1s/(Linux build)/(PLATFORM)/' "$1"; }
same_report() { awk -f "$HERE/same_report.awk" "$1" "$2"; }  # WINE LINUX
