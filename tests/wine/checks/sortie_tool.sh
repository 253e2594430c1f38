# shellcheck shell=bash
# The sortie tool's errors and help where people look: a malformed or refused
# script, a failed flight and a flight's notes say on stderr what the Linux
# build says, with its exit status, under Wine too; and --help prints the same
# usage, options and reference.

# The outputs a flight names, each left by an earlier run in FOLDER: a
# refused script must leave none of them.
OUTPUTS=(--svg sortie.svg "${FLIGHT_FILES[@]}")
earlier_outputs() {  # FOLDER
    local name
    for name in sortie.svg trace.txt Skyhatch.log; do echo "from an earlier run" >"$1/$name"; done
}

# A script that is well formed up to its fourth line: nothing may run, no
# output, and no log, trace or picture, not even an earlier run's.
MALFORMED=$WORK/malformed LINUX_MALFORMED=$WORK/malformed-linux
malformed_games() {
    set_up wine_prefix
    printf 'load\nstart\nenter bomber 7 at 0 0 300 heading 0 speed 60\npress 69 twice\nunload\n' >"$WORK/malformed.sortie"
    standin_game "$MALFORMED" "$WORK/malformed.sortie"
    earlier_outputs "$MALFORMED"
    wine_run "$MALFORMED" skyhatch_runner.exe malformed.sortie "${OUTPUTS[@]}" &
    linux_game "$LINUX_MALFORMED" "$WORK/malformed.sortie"
    earlier_outputs "$LINUX_MALFORMED"
    linux_run "$LINUX_MALFORMED" malformed.sortie "${OUTPUTS[@]}" &
}
check_malformed() {
    local status
    status=$(cat "$MALFORMED/status")
    [ "$status" = 2 ] || { echo "exit status $status: $(head -3 "$MALFORMED/out")"; return 1; }
    [ "$(cat "$MALFORMED/err")" = "malformed.sortie: line 4: extra word after 'press {control}': 'twice'" ] ||
        { echo "stderr: $(head -c 200 "$MALFORMED/err")"; return 1; }
    cmp -s "$MALFORMED/err" "$LINUX_MALFORMED/err" || { echo "Linux says: $(cat "$LINUX_MALFORMED/err")"; return 1; }
    [ ! -s "$MALFORMED/out" ] || { echo "stdout: $(head -3 "$MALFORMED/out")"; return 1; }
    { [ ! -e "$MALFORMED/Skyhatch.log" ] && [ ! -e "$MALFORMED/sortie.svg" ] && [ ! -e "$MALFORMED/trace.txt" ]; } ||
        { echo "left: $(ls "$MALFORMED")"; return 1; }
}
wine_check malformed "a malformed script line: 'SCRIPT: line 4: ...', exit 2, nothing loaded or written, no earlier output left" \
    check_malformed malformed_games

# Refused scripts, a failed flight and flights with a note, each in a stand-in
# game and a Linux folder.
REFUSED=$WORK/refused
# NAME|STATUS|SCRIPT (printf's escapes)|the start of what stderr says after "NAME.sortie: "
REFUSED_ROWS=(
    "not-finite|2|enter bomber 7 at nan 0 130 heading nan speed nan\n|line 1: 'nan' is not a finite number"
    "no-frame|2|set frame 0ms\nadvance 100ms\n|line 1: '0ms' is not a frame length such as 16ms, 1ms to 1000ms"
    "fly-after-leave|2|load\nstart\nenter bomber 7 at 0 0 300 heading 0 speed 60\nleave\nfly heading 0 speed 60\n|line 5: 'fly' needs a vehicle: the player left it at line 4"
    "binary|2|\x7fELF\x02\x01\x01\x00\n|line 1: unknown action '\\x7FELF\\x02\\x01\\x01\\x00'; the actions are 'load', 'start', "
    "utf-16|2|\xff\xfel\x00o\x00a\x00d\x00\r\x00L\x00o\x00a\x00d\x00\r\x00|line 2: unknown action 'Load'; actions are written in lower case; did you mean 'load'?"
    "empty|2|# nothing yet\n|nothing to fly"
    "no-duration|2|advance ms\n|line 1: 'ms' is not a duration such as 250ms"
    "fraction-ms|2|advance 1.5ms\n|line 1: '1.5ms' is not a duration such as 250ms"
    "many-digits|2|set water 1$(printf '0%.0s' {1..399})\n|line 1: '1$(printf '0%.0s' {1..39})...' is not a finite number"
    "unprintable|2|set ground 4\x01\xC3\xA9\n|line 1: '4\\x01\\xC3\\xA9' is not a number"
    "press-unseen|1|set clock 100000ms\nload\nstart\nadvance 500ms\nset clock 0ms\npress 47\nunload\n|line 6: the plug-in ran no processed tick in 10000ms of game time, so it never saw control 47"
    "below-ground|0|load\nstart\nset ground 20\nenter bomber 7 at 0 0 30 heading 0 speed 60\nclimb to 0 at 10\nadvance 2000ms\nunload\n|line 6: at 1008 ms aircraft 7 is below the ground (z 19.92, ground 20)"
    "below-water|0|load\nstart\nset ground -40\nset water 0\nenter bomber 7 at 0 0 30 heading 0 speed 60\nclimb to -10 at 10\nadvance 4000ms\nunload\n|line 7: at 3008 ms aircraft 7 is below the water (z -0.07999802, water 0)"
    "past-range|0|load\nstart\nenter bomber 7 at 0 99990 130 heading 0 speed 100\nadvance 1000ms\nunload\n|line 4: at 112 ms aircraft 7 is past the position range, -100000 to 100000 m (x 0, y 100001.21)"
)
refused_games() {
    local row name script
    set_up wine_prefix
    for row in "${REFUSED_ROWS[@]}"; do
        IFS='|' read -r name _ script _ <<<"$row"
        standin_game "$REFUSED/$name"
        printf '%b' "$script" >"$REFUSED/$name/$name.sortie"
        earlier_outputs "$REFUSED/$name"
        linux_game "$REFUSED/$name-linux" "$REFUSED/$name/$name.sortie"
        WINE_TIMEOUT=30 wine_run "$REFUSED/$name" skyhatch_runner.exe "$name.sortie" "${OUTPUTS[@]}" &
        linux_run "$REFUSED/$name-linux" "$name.sortie" "${OUTPUTS[@]}" &
    done
}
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
            { [ ! -s "$wine/out" ] && [ ! -e "$wine/Skyhatch.log" ] && [ ! -e "$wine/sortie.svg" ] && [ ! -e "$wine/trace.txt" ]; } ||
                { echo "$name: flown, or an earlier run's output left: $(ls "$wine")"; return 1; }
        else
            { grep -qx '=== summary ===' "$wine/out" && [ -s "$wine/sortie.svg" ] && [ -s "$wine/trace.txt" ] &&
                ! grep -q '^from an earlier run$' "$wine/sortie.svg" "$wine/trace.txt" "$wine/Skyhatch.log"; } ||
                { echo "$name: no report, picture or trace of its own before the reason"; return 1; }
            ! grep -qF "$expected" "$wine/out" || { echo "$name: the reason is on stdout too"; return 1; }
        fi
    done
}
wine_check refused "refused scripts (NaN, a frame of 0 ms, fly after leave, a binary line, UTF-16 with CR line ends, no action, numbers the C libraries might read apart), a press never seen, and a note (below the ground, below the water, past the position range) once, the flight flown on: stderr and exit status under Wine as on Linux" \
    check_refused refused_games

# A script and outputs named outside ASCII, as a modder on Windows names
# them: the runner reads its command line wide and writes UTF-8, so what it
# says, the report the comparison reads and the files it writes are the
# Linux build's byte for byte, under the same names. Wine takes the Unix
# command line and file names in the locale's character set: UTF-8 here.
NAMED=$WORK/named LINUX_NAMED=$WORK/named-linux
NAMED_SCRIPT="my sortie é.sortie"
NAMED_OUTPUTS=(--svg "picture é.svg" --trace "trace é.txt" --log "Skyhatch é.log")
named_games() {
    set_up wine_prefix
    standin_game "$NAMED"
    printf 'load\nstart\nset ground -40\nset water 0\nenter bomber 7 at 0 0 30 heading 0 speed 60\npress 47\nclimb to -10 at 10\nadvance 4000ms\nunload\n' \
        >"$NAMED/$NAMED_SCRIPT"
    linux_game "$LINUX_NAMED" "$NAMED/$NAMED_SCRIPT"
    LC_ALL=C.UTF-8 wine_run "$NAMED" skyhatch_runner.exe "$NAMED_SCRIPT" "${NAMED_OUTPUTS[@]}" &
    linux_run "$LINUX_NAMED" "$NAMED_SCRIPT" "${NAMED_OUTPUTS[@]}" &
}
named_report() {  # FOLDER PLATFORM
    awk -v trace="$1/trace é.txt" -f "$HERE/flight_report.awk" "$1/out" | sed "1s/($2)/(PLATFORM)/"
}
check_named() {
    local file
    ran "$NAMED" || return 1
    [ "$(cat "$LINUX_NAMED/status")" = 0 ] || { echo "the Linux build: exit status $(cat "$LINUX_NAMED/status")"; return 1; }
    [ "$(cat "$LINUX_NAMED/err")" = "$NAMED_SCRIPT: line 8: at 3232 ms aircraft 7 is below the water (z -0.07999802, water 0)" ] ||
        { echo "the Linux build's note: $(head -c 200 "$LINUX_NAMED/err")"; return 1; }
    cmp -s "$NAMED/err" "$LINUX_NAMED/err" || { echo "stderr under Wine: $(head -c 200 "$NAMED/err" | od -An -c | head -3)"; return 1; }
    for file in "picture é.svg" "trace é.txt" "Skyhatch é.log"; do
        [ -s "$NAMED/$file" ] || { echo "no $file under Wine: $(find "$NAMED" -mindepth 1 -maxdepth 1 -printf '%f ')"; return 1; }
    done
    cmp "$NAMED/picture é.svg" "$LINUX_NAMED/picture é.svg" || return 1
    grep -qx 'written           picture é.svg (the picture)' "$LINUX_NAMED/out" || { echo "the Linux summary names no picture é.svg"; return 1; }
    named_report "$NAMED" "Windows DLL under Wine" >"$WORK/named-wine.report"
    named_report "$LINUX_NAMED" "Linux build" >"$WORK/named-linux.report"
    same_report "$WORK/named-wine.report" "$WORK/named-linux.report"
}
wine_check runner-utf8 "a script and outputs named outside ASCII: the runner's stderr, report and picture are the Linux build's byte for byte, under the same names" \
    check_named named_games

check_help() {
    local wine linux
    { [ "$(cat "$HELP/status")" = 0 ] && [ "$(cat "$HELP/linux.status")" = 0 ]; } ||
        { echo "exit status $(cat "$HELP/status") under Wine, $(cat "$HELP/linux.status") on Linux"; return 1; }
    wine=$(sed -n '/^A sortie script/,$p' "$HELP/out")
    linux=$(sed -n '/^A sortie script/,$p' "$HELP/linux.out")
    { [ -n "$linux" ] && grep -q '^  mash controls for {time}$' <<<"$linux"; } || { echo "no reference: $(head -c 200 "$HELP/linux.out")"; return 1; }
    [ "$wine" = "$linux" ] || { diff <(echo "$wine") <(echo "$linux") | head -4; return 1; }
    # The usage and the options, the runner's own --check aside.
    wine=$(sed '/^A sortie script/,$d' "$HELP/out" | grep -E '^(usage: |       [a-z_]+ --help$|  --)' | grep -v '^  --check ' |
        sed 's/skyhatch_runner/TOOL/; s/ \[--check\]$//')
    linux=$(sed '/^A sortie script/,$d' "$HELP/linux.out" | grep -E '^(usage: |       [a-z_]+ --help$|  --)' |
        sed 's/skyhatch_sortie/TOOL/')
    { grep -q '^usage: TOOL SCRIPT ' <<<"$linux" && [ "$(grep -c '^  --' <<<"$linux")" = 4 ]; } ||
        { echo "no usage and options: $(head -c 200 "$HELP/linux.out")"; return 1; }
    [ "$wine" = "$linux" ] || { diff <(echo "$wine") <(echo "$linux") | head -4; return 1; }
}
wine_check runner-help "skyhatch_runner --help prints the usage, options and sortie reference skyhatch_sortie --help prints" \
    check_help help_runs

# Outputs that could never be written, refused before the flight as a refused
# script is: exit 2, the Linux build's words, nothing flown, written or
# removed. Root writes through file modes, so the folder that takes no files
# is made immutable.
UNWRITABLE=$WORK/unwritable
# NAME|ARGUMENTS|what stderr says
UNWRITABLE_ROWS=(
    "svg-missing-folder|fly.sortie --svg none/a.svg|none/a.svg: cannot be written: there is no folder none"
    "log-missing-folder|fly.sortie --svg sortie.svg --log none/a.log|none/a.log: cannot be written: there is no folder none"
    "trace-missing-folder|fly.sortie --trace none/t.txt|none/t.txt: cannot be written: there is no folder none"
    "svg-locked-folder|fly.sortie --log Skyhatch.log --svg locked/a.svg|locked/a.svg: cannot be written: the folder locked is not writable"
)
unwritable_runs() {
    local row name arguments folder
    set_up wine_prefix
    for row in "${UNWRITABLE_ROWS[@]}"; do
        IFS='|' read -r name arguments _ <<<"$row"
        for folder in "$UNWRITABLE/$name" "$UNWRITABLE/$name-linux"; do
            mkdir -p "$folder/locked"
            printf 'load\nstart\nadvance 100ms\nunload\n' >"$folder/fly.sortie"
            earlier_outputs "$folder"
            chattr +i "$folder/locked"
        done
        standin_game "$UNWRITABLE/$name"
        # shellcheck disable=SC2086  # the row's words
        WINE_TIMEOUT=30 wine_run "$UNWRITABLE/$name" skyhatch_runner.exe $arguments &
        # shellcheck disable=SC2086
        linux_run "$UNWRITABLE/$name-linux" $arguments &
    done
}
check_unwritable() {
    local row name expected folder
    find "$UNWRITABLE" -name locked -type d -exec chattr -i {} +
    for row in "${UNWRITABLE_ROWS[@]}"; do
        IFS='|' read -r name _ expected <<<"$row"
        for folder in "$UNWRITABLE/$name" "$UNWRITABLE/$name-linux"; do
            [ "$(cat "$folder/status")" = 2 ] || { echo "${folder##*/}: exit status $(cat "$folder/status"), not 2"; return 1; }
            [ "$(cat "$folder/err")" = "$expected" ] || { echo "${folder##*/}: stderr: $(head -c 200 "$folder/err")"; return 1; }
            [ ! -s "$folder/out" ] || { echo "${folder##*/}: flown: $(head -2 "$folder/out")"; return 1; }
            [ -z "$(ls -A "$folder/locked")" ] || { echo "${folder##*/}: written into locked/: $(ls -A "$folder/locked")"; return 1; }
            [ "$(cat "$folder/sortie.svg" "$folder/trace.txt" "$folder/Skyhatch.log")" = "$(printf 'from an earlier run\n%.0s' 1 2 3)" ] ||
                { echo "${folder##*/}: an earlier run's output was removed or written over"; return 1; }
        done
    done
}
wine_check unwritable-outputs "an output into a missing folder or one that takes no files is refused before the flight, exit 2, as on Linux, nothing written or removed" \
    check_unwritable unwritable_runs
