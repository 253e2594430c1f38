# shellcheck shell=bash
# Long flights on the real DLL: a soak of every control, and a game that
# answers at random.

# The soak: a few thousand frames of random presses, holds and taps of every
# control, in and out of bombers and a car, over ground, a hill and the sea.
soak_script() {
    awk -v seed=1944 -f "$HERE/soak_script.awk"
}
SOAK=$WORK/soak
soak_game() {
    set_up wine_prefix
    soak_script >"$WORK/soak.sortie"
    standin_game "$SOAK" "$WORK/soak.sortie"
    wine_run "$SOAK" skyhatch_runner.exe soak.sortie --log Skyhatch.log --facts facts &
}
check_soak() {
    ran "$SOAK" || return 1
    local out=$SOAK/out frames drops shots sounds strange
    frames=$(sed -n 's/^frames *//p' "$out")
    [ "${frames:-0}" -ge 3000 ] || { echo "only ${frames:-0} frames"; return 1; }
    crlf_lines "$SOAK/Skyhatch.log" || { echo "a log line without CR LF"; return 1; }
    # Only lines of the log's catalogue; and this flight knows its four
    # controls and flies through no NaN, so no empty line either.
    strange=$(tr -d '\r' <"$SOAK/Skyhatch.log" | not_plugin_lines)
    [ -z "$strange" ] || { echo "not a line of the plug-in: $(echo "$strange" | head -2)"; return 1; }
    strange=$(tr -d '\r' <"$SOAK/Skyhatch.log" | grep -E '^$|^control |nan|inf' | grep -vxE \
        'control (toggle bombing 47|change camera 80|change bomb model 74|return to game camera 79)|control (47 is INPUT_DETONATE|80 is INPUT_VEH_CIN_CAM|74 is INPUT_VEH_HEADLIGHT|79 is INPUT_VEH_LOOK_BEHIND)')
    [ -z "$strange" ] || { echo "log line: $(echo "$strange" | head -2)"; return 1; }
    # Every stick: twenty shots and one sound.
    drops=$(grep -c '^drop bombs on target' "$SOAK/Skyhatch.log")
    shots=$(sed -n 's/^shots *//p' "$out")
    sounds=$(sed -n 's/^sound calls *//p' "$out")
    { [ "$drops" -gt 0 ] && [ "$shots" = $((20 * drops)) ] && [ "$sounds" = "$drops" ]; } ||
        { echo "$drops sticks logged, $shots shots, $sounds sounds"; return 1; }
    [ "$(runner_facts "$SOAK" freed unregister_calls)" = "1 1" ] ||
        { echo "FreeLibrary and scriptUnregister calls: $(runner_facts "$SOAK" freed unregister_calls)"; return 1; }
}
wine_check soak "soak: $(soak_script | grep -c .) random steps of every control run clean, every log line CR LF" \
    check_soak soak_game

# The random world: every native answered at random (garbage handles, missing
# bones, NaN and huge floats, doors and vehicle coming and going) while a random
# player works the controls, for some 20000 frames of random length; on the
# real DLL it neither crashes nor hangs, keeps its side of the protocol (the
# stand-in reports a breach as a refusal), writes only whole lines of its own
# kinds, and does all the Linux build does there.
RANDOM_WORLD=$WORK/random-world LINUX_RANDOM_WORLD=$WORK/random-world-linux
random_world_games() {
    set_up wine_prefix
    printf '%s\n' load start 'advance 100ms' 'set answers random 1944' 'mash controls for 520000ms' unload \
        >"$WORK/random_world.sortie"
    standin_game "$RANDOM_WORLD" "$WORK/random_world.sortie"
    # It takes about a second; far longer is a hang.
    WINE_TIMEOUT=30 wine_run "$RANDOM_WORLD" skyhatch_runner.exe random_world.sortie "${FLIGHT_FILES[@]}" --facts facts &
    linux_game "$LINUX_RANDOM_WORLD" "$WORK/random_world.sortie"
    linux_run "$LINUX_RANDOM_WORLD" random_world.sortie "${FLIGHT_FILES[@]}" &
}
check_random_world() {
    local out=$RANDOM_WORLD/out log=$RANDOM_WORLD/Skyhatch.log status frames strange
    status=$(cat "$RANDOM_WORLD/status")
    [ "$status" != 124 ] || { echo "no end within 30 s: the plug-in hangs"; return 1; }
    [ "$status" = 0 ] || { echo "exit status $status: $(head -3 "$RANDOM_WORLD/err")"; return 1; }
    frames=$(sed -n 's/^frames *//p' "$out")
    [ "${frames:-0}" -ge 20000 ] || { echo "only ${frames:-0} frames"; return 1; }
    crlf_lines "$log" || { echo "a log line without CR LF"; return 1; }
    [ "$(head -4 "$log")" = $'control toggle bombing 47\r\ncontrol change camera 80\r\ncontrol change bomb model 74\r\ncontrol return to game camera 79\r' ] ||
        { echo "the log begins: $(head -4 "$log" | tr -d '\r')"; return 1; }
    strange=$(tr -d '\r' <"$log" | not_plugin_lines)
    [ -z "$strange" ] || { echo "not a line of the plug-in: $(echo "$strange" | head -2)"; return 1; }
    grep -qx $'drop bombs on target\r' "$log" || { echo "no stick was ever dropped"; return 1; }
    [ "$(runner_facts "$RANDOM_WORLD" freed unregister_calls)" = "1 1" ] ||
        { echo "FreeLibrary and scriptUnregister calls: $(runner_facts "$RANDOM_WORLD" freed unregister_calls)"; return 1; }
    # The same random game gives the Linux build the same answers: the same
    # log, trace and summary.
    { [ "$(cat "$LINUX_RANDOM_WORLD/status")" = 0 ] && [ -s "$LINUX_RANDOM_WORLD/out" ]; } ||
        { echo "the Linux build: exit status $(cat "$LINUX_RANDOM_WORLD/status"): $(head -c 200 "$LINUX_RANDOM_WORLD/err")"; return 1; }
    wine_report "$RANDOM_WORLD" >"$WORK/random-wine.report"
    linux_report "$LINUX_RANDOM_WORLD" >"$WORK/random-linux.report"
    same_report "$WORK/random-wine.report" "$WORK/random-linux.report" || { echo "(not as on Linux)"; return 1; }
}
# The frames flown and the time they took, once flown.
random_world_title() {
    echo "random world: $(sed -n 's/^frames *//p' "$RANDOM_WORLD/out" 2>/dev/null) frames of random answers and controls on the DLL, clean, in $(awk '{ printf "%.1f", $1 / 1000 }' "$RANDOM_WORLD/ms" 2>/dev/null) s, as on Linux"
}
wine_check random-world "random world: N frames of random answers and controls on the DLL, clean, in T s, as on Linux" \
    check_random_world random_world_games
wine_check_title random-world random_world_title
