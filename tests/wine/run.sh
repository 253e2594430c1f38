#!/usr/bin/env bash
# End-to-end tests of the Windows build: the real Skyhatch.asi, loaded under
# Wine by the stand-in game (dist/sim) and by a second, independent host.
#   tests/wine/run.sh DIST BUILD
# DIST is the installed dist/ folder, BUILD the Windows build folder. Prints
# one PASS or FAIL line per check and a closing "N passed, M failed" line.
set -uo pipefail

DIST=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$BUILD/wine-tests
rm -rf "$WORK"
mkdir -p "$WORK"

export WINEPREFIX=$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE=wine
OBJDUMP=x86_64-w64-mingw32-objdump
ASI=$DIST/Skyhatch.asi

passed=0
failed=0
# check NAME FUNCTION: the function prints why it failed and returns non-zero.
check() {
    local why
    if why=$("$2" 2>&1); then
        echo "PASS $1"
        passed=$((passed + 1))
    else
        echo "FAIL $1: $(echo "$why" | tr '\n' ' ' | sed 's/ *$//')"
        failed=$((failed + 1))
    fi
}

# The log lines on stdin that are of no kind the plug-in writes: the catalogue
# the Linux soak reads too, one extended regular expression a line.
not_plugin_lines() { grep -vxE -f <(grep -v '^#' "$HERE/../data/log-lines.ere"); }

# FILE is text whose every line, the last one too, ends in CR LF.
crlf_lines() {
    [ -s "$1" ] && [ "$(tail -c 1 "$1" | od -An -tx1)" = " 0a" ] &&
        [ "$(tr -cd '\n' <"$1" | wc -c)" = "$(grep -c $'\r$' "$1")" ]
}

# A game folder: the plug-in beside a script host and the program that loads it.
game_folder() {  # FOLDER HOST_DLL PROGRAM
    mkdir -p "$1"
    cp "$ASI" "$2" "$3" "$1"/
}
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
        (cd "$folder" && timeout "${WINE_TIMEOUT:-120}" "$WINE" "$@" >out 2>err; echo $? >status)
        [ "$(cat "$folder/status")" = 124 ] || break
    done
    echo $((($(date +%s%N) - began) / 1000000)) >"$folder/ms"
}

# ---- Reproducibility, started in the background: a second build of
# Skyhatch.asi, Controls.txt and the release zip, in another folder, another
# time zone and with another umask.
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
repro_build() {
    umask 077
    export TZ=Pacific/Chatham
    cmake -S "$(cache_value CMAKE_HOME_DIRECTORY)" -B "$WORK/repro" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$(cache_value CMAKE_TOOLCHAIN_FILE)" \
        -DSKYHATCH_SOUND_TOOL_EXE="$(cache_value SKYHATCH_SOUND_TOOL_EXE)" \
        -DSKYHATCH_CONTROLS_TOOL_EXE="$(cache_value SKYHATCH_CONTROLS_TOOL_EXE)" &&
        cmake --build "$WORK/repro" --target skyhatch_asi release_zip
}
repro_build >"$WORK/repro.log" 2>&1 &
repro_pid=$!

# ---- Wine: one prefix for the build folder, made once (about 13 s).
started=$(date +%s)
# (The marker is ours: Wine writes its registry files only some time later.)
if [ ! -f "$WINEPREFIX/.skyhatch-ready" ]; then
    "$WINE" wineboot --init >"$WORK/wineboot.log" 2>&1 && touch "$WINEPREFIX/.skyhatch-ready"
fi

# The games, all at once. The stand-in flies the example run of the log (with
# every host check), the example run without its stick, the same with controls
# of today's game numbers, no configuration file, the demo sortie, a malformed
# script, a long soak and a flight through a game that answers at random; and
# the other host.
INI_LINE=$'47 80 74 79\r\n'
SORTIE=$HERE/../../sim/sorties/demo.sortie
HOST_A=$WORK/with-ini HOST_B=$WORK/no-ini OTHER=$WORK/other-host OPEN_CLOSE=$WORK/open-close
NEW_NUMBERS=$WORK/new-numbers
DEMO=$WORK/demo LINUX_DEMO=$WORK/demo-linux MALFORMED=$WORK/malformed LINUX_MALFORMED=$WORK/malformed-linux
SOAK=$WORK/soak RANDOM_WORLD=$WORK/random-world LINUX_RANDOM_WORLD=$WORK/random-world-linux
standin_game() {  # FOLDER [SCRIPT]: the stand-in, the shipped Skyhatch.ini and the script
    game_folder "$1" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe"
    printf '%s' "$INI_LINE" >"$1/Skyhatch.ini"
    [ $# -lt 2 ] || cp "$2" "$1/"
}
linux_game() {  # FOLDER SCRIPT
    mkdir -p "$1"
    printf '%s' "$INI_LINE" >"$1/Skyhatch.ini"
    cp "$2" "$1/"
}

# A script that is well formed up to its fourth line: nothing may run.
printf 'load\nstart\nenter bomber 7 at 0 0 300 heading 0 speed 60\npress 69 twice\nunload\n' >"$WORK/malformed.sortie"

# The soak: a few thousand frames of random presses, holds and taps of every
# control, in and out of bombers and a car, over ground, a hill and the sea.
awk -v seed=1944 'BEGIN {
    srand(seed)
    print "set clock 100000ms"; print "set ground 20"; print "add hill 0 600 radius 200 height 90"
    print "set sea beyond 1500 depth 30"; print "set water 0"
    print "load"; print "start"; print "advance 100ms"
    print "enter bomber 7 at 0 -400 140 heading 0 speed 55"; seated = 1
    split("47 80 74 79 69 70 22 47 69", controls, " ")
    for (i = 0; i < 700; i++) {
        r = rand(); c = controls[1 + int(rand() * 9)]
        if (r < 0.45) print "press " c
        else if (r < 0.55) print "tap " c
        else if (r < 0.63) print "hold " c " for " (16 + int(rand() * 700)) "ms"
        else if (r < 0.78) print "advance " int(rand() * 300) "ms"
        else if (r < 0.82) print "set doors " (rand() < 0.5 ? "open" : "closed")
        else if (r < 0.85) { print "leave"; seated = 0 }
        else if (r < 0.88) { print "enter bomber " (7 + int(rand() * 3)) " at " int(rand() * 400 - 200) " " int(rand() * 3000 - 1000) " " (30 + int(rand() * 300)) " heading " int(rand() * 360) " speed " int(rand() * 90); seated = 1 }
        else if (r < 0.90) { print "enter car 20 at 0 0 20"; seated = 1 }
        else if (seated && r < 0.96) print "fly heading " int(rand() * 360) " speed " int(rand() * 90)
        else if (seated) print "climb to " (20 + int(rand() * 300))
    }
    print "unload"
}' >"$WORK/soak.sortie"

# The random world: every native answered at random (garbage handles, missing
# bones, NaN and huge floats, doors and vehicle coming and going) while a random
# player works the controls, for some 20000 frames of random length.
printf '%s\n' load start 'advance 100ms' 'set answers random 1944' 'mash controls for 520000ms' unload \
    >"$WORK/random_world.sortie"

standin_game "$HOST_A" "$HERE/example_run.sortie"
standin_game "$OPEN_CLOSE" "$HERE/open_close.sortie"
# Open and close with the game's own bomb-bay control (355) as the toggle, 337
# (now the hydraulics toggle) for the bomb type and 361, one past the last control.
standin_game "$NEW_NUMBERS"
printf '355 80 337 361\r\n' >"$NEW_NUMBERS/Skyhatch.ini"
sed 's/^press 47$/press 355/' "$HERE/open_close.sortie" >"$NEW_NUMBERS/new_numbers.sortie"
game_folder "$HOST_B" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe"
game_folder "$OTHER" "$BUILD/other-host/ScriptHookV.dll" "$BUILD/other-host/other_loader.exe"
standin_game "$DEMO" "$SORTIE"
standin_game "$MALFORMED" "$WORK/malformed.sortie"
standin_game "$SOAK" "$WORK/soak.sortie"
standin_game "$RANDOM_WORLD" "$WORK/random_world.sortie"
linux_game "$LINUX_RANDOM_WORLD" "$WORK/random_world.sortie"
linux_game "$LINUX_DEMO" "$SORTIE"
linux_game "$LINUX_MALFORMED" "$WORK/malformed.sortie"
games=()
for game in "$HOST_A|--check example_run.sortie" "$OPEN_CLOSE|open_close.sortie" "$HOST_B|" \
        "$NEW_NUMBERS|new_numbers.sortie" \
        "$DEMO|--svg sortie.svg demo.sortie" "$MALFORMED|--svg sortie.svg malformed.sortie" "$SOAK|soak.sortie"; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    wine_run "${game%%|*}" skyhatch_runner.exe ${game#*|} &
    games+=($!)
done
wine_run "$OTHER" other_loader.exe &
games+=($!)
# It takes about a second; far longer is a hang.
WINE_TIMEOUT=30 wine_run "$RANDOM_WORLD" skyhatch_runner.exe random_world.sortie &
games+=($!)
# ./dev demo, into a dist/ of its own.
DEMO_DIST=$WORK/demo-dist
mkdir -p "$DEMO_DIST"
ln -s "$DIST/Skyhatch.asi" "$DIST/Skyhatch.ini" "$DIST/sim" "$DEMO_DIST"/
demo_run() {  # NAME [VARIABLE=VALUE...]: demo.sh's output to WORK/NAME.out and .err, its picture to NAME.svg
    local name=$1
    shift
    rm -f "$DEMO_DIST/sortie.svg"
    env "$@" "$HERE/demo.sh" "$DEMO_DIST" "$BUILD" >"$WORK/$name.out" 2>"$WORK/$name.err"
    echo $? >"$WORK/$name.status"
    mv "$DEMO_DIST/sortie.svg" "$WORK/$name.svg" 2>/dev/null
}
demo_run demo-wine &
games+=($!)
# Skyhatch.ini as players' editors save it, read in the built-in run (load,
# start, unload): the shipped file, and byte-order marks as the Linux tests
# have them. NAME|the file (printf's escapes)|the four values read.
INI_FILES=(
    'shipped||47 80 74 79'
    'utf-8-mark|\xef\xbb\xbf47 80 74 79\r\n|47 80 74 79'
    'utf-16-le|\xff\xfe4\x007\x00 \x008\x000\x00 \x007\x004\x00 \x007\x009\x00\r\x00\n\x00|47 80 74 79'
    'utf-16-be|\xfe\xff\x004\x007\x00\n\x008\x000\x00\n\x007\x004\x00\n\x007\x009\x00\n|47 80 74 79'
    'mark-only|\xef\xbb\xbf|0 0 0 0'
    'mark-before-heading|\xef\xbb\xbf[Controls]\r\n47 80 74 79\r\n|0 0 0 0'
    'mark-in-the-middle|47 80 \xef\xbb\xbf74 79|47 80 0 0'
    'utf-16-character-of-cr-lf-bytes|\xff\xfe4\x00\r\n\x001\x002|4 0 0 0'
)
for ini in "${INI_FILES[@]}"; do
    IFS='|' read -r ini_name ini_format _ <<<"$ini"
    game_folder "$WORK/ini-$ini_name" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe"
    if [ "$ini_name" = shipped ]; then
        cp "$DIST/Skyhatch.ini" "$WORK/ini-$ini_name/"
    else
        printf '%b' "$ini_format" >"$WORK/ini-$ini_name/Skyhatch.ini"
    fi
    wine_run "$WORK/ini-$ini_name" skyhatch_runner.exe &
    games+=($!)
done
wait "${games[@]}"
demo_run demo-no-wine SKYHATCH_WINE=/nonexistent/wine64
wine_seconds=$(($(date +%s) - started))

# The same scripts flown by the Linux build (the folder beside the sound tool).
LINUX_BUILD=$(dirname "$(cache_value SKYHATCH_SOUND_TOOL_EXE)")
linux_run() {  # FOLDER ARGS...
    local folder=$1
    shift
    (cd "$folder" && timeout 120 "$LINUX_BUILD/skyhatch_sortie" "$@" >out 2>err; echo $? >status)
}
linux_run "$LINUX_DEMO" demo.sortie sortie.svg
linux_run "$LINUX_MALFORMED" malformed.sortie sortie.svg
linux_run "$LINUX_RANDOM_WORLD" random_world.sortie

# ---- The plug-in's import table and headers, read from the file.
"$OBJDUMP" -p "$ASI" >"$WORK/headers.txt"
"$OBJDUMP" -t "$ASI" >"$WORK/symbols.txt"
awk '/^\tDLL Name: / { dll = $3; next }
     /^$/ { dll = "" }
     dll != "" && /^\t[0-9a-f]+\t +[0-9]+  / { print dll, $3 }' "$WORK/headers.txt" >"$WORK/imports.txt"
check_imports() {
    local host expected dlls
    host=$(awk '$1 == "ScriptHookV.dll" { print $2 }' "$WORK/imports.txt" | sort)
    expected=$(printf '%s\n' '?nativeCall@@YAPEA_KXZ' '?nativeInit@@YAX_K@Z' '?nativePush64@@YAX_K@Z' \
        '?scriptRegister@@YAXPEAUHINSTANCE__@@P6AXXZ@Z' '?scriptUnregister@@YAXPEAUHINSTANCE__@@@Z' \
        '?scriptWait@@YAXK@Z' | sort)
    [ "$host" = "$expected" ] || { echo "ScriptHookV.dll imports are:"; echo "$host"; return 1; }
    grep -qx 'KERNEL32.dll GetTickCount64' "$WORK/imports.txt" || { echo "no GetTickCount64 from KERNEL32.dll"; return 1; }
    grep -qx 'WINMM.dll PlaySoundA' "$WORK/imports.txt" || { echo "no PlaySoundA from WINMM.dll"; return 1; }
    dlls=$(awk '{ print $1 }' "$WORK/imports.txt" | sort -u | tr '\n' ' ')
    [ "$dlls" = "KERNEL32.dll ScriptHookV.dll WINMM.dll msvcrt.dll " ] || { echo "imports from $dlls"; return 1; }
}
check_shape() {
    local h=$WORK/headers.txt
    grep -q $'^Magic\t*020b\t(PE32+)$' "$h" || { echo "not PE32+"; return 1; }
    grep -qx $'\tDLL' "$h" || { echo "not a DLL"; return 1; }
    grep -q $'^Time/Date\t*Thu Jan  1 00:00:00 1970$' "$h" || { echo "link time stamp set"; return 1; }
    grep -q $'^\tExport Address Table \t\t00000000$' "$h" || { echo "exports symbols"; return 1; }
    grep -qx 'no symbols' "$WORK/symbols.txt" || { echo "not stripped"; return 1; }
}
check "imports: six host names, GetTickCount64, PlaySoundA, no MinGW runtime DLL" check_imports
check "Skyhatch.asi is a stripped PE32+ DLL without time stamp or exports" check_shape

# ---- The stand-in host's run with the configuration file.
OUT_A=$HOST_A/out
ran() {  # FOLDER: the program ran to its end
    [ "$(cat "$1/status" 2>/dev/null)" = 0 ] && return 0
    echo "exit status $(cat "$1/status" 2>/dev/null):"
    grep -m3 -v '^$' "$1/err" "$1/out" | cut -c1-200
    return 1
}
module=$(sed -n 's/^runner: LoadLibraryA(".*") -> \(0x[0-9A-F]*\), image of [0-9]* bytes$/\1/p' "$OUT_A" | head -1)
image=$(sed -n 's/^runner: LoadLibraryA(".*") -> 0x[0-9A-F]*, image of \([0-9]*\) bytes$/\1/p' "$OUT_A" | head -1)
check_register() {
    ran "$HOST_A" || return 1
    [ -n "$module" ] || { echo "no LoadLibraryA line"; return 1; }
    local line script
    line=$(grep '^runner: scriptRegister ' "$OUT_A")
    script=$(echo "$line" | sed -n "s/^runner: scriptRegister calls 1: module $module, script \(0x[0-9A-F]*\)$/\1/p")
    [ -n "$script" ] || { echo "$line (LoadLibraryA gave $module)"; return 1; }
    local offset=$((16#${script#0x} - 16#${module#0x}))
    { [ "$offset" -gt 0 ] && [ "$offset" -lt "$image" ]; } || { echo "script $script outside the plug-in"; return 1; }
    grep -qx 'runner: imports from ScriptHookV.dll: 6, bound into ScriptHookV.dll: 6' "$OUT_A" ||
        { grep '^runner: imports from' "$OUT_A"; return 1; }
}
check_thread() {
    ran "$HOST_A" || return 1
    grep -qx 'runner: thread attach and detach: host calls 0' "$OUT_A" || { grep '^runner: thread' "$OUT_A"; return 1; }
}
check_frames() {
    ran "$HOST_A" || return 1
    local seen expected
    # Per frame 0 to 5 (the player on foot): the natives called, then the waits.
    seen=$(awk '
        /^=== native calls ===$/ { part = "calls"; next }
        /^=== script host ===$/ { part = "waits"; next }
        /^===/ { part = ""; next }
        part != "" && $1 == "frame" && $2 <= 5 {
            name = $5; sub(/\(.*/, "", name)
            if (part == "calls") calls[$2] = calls[$2] " " name
            else if (name == "scriptWait") waits[$2] = waits[$2] " " $5
        }
        END { for (f = 0; f <= 5; f++) print f ":" calls[f] " |" waits[f] }' "$OUT_A")
    expected=$(for f in 0 1 2 3 4 5; do echo "$f: PLAYER_PED_ID GET_VEHICLE_PED_IS_IN | scriptWait(0)"; done)
    [ "$seen" = "$expected" ] || { echo "frames: $seen"; return 1; }
}
check_rewritten() {
    ran "$HOST_A" || return 1
    local sounds reads
    grep -qx 'runner: imports rewritten: GetTickCount64 (KERNEL32.dll) -> simulated clock, PlaySoundA (WINMM.dll) -> sound recorder' "$OUT_A" ||
        { grep '^runner: imports' "$OUT_A"; return 1; }
    sounds=$(grep -E '^frame +[0-9]+ +[0-9]+ ms  PlaySoundA\(' "$OUT_A" | sed 's/.*PlaySoundA/PlaySoundA/; s/ after [0-9]* calls$//')
    [ "$sounds" = "PlaySoundA(101, $module, 0x00040005)" ] || { echo "sounds: $sounds"; return 1; }
    reads=$(sed -n 's/^clock reads *//p' "$OUT_A")
    [ "${reads:-0}" -gt 0 ] || { echo "the simulated clock was never read"; return 1; }
}
check_unload() {
    ran "$HOST_A" || return 1
    local lines
    lines=$(grep '^runner: FreeLibrary' "$OUT_A")
    [ "$lines" = "runner: FreeLibrary -> 1; scriptUnregister calls 1: module $module" ] ||
        { echo "$lines (LoadLibraryA gave $module)"; return 1; }
}
check "loads; scriptRegister gets the plug-in's own handle and script" check_register
check "a thread's attach and detach make no host call" check_thread
check "frames reach the main loop: ped, vehicle, wait 0" check_frames
check "clock and sound imports lead into the simulated game" check_rewritten
check "FreeLibrary calls scriptUnregister once with the same handle" check_unload

# ---- The log, byte for byte: the example run, the same without its stick,
# and start-up without a configuration file.
EXAMPLE_RUN=(
    'control toggle bombing 47' 'control change camera 80' 'control change bomb model 74'
    'control return to game camera 79' 'control 74 is INPUT_VEH_HEADLIGHT' 'control 80 is INPUT_VEH_CIN_CAM'
    'control 79 is INPUT_VEH_LOOK_BEHIND' 'control 47 is INPUT_DETONATE' 'start camera' 'open bay doors'
    'drop bombs on target' 'close bay doors' 'stop camera when toggle bombing' 'stopping bomber camera')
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
check_log_example_run() { log_is "$HOST_A" "${EXAMPLE_RUN[@]}"; }
check_log_open_close() {
    local line lines=()
    for line in "${EXAMPLE_RUN[@]}"; do [ "$line" = 'drop bombs on target' ] || lines+=("$line"); done
    log_is "$OPEN_CLOSE" "${lines[@]}"
}
check_log_without_ini() { log_is "$HOST_B" 'control toggle bombing 0' 'control change camera 0' \
    'control change bomb model 0' 'control return to game camera 0'; }
check "the example run (open, one stick, close) logs its 14 lines, CR LF" check_log_example_run
check "open and close log the example run's lines but the stick's, CR LF" check_log_open_close
check "start-up without Skyhatch.ini logs the four controls as 0, CR LF" check_log_without_ini
check_ini_files() {
    local ini name values
    for ini in "${INI_FILES[@]}"; do
        IFS='|' read -r name _ values <<<"$ini"
        read -r -a values <<<"$values"
        log_is "$WORK/ini-$name" "control toggle bombing ${values[0]}" "control change camera ${values[1]}" \
            "control change bomb model ${values[2]}" "control return to game camera ${values[3]}" ||
            { echo "($name)"; return 1; }
    done
}
check "Skyhatch.ini as shipped, and with a UTF-8 or UTF-16 mark, reads as on Linux" check_ini_files

# ---- Today's control numbers: the names in the log and the buttons the help
# box asks the game to draw.
check_new_numbers() {
    local help
    log_is "$NEW_NUMBERS" 'control toggle bombing 355' 'control change camera 80' 'control change bomb model 337' \
        'control return to game camera 361' 'control 337 is INPUT_VEH_HYDRAULICS_CONTROL_TOGGLE' \
        'control 80 is INPUT_VEH_CIN_CAM' 'control 361 is b~ERROR~w' 'control 355 is INPUT_VEH_FLY_BOMB_BAY' \
        'start camera' 'open bay doors' 'close bay doors' 'stop camera when toggle bombing' \
        'stopping bomber camera' || return 1
    help=$(sed -n 's/^frame .*  ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME(\(.*\))$/\1/p' "$NEW_NUMBERS/out")
    [ "$help" = '"~INPUT_VEH_HYDRAULICS_CONTROL_TOGGLE~ change bomb model~n~"
"~INPUT_VEH_CIN_CAM~ chnage camera mode~n~"
"~b~ERROR~w~ return to game camera~n~"
"~INPUT_VEH_FLY_BOMB_BAY~ toggle bombing mode~n~"' ] || { echo "the help box: $help"; return 1; }
}
check "controls 355, 337 and 361 by today's names (the bomb bay, hydraulics, ERROR) in log and help box" check_new_numbers

# ---- The release sound of the example run: after the tenth salvo's pair of
# shots and its 50 ms wait, before any other native call, with the module
# handle LoadLibraryA gave. "after N calls" places a wait or sound after the
# trace's first N calls.
check_sound_after_stick() {
    ran "$HOST_A" || return 1
    local seen
    seen=$(awk '
        /^=== native calls ===$/ { part = "calls"; next }
        /^=== script host ===$/ { part = "host"; next }
        /^===/ { part = ""; next }
        part == "calls" { calls += 1; if ($5 ~ /^SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW\(/) shot[++shots] = calls }
        part == "host" && $5 == "scriptWait(50)" { wait[++waits] = $7; waitFrame = $2; waitMs = $3 }
        part == "host" && $5 ~ /^PlaySoundA/ { sounds += 1; sound = $5 " " $6 " " $7; soundAfter = $9
                                               soundFrame = $2; soundMs = $3 }
        END {
            for (i = 1; i <= waits; i++) if (wait[i] != shot[2 * i]) pairs = pairs " " i
            print shots " shots, " waits " waits of 50 ms" (pairs == "" ? "" : ", not after the pair of salvo" pairs)
            print sounds " sound: " sound
            print "right after the last shot: " (soundAfter == shot[20] ? "yes" : "after call " soundAfter)
            print "after the last 50 ms wait: " (soundFrame > waitFrame && soundMs >= waitMs + 50 ? "yes" : \
                  "no, frame " soundFrame " at " soundMs " ms, wait at frame " waitFrame " at " waitMs " ms")
        }' "$OUT_A")
    [ "$seen" = "20 shots, 10 waits of 50 ms
1 sound: PlaySoundA(101, $module, 0x00040005)
right after the last shot: yes
after the last 50 ms wait: yes" ] || { echo "$seen"; return 1; }
}
check "the release sound follows the tenth salvo and its 50 ms wait" check_sound_after_stick

# ---- The other host.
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
check "another author's host sees register and unregister with the plug-in's handle" check_other_host

# ---- The release sound resource of the loaded plug-in.
check_resource() {
    ran "$HOST_A" || return 1
    local line
    line=$(grep '^runner: resource WAVE 101' "$OUT_A")
    [ "$line" = 'runner: resource WAVE 101: languages 1033, 144222 bytes, header "RIFF" 144214 "WAVE" "fmt " 16 1 1 44100 88200 2 16 "data" 144178' ] ||
        { echo "$line"; return 1; }
}
check "resource WAVE 101, language 1033: 144222 bytes with the canonical header" check_resource

# ---- The demo sortie: the Windows DLL under Wine reports what the Linux build
# (which the unit tests check) reports, call for call. same_report.awk says
# what the two C libraries may print differently (a NaN's sign, the last
# digits of what sine and cosine give) and compares the rest exactly.
wine_report() { grep -v '^runner: ' "$1" | sed '/^=== script host ===$/,$d' | sed '1s/(Windows DLL under Wine)/(PLATFORM)/'; }
linux_report() { sed '1s/(Linux build)/(PLATFORM)/' "$1"; }
same_report() { awk -f "$HERE/same_report.awk" "$1" "$2"; }  # WINE LINUX
wine_report "$DEMO/out" >"$WORK/demo-wine.report"
linux_report "$LINUX_DEMO/out" >"$WORK/demo-linux.report"
check_same_as_linux() {
    [ "$(cat "$DEMO/status")" = "$(cat "$LINUX_DEMO/status")" ] ||
        { echo "exit status $(cat "$DEMO/status") under Wine, $(cat "$LINUX_DEMO/status") on Linux"; return 1; }
    [ -s "$LINUX_DEMO/out" ] || { echo "no Linux report: $(head -c 200 "$LINUX_DEMO/err")"; return 1; }
    same_report "$WORK/demo-wine.report" "$WORK/demo-linux.report"
}
check "the demo sortie reports the same under Wine as on Linux" check_same_as_linux

# The comparison itself, on the demo's Linux report against copies with one
# edit each: it forgives what sine and cosine may change and catches the rest.
check_comparison() {
    local report=$WORK/demo-linux.report matrix probe row verdict edit
    matrix=$(grep -n -m1 '^matrix rotated { *0\.0, -50\.0,  -3\.0 } heading   0\.0 to { *0\.0, -50\.0,  -3\.0 }$' "$report" | cut -d: -f1)
    probe=$(awk '/  VMAG\(/ { vmag = NR } /  START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE\(0\.000, [-0-9.]+, 130\.000, 0\.000, / && vmag == NR - 1 { print NR; exit }' "$report")
    { [ -n "$matrix" ] && [ -n "$probe" ]; } || { echo "the demo has no full chase position to edit"; return 1; }
    for row in \
        "same|${matrix}s/to {   0\.0, -50\.0,/to {  -0.0, -49.9,/" \
        "same|${probe}s/(\(0\.000, [-0-9.]*, 130\.000\), 0\.000, /(\1, -0.090, /" \
        "same|${matrix}s/ heading   0\.0 to {   0\.0, -50\.0,/ heading 12345678.9 to { 123.4,  -nan,/" \
        "differs|${matrix}s/to {   0\.0, -50\.0,/to {   0.0, -49.7,/" \
        "differs|${matrix}s/  -3\.0 }$/  -3.1 }/" \
        "differs|${probe}s/, -1, 7, 0)/, -1, 7, 1)/" \
        "differs|0,/GET_ENTITY_COORDS(7, false)/s//GET_ENTITY_COORDS(7, true)/" \
        "differs|$((probe + 1))d"; do
        verdict=${row%%|*} edit=${row#*|}
        sed "$edit" "$report" >"$WORK/edited.report"
        ! cmp -s "$WORK/edited.report" "$report" || { echo "the edit '$edit' changed nothing"; return 1; }
        # A huge heading is the same on both sides; only the values it turned may differ.
        if [ "$edit" != "${edit/12345678.9/}" ]; then
            sed "${matrix}s/ heading   0\.0 to / heading 12345678.9 to /" "$report" >"$WORK/base.report"
        else
            cp "$report" "$WORK/base.report"
        fi
        if same_report "$WORK/base.report" "$WORK/edited.report" >/dev/null; then
            [ "$verdict" = same ] || { echo "not caught: $edit"; return 1; }
        else
            [ "$verdict" = differs ] || { echo "not forgiven: $edit: $(same_report "$WORK/base.report" "$WORK/edited.report")"; return 1; }
        fi
    done
}
check "the comparison forgives only a sine's or cosine's last digits and catches a wrong argument or a missing line" check_comparison

# ---- The picture of the demo sortie: drawn from the same trace, the same file.
check_same_picture() {
    ran "$DEMO" || return 1
    [ -s "$LINUX_DEMO/sortie.svg" ] || { echo "no picture from the Linux build"; return 1; }
    head -1 "$DEMO/sortie.svg" | grep -q '^<?xml ' || { echo "sortie.svg: $(head -c 80 "$DEMO/sortie.svg")"; return 1; }
    cmp "$DEMO/sortie.svg" "$LINUX_DEMO/sortie.svg"
}
check "the demo sortie's picture under Wine is the Linux build's, byte for byte" check_same_picture

# ---- ./dev demo under Wine, and with the Linux build when there is no Wine:
# the log, the trace and the summary in that order, and the picture in dist/.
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
check "./dev demo prints log, trace, summary and writes dist/sortie.svg, under Wine and without" check_demo

# ---- A malformed script: the runner says what the Linux build says, and
# nothing runs (no output, no log, no picture).
check_malformed() {
    local status
    status=$(cat "$MALFORMED/status")
    [ "$status" = 2 ] || { echo "exit status $status: $(head -3 "$MALFORMED/out")"; return 1; }
    [ "$(cat "$MALFORMED/err")" = "malformed.sortie: line 4: expected 'press {control}'; {control}: a control, 0 to 360" ] ||
        { echo "stderr: $(head -c 200 "$MALFORMED/err")"; return 1; }
    cmp -s "$MALFORMED/err" "$LINUX_MALFORMED/err" || { echo "Linux says: $(cat "$LINUX_MALFORMED/err")"; return 1; }
    [ ! -s "$MALFORMED/out" ] || { echo "stdout: $(head -3 "$MALFORMED/out")"; return 1; }
    { [ ! -e "$MALFORMED/Skyhatch.log" ] && [ ! -e "$MALFORMED/sortie.svg" ]; } ||
        { echo "left: $(ls "$MALFORMED")"; return 1; }
}
check "a malformed script line: 'SCRIPT: line 4: ...', exit 2, nothing loaded or written" check_malformed

# ---- The soak: thousands of frames of every control, in and out of aircraft.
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
    grep -qx "runner: FreeLibrary -> 1; scriptUnregister calls 1: module 0x[0-9A-F]*" "$out" ||
        { grep '^runner: FreeLibrary' "$out"; return 1; }
}
check "soak: $(grep -c . "$WORK/soak.sortie") random steps of every control run clean, every log line CR LF" check_soak

# ---- The random world on the real DLL: it neither crashes nor hangs, keeps its
# side of the protocol (the stand-in reports a breach as a refusal), writes
# only whole lines of its own kinds, and does all the Linux build does there.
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
    grep -qx "runner: FreeLibrary -> 1; scriptUnregister calls 1: module 0x[0-9A-F]*" "$out" ||
        { grep '^runner: FreeLibrary' "$out"; return 1; }
    # The same random game gives the Linux build the same answers: the same
    # log, trace and summary.
    { [ "$(cat "$LINUX_RANDOM_WORLD/status")" = 0 ] && [ -s "$LINUX_RANDOM_WORLD/out" ]; } ||
        { echo "the Linux build: exit status $(cat "$LINUX_RANDOM_WORLD/status"): $(head -c 200 "$LINUX_RANDOM_WORLD/err")"; return 1; }
    wine_report "$out" >"$WORK/random-wine.report"
    linux_report "$LINUX_RANDOM_WORLD/out" >"$WORK/random-linux.report"
    same_report "$WORK/random-wine.report" "$WORK/random-linux.report" || { echo "(not as on Linux)"; return 1; }
}
check "random world: $(sed -n 's/^frames *//p' "$RANDOM_WORLD/out" 2>/dev/null) frames of random answers and controls on the DLL, clean, in $(awk '{ printf "%.1f", $1 / 1000 }' "$RANDOM_WORLD/ms" 2>/dev/null) s, as on Linux" check_random_world

# ---- The release files in dist/ and the zip.
VERSION=$(cache_value CMAKE_PROJECT_VERSION)
check_release() {
    local zip=$DIST/Skyhatch-$VERSION.zip names file
    { [ -n "$VERSION" ] && [ -f "$zip" ]; } || { echo "no $zip"; return 1; }
    names=$(cmake -E tar tf "$zip" | tr '\n' ' ')
    [ "$names" = "Controls.txt LICENSE.txt README.txt Skyhatch.asi Skyhatch.ini " ] || { echo "the zip holds: $names"; return 1; }
    mkdir -p "$WORK/unzipped"
    (cd "$WORK/unzipped" && cmake -E tar xf "$zip") || return 1
    for file in Controls.txt LICENSE.txt README.txt Skyhatch.asi Skyhatch.ini; do
        cmp "$WORK/unzipped/$file" "$DIST/$file" || return 1
    done
    cmp "$DIST/Skyhatch.ini" "$HERE/../../release/Skyhatch.ini" || return 1
    [ "$(head -1 "$DIST/README.txt")" = "Skyhatch $VERSION"$'\r' ] || { echo "README.txt begins: $(head -1 "$DIST/README.txt")"; return 1; }
    crlf_lines "$DIST/README.txt" || { echo "README.txt: a line without CR LF"; return 1; }
    ! grep -q '@[A-Z_]*@' "$DIST/README.txt" || { grep '@[A-Z_]*@' "$DIST/README.txt"; return 1; }
    grep -q '^The zip holds five files\.' "$DIST/README.txt" || { echo "README.txt does not say the zip holds five files"; return 1; }
    crlf_lines "$DIST/Controls.txt" || { echo "Controls.txt: a line without CR LF"; return 1; }
    crlf_lines "$DIST/LICENSE.txt" || { echo "LICENSE.txt: a line without CR LF"; return 1; }
    tr -d '\r' <"$DIST/LICENSE.txt" | cmp -s - "$HERE/../../LICENSE" || { echo "LICENSE.txt is not LICENSE"; return 1; }
    grep -q $'^   355  INPUT_VEH_FLY_BOMB_BAY  .*  E  .*DPAD RIGHT\r$' "$DIST/Controls.txt" ||
        { echo "Controls.txt has no line for control 355"; return 1; }
}
check "Skyhatch-$VERSION.zip holds Controls.txt, LICENSE.txt, README.txt (version $VERSION; all three CR LF), Skyhatch.asi, Skyhatch.ini as in dist/" check_release

# ---- Reproducibility: the second build.
wait "$repro_pid"
repro_status=$?
check_reproducible() {
    [ "$repro_status" = 0 ] || { echo "second build failed:"; tail -5 "$WORK/repro.log"; return 1; }
    cmp "$ASI" "$WORK/repro/Skyhatch.asi" || return 1
    cmp "$DIST/Controls.txt" "$WORK/repro/release/Controls.txt" || return 1
    cmp "$DIST/Skyhatch-$VERSION.zip" "$WORK/repro/Skyhatch-$VERSION.zip" || return 1
}
check "a second build (other folder, time zone and umask) gives the same Skyhatch.asi, Controls.txt and zip bytes" check_reproducible

# ---- Errors where people look: a refused script and a failed flight say on
# stderr what the Linux build says, with its exit status, under Wine too.
REFUSED=$WORK/refused
refused_game() {  # NAME SCRIPT: SCRIPT (with printf's escapes) in a stand-in game and a Linux folder
    standin_game "$REFUSED/$1"
    printf '%b' "$2" >"$REFUSED/$1/$1.sortie"
    linux_game "$REFUSED/$1-linux" "$REFUSED/$1/$1.sortie"
}
# NAME|STATUS|SCRIPT|the start of what stderr says after "NAME.sortie: "
REFUSED_ROWS=(
    "not-finite|2|enter bomber 7 at nan 0 130 heading nan speed nan\n|line 1: 'nan' is not a finite number"
    "no-frame|2|set frame 0ms\nadvance 100ms\n|line 1: '0ms' is not a frame length such as 16ms, 1ms to 1000ms"
    "fly-after-leave|2|load\nstart\nenter bomber 7 at 0 0 300 heading 0 speed 60\nleave\nfly heading 0 speed 60\n|line 5: 'fly' needs a vehicle: the player left it at line 4"
    "binary|2|\x7fELF\x02\x01\x01\x00\n|line 1: unknown action '\\x7FELF\\x02\\x01\\x01\\x00'; the actions are 'load', 'start', "
    "empty|2|# nothing yet\n|nothing to fly"
    "press-unseen|1|set clock 100000ms\nload\nstart\nadvance 500ms\nset clock 0ms\npress 47\nunload\n|line 6: the plug-in ran no processed tick in 10000ms of game time, so it never saw control 47"
)
refused=()
for row in "${REFUSED_ROWS[@]}"; do
    IFS='|' read -r name _ script _ <<<"$row"
    refused_game "$name" "$script"
    WINE_TIMEOUT=30 wine_run "$REFUSED/$name" skyhatch_runner.exe --svg sortie.svg "$name.sortie" &
    refused+=($!)
    linux_run "$REFUSED/$name-linux" "$name.sortie" sortie.svg
done
mkdir -p "$REFUSED/help"
WINE_TIMEOUT=30 wine_run "$REFUSED/help" "$DIST/sim/skyhatch_runner.exe" --help &
refused+=($!)
(cd "$REFUSED/help" && "$LINUX_BUILD/skyhatch_sortie" --help >linux.out 2>linux.err; echo $? >linux.status)
wait "${refused[@]}"
check_refused() {
    local row name status expected wine linux
    for row in "${REFUSED_ROWS[@]}"; do
        IFS='|' read -r name status _ expected <<<"$row"
        wine=$REFUSED/$name linux=$REFUSED/$name-linux
        { [ "$(cat "$wine/status")" = "$status" ] && [ "$(cat "$linux/status")" = "$status" ]; } ||
            { echo "$name: exit status $(cat "$wine/status") under Wine, $(cat "$linux/status") on Linux, not $status"; return 1; }
        [[ "$(cat "$wine/err")" == "$name.sortie: $expected"* ]] || { echo "$name: stderr under Wine: $(head -c 300 "$wine/err")"; return 1; }
        { [ "$(wc -l <"$wine/err")" = 1 ] && cmp -s "$wine/err" "$linux/err"; } ||
            { echo "$name: Linux says: $(head -c 300 "$linux/err")"; return 1; }
        if [ "$status" = 2 ]; then
            { [ ! -s "$wine/out" ] && [ ! -e "$wine/Skyhatch.log" ] && [ ! -e "$wine/sortie.svg" ]; } ||
                { echo "$name: flown: $(ls "$wine")"; return 1; }
        else
            { grep -qx '=== summary ===' "$wine/out" && [ -s "$wine/sortie.svg" ]; } ||
                { echo "$name: no report or picture before the reason"; return 1; }
            ! grep -qF "$expected" "$wine/out" || { echo "$name: the reason is on stdout too"; return 1; }
        fi
    done
}
check "refused scripts (NaN, a frame of 0 ms, fly after leave, a binary line, no action) and a press never seen: stderr and exit status under Wine as on Linux" check_refused
check_help() {
    local wine linux
    { [ "$(cat "$REFUSED/help/status")" = 0 ] && [ "$(cat "$REFUSED/help/linux.status")" = 0 ]; } ||
        { echo "exit status $(cat "$REFUSED/help/status") under Wine, $(cat "$REFUSED/help/linux.status") on Linux"; return 1; }
    wine=$(sed -n '/^A sortie script/,$p' "$REFUSED/help/out")
    linux=$(sed -n '/^A sortie script/,$p' "$REFUSED/help/linux.out")
    { [ -n "$linux" ] && grep -q '^  mash controls for {time}$' <<<"$linux"; } || { echo "no reference: $(head -c 200 "$REFUSED/help/linux.out")"; return 1; }
    [ "$wine" = "$linux" ] || { diff <(echo "$wine") <(echo "$linux") | head -4; return 1; }
}
check "skyhatch_runner --help prints the sortie reference skyhatch_sortie --help prints" check_help

# ---- ./dev demo --ini FILE --quiet: that Skyhatch.ini, and no trace.
printf '47 80 337 79\r\n' >"$WORK/my.ini"
"$HERE/demo.sh" "$DEMO_DIST" "$BUILD" --ini "$WORK/my.ini" --quiet >"$WORK/demo-quiet.out" 2>"$WORK/demo-quiet.err"
echo $? >"$WORK/demo-quiet.status"
check_demo_quiet() {
    local out=$WORK/demo-quiet.out
    [ "$(cat "$WORK/demo-quiet.status")" = 0 ] || { echo "exit status $(cat "$WORK/demo-quiet.status"): $(head -3 "$WORK/demo-quiet.err")"; return 1; }
    [ "$(sed -n 's/^=== \([a-zA-Z. ]*[a-zA-Z.]\).*/\1/p' "$out" | paste -sd,)" = "Skyhatch.log,summary" ] ||
        { echo "sections: $(grep '^===' "$out")"; return 1; }
    grep -qx 'control change bomb model 337' "$out" || { echo "not flown with my.ini: $(grep -m4 '^control' "$out")"; return 1; }
    ! grep -qE '^frame +[0-9]+ ' "$out" || { echo "a trace line: $(grep -m1 -E '^frame +[0-9]+ ' "$out")"; return 1; }
}
check "./dev demo --ini FILE --quiet flies with that Skyhatch.ini and prints the log and summary without the trace" check_demo_quiet

echo "(Wine: ${wine_seconds} s for the games)"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
