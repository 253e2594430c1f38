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

# A game folder: the plug-in beside a script host and the program that loads it.
game_folder() {  # FOLDER HOST_DLL PROGRAM
    mkdir -p "$1"
    cp "$ASI" "$2" "$3" "$1"/
}
wine_run() {  # FOLDER PROGRAM ARGS...: output to FOLDER/out, exit status to FOLDER/status
    local folder=$1
    shift
    (cd "$folder" && timeout 120 "$WINE" "$@" >out 2>err; echo $? >status)
}

# ---- Reproducibility, started in the background: a second build of
# Skyhatch.asi in another folder.
repro_build() {
    local cache=$BUILD/CMakeCache.txt value
    value() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
    cmake -S "$(value CMAKE_HOME_DIRECTORY)" -B "$WORK/repro" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$(value CMAKE_TOOLCHAIN_FILE)" \
        -DSKYHATCH_SOUND_TOOL_EXE="$(value SKYHATCH_SOUND_TOOL_EXE)" &&
        cmake --build "$WORK/repro" --target skyhatch_asi
}
repro_build >"$WORK/repro.log" 2>&1 &
repro_pid=$!

# ---- Wine: one prefix for the build folder, made once (about 13 s).
started=$(date +%s)
# (The marker is ours: Wine writes its registry files only some time later.)
if [ ! -f "$WINEPREFIX/.skyhatch-ready" ]; then
    "$WINE" wineboot --init >"$WORK/wineboot.log" 2>&1 && touch "$WINEPREFIX/.skyhatch-ready"
fi

# Four games at once: the stand-in with a configuration file (every host
# check), the stand-in without one, the other host, and the demo sortie.
HOST_A=$WORK/with-ini HOST_B=$WORK/no-ini OTHER=$WORK/other-host
DEMO=$WORK/demo LINUX_DEMO=$WORK/demo-linux
SORTIE=$HERE/../../sim/sorties/demo.sortie
game_folder "$HOST_A" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe"
printf '47 80 74 79\r\n' >"$HOST_A/Skyhatch.ini"
cp "$HERE/check.sortie" "$HOST_A/"
game_folder "$HOST_B" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe"
game_folder "$OTHER" "$BUILD/other-host/ScriptHookV.dll" "$BUILD/other-host/other_loader.exe"
game_folder "$DEMO" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe"
mkdir -p "$LINUX_DEMO"
for folder in "$DEMO" "$LINUX_DEMO"; do
    cp "$SORTIE" "$folder/demo.sortie"
    printf '47 80 74 79\r\n' >"$folder/Skyhatch.ini"
done
wine_run "$HOST_A" skyhatch_runner.exe --check check.sortie &
games=$!
wine_run "$HOST_B" skyhatch_runner.exe &
games="$games $!"
wine_run "$OTHER" other_loader.exe &
games="$games $!"
wine_run "$DEMO" skyhatch_runner.exe demo.sortie &
games="$games $!"
wait $games
wine_seconds=$(($(date +%s) - started))

# The same sortie flown by the Linux build (the folder beside the sound tool).
LINUX_BUILD=$(dirname "$(sed -n 's/^SKYHATCH_SOUND_TOOL_EXE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")")
(cd "$LINUX_DEMO" && timeout 120 "$LINUX_BUILD/skyhatch_sortie" demo.sortie >out 2>err; echo $? >status)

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
    [ "$offset" -gt 0 ] && [ "$offset" -lt "$image" ] || { echo "script $script outside the plug-in"; return 1; }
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
    [ "$seen" = "$expected" ] || { echo "frames:" $seen; return 1; }
}
check_rewritten() {
    ran "$HOST_A" || return 1
    local sounds reads
    grep -qx 'runner: imports rewritten: GetTickCount64 (KERNEL32.dll) -> simulated clock, PlaySoundA (WINMM.dll) -> sound recorder' "$OUT_A" ||
        { grep '^runner: imports' "$OUT_A"; return 1; }
    sounds=$(grep -E '^frame +[0-9]+ +[0-9]+ ms  PlaySoundA\(' "$OUT_A" | sed 's/.*PlaySoundA/PlaySoundA/')
    [ "$sounds" = "PlaySoundA(101, $module, 0x00040005)" ] || { echo "sounds:" $sounds; return 1; }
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

# ---- The start-up lines of the log, byte for byte.
control_lines() {  # A B C D
    printf 'control toggle bombing %s\r\ncontrol change camera %s\r\ncontrol change bomb model %s\r\ncontrol return to game camera %s\r\n' "$@"
}
check_log_with_ini() {
    ran "$HOST_A" || return 1
    control_lines 47 80 74 79 >"$WORK/expected-with-ini"
    local size
    size=$(stat -c %s "$WORK/expected-with-ini")
    head -c "$size" "$HOST_A/Skyhatch.log" | cmp -s - "$WORK/expected-with-ini" ||
        { echo "log starts:" $(head -c "$size" "$HOST_A/Skyhatch.log" | od -An -c | head -3); return 1; }
    # Every line of the rest ends in CR LF too.
    [ "$(tr -cd '\n' <"$HOST_A/Skyhatch.log" | wc -c)" = "$(grep -c $'\r$' "$HOST_A/Skyhatch.log")" ] ||
        { echo "a line without CR LF"; return 1; }
}
check_log_without_ini() {
    ran "$HOST_B" || return 1
    control_lines 0 0 0 0 >"$WORK/expected-no-ini"
    cmp -s "$HOST_B/Skyhatch.log" "$WORK/expected-no-ini" ||
        { echo "log:" $(od -An -c "$HOST_B/Skyhatch.log" | head -3); return 1; }
}
check "start-up with Skyhatch.ini \"47 80 74 79\" logs the four controls, CR LF" check_log_with_ini
check "start-up without Skyhatch.ini logs the four controls as 0, CR LF" check_log_without_ini

# ---- The other host.
check_other_host() {
    ran "$OTHER" || return 1
    local out loaded
    out=$(tr -d '\r' <"$OTHER/out")
    loaded=$(echo "$out" | sed -n 's/^loader: LoadLibraryA -> \(0x[0-9A-F]*\)$/\1/p')
    [ -n "$loaded" ] && [ "$loaded" != 0x0000000000000000 ] || { echo "$out" | head -3; return 1; }
    [ "$(grep -c '^other host: scriptRegister ' <<<"$out")" = 1 ] &&
        grep -qE "^other host: scriptRegister module $loaded script 0x0*[1-9A-F][0-9A-F]*$" <<<"$out" ||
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
# (which the unit tests check) reports, call for call.
check_same_as_linux() {
    local wine linux
    [ "$(cat "$DEMO/status")" = "$(cat "$LINUX_DEMO/status")" ] ||
        { echo "exit status $(cat "$DEMO/status") under Wine, $(cat "$LINUX_DEMO/status") on Linux"; return 1; }
    wine=$(grep -v '^runner: ' "$DEMO/out" | sed '/^=== script host ===$/,$d' | sed '1s/(Windows DLL under Wine)/(PLATFORM)/')
    linux=$(sed '1s/(Linux build)/(PLATFORM)/' "$LINUX_DEMO/out")
    [ -n "$linux" ] || { echo "no Linux report:" $(head -c 200 "$LINUX_DEMO/err"); return 1; }
    [ "$wine" = "$linux" ] || { diff <(echo "$wine") <(echo "$linux") | head -4; return 1; }
}
check "the demo sortie reports the same under Wine as on Linux" check_same_as_linux

# ---- Reproducibility: the second build.
wait "$repro_pid"
repro_status=$?
check_reproducible() {
    [ "$repro_status" = 0 ] || { echo "second build failed:"; tail -5 "$WORK/repro.log"; return 1; }
    cmp "$ASI" "$WORK/repro/Skyhatch.asi" || return 1
}
check "a second build in another folder gives the same Skyhatch.asi bytes" check_reproducible

echo "(Wine: ${wine_seconds} s for the games)"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
