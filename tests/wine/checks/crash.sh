# shellcheck shell=bash
# A flight that crashes under Wine keeps its trace: the stand-in DLL's own
# filter of unhandled exceptions writes it out, up to the last frame the game
# finished. The game's test-only switch SKYHATCH_SIM_CRASH makes it crash, as
# it answers the call of that number: by a fault, or by running the script's
# fibre off its stack.

CRASHES=(fault@3000 overflow@5000)
crash_flights() {
    set_up wine_prefix
    local crash
    for crash in "${CRASHES[@]}"; do
        standin_game "$WORK/crash-$crash" "$SORTIE"
        (export SKYHATCH_SIM_CRASH=$crash; wine_run "$WORK/crash-$crash" skyhatch_runner.exe demo.sortie "${FLIGHT_FILES[@]}" --facts facts) &
    done
}
check_crash_traces() {
    local crash call frame kept
    for crash in "${CRASHES[@]}"; do
        call=${crash#*@}
        kept=$WORK/crash-$crash/trace.txt
        frame=$(sed -n "$((call + 1))p" "$DEMO/trace.txt" | awk '{ print $2 }')
        [ -n "$frame" ] || { echo "the demo's trace has no call $call"; return 1; }
        ! grep -q '^=== summary ===$' "$WORK/crash-$crash/out" || { echo "$crash: the flight did not crash"; return 1; }
        awk -v frame="$frame" '$2 < frame' "$DEMO/trace.txt" | cmp -s - "$kept" ||
            { echo "$crash: the trace kept ($(wc -c <"$kept") bytes) is not the demo's frames before frame $frame"; return 1; }
        remove_crashed_scratch "$WORK/crash-$crash" || return 1
    done
}
# A runner that crashed never got to remove its scratch folder: the check
# removes the one the runner named, and only that, so that the prefix's temp
# folder is still held empty for every other run.
remove_crashed_scratch() {  # FOLDER the runner flew from
    local name
    name=$(runner_facts "$1" scratch)
    name=${name##*\\}
    [[ $name =~ ^skyhatch-flight-[0-9a-f-]*$ ]] || { echo "the crashed runner named no scratch folder"; return 1; }
    rm -rf -- "$WINEPREFIX"/drive_c/users/*/Temp/"$name"
}
wine_check crash-trace "a flight that crashes under Wine, by a fault or by running off the script's stack, keeps its trace up to the last frame the game finished" \
    check_crash_traces wine_demo crash_flights
