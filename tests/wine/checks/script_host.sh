# shellcheck shell=bash
# The plug-in and its script host: what the stand-in's runner sees the plug-in
# do in the example run (register, frames, waits, the rewritten imports, the
# sound, unload), and a second, independent host.

check_register() {
    ran "$EXAMPLE" || return 1
    local module image registered script offset imports
    module=$(example_module) image=$(example_image)
    [ -n "$module" ] || { echo "no plug-in loaded"; return 1; }
    registered=$(runner_facts "$EXAMPLE" register_calls registered_module)
    script=$(runner_facts "$EXAMPLE" registered_script)
    { [ "$registered" = "1 $module" ] && [[ $script =~ ^0x[0-9A-F]+$ ]]; } ||
        { echo "scriptRegister calls and module: $registered, script ${script:-none} (LoadLibraryW gave $module)"; return 1; }
    offset=$((16#${script#0x} - 16#${module#0x}))
    { [ "$offset" -gt 0 ] && [ "$offset" -lt "$image" ]; } || { echo "script $script outside the plug-in"; return 1; }
    imports=$(runner_facts "$EXAMPLE" host_imports host_imports_bound)
    [ "$imports" = "6 6" ] || { echo "imports from ScriptHookV.dll, and bound into it: $imports"; return 1; }
}
wine_check register "loads; scriptRegister gets the plug-in's own handle and script" \
    check_register example_run

check_thread() {
    ran "$EXAMPLE" || return 1
    local calls
    calls=$(runner_facts "$EXAMPLE" thread_host_calls)
    [ "$calls" = 0 ] || { echo "host calls in a thread's attach and detach: ${calls:-none said}"; return 1; }
}
wine_check thread-attach "a thread's attach and detach make no host call" \
    check_thread example_run

check_frames() {
    ran "$EXAMPLE" || return 1
    local seen expected
    # Per frame 0 to 5 (the player on foot): the natives called, then the waits.
    seen=$(awk -f "$HERE/frames_seen.awk" <(example_with_trace))
    expected=$(for f in 0 1 2 3 4 5; do echo "$f: PLAYER_PED_ID GET_VEHICLE_PED_IS_IN | scriptWait(0)"; done)
    [ "$seen" = "$expected" ] || { echo "frames: $seen"; return 1; }
}
wine_check frames "frames reach the main loop: ped, vehicle, wait 0" \
    check_frames example_run

check_rewritten() {
    ran "$EXAMPLE" || return 1
    local rewritten sounds reads
    rewritten=$(runner_facts "$EXAMPLE" clock_import_rewritten sound_import_rewritten)
    [ "$rewritten" = "1 1" ] || { echo "the clock's and the sound's imports rewritten: ${rewritten:-not said}"; return 1; }
    sounds=$(grep -E '^frame +[0-9]+ +[0-9]+ ms  PlaySoundA\(' "$EXAMPLE/out" | sed 's/.*PlaySoundA/PlaySoundA/; s/ after [0-9]* calls$//')
    [ "$sounds" = "PlaySoundA(101, $(example_module), 0x00040005)" ] || { echo "sounds: $sounds"; return 1; }
    reads=$(sed -n 's/^clock reads *//p' "$EXAMPLE/out")
    [ "${reads:-0}" -gt 0 ] || { echo "the simulated clock was never read"; return 1; }
}
wine_check imports-rewritten "clock and sound imports lead into the simulated game" \
    check_rewritten example_run

check_unload() {
    ran "$EXAMPLE" || return 1
    local module freed
    module=$(example_module)
    freed=$(runner_facts "$EXAMPLE" freed unregister_calls unregistered_module)
    [ "$freed" = "1 1 $module" ] ||
        { echo "FreeLibrary, scriptUnregister calls and module: ${freed:-none} (LoadLibraryW gave $module)"; return 1; }
}
wine_check unload "FreeLibrary calls scriptUnregister once with the same handle" \
    check_unload example_run

# The release sound of the example run: after the tenth salvo's pair of shots
# and its 50 ms wait, before any other native call, with the module handle
# LoadLibraryW gave. "after N calls" places a wait or sound after the trace's
# first N calls.
check_sound_after_stick() {
    ran "$EXAMPLE" || return 1
    local seen
    seen=$(awk -f "$HERE/sound_after_stick.awk" <(example_with_trace))
    [ "$seen" = "20 shots, 10 waits of 50 ms
1 sound: PlaySoundA(101, $(example_module), 0x00040005)
right after the last shot: yes
after the last 50 ms wait: yes" ] || { echo "$seen"; return 1; }
}
wine_check sound-after-stick "the release sound follows the tenth salvo and its 50 ms wait" \
    check_sound_after_stick example_run

# Another author's host: the other_host DLL and the tiny game that loads the
# plug-in beside it, built with the Windows build.
OTHER=$WORK/other-host
other_host_game() {
    set_up wine_prefix
    game_folder "$OTHER" "$BUILD/other-host/ScriptHookV.dll" "$BUILD/other-host/other_loader.exe"
    wine_run "$OTHER" other_loader.exe &
}
check_other_host() {
    ran "$OTHER" || return 1
    local out loaded
    out=$(tr -d '\r' <"$OTHER/out")
    loaded=$(echo "$out" | sed -n 's/^loader: LoadLibraryA -> \(0x[0-9A-F]*\)$/\1/p')
    { [ -n "$loaded" ] && [ "$loaded" != 0x0000000000000000 ]; } || { echo "$out" | head -3; return 1; }
    { [ "$(grep -c '^other host: scriptRegister ' <<<"$out")" = 1 ] &&
        grep -qE "^other host: scriptRegister module $loaded script 0x0*[1-9A-F][0-9A-F]*$" <<<"$out"; } ||
        { echo "$out" | grep 'scriptRegister'; echo "(LoadLibraryA gave $loaded)"; return 1; }
    grep -qE '^other host: 5 frames, [1-9][0-9]* native calls, 5 waits$' <<<"$out" ||
        { echo "$out" | grep 'frames'; return 1; }
    [ "$(echo "$out" | grep '^other host: scriptUnregister')" = "other host: scriptUnregister module $loaded" ] ||
        { echo "$out" | grep 'scriptUnregister'; return 1; }
}
wine_check other-host "another author's host sees register and unregister with the plug-in's handle" \
    check_other_host other_host_game
